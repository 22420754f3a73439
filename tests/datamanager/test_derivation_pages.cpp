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
#include "derivations/cuttings/CuttingRules.h"
#include "platform/DbfTable.h"
#include "platform/FileErrors.h"
#include "support/AtTheQuestion.h"
#include "support/FileSizeLimit.h"
#include "support/QStringPrinter.h"
#include "support/TestFiles.h"
#include "support/Unprivileged.h"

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

#include <cerrno>
#include <functional>
#include <optional>

namespace {

// Fixture for the derivation pages: each test gets a fresh project folder, a program folder and a
// data manager window over compartment 3, which holds subcompartment а (marked) and б (unmarked).
// Marked-only runs must change а and leave б as it was.
class DerivationPagesTest : public ::testing::Test {
protected:
    // Runs once for the suite. NameCodeToPrint and GetNameParam in the tests read the names loaded
    // here.
    static void SetUpTestSuite() { ASSERT_TRUE(LoadNames(QStringLiteral(QTA_PROGRAM_DIR))); }

    void SetUp() override
    {
        // Must come before PodotdelNameToCode below, which converts "а" and "б" through these
        // names.
        ASSERT_TRUE(BuildPodotdelNames());
        // A default AppState drops anything an earlier test set. ProjectOpen is set last, after
        // the folders, title and year are in place.
        appState() = AppState{};
        appState().ProjectDir = dir.path();
        appState().ProjectTitle = QStringLiteral("ДГС Тест");
        appState().ProjectYear = QStringLiteral("2024");
        appState().ExeDir = program.path();
        appState().ProjectOpen = true;
        // Every question a run asks is answered Yes unless a test puts its own answerer in front.
        recordedMessages().clear();
        recordedMessages().answer = UserMessages::Answer::Yes;
        memoryMessageLog().clear();
        // The program folder becomes ExeDir, so it gets its own copies of the grazing tables from
        // the source tree.
        for (const char *table : {"pashavs.dbf", "pashasp.dbf", "pashams.dbf", "pashask.dbf"})
            ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(QTA_PROGRAM_DIR)).filePath(table),
                                    QDir(program.path()).filePath(table)));
        // Record а carries purpose 1, cutting 101 at 30 with a use of 40, and use mode 3. Record б
        // is a copy that differs only in its name and in being unmarked.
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

    // The page index is set before the window is shown, so the first paint is already the page
    // under test.
    void show(int page)
    {
        manager.PageControl1->setCurrentIndex(page);
        manager.show();
        // QTA_GRAB_DIR: where a look at the page is saved.
        const QString grabs = qEnvironmentVariable("QTA_GRAB_DIR");
        // With the variable unset or empty, no image is written.
        if (!grabs.isEmpty())
            manager.grab().save(QDir(grabs).filePath(QStringLiteral("page%1.png").arg(page)));
    }

    // Finds a control by its object name anywhere under the window. It gives null when no child
    // has that name, and the tests use the pointer directly.
    template <class T = QWidget>
    T *control(const char *name)
    {
        return manager.findChild<T *>(QString::fromUtf8(name));
    }

    // Reads compartment 3 back in file order, so index 0 is а and index 1 is б.
    QList<TPodotdelRec> records()
    {
        QList<TPodotdelRec> list;
        EXPECT_TRUE(readOtdelRecords(OtdelFilePath(dir.path(), 3), list));
        return list;
    }

    // Compartment 4 beside 3, and both data files read-only: a run that writes is refused
    // by every file of the project when run as a user they bind.
    void refuseEveryDataFile()
    {
        // Compartment 4 gets a copy of the unmarked б, so each project file has at least one
        // record to refuse.
        TPodotdelRec c = records().at(1);
        c.OTD = 4;
        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(dir.path(), 4), {c}));
        for (int otd : {3, 4})
            ASSERT_TRUE(QFile::setPermissions(OtdelFilePath(dir.path(), otd),
                                              QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }

    // Counts the texts that contain the question about going on with the other files. The tests
    // expect it once per run, however many files refuse.
    static qsizetype goOnQuestions(const QStringList &texts)
    {
        return texts.filter(QStringLiteral("Да продължи ли операцията с останалите файлове?")).size();
    }

    // Index 0 is the "-" placeholder and -1 means the purpose is missing, so ASSERT_GT rejects
    // both.
    void choose(const char *combo, uint16_t purpose)
    {
        auto *box = control<QComboBox>(combo);
        const int index = box->findText(NameCodeToPrint(QStringLiteral("nzn"), purpose));
        ASSERT_GT(index, 0) << combo;
        box->setCurrentIndex(index);
    }

    // Kind 6 with old value "без стойност" and new value economic class 3. This is the replacement
    // the data-replacement test shows filling SK in the marked record.
    void chooseEconomicClassReplacement()
    {
        control<QComboBox>("cbDataTypeReplace")->setCurrentIndex(6);
        control<QComboBox>("cbReplace1")->setCurrentIndex(1);
        control<QComboBox>("cbReplace2")->setCurrentText(NameCodeToPrint(QStringLiteral("sk"), 3));
    }

    // The window is declared last, so it is destroyed before the two folders it works in.
    TestDir dir;
    TestDir program;
    TfrmDataManager manager;
};

