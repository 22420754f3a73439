// The pages of the data manager that run the derivations over purposes, cuttings,
// grazing and the stand entries, driven through their controls.

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "datamanager/forms/CuttingPages.h"
#include "datamanager/forms/GrazingPages.h"
#include "datamanager/forms/PurposesPage.h"
#include "datamanager/forms/TfrmDataManager.h"
#include "support/TestFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DerivationPagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LoadNames(QStringLiteral(QTA_PROGRAM_DIR))); }

    void SetUp() override
    {
        ASSERT_TRUE(BuildPodotdelNames());
        appState() = AppState{};
        appState().ProjectDir = dir.path();
        appState().ProjectTitle = QStringLiteral("ДГС Тест");
        appState().ProjectYear = QStringLiteral("2024");
        appState().ExeDir = program.path();
        appState().ProjectOpen = true;
        recordedMessages().clear();
        recordedMessages().answer = UserMessages::Answer::Yes;
        memoryMessageLog().clear();
        for (const char *table : {"pashavs.dbf", "pashasp.dbf", "pashams.dbf", "pashask.dbf"})
            ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(QTA_PROGRAM_DIR)).filePath(table),
                                    QDir(program.path()).filePath(table)));
        TPodotdelRec a{};
        a.OTD = 3;
        a.POD = PodotdelNameToCode(QStringLiteral("а"));
        a.AREA = 25;
        a.MARK = 1;
        a.PREDN[0] = 1;
        a.SECH[0] = 101; // banned for grazing in the sample table
        a.SECHP[0] = 30;
        a.POLZ[0] = 40;
        a.POLZV_MODE = 3;
        TPodotdelRec b = a;
        b.POD = PodotdelNameToCode(QStringLiteral("б"));
        b.MARK = 0;
        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(dir.path(), 3), {a, b}));
    }

    void show(int page)
    {
        manager.PageControl1->setCurrentIndex(page);
        manager.show();
        // QTA_GRAB_DIR: where a look at the page is saved.
        const QString grabs = qEnvironmentVariable("QTA_GRAB_DIR");
        if (!grabs.isEmpty())
            manager.grab().save(QDir(grabs).filePath(QStringLiteral("page%1.png").arg(page)));
    }

    template <class T = QWidget>
    T *control(const char *name)
    {
        return manager.findChild<T *>(QString::fromUtf8(name));
    }

    QList<TPodotdelRec> records()
    {
        QList<TPodotdelRec> list;
        EXPECT_TRUE(readOtdelRecords(OtdelFilePath(dir.path(), 3), list));
        return list;
    }

    TestDir dir;
    TestDir program;
    TfrmDataManager manager;
};

TEST_F(DerivationPagesTest, PurposeAddedInFrontOfTheMarkedRecord)
{
    show(8);
    auto *combo = control<QComboBox>("cbAddNZN");
    ASSERT_GT(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("-"));
    auto *add = control<QPushButton>("btnAddNZN");
    EXPECT_FALSE(add->isEnabled());
    const int index = combo->findText(NameCodeToPrint(QStringLiteral("nzn"), 12));
    ASSERT_GT(index, 0);
    combo->setCurrentIndex(index);
    EXPECT_TRUE(add->isEnabled());
    control<QCheckBox>("chbNZNMarker2")->setChecked(true);
    control<QCheckBox>("chbAddNZNPos")->setChecked(true);
    QTest::mouseClick(add, Qt::LeftButton);
    const QList<TPodotdelRec> after = records();
    EXPECT_EQ(after.at(0).PREDN[0], 12);
    EXPECT_EQ(after.at(0).PREDN[1], 1);
    EXPECT_EQ(after.at(1).PREDN[0], 1);
    EXPECT_EQ(after.at(1).PREDN[1], 0);
    manager.close();
}

TEST_F(DerivationPagesTest, ReplacingAPurposeByItselfIsRefused)
{
    show(8);
    const QString text = NameCodeToPrint(QStringLiteral("nzn"), 1);
    control<QComboBox>("cbNZN1")->setCurrentText(text);
    control<QComboBox>("cbNZN2")->setCurrentText(text);
    QTest::mouseClick(control<QPushButton>("btnReplaceNZN"), Qt::LeftButton);
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries.first().text, QStringLiteral("Изберете различни предназначения!"));
    manager.close();
}

TEST_F(DerivationPagesTest, CuttingRulesListIsMadeWhenFirstNeededAndDescribesItsRows)
{
    const QString rules = QDir(dir.path()).filePath(QStringLiteral("vsrepmap.dbf"));
    show(7);
    EXPECT_FALSE(QFile::exists(rules)); // showing writes nothing
    auto *grid = control<QTableView>("DBGridEhSech");
    QTest::mouseClick(control<QPushButton>("btnOldSechAddRules"), Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(rules));
    EXPECT_EQ(grid->model()->rowCount(), 39);
    grid->setCurrentIndex(grid->model()->index(30, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(30, 0)).center());
    EXPECT_EQ(control<QLabel>("LabelSech")->text(),
              NameCodeToPrint(QStringLiteral("vs"), 60) + QStringLiteral(" -> ") + NameCodeToPrint(QStringLiteral("vs"), 211));

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    EXPECT_EQ(grid->model()->rowCount(), 40);
    // The empty row has no old code: the check stops the replacement.
    QTest::mouseClick(control<QPushButton>("btnSechReplace"), Qt::LeftButton);
    EXPECT_TRUE(memoryMessageLog().lines().contains(QStringLiteral("ред 40: липсва код за стар вид сеч")));
    manager.close();
}

