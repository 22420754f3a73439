// A record shown on the description form: codes as their screen texts, areas and
// percentages formatted, purposes and cuts packed and opened as the record holds them.

#include "composition/Stand.h"
#include "core/app/AppState.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "editor/forms/TfrmEdit.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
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

    // PageDown from each of two records to the other leaves the form as the second shown alone.
    void expectNextLooksAsAlone();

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
    EXPECT_EQ(text("editSK"), QStringLiteral("висок.иглол."));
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

// The stored areas are signed: one below 0 is shown with its sign, as the lists show
// it, and is collected back unchanged; only 0 is empty.
TEST_F(RecordShowTest, AreasBelowZeroAreShownWithTheirSign)
{
    const struct {
        qint32 tenths;
        const char *shown;
    } cases[] = {
        {-5, "-0.5"}, {-15, "-1.5"}, {-1, "-0.1"}, {-1230, "-123.0"}, {0, ""},
        {std::numeric_limits<qint32>::min(), "-214748364.8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tenths);
        TPodotdelRec r = baseRecord();
        r.AREA = c.tenths;
        r.PP_AREA1 = c.tenths;
        r.PP_AREA2 = c.tenths;
        r.BS_ZALES = c.tenths;
        show(r);
        for (const char *name : {"editArea", "editPP_AREA1", "editPP_AREA2", "editBS_ZALES"})
            EXPECT_EQ(text(name), QString::fromLatin1(c.shown)) << name;
        // The afforestation total is the sum of its rows when collected; the areas the
        // user can type come back as they were.
        if (c.tenths != std::numeric_limits<qint32>::min()) {
            r.BS_ZALES = 0;
            show(r);
            form->CheckModified();
            EXPECT_FALSE(form->DataModified);
        }
    }
}

TEST_F(RecordShowTest, PurposesLeaveTheFirstEmptyFieldOpen)
{
    TPodotdelRec r = baseRecord();
    r.PREDN[0] = 1;
    r.PREDN[1] = 2;
    show(r);
    EXPECT_EQ(text("editPREDN1"), QStringLiteral("дървопр."));
    EXPECT_EQ(text("editPREDN2"), QStringLiteral("водозащ."));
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

// A storey-2 percentage above the whole storey is the whole storey on the form as in the
// calculations over stored records, so a record gets one storey-2 use whatever reads it.
TEST_F(RecordShowTest, SecondStoreyPercentageIsAtMostTheWholeStorey)
{
    const struct {
        quint16 stored;
        int shown;
    } cases[] = {{99, 99}, {100, 100}, {101, 100}, {255, 100}, {256, 100}};
    for (const auto &c : cases) {
        TPodotdelRec r = baseRecord();
        r.SECH[0] = 211;
        r.SECH[1] = 121;
        r.SECHP[1] = c.stored;
        show(r);
        EXPECT_EQ(form->PrcStorey2, c.shown) << c.stored;
        EXPECT_EQ(prcStorey2FromCuts(r), c.shown) << c.stored;
    }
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

// A subcompartment with something in nearly every part of the form.
TPodotdelRec fullRecord()
{
    TPodotdelRec r = baseRecord();
    r.AREA = 1234;
    r.SK = 1;
    r.EKNM = 123;
    r.ZEM = 4;
    r.PREDN[0] = 1;
    r.PREDN[1] = 2;
    r.PREDN[2] = 3;
    r.NADM_VIS = 850;
    r.EROZTIP1 = 1;
    r.EROZVAL1 = 100;
    r.SECH[0] = 213;
    r.SECH[1] = 134; // its percentage in blue
    r.SECHP[1] = 20;
    r.SECH[2] = 181; // without yield
    r.SECH[3] = 211;
    r.POLZV_MODE = 2;
    r.ZAPAS_MODE = 3;
    const uint8_t shares[] = {5, 5, 10}; // storey 1 in rows 1 and 2, storey 2 in row 3
    for (int row = 0; row < 3; ++row) {
        r.DRV[row] = uint16_t(row + 1);
        r.UCH[row] = shares[row];
        r.AGE[row] = uint16_t(40 + row);
        r.H[row] = 125;
        r.VXA[row] = 200;
        r.V[row] = 100;
    }
    r.BS_DRV[0] = 1;
    r.BS_UCH[0] = 10;
    r.BS_ZALES_ROW[0] = 12;
    r.BS_ZALES = 12;
    r.MARK = 1;
    r.PODRAST = 1;
    r.PYLMIN = 4;
    r.PYLMAX = 7;
    r.SR_KLAS_POJAR = 3;
    setShortStringText(r.SHEMA, QStringLiteral("2x1.5"));
    return r;
}

// The same compartment and forestry section with little else.
TPodotdelRec sparseRecord()
{
    TPodotdelRec r = baseRecord();
    r.POD = PodotdelNameToCode(QStringLiteral("в"));
    r.AREA = 50;
    r.SK = 1;
    r.SECH[0] = 213; // a kind whose percentage keeps the field's colour
    r.SECHP[0] = 15;
    r.DRV[0] = 2;
    r.UCH[0] = 10;
    return r;
}

// What the user sees of the form's fields, boxes and marks.
QStringList formState(const TfrmEdit &form)
{
    QStringList lines;
    for (const QLineEdit *edit : form.findChildren<QLineEdit *>()) {
        if (edit->objectName().isEmpty())
            continue;
        const QPalette &p = edit->palette();
        lines.append(QStringLiteral("%1 '%2' enabled %3 read-only %4 base %5 text %6")
                         .arg(edit->objectName(), edit->text())
                         .arg(edit->isEnabled())
                         .arg(edit->isReadOnly())
                         .arg(p.color(QPalette::Base).name(), p.color(QPalette::Text).name()));
    }
    for (const QCheckBox *box : form.findChildren<QCheckBox *>())
        lines.append(QStringLiteral("%1 %2").arg(box->objectName()).arg(box->isChecked()));
    for (const char *name : {"LabelZEM", "LabelEKNM", "LabelPojar", "LabelMark", "LabelPolzvMode"}) {
        const auto *label = form.findChild<QLabel *>(QString::fromUtf8(name));
        lines.append(QStringLiteral("%1 '%2' shown %3 colour %4")
                         .arg(label->objectName(), label->text())
                         .arg(label->isVisibleTo(&form))
                         .arg(label->palette().color(QPalette::WindowText).name()));
    }
    lines.append(QStringLiteral("use items %1 %2").arg(form.NPOLZ2->isEnabled()).arg(form.NPOLZ3->isEnabled()));
    lines.sort();
    return lines;
}

// A record shown after another (PageDown) leaves the form exactly as when it is shown
// alone, though only the fields that differ are changed: a field showing the same text
// again is not touched.
TEST_F(RecordShowTest, TheNextRecordLooksAsWhenShownAlone)
{
    expectNextLooksAsAlone();
}

// A storey's own text colour is given again to the rows of the next record in that
// storey, after the show has reset every field to the field text colour.
TEST_F(RecordShowTest, StoreyTextColoursHoldOnTheNextRecord)
{
    const auto restore = qScopeGuard([saved = TextColors] { TextColors = saved; });
    for (size_t i = 2; i < TextColors.size(); ++i)
        TextColors[i] = BgrColor(0x008000 + i);
    expectNextLooksAsAlone();
}

// The paints each control receives.
class PaintCount : public QObject {
public:
    int of(const QObject *control) const { return counts_.value(control); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++counts_[watched];
        return QObject::eventFilter(watched, event);
    }

private:
    QHash<const QObject *, int> counts_;
};

// The form is painted in parts while a record is shown; a field changed before one part
// is painted is not touched again after it, so no field is painted twice.
TEST_F(RecordShowTest, PagingPaintsEachChangedFieldOnce)
{
    const std::pair<TPodotdelRec, TPodotdelRec> moves[] = {{fullRecord(), sparseRecord()},
                                                           {sparseRecord(), fullRecord()}};
    for (const auto &[first, second] : moves) {
        SCOPED_TRACE(first.AREA == 50 ? "sparse, then full" : "full, then sparse");
        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), first.OTD), {first, second}));
        form = std::make_unique<TfrmEdit>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QCoreApplication::processEvents();
        PaintCount paints;
        qApp->installEventFilter(&paints);
        form->FormKeyDown(Qt::Key_PageDown, Qt::NoModifier);
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&paints);
        ASSERT_EQ(form->statusPanelText(0), QStringLiteral("подотдел: 2 от 2"));
        for (const QLineEdit *edit : form->findChildren<QLineEdit *>())
            EXPECT_LE(paints.of(edit), 1) << edit->objectName().toStdString();
        // Changed on the left, in the grid, and a cut's percentage after the grid.
        for (const char *name : {"editPOD", "editArea", "editDRV1", "editUCH1", "editSECHP1"})
            EXPECT_EQ(paints.of(form->field(QString::fromUtf8(name))), 1) << name;
    }
}

} // namespace