TEST_F(DerivationPagesTest, PurposeAddedInFrontOfTheMarkedRecord)
{
    show(8);
    auto *combo = control<QComboBox>("cbAddNZN");
    // Besides the placeholder, at least two purposes must be offered.
    ASSERT_GT(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("-"));
    auto *add = control<QPushButton>("btnAddNZN");
    // While "-" is selected there is nothing to add, so the button stays disabled.
    EXPECT_FALSE(add->isEnabled());
    const int index = combo->findText(NameCodeToPrint(QStringLiteral("nzn"), 12));
    ASSERT_GT(index, 0);
    combo->setCurrentIndex(index);
    EXPECT_TRUE(add->isEnabled());
    control<QCheckBox>("chbNZNMarker2")->setChecked(true);
    control<QCheckBox>("chbAddNZNPos")->setChecked(true);
    QTest::mouseClick(add, Qt::LeftButton);
    const QList<TPodotdelRec> after = records();
    // Record а had purposes {1, 0}. Purpose 12 goes in front, giving {12, 1}. Record б is unmarked
    // and keeps {1, 0}.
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
    // A single box and nothing else: the run is refused before any file is read.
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
    // The list is the 39 fixed rules for old cuttings. With the user's three rules kept, the later
    // test counts 42.
    EXPECT_EQ(grid->model()->rowCount(), 39);
    grid->setCurrentIndex(grid->model()->index(30, 0));
    // Clicking row 30 (the 31st rule) shows its old and new cutting codes in the label.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(30, 0)).center());
    EXPECT_EQ(control<QLabel>("LabelSech")->text(),
              NameCodeToPrint(QStringLiteral("vs"), 60) + QStringLiteral(" -> ") + NameCodeToPrint(QStringLiteral("vs"), 211));

    grid->setFocus();
    // Insert appends an empty rule, so 39 becomes 40.
    QTest::keyClick(grid, Qt::Key_Insert);
    EXPECT_EQ(grid->model()->rowCount(), 40);
    // The empty row has no old code: the check stops the replacement.
    QTest::mouseClick(control<QPushButton>("btnSechReplace"), Qt::LeftButton);
    // Rows are counted from 1 in the log, so the appended row is "ред 40".
    EXPECT_TRUE(memoryMessageLog().lines().contains(QStringLiteral("ред 40: липсва код за стар вид сеч")));
    manager.close();
}

// "Добави правила за стари сечи" over a list of three rules of the user's.
class OldCuttingRulesTest : public DerivationPagesTest {
protected:
    using Rule = QStringList; // OLD_VS1, OLD_VS2 (blank: one old code), NEW_VS1

