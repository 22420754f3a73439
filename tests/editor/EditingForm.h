#pragma once

// The description form as the tests meet it: the nomenclatures its fields look up, the
// form shown and active in either configuration, and a fixture of the editing
// configuration over a one-record project with typing and Enter sent to its fields as a
// user sends them.

#include "core/app/AppState.h"
#include "core/app/Options.h"
#include "core/app/UserMessages.h"
#include "core/forms/FormRegistry.h"
#include "core/forms/TfrmMain.h"
#include "core/land/LandAreas.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/LetterCodes.h"
#include "core/record/SubcompartmentNames.h"
#include "core/taxation/TaxTables.h"
#include "editor/forms/TfrmEdit.h"
#include "platform/DbfTable.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// A land area in the project's table of land areas, opened by the test: its number,
// the settlement's EKATTE code and the settlement's name.
inline void addZem(int id, const QString &eknm, const QString &name)
{
    DbfRow row = zemTable().newRow();
    row.setText(u"ZEMID", QString::number(id));
    row.setText(u"EKNM", eknm);
    row.setText(u"IME", name);
    ASSERT_GE(zemTable().append(row), 0);
}

// The subcompartment names and the program's nomenclatures, zones and protected sites.
inline void loadFormNomenclatures()
{
    ASSERT_TRUE(BuildPodotdelNames());
    ASSERT_TRUE(LoadNames(QStringLiteral(QTA_PROGRAM_DIR)));
    ASSERT_TRUE(LoadNaturaZones(QStringLiteral(QTA_PROGRAM_DIR)));
    ASSERT_TRUE(LoadProSites(QStringLiteral(QTA_PROGRAM_DIR)));
}

// Everything the demo project's records look up besides: letter codes, the EKATTE
// places and the taxation tables.
inline void loadDemoLookUps()
{
    loadFormNomenclatures();
    InitLetterCodes();
    ASSERT_TRUE(LoadEkatte(QStringLiteral(QTA_PROGRAM_DIR)));
    loadTaxationTables(QStringLiteral(QTA_PROGRAM_DIR));
}

// Shows the window and waits until it is exposed and active, as the user meets it.
inline void showActive(QWidget *window)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// Whether each menu of the form and each of its items is enabled, in menu order.
inline QList<bool> menuStates(const TfrmEdit &form)
{
    QList<bool> enabled;
    for (QAction *action : form.menuBar()->actions()) {
        enabled += action->isEnabled();
        if (action->menu()) {
            for (QAction *item : action->menu()->actions())
                enabled += item->isEnabled();
        }
    }
    return enabled;
}

// A new description form over the project in appState(), shown and active; the viewing
// configuration is set up as the main window sets it up.
inline void showDescriptionForm(std::unique_ptr<TfrmEdit> &form, bool viewing = false,
                                TfrmEdit::Build build = TfrmEdit::Build::QTAView)
{
    appState().ReadOnlyMode = viewing;
    form = std::make_unique<TfrmEdit>(nullptr, build);
    formRegistry().frmEdit = form.get();
    if (viewing && build == TfrmEdit::Build::QTAView) {
        TfrmMain main(QStringLiteral(QTA_PROGRAM_DIR), {});
        main.EditMenuControl(false);
        main.EditEventControl();
    }
    showActive(form.get());
}

class EditingFormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { loadFormNomenclatures(); }

    void SetUp() override
    {
        recordedMessages().clear();
        recordedMessages().answer = UserMessages::Answer::Ok;
        appState() = AppState{};
        appState().ExeDir = QStringLiteral(QTA_PROGRAM_DIR);
        appState().ProjectDir = project.path();
        appState().ProjectTitle = QStringLiteral("Тест");
        formRegistry() = FormRegistry{};
        HabitatTypeTable = TaxTable();
        MechanizationTable = TaxTable();
        GoRegionTable = TaxTable();
    }

    void TearDown() override
    {
        form.reset();
        appState() = AppState{};
        HabitatTypeTable = TaxTable();
        MechanizationTable = TaxTable();
        GoRegionTable = TaxTable();
        GrowthTable = TaxTable();
        ValidateBeforeSave = ValidateOrigin = ValidateSpeciesOrigin = ValidateAltitude = ValidateDensity = 0;
        ValidateScheme = ConfirmHeightBonitet = AllowUseWithoutCut = CutsLimitStorey1 = 0;
        EnterUnevenAfterStroej = 0;
    }

    static TPodotdelRec emptyRecord()
    {
        TPodotdelRec r{};
        r.OTD = 5;
        r.POD = PodotdelNameToCode(QStringLiteral("а"));
        r.GTU = 1;
        return r;
    }

    // Pine over spruce on 10.0 ha with its stock entered by hand (300 and 100 m³) and the
    // standard use: 10 % of the pine, and 30 % of the spruce after the storey cut.
    static TPodotdelRec pineOverSpruceByHand()
    {
        TPodotdelRec r = emptyRecord();
        r.AREA = 100;
        r.ZAPAS_MODE = 4;
        r.POLZV_MODE = 1;
        r.PRC = 10;
        r.SECH[0] = 121;
        r.SECHP[0] = 10;
        r.SECH[1] = 211;
        r.SECH[2] = 151;
        r.SECHP[2] = 30;
        const struct {
            quint16 species, v, vk;
        } rows[] = {{1, 300, 330}, {2, 100, 110}};
        for (int i = 0; i < 2; ++i) {
            r.DRV[i] = rows[i].species;
            r.UCH[i] = 10;
            r.ETAJ[i] = quint8(i + 1);
            r.ARE[i] = 100;
            r.PR[i] = 1;
            r.AGE[i] = 60;
            r.H[i] = 180;
            r.V[i] = rows[i].v;
            r.VXA[i] = rows[i].v / 10;
            r.VK[i] = rows[i].vk;
            r.POLZ[i] = 30;
            r.POLZK[i] = 30;
        }
        return r;
    }

    void show(const TPodotdelRec &record, bool viewing = false)
    {
        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), record.OTD), {record}));
        showDescriptionForm(form, viewing);
    }

    QLineEdit *edit(const QString &name) const
    {
        QLineEdit *found = form->field(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QString text(const QString &name) const { return edit(name)->text(); }
    QString focused() const { return form->focusWidget() ? form->focusWidget()->objectName() : QString(); }

    void focus(const QString &name) { edit(name)->setFocus(Qt::OtherFocusReason); }
    // Characters typed at the caret, Cyrillic included; nothing typed over a selection
    // deletes it.
    void type(const QString &name, const QString &typed)
    {
        if (typed.isEmpty() && edit(name)->hasSelectedText())
            QTest::keyClick(edit(name), Qt::Key_Backspace);
        for (QChar c : typed)
            QTest::sendKeyEvent(QTest::Click, edit(name), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    void enter(const QString &name) { QTest::keyClick(edit(name), Qt::Key_Return); }
    // The field entered, its old text selected and replaced by typing, then Enter.
    void enterText(const QString &name, const QString &typed)
    {
        focus(name);
        edit(name)->selectAll();
        type(name, typed);
        enter(name);
    }
    // The field entered and its text replaced by typing, then left for the given field.
    void typeAndLeave(const QString &name, const QString &typed, const QString &next)
    {
        focus(name);
        edit(name)->selectAll();
        type(name, typed);
        focus(next);
    }
    QString status() const { return form->statusPanelText(2); }

    TestDir project;
    std::unique_ptr<TfrmEdit> form;
};