void RecordShowTest::expectNextLooksAsAlone()
{
    const std::pair<TPodotdelRec, TPodotdelRec> moves[] = {{fullRecord(), sparseRecord()},
                                                           {sparseRecord(), fullRecord()}};
    for (const auto &[first, second] : moves) {
        SCOPED_TRACE(first.AREA == 50 ? "sparse, then full" : "full, then sparse");
        show(second);
        const QStringList alone = formState(*form);

        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), first.OTD), {first, second}));
        form = std::make_unique<TfrmEdit>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QSignalSpy sameSection(form->field(QStringLiteral("editGTU")), &QLineEdit::textChanged);
        QSignalSpy otherArea(form->field(QStringLiteral("editArea")), &QLineEdit::textChanged);
        form->FormKeyDown(Qt::Key_PageDown, Qt::NoModifier);
        ASSERT_EQ(form->statusPanelText(0), QStringLiteral("подотдел: 2 от 2"));

        const QStringList after = formState(*form);
        for (qsizetype i = 0; i < std::min(alone.size(), after.size()); ++i)
            EXPECT_EQ(after[i].toStdString(), alone[i].toStdString());
        EXPECT_EQ(after.size(), alone.size());
        EXPECT_TRUE(sameSection.isEmpty());
        EXPECT_FALSE(otherArea.isEmpty());
    }
}