    // Writes the user's three rules before the page is shown, and keeps the file's bytes for later
    // comparison. The fixed rules are put in the same text form as the file, with a blank second
    // old code where the rule has none.
    void SetUp() override
    {
        DerivationPagesTest::SetUp();
        path = QDir(dir.path()).filePath(QStringLiteral("vsrepmap.dbf"));
        DbfTable table;
        ASSERT_TRUE(table.create(path, cuttingRulesFields()));
        for (const Rule &rule : own) {
            DbfRow row = table.newRow();
            // Fields are set by position: OLD_VS1, OLD_VS2, NEW_VS1.
            for (int f = 0; f < 3; ++f)
                row.setText(f, rule[f]);
            ASSERT_GE(table.append(row), 0);
        }
        table.close();
        before = TestDir::read(path);
        for (const CuttingRule &rule : kOldCuttingRules)
            fixed.append({QString::number(rule.oldVs1), rule.oldVs2 ? QString::number(rule.oldVs2) : QString(),
                          QString::number(rule.newVs1)});
        // Shown after the file exists, so the page opens on the user's three rules.
        show(7);
    }

    QList<Rule> rules() const
    {
        DbfTable table;
        EXPECT_TRUE(table.open(path, DbfTable::Mode::ReadOnly));
        QList<Rule> all;
        // Returning true keeps the walk going over every row.
        table.forEachRow([&](int, const DbfRow &row) {
            all.append({row.text(0), row.text(1), row.text(2)});
            return true;
        });
        return all;
    }

    // Where the records of the file start (dBASE header, bytes 8 and 9).
    int headerSize() const { return quint8(before[8]) | quint8(before[9]) << 8; }
    // Rows shown in the page's grid, as opposed to the rows in the file.
    int shownRows() { return control<QTableView>("DBGridEhSech")->model()->rowCount(); }
    void addRules() { QTest::mouseClick(control<QPushButton>("btnOldSechAddRules"), Qt::LeftButton); }
    // The question asked before rules are added while the list is not empty.
    static QString question() { return QStringLiteral("Желаете ли да изтриете съществуващите правила за промяна сечи?"); }

    // The second rule has two old codes, 14 and 21. The other two have one.
    const QList<Rule> own{{"5", "", "0"}, {"14", "21", "141"}, {"77", "", "3"}};
    QList<Rule> fixed;
    QString path;
    QByteArray before;
};

TEST_F(OldCuttingRulesTest, AreAddedAfterTheListOrInPlaceOfIt)
{
    {
        // No keeps the user's rules, and the fixed ones are appended after them.
        AtTheQuestion messages(question(), UserMessages::Answer::No, {});
        addRules();
        EXPECT_EQ(messages.texts(), QStringList{question()});
    }
    EXPECT_EQ(rules(), own + fixed);
    // Bytes 10 and 11 of the dBASE header hold the record length, low byte first. Three times that
    // spans the user's records.
    const int kept = 3 * (quint8(before[10]) | quint8(before[11]) << 8); // the three records
    EXPECT_EQ(TestDir::read(path).mid(headerSize(), kept), before.mid(headerSize(), kept))
        << "the rules kept are the user's, byte for byte";
    // 3 rules of the user's plus 39 fixed rules gives 42.
    EXPECT_EQ(shownRows(), 42);

    // Yes deletes the list first, so only the 39 fixed rules remain.
    AtTheQuestion messages(question(), UserMessages::Answer::Yes, {});
    addRules();
    EXPECT_EQ(messages.texts(), QStringList{question()});
    EXPECT_EQ(rules(), fixed);
    EXPECT_EQ(shownRows(), 39);
    manager.close();
}

