#pragma once

#include "core/land/LandAreas.h"
#include "core/nomenclature/AssortmentPercents.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/record/LetterCodes.h"
#include "core/record/SubcompartmentNames.h"
#include "data/tools/DemoProject.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

// A test on a demo project written from the sample program tables, which the suite
// loads once. writeDemo writes the project into `project` and opens its assortment and
// land tables; the test's end closes them.
class DemoProjectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        BuildPodotdelNames();
        InitLetterCodes();
        ASSERT_TRUE(LoadNames(QTA_PROGRAM_DIR));
        ASSERT_TRUE(LoadNaturaZones(QTA_PROGRAM_DIR));
        ASSERT_TRUE(LoadProSites(QTA_PROGRAM_DIR));
        ASSERT_TRUE(LoadEkatte(QTA_PROGRAM_DIR));
    }

    void TearDown() override
    {
        CloseZemTable();
        FreeSortTable();
    }

    // The demo project's folder, or empty when it could not be written (the failure
    // is reported).
    QString writeDemo(quint64 seed, int size)
    {
        const QString folder = project.file("demo");
        QString error;
        if (!writeDemoProject({folder, seed, size}, QTA_PROGRAM_DIR, error)) {
            ADD_FAILURE() << error.toStdString();
            return {};
        }
        EXPECT_TRUE(LoadSortTable(folder));
        EXPECT_TRUE(OpenZemTable(folder));
        return folder;
    }

    TestDir project;
};
