// A record shown on the description form: codes as their screen texts, areas and
// percentages formatted, purposes and cuts packed and opened as the record holds them.

#include "core/app/AppState.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "editor/forms/TfrmEdit.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class RecordShowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(BuildPodotdelNames());
        ASSERT_TRUE(LoadNames(QStringLiteral(QTA_PROGRAM_DIR)));
    }

    void SetUp() override
    {
        appState() = AppState{};
        appState().ExeDir = QStringLiteral(QTA_PROGRAM_DIR);
        appState().ProjectDir = project.path();
        appState().ReadOnlyMode = true;
    }

    void TearDown() override
    {
        form.reset();
        appState() = AppState{};
    }

    void show(const TPodotdelRec &record)
    {
        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), record.OTD), {record}));
        form = std::make_unique<TfrmEdit>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    QString text(const char *name) const { return form->field(QString::fromUtf8(name))->text(); }
    bool enabled(const char *name) const { return form->field(QString::fromUtf8(name))->isEnabled(); }

    TestDir project;
    std::unique_ptr<TfrmEdit> form;
};

TPodotdelRec baseRecord()
{
    TPodotdelRec r{};
    r.OTD = 12;
    r.POD = PodotdelNameToCode(QStringLiteral("б1"));
    r.GTU = 3;
    return r;
}

TEST_F(RecordShowTest, FieldsShowTheirTextsNumbersAndTenths)
{
    TPodotdelRec r = baseRecord();
    r.AREA = 1234;
    r.SK = 1;
    r.EKNM = 123;
    r.NADM_VIS = 850;
    r.NELES = 0;
    r.PP_AREA1 = 5;
    r.EROZ_ST = 0;
    r.EROZTIP1 = 1;
    r.EROZVAL1 = 100;
    r.MARK = 1;
    r.PYLMIN = 0;
    r.PYLMAX = 7;
    r.SR_KLAS_POJAR = 3;
    setShortStringText(r.SHEMA, QStringLiteral("2x1.5"));
    show(r);

    EXPECT_EQ(text("editOTD"), QStringLiteral("12"));
    EXPECT_EQ(text("editPOD"), QStringLiteral("б1"));
    EXPECT_EQ(text("editGTU"), QStringLiteral("3"));
    EXPECT_EQ(text("editArea"), QStringLiteral("123.4"));
    EXPECT_EQ(text("editSK"), QStringLiteral("вис.игл."));
    EXPECT_EQ(text("editEKNM"), QStringLiteral("00123"));
    EXPECT_EQ(text("editNADM_VIS"), QStringLiteral("850"));
    EXPECT_EQ(text("editNELES"), QString());
    EXPECT_EQ(text("editPP_AREA1"), QStringLiteral("0.5"));
    EXPECT_EQ(text("editEROZVAL1"), QStringLiteral("100%"));
    EXPECT_EQ(text("editSHEMA"), QStringLiteral("2x1.5"));
    EXPECT_EQ(text("editPYLMIN"), QStringLiteral("0"));
    EXPECT_EQ(text("editPYLMAX"), QStringLiteral("7"));
    EXPECT_TRUE(form->findChild<QCheckBox *>(QStringLiteral("chbMark"))->isChecked());
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("LabelPojar"))->text(), QStringLiteral("пожар(3)"));
    EXPECT_EQ(form->ShownFieldTexts.value(form->field(QStringLiteral("editSHEMA"))), QStringLiteral("2x1.5"));
    EXPECT_EQ(form->statusPanelText(0), QStringLiteral("подотдел: 1 от 1"));
}

TEST_F(RecordShowTest, PurposesLeaveTheFirstEmptyFieldOpen)
{
    TPodotdelRec r = baseRecord();
    r.PREDN[0] = 1;
    r.PREDN[1] = 2;
    show(r);
    EXPECT_EQ(text("editPREDN1"), QStringLiteral("дърв."));
    EXPECT_EQ(text("editPREDN2"), QStringLiteral("водоз."));
    EXPECT_TRUE(enabled("editPREDN3"));
    EXPECT_FALSE(enabled("editPREDN4"));
    EXPECT_FALSE(enabled("editPREDN10"));
}

TEST_F(RecordShowTest, CutsWithGapsAreShownPackedAndSetTheSecondStoreyUse)
{
    TPodotdelRec r = baseRecord();
    r.SECH[0] = 134;
    r.SECHP[0] = 20;
    r.SECH[3] = 211; // second storey from here
    r.SECH[5] = 161; // its whole removal
    show(r);
    EXPECT_EQ(text("editSECH1"), NameCodeToEkran(QStringLiteral("vs"), 134));
    EXPECT_EQ(text("editSECHP1"), QStringLiteral("20"));
    EXPECT_EQ(text("editSECH2"), NameCodeToEkran(QStringLiteral("vs"), 211));
    EXPECT_EQ(text("editSECH3"), NameCodeToEkran(QStringLiteral("vs"), 161));
    EXPECT_TRUE(text("editSECH4").isEmpty());
    EXPECT_TRUE(enabled("editSECH4"));
    EXPECT_FALSE(enabled("editSECH5"));
    EXPECT_TRUE(form->HasStorey2Cut);
    EXPECT_EQ(form->PrcStorey2, 100);
    EXPECT_EQ(form->CutPositionStoreys[0], 1);
    EXPECT_EQ(form->CutPositionStoreys[3], 2);
}

TEST_F(RecordShowTest, ACutWithoutYieldLocksTheUseModes)
{
    // The cut without yield is the kind shown as "бмд" (181 in the sample nomenclature).
    TPodotdelRec r = baseRecord();
    r.SECH[0] = 181;
    r.POLZV_MODE = 2;
    show(r);
    EXPECT_FALSE(form->NPOLZ2->isEnabled());
    EXPECT_FALSE(form->NPOLZ3->isEnabled());
    EXPECT_TRUE(form->NPOLZ2->isChecked());
}

} // namespace