// The disk fills while the user answers: the list stays byte for byte as it was, and the
// box says why.
TEST_F(OldCuttingRulesTest, OnAFullDiskLeaveTheListByteForByteAndSaySo)
{
    // Both answers must leave the file untouched when the write fails.
    for (const auto answer : {UserMessages::Answer::Yes, UserMessages::Answer::No}) {
        SCOPED_TRACE(answer == UserMessages::Answer::Yes ? "delete the rules first" : "keep them");
        std::optional<FileSizeLimit> full;
        // The limit is set while the question is up: the old size plus 200 bytes, which the longer
        // list cannot fit in.
        AtTheQuestion messages(question(), answer, [&] { full.emplace(before.size() + 200); });
        addRules();
        // The limit is lifted before the file is read back for the checks.
        full.reset();
        ASSERT_TRUE(messages.acted());
        // Two boxes: the question and the write failure with its reason, too large a file.
        ASSERT_EQ(messages.entries.size(), 2);
        EXPECT_EQ(messages.entries[1].text, fileWriteFailureText(path, fileErrorReason(EFBIG)));
        EXPECT_EQ(messages.entries[1].caption, QStringLiteral("Промяна на видове сечи"));
        EXPECT_EQ(TestDir::read(path), before);
        // The grid still shows the three rules that are on disk.
        EXPECT_EQ(shownRows(), 3);
        // No temporary or backup copy of the list is left beside it.
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*vsrepmap*")}, QDir::Files), QStringList{"vsrepmap.dbf"});
    }
    manager.close();
}

// Another program changes a rule while the user reads the question: a Yes, which would
// delete a rule the user has not seen, leaves the list to it with the message; a No adds
// the fixed rules after the list as that program left it.
TEST_F(OldCuttingRulesTest, AnotherProgramsWriteDuringTheQuestionIsKept)
{
    // The new code of the first rule, at its place in the file.
    QByteArray theirs = before;
    // Skips the header, the one-byte deletion flag and the two 11-byte old codes, then writes a
    // right-aligned 999 over NEW_VS1 of the first rule.
    theirs.replace(headerSize() + 1 + 22, 11, QByteArray("        999"));
    const auto writeTheirs = [&] {
        QFile file(path); // in place, as a program that edits one rule does
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.write(theirs) == theirs.size());
    };
    // The user's rules as the other program leaves them.
    QList<Rule> edited = own;
    edited[0][2] = QStringLiteral("999");
    {
        // A Yes after the file changed is refused with the changed-outside text. Their bytes stay
        // as written.
        AtTheQuestion messages(question(), UserMessages::Answer::Yes, writeTheirs);
        addRules();
        ASSERT_TRUE(messages.acted());
        EXPECT_EQ(messages.texts(), (QStringList{question(), DbfTable::changedOutsideText(path)}));
        EXPECT_EQ(TestDir::read(path), theirs);
        EXPECT_EQ(rules(), edited);
    }
    // This time the write during the question puts the original bytes back. No then appends after
    // that list, which gives own plus fixed.
    theirs = before;
    AtTheQuestion messages(question(), UserMessages::Answer::No, writeTheirs);
    addRules();
    EXPECT_EQ(messages.texts(), QStringList{question()});
    EXPECT_EQ(rules(), own + fixed);
    manager.close();
}

TEST_F(DerivationPagesTest, CuttingsOfMarkedRecordsAreDeletedOnlyWithTheBoxTicked)
{
    show(7);
    auto *remove = control<QPushButton>("btnSechDelete");
    // Deleting the cuttings of every record is not offered. The marked-only box must be ticked
    // first.
    EXPECT_FALSE(remove->isEnabled());
    QTest::mouseClick(control<QCheckBox>("chbSechMarkedOnly"), Qt::LeftButton);
    ASSERT_TRUE(remove->isEnabled());
    QTest::mouseClick(remove, Qt::LeftButton);
    const QList<TPodotdelRec> after = records();
    // Record а loses cutting 101 and its use, and its use mode drops from 3 to 1. Record б keeps
    // its cutting.
    EXPECT_EQ(after.at(0).SECH[0], 0);
    EXPECT_EQ(after.at(0).POLZ[0], 0);
    EXPECT_EQ(after.at(0).POLZV_MODE, 1);
    EXPECT_EQ(after.at(1).SECH[0], 101);
    manager.close();
}