TEST_F(DerivationPagesTest, CuttingsOfMarkedRecordsAreDeletedOnlyWithTheBoxTicked)
{
    show(7);
    auto *remove = control<QPushButton>("btnSechDelete");
    EXPECT_FALSE(remove->isEnabled());
    QTest::mouseClick(control<QCheckBox>("chbSechMarkedOnly"), Qt::LeftButton);
    ASSERT_TRUE(remove->isEnabled());
    QTest::mouseClick(remove, Qt::LeftButton);
    const QList<TPodotdelRec> after = records();
    EXPECT_EQ(after.at(0).SECH[0], 0);
    EXPECT_EQ(after.at(0).POLZ[0], 0);
    EXPECT_EQ(after.at(0).POLZV_MODE, 1);
    EXPECT_EQ(after.at(1).SECH[0], 101);
    manager.close();
}

TEST_F(DerivationPagesTest, DirectionAndGrazingFillTheirMemos)
{
    show(17);
    QTest::mouseClick(control<QPushButton>("btnNasokaSech"), Qt::LeftButton);
    EXPECT_TRUE(control<QPlainTextEdit>("memoNasokaSech")->toPlainText().contains(QStringLiteral("Брой подотдели: 2 за")));
    EXPECT_EQ(records().at(0).SECHN, GetNameParam(QStringLiteral("vs"), 101, 10));

    // The project has no mature-stand table yet: the run says so and changes nothing.
    manager.PageControl1->setCurrentIndex(5);
    QTest::mouseClick(control<QPushButton>("btnPasha"), Qt::LeftButton);
    EXPECT_EQ(records().at(0).PASHA, 0);
    recordedMessages().clear();

    // Restoring the standard ages gives the project its table; then grazing is decided.
    show(14);
    QTest::mouseClick(control<QPushButton>("Button2"), Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("pashask.dbf"))));
    EXPECT_GT(control<QTableView>("DBGridEh_PashaSK")->model()->rowCount(), 0);
    manager.PageControl1->setCurrentIndex(5);
    QTest::mouseClick(control<QPushButton>("btnPasha"), Qt::LeftButton);
    EXPECT_EQ(records().at(0).PASHA, 2);
    EXPECT_TRUE(control<QPlainTextEdit>("MemoPasha")->toPlainText().contains(QStringLiteral("забранена:")));
    manager.close();
}

TEST_F(DerivationPagesTest, DataReplacementFillsTheEmptyValueInMarkedRecords)
{
    show(9);
    auto *kind = control<QComboBox>("cbDataTypeReplace");
    auto *oldList = control<QComboBox>("cbReplace1");
    auto *newList = control<QComboBox>("cbReplace2");
    EXPECT_EQ(kind->count(), 41);
    EXPECT_FALSE(oldList->isEnabled());
    kind->setCurrentIndex(6);
    ASSERT_TRUE(oldList->isEnabled());
    EXPECT_EQ(oldList->itemText(1), QStringLiteral("--- без стойност ---"));
    EXPECT_EQ(newList->itemText(1), QStringLiteral("--- изтрий стойност ---"));
    oldList->setCurrentIndex(1);
    newList->setCurrentIndex(1);
    QTest::mouseClick(control<QPushButton>("btnDataReplace"), Qt::LeftButton);
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries.first().text, QStringLiteral("Изберете различни стойности за промяна!"));

    const QString economicClass = NameCodeToPrint(QStringLiteral("sk"), 3);
    newList->setCurrentText(economicClass);
    EXPECT_EQ(control<QLabel>("LabelReplace2")->text(), QStringLiteral("Нова стойност: код 3"));
    control<QCheckBox>("chbReplaceDataMarker")->setChecked(true);
    QTest::mouseClick(control<QPushButton>("btnDataReplace"), Qt::LeftButton);
    EXPECT_EQ(records().at(0).SK, 3);
    EXPECT_EQ(records().at(1).SK, 0);
    EXPECT_EQ(memoryMessageLog().lines().last(), QStringLiteral("3:а - нова стойност: ") + economicClass);
    manager.close();
}

TEST_F(DerivationPagesTest, UseModesAndDensitiesAreCleaned)
{
    TPodotdelRec c{};
    c.OTD = 4;
    c.POD = 1;
    c.POLZV_MODE = 3;
    c.PYL[0] = 6;
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(dir.path(), 4), {c}));
    show(6);
    QTest::mouseClick(control<QPushButton>("btnRemoveManualPolzv"), Qt::LeftButton);
    manager.PageControl1->setCurrentIndex(19);
    QTest::mouseClick(control<QPushButton>("btnRemovePylnota"), Qt::LeftButton);
    QList<TPodotdelRec> after;
    ASSERT_TRUE(readOtdelRecords(OtdelFilePath(dir.path(), 4), after));
    EXPECT_EQ(after.at(0).POLZV_MODE, 1);
    EXPECT_EQ(after.at(0).PYL[0], 0);
    EXPECT_EQ(records().at(0).POLZV_MODE, 3); // it has use
    manager.close();
}

} // namespace
