/*
 * Shared fixture for the search-form tests. Once per suite it loads the program's names, Natura
 * zones, EKATTE and protected-site tables from the program directory, builds the subcompartment
 * names and sets the program directory in the app state. Each test then calls openProject to write
 * a seeded demo project into its own temporary directory, open the land and property tables and
 * create the form. TearDown rejects a form that is still visible, which can write markers back,
 * before it deletes the form and closes the two tables.
 */
#pragma once

#include "filter/forms/TfrmFilter.h"

#include "core/app/AppState.h"
#include "core/app/Options.h"
#include "core/app/UserMessages.h"
#include "core/land/LandAreas.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/project/PropertiesTable.h"
#include "core/record/SubcompartmentNames.h"
#include "data/tools/DemoProject.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <memory>

// A search form over a fresh demo project, with the program tables loaded.
class FilterFormFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const QString program = QStringLiteral(QTA_PROGRAM_DIR);
        ASSERT_TRUE(LoadNames(program));
        ASSERT_TRUE(LoadNaturaZones(program));
        ASSERT_TRUE(LoadEkatte(program));
        ASSERT_TRUE(LoadProSites(program));
        ASSERT_TRUE(BuildPodotdelNames());
        appState().ExeDir = program;
    }

    // Writes the project, opens its tables and creates the form (not shown).
    void openProject(quint64 seed, int size, int narrowing)
    {
        QString error;
        ASSERT_TRUE(writeDemoProject({dir.path(), seed, size}, QStringLiteral(QTA_PROGRAM_DIR), error))
            << error.toStdString();
        appState().ProjectDir = dir.path();
        ASSERT_TRUE(OpenZemTable(dir.path()));
        ASSERT_TRUE(OpenImotiTable(dir.path()));
        // These two globals decide how the lists are narrowed; 1 narrows them to the project's own
        // codes, and the tests that want the full nomenclature fill the array with 0 before
        // showing the form.
        FilterUniqueActive = 1;
        FilterUnique.fill(narrowing);
        recordedMessages().clear();
        form = std::make_unique<TfrmFilter>();
    }

    void TearDown() override
    {
        if (form && form->isVisible())
            form->reject();
        form.reset();
        CloseZemTable();
        CloseImotiTable();
    }

    TestDir dir;
    std::unique_ptr<TfrmFilter> form;
};