// A deletion whose second file cannot be written (the disk full past the first file's
// size): the closing count names only the subcompartments of the file written, not those
// of the file left as it was.
TEST_F(DerivationPagesTest, CuttingDeletionCountsOnlyTheFilesWritten)
{
    // Three marked records in compartment 4 with cutting 101. Together with а, that makes 4 marked
    // records.
    TPodotdelRec c = records().at(0);
    c.OTD = 4;
    QList<TPodotdelRec> fourth;
    for (const char *name : {"а", "б", "в"}) {
        c.POD = PodotdelNameToCode(QString::fromUtf8(name));
        fourth.append(c);
    }
    const QString fourthPath = OtdelFilePath(dir.path(), 4);
    ASSERT_TRUE(writeOtdelRecords(fourthPath, fourth));
    const QByteArray fourthBefore = TestDir::read(fourthPath);

    show(7);
    QTest::mouseClick(control<QCheckBox>("chbSechMarkedOnly"), Qt::LeftButton);
    {
        FileSizeLimit full(2 * kPodotdelRecSize); // room for compartment 3's two records only
        QTest::mouseClick(control<QPushButton>("btnSechDelete"), Qt::LeftButton);
    }
    // Compartment 3 fits under the limit and is written. Compartment 4 stays as it was.
    EXPECT_EQ(records().at(0).SECH[0], 0);
    EXPECT_EQ(TestDir::read(fourthPath), fourthBefore);
    const QStringList lines = memoryMessageLog().lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Маркирани подотдели: 4"))) << lines.join(u'|').toStdString();
    // Four records were marked, but only а's file was written, so one subcompartment is counted.
    EXPECT_TRUE(lines.contains(QStringLiteral("Брой подотдели с изтрити сечи: 1"))) << lines.join(u'|').toStdString();
    manager.close();
}

TEST_F(DerivationPagesTest, DirectionAndGrazingFillTheirMemos)
{
    show(17);
    QTest::mouseClick(control<QPushButton>("btnNasokaSech"), Qt::LeftButton);
    // Both records of compartment 3 are counted by the run of cutting directions.
    EXPECT_TRUE(control<QPlainTextEdit>("memoNasokaSech")->toPlainText().contains(QStringLiteral("Брой подотдели: 2 за")));
    // The direction stored is parameter 10 of cutting 101 in the "vs" list.
    EXPECT_EQ(records().at(0).SECHN, GetNameParam(QStringLiteral("vs"), 101, 10));

    // The project has no mature-stand table yet: the run says so and changes nothing.
    manager.PageControl1->setCurrentIndex(5);
    // The grazing run is on page 5, and here the project has no pashask.dbf yet.
    QTest::mouseClick(control<QPushButton>("btnPasha"), Qt::LeftButton);
    EXPECT_EQ(records().at(0).PASHA, 0);
    recordedMessages().clear();

    // Restoring the standard ages gives the project its table; then grazing is decided.
    show(14);
    // Restoring the standard ages writes pashask.dbf into the project folder.
    QTest::mouseClick(control<QPushButton>("Button2"), Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("pashask.dbf"))));
    EXPECT_GT(control<QTableView>("DBGridEh_PashaSK")->model()->rowCount(), 0);
    manager.PageControl1->setCurrentIndex(5);
    QTest::mouseClick(control<QPushButton>("btnPasha"), Qt::LeftButton);
    // Cutting 101 is banned in the sample table, so grazing comes out as 2 and the memo lists the
    // ban.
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
    // 41 kinds of data can be replaced.
    EXPECT_EQ(kind->count(), 41);
    // The old-value list is disabled until a kind is chosen.
    EXPECT_FALSE(oldList->isEnabled());
    kind->setCurrentIndex(6);
    ASSERT_TRUE(oldList->isEnabled());
    EXPECT_EQ(oldList->itemText(1), QStringLiteral("--- без стойност ---"));
    EXPECT_EQ(newList->itemText(1), QStringLiteral("--- изтрий стойност ---"));
    // "No value" replaced by "delete value" changes nothing, so the run is refused as two equal
    // values.
    oldList->setCurrentIndex(1);
    newList->setCurrentIndex(1);
    QTest::mouseClick(control<QPushButton>("btnDataReplace"), Qt::LeftButton);
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries.first().text, QStringLiteral("Изберете различни стойности за промяна!"));

    const QString economicClass = NameCodeToPrint(QStringLiteral("sk"), 3);
    newList->setCurrentText(economicClass);
    // The label shows the code behind the chosen name.
    EXPECT_EQ(control<QLabel>("LabelReplace2")->text(), QStringLiteral("Нова стойност: код 3"));
    control<QCheckBox>("chbReplaceDataMarker")->setChecked(true);
    QTest::mouseClick(control<QPushButton>("btnDataReplace"), Qt::LeftButton);
    // Only the marked а is filled. Record б keeps its empty SK.
    EXPECT_EQ(records().at(0).SK, 3);
    EXPECT_EQ(records().at(1).SK, 0);
    EXPECT_EQ(memoryMessageLog().lines().last(), QStringLiteral("3:а - нова стойност: ") + economicClass);
    manager.close();
}

TEST_F(DerivationPagesTest, UseModesAndDensitiesAreCleaned)
{
    // This record has no use, but its mode is 3 and its first density is 6. Both runs below must
    // clear them.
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
    // Record а has a use of 40, so its mode 3 is kept.
    EXPECT_EQ(records().at(0).POLZV_MODE, 3); // it has use
    manager.close();
}

// Every run of the pages that goes on past a data file it may not write, over a project
// whose files all refuse: one question for all of them (answered Yes), and a closing
// that says how many files were not changed, never that all went well nor that nothing
// was found.
TEST_F(DerivationPagesTest, ARunWhoseFilesWereAllRefusedSaysHowManyWereNotChanged)
{
    // An ASSERT inside the helper only returns from the helper. This stops the test as well.
    ASSERT_NO_FATAL_FAILURE(refuseEveryDataFile());
    const QByteArray before3 = TestDir::read(OtdelFilePath(dir.path(), 3));
    const QByteArray before4 = TestDir::read(OtdelFilePath(dir.path(), 4));
    const struct {
        const char *name;
        int page;
        std::function<void()> choose;
        const char *button;
        bool ownBox; // closes with a box of its own, else in the message window
    } runs[] = {
        {"data replacement", 9, [this] { chooseEconomicClassReplacement(); }, "btnDataReplace", false},
        {"automatic input", 9, [this] { control<QComboBox>("cbDataTypeAutoInput")->setCurrentIndex(8); }, "btnAutoInput",
         false},
        {"purpose deleted", 8, [this] { choose("cbNZN", 1); }, "btnRemoveNZN", false},
        {"repeated purposes deleted", 8, [] {}, "btnRemoveDuplicatedNZN", false},
        {"purpose replaced", 8, [this] { choose("cbNZN1", 1), choose("cbNZN2", 12); }, "btnReplaceNZN", false},
        {"purpose added", 8, [this] { choose("cbAddNZN", 12); }, "btnAddNZN", false},
        {"cuttings recoded", 7, [this] { QTest::mouseClick(control<QPushButton>("btnOldSechAddRules"), Qt::LeftButton); },
         "btnSechReplace", false},
        {"manual use flags removed", 6, [] {}, "btnRemoveManualPolzv", true},
        {"densities without participation removed", 19, [] {}, "btnRemovePylnota", false},
        {"areas deleted", 1, [] {}, "btnAreaDelete", true},
    };
    // Both project files, compartments 3 and 4, are refused.
    const QString notChanged = QStringLiteral("2 файла с данни не са променени.");
    // Read-only permissions bind only a user without privileges, so the runs happen as such a
    // user.
    runAsUnprivilegedUser({dir.path(), program.path()}, [&] {
        show(0);
        for (const auto &run : runs) {
            manager.PageControl1->setCurrentIndex(run.page);
            run.choose();
            // Cleared before each click, so each run's boxes and log are checked alone.
            recordedMessages().clear();
            memoryMessageLog().clear();
            QTest::mouseClick(control<QPushButton>(run.button), Qt::LeftButton);
            const QStringList boxes = recordedMessages().texts();
            const QStringList log = memoryMessageLog().lines();
            // The first refusal asks the question and the default answer is Yes. The second file
            // must not ask again.
            EXPECT_EQ(goOnQuestions(boxes), 1) << run.name;
            for (const QString &text : boxes + log) {
                EXPECT_FALSE(text.contains(QStringLiteral("успешно"))) << run.name << ": " << text.toStdString();
                EXPECT_FALSE(text.contains(QStringLiteral("Не бяха открити"))) << run.name << ": " << text.toStdString();
            }
            EXPECT_TRUE(log.contains(notChanged)) << run.name << ": " << log.join(u'\n').toStdString();
            ASSERT_FALSE(boxes.isEmpty()) << run.name;
            // Runs with their own closing box end it with the count. The others leave the question
            // as their last box.
            if (run.ownBox)
                EXPECT_TRUE(boxes.last().endsWith(notChanged)) << run.name << ": " << boxes.last().toStdString();
            else
                EXPECT_EQ(goOnQuestions({boxes.last()}), 1) << run.name << ": " << boxes.last().toStdString();
            // No run may change a byte of either refused file.
            EXPECT_EQ(TestDir::read(OtdelFilePath(dir.path(), 3)), before3) << run.name;
            EXPECT_EQ(TestDir::read(OtdelFilePath(dir.path(), 4)), before4) << run.name;
        }
        manager.close();
    });
}

// "Не" to the question about the first refused file stops the run: the message window
// says where, and counts the file refused and the one not reached.
TEST_F(DerivationPagesTest, NoToTheFirstRefusedFileStopsTheRunAndTheWindowSaysWhere)
{
    ASSERT_NO_FATAL_FAILURE(refuseEveryDataFile());
    // Answers No only to the going-on question, and Yes to any other box.
    struct StopAtTheFirst : RecordingMessages {
        Answer show(const QString &text, const QString &caption, Icon icon, Buttons buttons) override
        {
            RecordingMessages::show(text, caption, icon, buttons);
            return goOnQuestions({text}) != 0 ? Answer::No : Answer::Yes;
        }
    } stopAtTheFirst;
    runAsUnprivilegedUser({dir.path(), program.path()}, [&] {
        show(9);
        chooseEconomicClassReplacement();
        memoryMessageLog().clear();
        // Put in place only around the click, then removed so later boxes go back to the recorded
        // default.
        setUserMessages(&stopAtTheFirst);
        QTest::mouseClick(control<QPushButton>("btnDataReplace"), Qt::LeftButton);
        setUserMessages(nullptr);
        EXPECT_EQ(goOnQuestions(stopAtTheFirst.texts()), 1);
        const QStringList log = memoryMessageLog().lines();
        // The stop names compartment 3's file with the platform's separators.
        EXPECT_TRUE(log.contains(QStringLiteral("Операцията е спряна при файл %1; следващите файлове не са променени.")
                                     .arg(QDir::toNativeSeparators(OtdelFilePath(dir.path(), 3)))))
            << log.join(u'\n').toStdString();
        // The count covers the file refused and the file not reached: 2.
        EXPECT_EQ(log.last(), QStringLiteral("2 файла с данни не са променени.")) << log.join(u'\n').toStdString();
        manager.close();
    });
}

} // namespace
