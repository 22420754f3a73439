#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/record/SubcompartmentNames.h"
#include "core/record/SubcompartmentRecord.h"
#include "datamanager/SideTableImports.h"
#include "datamanager/StagingTable.h"
#include "datamanager/forms/TablePages.h"
#include "datamanager/forms/TfrmDataManager.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "support/CoarseFileTimes.h"
#include "support/GridKeys.h"
#include "support/TablesOnAShare.h"
#include "support/SyncFailure.h"
#include "support/TableFileRecords.h"
#include "support/TestFiles.h"
#include "support/TestProject.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QHeaderView>
#include <QCheckBox>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

class SideTablePagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(BuildPodotdelNames());
        openTestProject(dir.path());
        TPodotdelRec r{};
        r.OTD = 1;
        r.POD = PodotdelNameToCode(QStringLiteral("а"));
        dir.write(QStringLiteral("0/1.yrd"), podotdelRecordBytes(r));
        pages = manager.findChild<TablePages *>();
        ASSERT_NE(pages, nullptr);
    }

    void TearDown() override { manager.close(); }

    void show(int page)
    {
        manager.PageControl1->setCurrentIndex(page);
        manager.show();
    }

    void click(const char *name) { QTest::mouseClick(manager.findChild<QPushButton *>(QString::fromLatin1(name)), Qt::LeftButton); }

    QString csv(const char *utf8) { return dir.write(QStringLiteral("in.csv"), codepage::encodeWin1251(QString::fromUtf8(utf8))); }

    int tableRows(const char *name)
    {
        DbfTable table;
        return table.open(dir.file(QString::fromLatin1(name)), DbfTable::Mode::ReadOnly) ? table.rowCount() : -1;
    }

    QStringList texts() { return recordedMessages().texts(); }

    // "notes.dbf" with one blank row per compartment.
    void writeNotes(std::initializer_list<int> otds)
    {
        DbfFieldList fields{DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10)};
        for (int r = 1; r <= 4; ++r)
            fields.append(DbfField::character(QStringLiteral("ROW%1").arg(r), 254));
        DbfTable notes;
        ASSERT_TRUE(notes.create(dir.file(QStringLiteral("notes.dbf")), fields));
        for (int otd : otds) {
            DbfRow row = notes.newRow();
            row.setInteger(u"OTD", otd);
            ASSERT_GE(notes.append(row), 0);
        }
    }

    TestDir dir;
    TfrmDataManager manager;
    TablePages *pages = nullptr;
};

TEST_F(SideTablePagesTest, PropertiesAreLoadedAppliedAndTested)
{
    show(10);
    EXPECT_EQ(pages->LabelImoti->text(), QStringLiteral("Данни (0 записа)"));
    click("btnImoti");
    EXPECT_EQ(texts().last(), QStringLiteral("Изберете входен CSV файл или директория с данни за идентификатори на имоти!"));
    click("btnImotiTest");
    EXPECT_TRUE(texts().last().startsWith(QStringLiteral("Липсват въведени данни за идентификатори на имоти!")));

    pages->imotiFileChosen(csv("Отдел;Подотдел;Идентификатор_на_имот\r\n1;а;100.1\r\n7;а;700.7\r\n"),
                           SideTableLayout::Standard);
    EXPECT_EQ(pages->LabelImoti->text(), QStringLiteral("Данни (2 записа)"));
    EXPECT_TRUE(pages->ImotiCsvPending);

    recordedMessages().clear();
    click("btnImotiTest"); // asks first: the test reads the table, not the loaded rows
    ASSERT_FALSE(texts().isEmpty());
    EXPECT_TRUE(texts().first().startsWith(QStringLiteral("ВНИМАНИЕ! Бяха заредени данни от CSV файл")));

    recordedMessages().clear();
    click("btnImoti");
    EXPECT_EQ(tableRows("imoti.dbf"), 1); // "Само за подотделите в проекта" is ticked
    EXPECT_FALSE(pages->ImotiCsvPending);
    EXPECT_TRUE(pages->StatusBarImoti->currentMessage().startsWith(QStringLiteral("Импортирани общо 1 записа за ")));

    memoryMessageLog().clear();
    click("btnImotiTest");
    EXPECT_EQ(memoryMessageLog().lines().last(), QStringLiteral("Данните са коректни!"));

    const QString xls = dir.file(QStringLiteral("saved"));
    ASSERT_TRUE(pages->saveImotiAs(xls, true));
    EXPECT_TRUE(QFileInfo::exists(xls + QStringLiteral(".xls")));

    click("btnImotiEmptyTable");
    EXPECT_EQ(tableRows("imoti.dbf"), 0);
    EXPECT_EQ(pages->LabelImoti->text(), QStringLiteral("Данни (0 записа)"));
    EXPECT_FALSE(pages->ImotiDataPresent);
}

TEST_F(SideTablePagesTest, AFolderWithoutCsvFilesIsReported)
{
    show(10);
    const QString empty = dir.file(QStringLiteral("empty"));
    QDir().mkpath(empty);
    pages->LoadCSVImotiFromDirectory(empty);
    EXPECT_EQ(texts().last(), QStringLiteral("Не бяха открити CSV файлове в указаната директория %1").arg(empty));
    EXPECT_EQ(pages->RxMemImoti->rowCount(), 0);
}

TEST_F(SideTablePagesTest, LimitEditsTakeDigitsOnly)
{
    show(11);
    const struct {
        QLineEdit *edit;
        const char *typed;
        const char *kept;
    } cases[] = {
        {pages->EditOldpodLimit, "0a12x0-5", "1205"},
        {pages->EditOldpodLimit2, "0x75", "75"},
    };
    for (const auto &c : cases) {
        c.edit->clear();
        QTest::keyClicks(c.edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(c.edit->text(), QString::fromLatin1(c.kept)) << c.typed;
    }
}

TEST_F(SideTablePagesTest, OldSubcompartmentsAreAddedToTheTable)
{
    show(11);
    pages->oldpodFileChosen(csv("Нов_отдел;Нов_подотдел;Стар_отдел;Стар_подотдел;Забележка\r\n1;а;3;б;\r\n"),
                            SideTableLayout::Standard);
    EXPECT_EQ(pages->LabelOldpod->text(), QStringLiteral("Данни (1 записа)"));
    click("btnOldPod");
    EXPECT_EQ(tableRows("podotd.dbf"), 1);
    EXPECT_TRUE(pages->OldpodDataPresent);
    click("btnOldpodEmptyTable");
    EXPECT_EQ(tableRows("podotd.dbf"), 0);
    EXPECT_TRUE(pages->OldpodDataPresent); // emptying leaves the flags
    recordedMessages().clear();
    click("btnOldPodTest");
    EXPECT_EQ(texts().last(), QStringLiteral("Липсват данни за стари подотдели!"));
}

TEST_F(SideTablePagesTest, TheNotesGridFiltersKeysAndSwitchesWidths)
{
    writeNotes({1});
    show(16);
    QTableView *grid = pages->DBGridPodotdNotes;
    EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Допълнителна информация|Ред 1"));
    const struct {
        int column;
        const char *typed;
        const char *kept;
    } cases[] = {
        {1, "а1-2ыБ", "а1-2"},
        {0, "1x2", "12"},
        {2, "Свободен текст!", "Свободен текст!"},
        {1, "аЯ", "а"},
        {0, "1-", "1"},
    };
    const auto openEditor = [grid]() -> QLineEdit * {
        for (QLineEdit *edit : grid->findChildren<QLineEdit *>()) {
            if (edit->isVisible())
                return edit;
        }
        return nullptr;
    };
    for (const auto &c : cases) {
        grid->setCurrentIndex(grid->model()->index(0, c.column));
        for (const QChar ch : QString::fromUtf8(c.typed)) {
            QLineEdit *editor = openEditor();
            QWidget *target = editor ? static_cast<QWidget *>(editor) : grid;
            const Qt::Key code = ch.unicode() < 128 ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Click, target, code, QString(ch), Qt::NoModifier);
        }
        ASSERT_NE(openEditor(), nullptr) << c.typed;
        // Moving on commits the edit.
        grid->setCurrentIndex(grid->model()->index(0, 5));
        EXPECT_EQ(grid->model()->index(0, c.column).data().toString(), QString::fromUtf8(c.kept)) << c.typed;
    }

    // The one-row import: its position list is live only while it is chosen, and it
    // asks before it changes the notes.
    EXPECT_FALSE(pages->cbNotesInsertPos->isEnabled());
    pages->chbNotesInsertPos->setChecked(true);
    EXPECT_TRUE(pages->cbNotesInsertPos->isEnabled());
    recordedMessages().clear();
    pages->notesFileChosen(csv("Отдел;Подотдел;Ред1\r\n1;а;нов ред\r\n"));
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_TRUE(texts().first().contains(QStringLiteral("ще промени съществуващите данни")));
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), QStringLiteral("нов ред"));
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), QStringLiteral("Свободен текст!"));

    // A title click switches the automatic column widths on and off.
    QHeaderView *header = grid->horizontalHeader();
    pages->DBGridPodotdNotesTitleClick();
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Stretch);
    EXPECT_GE(header->sectionSize(0), 50);
    pages->DBGridPodotdNotesTitleClick();
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Interactive);
}

TEST_F(SideTablePagesTest, TheNotesNavigatorMovesAddsAndDeletesRows)
{
    writeNotes({1, 2});
    show(16);
    // The editors of the grid take the focus of an active window.
    manager.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&manager));
    QTableView *grid = pages->DBGridPodotdNotes;
    const auto button = [this](const char *name) {
        return manager.findChild<QToolBar *>(QStringLiteral("DBNaviNotes"))->findChild<QToolButton *>(QString::fromLatin1(name));
    };
    QTest::mouseClick(button("nbLast"), Qt::LeftButton);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    QTest::mouseClick(button("nbFirst"), Qt::LeftButton);
    EXPECT_EQ(grid->currentIndex().row(), 0);
    const auto typeIntoEditor = [grid](const char *text) {
        QLineEdit *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_TRUE(editor && grid->isAncestorOf(editor)) << text;
        QTest::keyClicks(editor, QString::fromLatin1(text));
    };
    // A new row opens its first cell; "Запис" keeps what was typed, "Отказ" drops it.
    QTest::mouseClick(button("nbInsert"), Qt::LeftButton);
    EXPECT_EQ(tableRows("notes.dbf"), 3);
    typeIntoEditor("7");
    QTest::mouseClick(button("nbPost"), Qt::LeftButton);
    EXPECT_EQ(grid->model()->index(2, 0).data().toString(), QStringLiteral("7"));
    QTest::mouseClick(button("nbEdit"), Qt::LeftButton);
    typeIntoEditor("9");
    QTest::mouseClick(button("nbCancel"), Qt::LeftButton);
    QTest::mouseClick(button("nbPost"), Qt::LeftButton); // would keep an editor still open
    EXPECT_EQ(grid->model()->index(2, 0).data().toString(), QStringLiteral("7"));
    QTest::mouseClick(button("nbFirst"), Qt::LeftButton);
    QTest::mouseClick(button("nbDelete"), Qt::LeftButton);
    EXPECT_EQ(tableRows("notes.dbf"), 2);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("2"));
}

} // namespace

// One unmatched double quote among good lines: the notes, properties and old
// subcompartments imports each name that line and take every good line, before and
// after it. In the notes' file quotes group text over line breaks, so the quote would
// run on to the field's width and beyond; in the others a line is a record.
TEST_F(SideTablePagesTest, AnUnclosedQuoteIsOneBadLineInEveryImport)
{
    for (int otd = 1; otd <= 30; ++otd) {
        TPodotdelRec r{};
        r.OTD = uint16_t(otd);
        r.POD = PodotdelNameToCode(QStringLiteral("а"));
        dir.write(QStringLiteral("0/%1.yrd").arg(otd), podotdelRecordBytes(r));
    }
    writeNotes({});
    const struct {
        int page;
        const char *header;
        const char *bad;
        const char *good; // %1 the compartment
        std::function<int()> rows;
    } cases[] = {
        {16, "Отдел;Подотдел;Ред1;Ред2;Ред3;Ред4", "1;а;\"незатворени кавички;ред2;;", "%1;а;бележка %1 за подотдела;;;",
         [&] { return pages->DBGridPodotdNotes->model()->rowCount(); }},
        {10, "Отдел;Подотдел;Идентификатор_на_имот", "1;а;\"100.1", "%1;а;%100.1",
         [&] { return pages->RxMemImoti->rowCount(); }},
        {11, "Нов_отдел;Нов_подотдел;Стар_отдел;Стар_подотдел;Забележка", "1;а;3;\"б;", "%1;а;3;б;",
         [&] { return pages->RxMemOldpod->rowCount(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        show(c.page);
        memoryMessageLog().clear();
        recordedMessages().clear();
        // The bad line is the second data line: one good line before it, 28 after.
        QString text = QString::fromUtf8(c.header) + QStringLiteral("\r\n") + QString::fromUtf8(c.good).arg(2)
                       + QStringLiteral("\r\n") + QString::fromUtf8(c.bad) + QStringLiteral("\r\n");
        for (int otd = 3; otd <= 30; ++otd)
            text += QString::fromUtf8(c.good).arg(otd) + QStringLiteral("\r\n");
        const QString path = dir.write(QStringLiteral("in.csv"), codepage::encodeWin1251(text));
        if (c.page == 16)
            pages->notesFileChosen(path);
        else if (c.page == 10)
            pages->imotiFileChosen(path, SideTableLayout::Standard);
        else
            pages->oldpodFileChosen(path, SideTableLayout::Standard);
        EXPECT_EQ(c.rows(), 29);
        EXPECT_TRUE(memoryMessageLog().lines().contains(QStringLiteral("Незатворени кавички в ред 2, файл %1").arg(path)))
            << memoryMessageLog().lines().join(QLatin1Char('\n')).toStdString();
    }
}

// A notes file that would leave the table with fewer notes than it has lines asks
// first; "Не" keeps the notes the table held, byte for byte.
TEST_F(SideTablePagesTest, ANotesImportThatLosesLinesAsksBeforeReplacing)
{
    writeNotes({1, 1, 1});
    show(16);
    const QString notes = dir.file(QStringLiteral("notes.dbf"));
    const QByteArray before = TestDir::read(notes);
    const QString path = csv("Отдел;Подотдел;Ред1;Ред2;Ред3;Ред4\r\n"
                             "1;а;\"незатворени;;;\r\n"
                             "9;а;извън проекта;;;\r\n"
                             "1;а;добра;;;\r\n");
    recordedMessages().clear();
    // Yes to "replace the notes?", No to "fewer notes than lines: replace?".
    struct Answers : RecordingMessages {
        Answer show(const QString &text, const QString &caption, Icon icon, Buttons buttons) override
        {
            RecordingMessages::show(text, caption, icon, buttons);
            return text.contains(QStringLiteral("реда с данни")) ? Answer::No : Answer::Yes;
        }
    } answers;
    setUserMessages(&answers);
    pages->notesFileChosen(path);
    setUserMessages(nullptr);
    ASSERT_EQ(answers.entries.size(), 2);
    EXPECT_EQ(answers.entries[1].text,
              QStringLiteral("Файлът %1 съдържа 3 реда с данни, а в таблицата ще останат 1 записа. Редовете, които не могат "
                             "да бъдат въведени, ще бъдат изброени в прозореца със съобщения.\n\nДа бъдат ли заменени "
                             "данните в таблицата?")
                  .arg(path));
    EXPECT_EQ(TestDir::read(notes), before);
    EXPECT_EQ(pages->DBGridPodotdNotes->model()->rowCount(), 3);
    const QStringList log = memoryMessageLog().lines();
    EXPECT_TRUE(log.contains(QStringLiteral("Незатворени кавички в ред 1, файл %1").arg(path)));
    EXPECT_TRUE(log.contains(QStringLiteral("Допълнителната информация не беше променена.")));

    // Yes takes the one good line.
    pages->notesFileChosen(path);
    EXPECT_EQ(tableRows("notes.dbf"), 1);
}

// Blank lines between a notes file's data lines are no data lines: a file whose every
// data line can be taken asks nothing about lines it loses, and one with a bad line
// counts only its data lines in the question.
TEST_F(SideTablePagesTest, ANotesFileWithBlankLinesCountsOnlyItsDataLines)
{
    TPodotdelRec r{};
    r.OTD = 1;
    QByteArray otdel;
    for (const char *name : {"а", "б", "в"}) {
        r.POD = PodotdelNameToCode(QString::fromUtf8(name));
        otdel += podotdelRecordBytes(r);
    }
    dir.write(QStringLiteral("0/1.yrd"), otdel);
    const struct {
        const char *csv;
        int tableRows;        // after "Да" to every question
        const char *question; // the count question, or none
    } cases[] = {
        {"Отдел;Подотдел;Ред1;Ред2;Ред3;Ред4\r\n1;а;първа;;;\r\n\r\n\r\n1;б;втора;;;\r\n  \r\n1;в;трета;;;\r\n\r\n", 3,
         nullptr},
        {"Отдел;Подотдел;Ред1;Ред2;Ред3;Ред4\r\n1;а;първа;;;\r\n\r\n9;а;извън;;;\r\n\r\n\r\n1;в;трета;;;\r\n", 2,
         "Файлът %1 съдържа 3 реда с данни, а в таблицата ще останат 2 записа."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.csv);
        writeNotes({1});
        show(16);
        const QString path = csv(c.csv);
        recordedMessages().clear();
        recordedMessages().answer = UserMessages::Answer::Yes;
        pages->notesFileChosen(path);
        QStringList counts;
        for (const QString &text : texts()) {
            if (text.contains(u"реда с данни"_s))
                counts << text;
        }
        if (c.question) {
            ASSERT_EQ(counts.size(), 1) << texts().join(u'\n').toStdString();
            EXPECT_TRUE(counts[0].startsWith(QString::fromUtf8(c.question).arg(path))) << counts[0].toStdString();
        } else {
            EXPECT_TRUE(counts.isEmpty()) << counts.join(u'\n').toStdString();
        }
        EXPECT_EQ(tableRows("notes.dbf"), c.tableRows);
        manager.close();
    }
}

// A properties file that would replace the rows shown by fewer rows than it has lines
// asks first; "Не" keeps the rows and the file edit as they were.
TEST_F(SideTablePagesTest, APropertiesLoadThatLosesLinesAsksBeforeReplacingTheRows)
{
    show(10);
    // "Запази съществуващите данни" off: a load replaces the rows shown.
    QTest::mouseClick(pages->chbImotiKeepData, Qt::LeftButton);
    ASSERT_FALSE(pages->chbImotiKeepData->isChecked());
    const QString first = dir.write(QStringLiteral("first.csv"), codepage::encodeWin1251(QStringLiteral(
        "Отдел;Подотдел;Идентификатор_на_имот\r\n1;а;100.1\r\n1;а;100.2\r\n")));
    pages->imotiFileChosen(first, SideTableLayout::Standard);
    ASSERT_EQ(pages->RxMemImoti->rowCount(), 2);
    const QString second = csv("Отдел;Подотдел;Идентификатор_на_имот\r\n1;а;\"200.1\r\n1;а;200.2\r\n");
    recordedMessages().clear();
    recordedMessages().answer = UserMessages::Answer::No;
    pages->imotiFileChosen(second, SideTableLayout::Standard);
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_TRUE(texts().first().startsWith(QStringLiteral("Файлът %1 съдържа 2 реда с данни, а ще бъдат заредени 1.").arg(second)));
    EXPECT_EQ(pages->RxMemImoti->rowCount(), 2);
    EXPECT_EQ(pages->RxMemImoti->text(0, 2), QStringLiteral("100.1"));
    EXPECT_EQ(pages->FilenameEditImoti->text(), QDir::toNativeSeparators(first));
    EXPECT_EQ(memoryMessageLog().shownCount, 1);

    recordedMessages().answer = UserMessages::Answer::Yes;
    pages->imotiFileChosen(second, SideTableLayout::Standard);
    ASSERT_EQ(pages->RxMemImoti->rowCount(), 1);
    EXPECT_EQ(pages->RxMemImoti->text(0, 2), QStringLiteral("200.2"));
    EXPECT_EQ(pages->FilenameEditImoti->text(), QDir::toNativeSeparators(second));
}

namespace {

// The record with the text put into its character field, padded with blanks.
QByteArray withText(QByteArray record, const DbfField &field, const char *utf8)
{
    const QByteArray text = codepage::encodeWin1251(QString::fromUtf8(utf8)).leftJustified(field.width, ' ');
    return record.replace(field.offset, field.width, text);
}

} // namespace

// The properties and old-subcompartments pages keep the copy of their table that they
// read when shown. After that the description form (through its own table object in this
// process) deletes one row and adds another, and another program changes a third row in
// place. What the page then writes back goes onto the table as it is at the write: the
// apply puts the user's grid edit over the bytes the edited row was read from and adds
// the loaded row, "Изтрий всички" takes out the rows the page read; in both the rows the
// others wrote stay byte for byte, the changed row is not put back as it was read and
// the deleted one does not come back.
TEST_F(SideTablePagesTest, AWriteBackKeepsWhatOthersWroteAfterThePageReadTheTable)
{
    // The others' changes fall within the file times' unit of the page's read, as on FAT,
    // on a share, where nothing reports them.
    TablesOnAShare share;
    CoarseFileTimes coarse(2);
    TPodotdelRec r{};
    r.OTD = 1;
    QByteArray otdel;
    for (const char *name : {"а", "б", "в", "г", "д", "е"}) {
        r.POD = PodotdelNameToCode(QString::fromUtf8(name));
        otdel += podotdelRecordBytes(r);
    }
    dir.write(QStringLiteral("0/1.yrd"), otdel);

    using Values = QList<const char *>;
    const struct Page {
        int index;
        const char *file;
        DbfFieldList fields;
        const char *changedField; // the character field another program changes in place
        int editedColumn;         // the staging column the user edits, the same field
        QList<Values> rows;       // R1-R4 read by the page, then the description form's row
        const char *csv;          // the row loaded and applied
        Values loaded;
        const char *applyButton;
        const char *emptyButton;
    } cases[] = {
        {10, "imoti.dbf",
         {DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10),
          DbfField::character(QStringLiteral("IMOT_ID"), 32)},
         "IMOT_ID", 2,
         {{"1", "а", "100.1"}, {"1", "б", "200.2"}, {"1", "в", "300.3"}, {"1", "г", "400.4"}, {"1", "д", "500.5"}},
         "Отдел;Подотдел;Идентификатор_на_имот\r\n1;е;600.6\r\n", {"1", "е", "600.6"}, "btnImoti",
         "btnImotiEmptyTable"},
        {11, "podotd.dbf",
         {DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10),
          DbfField::integer(QStringLiteral("OTD_OLD")), DbfField::character(QStringLiteral("POD_OLD"), 10),
          DbfField::character(QStringLiteral("ZABELEJKA"), 10)},
         "ZABELEJKA", 4,
         {{"1", "а", "7", "а", ""}, {"1", "б", "7", "б", ""}, {"1", "в", "7", "в", ""}, {"1", "г", "7", "г", ""},
          {"1", "д", "7", "д", ""}},
         "Нов_отдел;Нов_подотдел;Стар_отдел;Стар_подотдел;Забележка\r\n1;е;7;е;\r\n", {"1", "е", "7", "е", ""},
         "btnOldPod", "btnOldpodEmptyTable"},
    };
    const auto makeRow = [](DbfTable &table, const Values &values) {
        DbfRow row = table.newRow();
        for (int f = 0; f < values.size(); ++f)
            row.setText(f, QString::fromUtf8(values[f]));
        return row;
    };
    for (const Page &page : cases) {
        for (const bool apply : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(page.file, apply ? "apply" : "empty").toStdString());
            const QString path = dir.file(QString::fromLatin1(page.file));
            {
                DbfTable table;
                ASSERT_TRUE(table.create(path, page.fields));
                for (int i = 0; i < 4; ++i)
                    ASSERT_GE(table.append(makeRow(table, page.rows[i])), 0);
            }
            const QList<QByteArray> read = liveRecords(path);
            show(page.index);
            QTableView *grid = page.index == 10 ? pages->DBGridImoti : pages->DBGridOldpod;
            ASSERT_EQ(grid->model()->rowCount(), 4);

            // The description form's own table object on the file takes out R4 and adds a row.
            DbfTable form;
            ASSERT_TRUE(form.open(path, DbfTable::Mode::ReadWrite));
            ASSERT_TRUE(form.remove(3));
            ASSERT_GE(form.append(makeRow(form, page.rows[4])), 0);
            // Another program changes R3 in place.
            const DbfField changed = form.fields()[form.fieldIndex(QString::fromLatin1(page.changedField))];
            const QByteArray changedR3 = withText(read[2], changed, "част");
            const QByteArray before = TestDir::read(path);
            const int headerLength = quint8(before[8]) | quint8(before[9]) << 8;
            ASSERT_TRUE(writeInPlace(path, headerLength + 2 * read[2].size(), changedR3));
            const QByteArray added = liveRecords(path).constLast();

            QList<QByteArray> expected;
            if (apply) {
                // The user edits R1 in the grid and loads one more row.
                typeIntoCell(grid, 0, page.editedColumn, QStringLiteral("нова"));
                if (HasFatalFailure())
                    return;
                const QString file = csv(page.csv);
                if (page.index == 10)
                    pages->imotiFileChosen(file, SideTableLayout::Standard);
                else
                    pages->oldpodFileChosen(file, SideTableLayout::Standard);
                ASSERT_EQ(grid->model()->rowCount(), 5);
                recordedMessages().clear();
                click(page.applyButton);
                expected = {withText(read[0], changed, "нова"), read[1], changedR3, added};
            } else {
                recordedMessages().clear();
                click(page.emptyButton);
                expected = {changedR3, added};
            }
            const QList<QByteArray> now = liveRecords(path);
            if (apply) {
                ASSERT_EQ(now.size(), 5) << texts().join(QLatin1Char('\n')).toStdString();
                DbfTable table;
                ASSERT_TRUE(table.open(path, DbfTable::Mode::ReadOnly));
                const DbfRow last = table.row(table.liveRecords().constLast());
                for (int f = 0; f < page.loaded.size(); ++f)
                    EXPECT_EQ(last.text(f), QString::fromUtf8(page.loaded[f])) << f;
                EXPECT_EQ(now.mid(0, 4), expected);
                // The apply leaves the page's rows as the user had them.
                const auto shown = [&] {
                    QStringList rows;
                    for (int row = 0; row < grid->model()->rowCount(); ++row)
                        rows << grid->model()->index(row, 1).data().toString() + u'/'
                                    + grid->model()->index(row, page.editedColumn).data().toString();
                    return rows;
                };
                const auto pair = [&](int row) {
                    return QString::fromUtf8(page.rows[row][1]) + u'/' + QString::fromUtf8(page.rows[row][page.editedColumn]);
                };
                EXPECT_EQ(shown(), (QStringList{QStringLiteral("а/нова"), pair(1), pair(2), pair(3),
                                                QString::fromUtf8(page.loaded[1]) + u'/'
                                                    + QString::fromUtf8(page.loaded[page.editedColumn])}));
                EXPECT_EQ((page.index == 10 ? pages->LabelImoti : pages->LabelOldpod)->text(),
                          QStringLiteral("Данни (5 записа)"));
                if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
                    manager.grab().save(qEnvironmentVariable("QTA_SCREENSHOTS")
                                        + QStringLiteral("/%1-after-apply.png").arg(QString::fromLatin1(page.file)));
                // Shown again, the page reads the table: the others' change and row show,
                // and the rows it no longer holds as read go.
                manager.PageControl1->setCurrentIndex(16);
                manager.PageControl1->setCurrentIndex(page.index);
                EXPECT_EQ(shown(), (QStringList{QStringLiteral("а/нова"), pair(1), QString::fromUtf8(page.rows[2][1]) + QStringLiteral("/част"),
                                                pair(4),
                                                QString::fromUtf8(page.loaded[1]) + u'/'
                                                    + QString::fromUtf8(page.loaded[page.editedColumn])}));
            } else {
                EXPECT_EQ(now, expected);
                // The page shows what is left.
                EXPECT_EQ(grid->model()->rowCount(), 2);
            }
            manager.close();
        }
    }
}

// Another program appends a row while the apply walks the page's rows, letting window
// messages through: the table is compared before the new one takes its place, and the
// apply starts again from the table as it is then, so the row stays.
TEST_F(SideTablePagesTest, ARowWrittenWhileTheApplyRunsStays)
{
    const QString path = dir.file(QStringLiteral("imoti.dbf"));
    const DbfFieldList fields{DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10),
                              DbfField::character(QStringLiteral("IMOT_ID"), 32)};
    const auto append = [](DbfTable &table, const char *id) {
        DbfRow row = table.newRow();
        row.setInteger(u"OTD", 1);
        row.setText(u"POD", QStringLiteral("а"));
        row.setText(u"IMOT_ID", QString::fromLatin1(id));
        return table.append(row) >= 0;
    };
    {
        DbfTable table;
        ASSERT_TRUE(table.create(path, fields));
        ASSERT_TRUE(append(table, "100.1"));
    }
    show(10);
    pages->imotiFileChosen(csv("Отдел;Подотдел;Идентификатор_на_имот\r\n1;а;200.2\r\n"), SideTableLayout::Standard);
    ASSERT_EQ(pages->RxMemImoti->rowCount(), 2);

    struct Writer : ProgressSink {
        QString path;
        std::function<bool(DbfTable &, const char *)> append;
        QByteArray written;
        bool writing = false; // the apply walks the rows it writes
        void start(const QString &message, const QString &, int) override
        {
            writing = message == QStringLiteral("Въвеждане на имоти от файл...");
        }
        void processEvents() override
        {
            if (!writing || !written.isEmpty())
                return;
            DbfTable other;
            if (other.open(path, DbfTable::Mode::ReadWrite) && append(other, "300.3"))
                written = liveRecords(path).constLast();
        }
    } writer;
    writer.path = path;
    writer.append = append;
    setProgressSink(&writer);
    click("btnImoti");
    setProgressSink(nullptr);
    ASSERT_FALSE(writer.written.isEmpty());
    const QList<QByteArray> now = liveRecords(path);
    ASSERT_EQ(now.size(), 3) << texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(now[1], writer.written);
    DbfTable table;
    ASSERT_TRUE(table.open(path, DbfTable::Mode::ReadOnly));
    EXPECT_EQ(table.row(table.liveRecords().constLast()).text(u"IMOT_ID"), QStringLiteral("200.2"));
}

// A notes import for the marked subcompartments alone carries the others' notes over.
// Another program adds a note for an unmarked subcompartment while the import writes the
// table, or once the new table is on the disk and before it takes the old one's place
// (a sync may take seconds on a stick): the import starts again from the table as it is
// then, and that note stays, byte for byte, beside the one imported.
TEST_F(SideTablePagesTest, AMarkedOnlyNotesImportKeepsANoteWrittenWhileItRuns)
{
    QByteArray otdel;
    for (const auto &[name, marked] : {std::pair{u"а"_qs, true}, std::pair{u"б"_qs, false}}) {
        TPodotdelRec r{};
        r.OTD = 1;
        r.POD = PodotdelNameToCode(name);
        r.MARK = marked ? 1 : 0;
        otdel += podotdelRecordBytes(r);
    }
    dir.write(QStringLiteral("0/1.yrd"), otdel);
    const QString path = dir.file(QStringLiteral("notes.dbf"));
    writeNotes({1});
    show(16);
    pages->cbNotesImportInMarkedOnly->setChecked(true);
    const QString in = csv("Отдел;Подотдел;Ред1;Ред2;Ред3;Ред4\r\n1;а;внесена;;;\r\n");

    QByteArray written;
    const auto writeOther = [&] {
        DbfTable other;
        if (!other.open(path, DbfTable::Mode::ReadWrite))
            return;
        DbfRow row = other.newRow();
        row.setInteger(u"OTD", 1);
        row.setText(u"POD", QStringLiteral("б"));
        row.setText(u"ROW1", QStringLiteral("от друга програма"));
        if (other.append(row) >= 0)
            written = liveRecords(path).constLast();
    };
    // Writes once the new table is being written beside the old one.
    struct Writer : ProgressSink {
        QString path;
        qsizetype files = 0; // in the folder before the import
        std::function<void()> write;
        bool done = false;
        qsizetype filesNow() const { return QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden).size(); }
        void processEvents() override
        {
            if (done || filesNow() <= files)
                return;
            done = true;
            write();
        }
    };
    for (const bool afterTheSync : {false, true}) {
        SCOPED_TRACE(afterTheSync ? "after the sync" : "while the table is written");
        written.clear();
        Writer writer;
        writer.path = path;
        writer.write = writeOther;
        writer.done = afterTheSync; // the other program waits for the sync
        writer.files = writer.filesNow();
        // The new table's own sync, not that of the table it is built in first.
        const QString temporary = QStringLiteral("~notes.dbf.qta-");
        AfterSync afterSync([&](const std::string &synced) {
            if (afterTheSync && written.isEmpty()
                && QFileInfo(QString::fromStdString(synced)).fileName().startsWith(temporary))
                writeOther();
        });
        const QList<QByteArray> before = liveRecords(path);
        setProgressSink(&writer);
        pages->notesFileChosen(in);
        setProgressSink(nullptr);

        ASSERT_FALSE(written.isEmpty());
        const QList<QByteArray> now = liveRecords(path);
        ASSERT_EQ(now.size(), 3) << texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(now[0], before[0]);
        EXPECT_EQ(now[1], written);
        DbfTable table;
        ASSERT_TRUE(table.open(path, DbfTable::Mode::ReadOnly));
        EXPECT_EQ(table.row(table.liveRecords().constLast()).text(u"ROW1"), QStringLiteral("внесена"));
        EXPECT_EQ(pages->DBGridPodotdNotes->model()->rowCount(), 3);
        writeNotes({1});
    }
}

namespace {

using Values = QList<const char *>;

// One of the two pages over their tables, for the tests that run on both.
struct SidePage {
    int index;
    const char *file;
    DbfFieldList fields;
    int textColumn; // a staging column of a character field
    const char *textField;
    QList<Values> rows;
    bool (TablePages::*save)(const QString &, bool);
    const char *csvHeader;
    const char *applyButton;
};

const QList<SidePage> &sidePages()
{
    static const QList<SidePage> pages = {
        {10, "imoti.dbf",
         {DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10),
          DbfField::character(QStringLiteral("IMOT_ID"), 32)},
         2, "IMOT_ID", {{"1", "а", "100.1"}, {"1", "б", "200.2"}, {"1", "в", "300.3"}}, &TablePages::saveImotiAs,
         "Отдел;Подотдел;Идентификатор_на_имот", "btnImoti"},
        {11, "podotd.dbf",
         {DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10),
          DbfField::integer(QStringLiteral("OTD_OLD")), DbfField::character(QStringLiteral("POD_OLD"), 10),
          DbfField::character(QStringLiteral("ZABELEJKA"), 10)},
         4, "ZABELEJKA", {{"1", "а", "7", "а", "едно"}, {"1", "б", "7", "б", "две"}, {"1", "в", "7", "в", "три"}},
         &TablePages::saveOldpodAs, "Нов_отдел;Нов_подотдел;Стар_отдел;Стар_подотдел;Забележка", "btnOldPod"},
    };
    return pages;
}

// The page's table with its rows, in the project folder; its path.
QString writeSideTable(const TestDir &dir, const SidePage &page)
{
    const QString path = dir.file(QString::fromLatin1(page.file));
    DbfTable table;
    EXPECT_TRUE(table.create(path, page.fields));
    for (const Values &values : page.rows) {
        DbfRow row = table.newRow();
        for (int f = 0; f < values.size(); ++f)
            row.setText(f, QString::fromUtf8(values[f]));
        EXPECT_GE(table.append(row), 0);
    }
    return path;
}

} // namespace

// Another program changes the table's rows while the data manager is open. The page
// shown again shows them as they are now, beside the user's grid edit not yet written,
// and its CSV and XLS exports write the table as it is at the export, with that edit.
TEST_F(SideTablePagesTest, APageShownAgainShowsTheTableAsItIsNowWithTheUsersEdit)
{
    for (const SidePage &page : sidePages()) {
        SCOPED_TRACE(page.file);
        const QString path = writeSideTable(dir, page);
        const QList<QByteArray> read = liveRecords(path);
        const QByteArray bytes = TestDir::read(path);
        const int headerLength = quint8(bytes[8]) | quint8(bytes[9]) << 8;
        DbfField field;
        for (const DbfField &f : page.fields)
            if (f.name == QString::fromLatin1(page.textField))
                field = f;
        {
            DbfTable table; // the offsets the file has
            ASSERT_TRUE(table.open(path, DbfTable::Mode::ReadOnly));
            field = table.fields()[table.fieldIndex(field.name)];
        }
        const auto changeOutside = [&](int row, const char *text) {
            ASSERT_TRUE(changeFileOutside(path, headerLength + qint64(row) * read[row].size(),
                                          withText(read[row], field, text)));
        };

        show(page.index);
        QTableView *grid = page.index == 10 ? pages->DBGridImoti : pages->DBGridOldpod;
        QLabel *label = page.index == 10 ? pages->LabelImoti : pages->LabelOldpod;
        ASSERT_EQ(grid->model()->rowCount(), 3);
        typeIntoCell(grid, 0, page.textColumn, QStringLiteral("нова"));
        if (HasFatalFailure())
            return;
        changeOutside(1, "друга");
        manager.PageControl1->setCurrentIndex(16);
        manager.PageControl1->setCurrentIndex(page.index);
        const auto shown = [&] {
            QStringList texts;
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                texts << grid->model()->index(row, page.textColumn).data().toString();
            return texts;
        };
        EXPECT_EQ(shown(), (QStringList{QStringLiteral("нова"), QStringLiteral("друга"),
                                        QString::fromUtf8(page.rows[2][page.textColumn])}));
        EXPECT_EQ(label->text(), QStringLiteral("Данни (3 записа)"));

        // Changed again while the page is shown: the export writes it too.
        changeOutside(2, "трета");
        const QString csvPath = dir.file(QStringLiteral("export.csv"));
        ASSERT_TRUE(std::invoke(page.save, pages, csvPath, false));
        const QStringList lines = codepage::decodeWin1251(TestDir::read(csvPath)).split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 5) << lines.join(u'|').toStdString();
        EXPECT_EQ(lines[0], QString::fromUtf8(page.csvHeader));
        EXPECT_TRUE(lines[1].endsWith(QStringLiteral(";нова"))) << lines[1].toStdString();
        EXPECT_TRUE(lines[2].contains(QStringLiteral("друга"))) << lines[2].toStdString();
        EXPECT_TRUE(lines[3].contains(QStringLiteral("трета"))) << lines[3].toStdString();
        EXPECT_EQ(shown()[2], QStringLiteral("трета"));
        const QString xls = dir.file(QStringLiteral("export"));
        ASSERT_TRUE(std::invoke(page.save, pages, xls, true));
        EXPECT_TRUE(QFileInfo::exists(xls + QStringLiteral(".xls")));
        manager.close();
    }
}

// "Въвеждане" writes each row once, and with "Само за подотделите в проекта" only the
// rows of subcompartments the data files hold. The page's rows stay as loaded, those of
// subcompartments outside the project and the repeated ones too, also when the page is
// shown again; its label counts them, and the status bar says how many rows went into the
// table and how many were left out, and why.
TEST_F(SideTablePagesTest, AnApplyKeepsTheStagedRowsItLeavesOut)
{
    const struct {
        int index;
        const char *file;
        const char *csv;
        void (TablePages::*load)(const QString &, SideTableLayout);
        const char *button;
    } cases[] = {
        {10, "imoti.dbf", "Отдел;Подотдел;Идентификатор_на_имот\r\n1;а;100.1\r\n1;а;200.2\r\n9999;я;999.9\r\n",
         &TablePages::imotiFileChosen, "btnImoti"},
        {11, "podotd.dbf",
         "Нов_отдел;Нов_подотдел;Стар_отдел;Стар_подотдел;Забележка\r\n1;а;3;б;\r\n1;а;4;в;\r\n9999;я;3;б;\r\n",
         &TablePages::oldpodFileChosen, "btnOldPod"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        show(c.index);
        QTableView *grid = c.index == 10 ? pages->DBGridImoti : pages->DBGridOldpod;
        QLabel *label = c.index == 10 ? pages->LabelImoti : pages->LabelOldpod;
        QStatusBar *status = c.index == 10 ? pages->StatusBarImoti : pages->StatusBarOldpod;
        const auto shown = [&] { return gridRows(grid); };
        // Loaded twice: each row is there twice, 9999 я's too, and the project has no 9999 я.
        const QString file = csv(c.csv);
        std::invoke(c.load, pages, file, SideTableLayout::Standard);
        std::invoke(c.load, pages, file, SideTableLayout::Standard);
        const QStringList loaded = shown();
        ASSERT_EQ(loaded.size(), 6);
        recordedMessages().clear();
        click(c.button);
        ASSERT_EQ(tableRows(c.file), 2) << texts().join(u'\n').toStdString();
        DbfTable table;
        ASSERT_TRUE(table.open(dir.file(QString::fromLatin1(c.file)), DbfTable::Mode::ReadOnly));
        for (int row = 0; row < table.rowCount(); ++row)
            EXPECT_EQ(table.row(row).integer(u"OTD"), 1);
        table.close();
        EXPECT_EQ(shown(), loaded);
        EXPECT_EQ(label->text(), QStringLiteral("Данни (6 записа)"));
        const QString message = status->currentMessage();
        EXPECT_TRUE(message.startsWith(QStringLiteral("Импортирани общо 2 записа за "))) << message.toStdString();
        EXPECT_TRUE(message.endsWith(
            QStringLiteral(" секунди; без 2 повторени и 2 извън проекта")))
            << message.toStdString();
        EXPECT_EQ(status->toolTip(), message);
        if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
            manager.grab().save(qEnvironmentVariable("QTA_SCREENSHOTS")
                                + QStringLiteral("/%1-rows-left-out.png").arg(QString::fromLatin1(c.file)));

        // Shown again: the rows written, in the table's order, then the rows not in it.
        manager.PageControl1->setCurrentIndex(16);
        manager.PageControl1->setCurrentIndex(c.index);
        EXPECT_EQ(shown(), loaded);
        EXPECT_EQ(label->text(), QStringLiteral("Данни (6 записа)"));
        EXPECT_EQ(tableRows(c.file), 2);
        manager.close();
    }
}

// A row typed into a page's grid (Insert, then its cells) and not applied stays in the
// grid when the user goes to another page and back, beside the table's rows, and so does
// an edit; Ctrl+Delete takes a row out after a question.
TEST_F(SideTablePagesTest, ARowTypedAndNotAppliedSurvivesAPageSwitch)
{
    for (const SidePage &page : sidePages()) {
        SCOPED_TRACE(page.file);
        const QString path = writeSideTable(dir, page);
        const QByteArray before = TestDir::read(path);
        show(page.index);
        QTableView *grid = page.index == 10 ? pages->DBGridImoti : pages->DBGridOldpod;
        QLabel *label = page.index == 10 ? pages->LabelImoti : pages->LabelOldpod;
        ASSERT_EQ(grid->model()->rowCount(), 3);
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(1, 0));
        QTest::keyClick(grid, Qt::Key_Insert);
        ASSERT_EQ(grid->model()->rowCount(), 4);
        for (QLineEdit *editor : grid->findChildren<QLineEdit *>()) {
            if (editor->isVisible()) // the editor Insert opened on the new row
                QTest::keyClick(editor, Qt::Key_Escape);
        }
        const QStringList typed = page.index == 10 ? QStringList{u"1"_s, u"г"_s, u"400.4"_s}
                                                   : QStringList{u"1"_s, u"г"_s, u"7"_s, u"г"_s, u"нова"_s};
        for (int column = 0; column < typed.size(); ++column) {
            typeIntoCell(grid, 1, column, typed[column]);
            if (HasFatalFailure())
                return;
        }
        typeIntoCell(grid, 3, page.textColumn, u"сменена"_s);
        if (HasFatalFailure())
            return;

        manager.PageControl1->setCurrentIndex(16);
        manager.PageControl1->setCurrentIndex(page.index);
        ASSERT_EQ(grid->model()->rowCount(), 4);
        EXPECT_EQ(label->text(), QStringLiteral("Данни (4 записа)"));
        QStringList lastRow;
        for (int column = 0; column < typed.size(); ++column)
            lastRow << grid->model()->index(3, column).data().toString();
        EXPECT_EQ(lastRow, typed); // the table's rows first, then the new one
        EXPECT_EQ(grid->model()->index(2, page.textColumn).data().toString(), u"сменена"_s);
        EXPECT_EQ(TestDir::read(path), before); // nothing written

        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        recordedMessages().clear();
        recordedMessages().answer = UserMessages::Answer::No;
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(texts(), QStringList{u"Изтриване на записа?"_s});
        EXPECT_EQ(grid->model()->rowCount(), 4);
        recordedMessages().answer = UserMessages::Answer::Yes;
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(grid->model()->rowCount(), 3);
        manager.PageControl1->setCurrentIndex(16);
        manager.PageControl1->setCurrentIndex(page.index);
        EXPECT_EQ(grid->model()->rowCount(), 3);
        manager.close();
    }
}

// A row inserted with Insert and never typed into goes when the user moves off it, to
// another row or to another page; one with a value typed into it stays.
TEST_F(SideTablePagesTest, ARowInsertedAndLeftBlankGoesWhenTheUserMovesOffIt)
{
    for (const SidePage &page : sidePages()) {
        SCOPED_TRACE(page.file);
        writeSideTable(dir, page);
        show(page.index);
        QTableView *grid = page.index == 10 ? pages->DBGridImoti : pages->DBGridOldpod;
        QLabel *label = page.index == 10 ? pages->LabelImoti : pages->LabelOldpod;
        const QStringList read = gridRows(grid);
        ASSERT_EQ(read.size(), 3);
        const auto insertAt = [&](int row) {
            grid->setFocus();
            grid->setCurrentIndex(grid->model()->index(row, 0));
            QTest::keyClick(grid, Qt::Key_Insert);
        };

        insertAt(1);
        ASSERT_EQ(grid->model()->rowCount(), 4);
        QTest::keyClick(keyTarget(grid), Qt::Key_Down);
        EXPECT_EQ(gridRows(grid), read);
        EXPECT_EQ(grid->currentIndex().row(), 1); // the row the user moved to

        insertAt(1);
        QTest::keyClick(keyTarget(grid), Qt::Key_Up);
        EXPECT_EQ(gridRows(grid), read);

        // Typed into, the new row stays, as typed, where it was put.
        insertAt(1);
        QWidget *editor = keyTarget(grid);
        ASSERT_NE(editor, grid);
        QTest::keyClicks(editor, u"7"_s);
        QTest::keyClick(editor, Qt::Key_Down);
        const QString typedRow = gridRows(grid).value(1);
        EXPECT_TRUE(typedRow.startsWith(u"7;"_s)) << typedRow.toStdString();
        EXPECT_EQ(gridRows(grid), (QStringList{read[0], typedRow, read[1], read[2]}));

        // Another page shown, and this one again: a blank row inserted before goes.
        insertAt(0);
        ASSERT_EQ(grid->model()->rowCount(), 5);
        manager.PageControl1->setCurrentIndex(16);
        manager.PageControl1->setCurrentIndex(page.index);
        EXPECT_EQ(gridRows(grid), read + QStringList{typedRow}); // the table's rows, then the typed one
        EXPECT_EQ(label->text(), QStringLiteral("Данни (4 записа)"));
        manager.close();
    }
}

// An apply after a row was inserted and left blank writes the table byte for byte as an
// apply without it, "само за проекта" unticked too, and its status says the same. A new
// row with a value typed only beside the compartment and subcompartment is not written
// either: it stays in the grid, and the status counts it among the rows left out.
TEST_F(SideTablePagesTest, AnApplyWritesNoRowWithoutACompartmentAndASubcompartment)
{
    enum class Insert { None, Blank, NoName };
    for (const SidePage &page : sidePages()) {
        SCOPED_TRACE(page.file);
        const bool imoti = page.index == 10;
        QTableView *grid = imoti ? pages->DBGridImoti : pages->DBGridOldpod;
        QStatusBar *status = imoti ? pages->StatusBarImoti : pages->StatusBarOldpod;
        const QString file = csv(imoti ? "Отдел;Подотдел;Идентификатор_на_имот\r\n1;а;500.5\r\n"
                                       : "Нов_отдел;Нов_подотдел;Стар_отдел;Стар_подотдел;Забележка\r\n1;а;3;б;\r\n");
        const auto apply = [&](Insert insert) {
            writeSideTable(dir, page);
            show(page.index);
            (imoti ? pages->chbImotiMode : pages->chbOldPodMode)->setChecked(false);
            std::invoke(imoti ? &TablePages::imotiFileChosen : &TablePages::oldpodFileChosen, pages, file,
                        SideTableLayout::Standard);
            if (insert != Insert::None) {
                grid->setFocus();
                grid->setCurrentIndex(grid->model()->index(1, 0));
                QTest::keyClick(grid, Qt::Key_Insert);
                EXPECT_EQ(grid->model()->rowCount(), 5);
            }
            if (insert == Insert::NoName) {
                QTest::keyClick(keyTarget(grid), Qt::Key_Escape);
                typeIntoCell(grid, 1, page.textColumn, u"само"_s);
            }
            click(page.applyButton);
            const QStringList shown = gridRows(grid);
            // The status but for the time the apply took.
            const QString message = status->currentMessage().remove(QRegularExpression(u" за [^;]*"_s));
            manager.close();
            return std::tuple(TestDir::read(dir.file(QString::fromLatin1(page.file))), shown, message);
        };
        const auto [table, rows, message] = apply(Insert::None);
        EXPECT_EQ(apply(Insert::Blank), std::tuple(table, rows, message));

        const auto [noNameTable, noNameRows, noNameMessage] = apply(Insert::NoName);
        EXPECT_EQ(noNameTable, table);
        EXPECT_EQ(noNameRows.size(), rows.size() + 1);
        EXPECT_TRUE(noNameRows.value(1).endsWith(u"само"_s)) << noNameRows.value(1).toStdString();
        EXPECT_EQ(noNameMessage, message + u"; без 1 непопълнени"_s);
    }
}

// A table the pages cannot open is named with the reason, on showing the form and on
// emptying the table.
TEST_F(SideTablePagesTest, ATableThatCannotBeOpenedIsNamedWithTheReason)
{
    const QString path = dir.file(QStringLiteral("imoti.dbf"));
    ASSERT_TRUE(QDir().mkpath(path)); // a folder where the table should be
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("notes.dbf"))));
    show(10);
    EXPECT_TRUE(texts().contains(QStringLiteral("Не може да бъде отворен файл %1 (не е обикновен файл)")
                                     .arg(QDir::toNativeSeparators(path))))
        << texts().join(u'\n').toStdString();
    EXPECT_TRUE(texts().contains(QStringLiteral("Неможе да бъде отворен файл notes.dbf (не е обикновен файл)")))
        << texts().join(u'\n').toStdString();
    recordedMessages().clear();
    click("btnImotiEmptyTable");
    EXPECT_EQ(texts().last(), QStringLiteral("Не може да бъде отворен файл imoti.dbf (не е обикновен файл)"));
}

namespace {

// A data file that no reader takes, in place of a compartment's data file: its path and
// the sentence that names it in the message window.
struct UnreadableOtdel {
    const char *what;
    int otdel;
    std::function<void(const QString &path)> make;
    const char *line; // with %1 for the path
    bool compartmentAfter; // compartment 3 has a data file after it
};

const QList<UnreadableOtdel> &unreadableOtdels()
{
    static const QList<UnreadableOtdel> cases = {
        // At the highest compartment number, where the loops used to stop before it.
        {"a sparse 300 MB file at the last number", 2,
         [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             ASSERT_TRUE(file.resize(qint64(300) * 1024 * 1024));
         },
         "Пропуснат е файл %1, който е по-голям от 256 MB.", false},
        {"a FIFO between two compartments", 2,
         [](const QString &path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         "Пропуснат е файл %1, който не е обикновен файл.", true},
    };
    return cases;
}

// The case's file in place of its compartment's data file, and compartment 3 after it or
// not; the file's path.
QString placeUnreadable(const TestDir &dir, const UnreadableOtdel &c)
{
    const QString bad = dir.file(QStringLiteral("0/%1.yrd").arg(c.otdel));
    QFile::remove(bad);
    c.make(bad);
    if (c.compartmentAfter)
        writeTestOtdel(dir, 3, {QStringLiteral("а")});
    else
        QFile::remove(dir.file(QStringLiteral("0/3.yrd")));
    return bad;
}

} // namespace

// With "Само за подотделите в проекта" a data file that cannot be read would have its
// subcompartments' rows left out as outside the project. The apply names the file in the
// message window and changes nothing: the table stays as it was and the page keeps its
// rows, for an apply once the file is mended. The correspondence test names it too,
// rather than report its subcompartments missing from the data files.
TEST_F(SideTablePagesTest, AnApplyForTheProjectNamesADataFileItCannotReadAndChangesNothing)
{
    for (const UnreadableOtdel &c : unreadableOtdels()) {
        for (const SidePage &page : sidePages()) {
            SCOPED_TRACE(std::string(c.what) + " " + page.file);
            const QString bad = placeUnreadable(dir, c);
            if (HasFatalFailure())
                return;
            writeTestOtdel(dir, 1, {QStringLiteral("а"), QStringLiteral("б"), QStringLiteral("в")});
            const QString path = writeSideTable(dir, page);
            const QByteArray before = TestDir::read(path);

            show(page.index);
            QTableView *grid = page.index == 10 ? pages->DBGridImoti : pages->DBGridOldpod;
            const QString staged = page.index == 10
                ? csv("Отдел;Подотдел;Идентификатор_на_имот\r\n1;а;111.1\r\n2;а;222.2\r\n")
                : csv("Нов_отдел;Нов_подотдел;Стар_отдел;Стар_подотдел;Забележка\r\n1;а;8;а;\r\n2;а;8;б;\r\n");
            if (page.index == 10)
                pages->imotiFileChosen(staged, SideTableLayout::Standard);
            else
                pages->oldpodFileChosen(staged, SideTableLayout::Standard);
            ASSERT_EQ(grid->model()->rowCount(), 5); // the table's 3 rows and the file's 2

            const QString line = QString::fromUtf8(c.line).arg(QDir::toNativeSeparators(bad));
            recordedMessages().clear();
            memoryMessageLog().clear();
            click(page.applyButton);
            EXPECT_EQ(TestDir::read(path), before);
            EXPECT_EQ(grid->model()->rowCount(), 5);
            EXPECT_EQ(memoryMessageLog().lines(), QStringList{line});
            EXPECT_GT(memoryMessageLog().shownCount, 0);
            ASSERT_FALSE(texts().isEmpty());
            EXPECT_TRUE(texts().last().startsWith(QStringLiteral("Операцията е прекъсната при отдел 2: не може да "
                                                                 "бъде прочетен файл %1 (")
                                                      .arg(bad)))
                << texts().last().toStdString();

            // The test (asked first, as rows are loaded and not applied) reports nothing.
            recordedMessages().clear();
            memoryMessageLog().clear();
            click(page.index == 10 ? "btnImotiTest" : "btnOldPodTest");
            EXPECT_EQ(memoryMessageLog().lines(), QStringList{line});
            ASSERT_FALSE(texts().isEmpty());
            EXPECT_TRUE(texts().last().startsWith(QStringLiteral("Операцията е прекъсната при отдел 2")))
                << texts().last().toStdString();

            // Mended, the same rows go in: 2 а's row too.
            QFile::remove(bad);
            writeTestOtdel(dir, 2, {QStringLiteral("а")});
            click(page.applyButton);
            EXPECT_EQ(tableRows(page.file), 5) << texts().join(u'\n').toStdString();
            manager.close();
            QFile::remove(path);
        }
    }
}

// The notes page's commands that judge a note by the project's subcompartments name a
// data file they cannot read and leave the notes as they were: the full import would
// refuse its subcompartments' lines and drop their notes, the one-row import would drop
// their notes from the table, and the delete for the marked would say that nothing is
// marked.
TEST_F(SideTablePagesTest, TheNotesCommandsNameADataFileTheyCannotReadAndKeepTheNotes)
{
    const auto writeNotesOf = [&](const QStringList &keys) {
        DbfFieldList fields{DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10)};
        for (int r = 1; r <= 4; ++r)
            fields.append(DbfField::character(QStringLiteral("ROW%1").arg(r), 254));
        DbfTable notes;
        ASSERT_TRUE(notes.create(dir.file(QStringLiteral("notes.dbf")), fields));
        for (const QString &key : keys) {
            DbfRow row = notes.newRow();
            row.setInteger(u"OTD", key.section(u':', 0, 0).toInt());
            row.setText(u"POD", key.section(u':', 1));
            row.setText(u"ROW1", QStringLiteral("стара ") + key);
            ASSERT_GE(notes.append(row), 0);
        }
    };
    const struct {
        const char *command;
        std::function<void(const QString &csv)> run;
    } commands[] = {
        {"the full import", [this](const QString &csv) { pages->notesFileChosen(csv); }},
        {"the one-row import",
         [this](const QString &csv) {
             pages->chbNotesInsertPos->setChecked(true);
             pages->notesFileChosen(csv);
             pages->chbNotesInsertPos->setChecked(false);
         }},
        {"the delete for the marked", [this](const QString &) { click("btnNotesEmptyTableMarked"); }},
    };
    for (const UnreadableOtdel &c : unreadableOtdels()) {
        for (const auto &command : commands) {
            SCOPED_TRACE(std::string(c.what) + ", " + command.command);
            const QString bad = placeUnreadable(dir, c);
            if (HasFatalFailure())
                return;
            writeNotesOf({QStringLiteral("1:а"), QStringLiteral("2:а")});
            if (HasFatalFailure())
                return;
            const QString notes = dir.file(QStringLiteral("notes.dbf"));
            const QByteArray before = TestDir::read(notes);
            const QString file = csv("Отдел;Подотдел;Ред1;Ред2;Ред3;Ред4\r\n1;а;нова 1;;;\r\n2;а;нова 2;;;\r\n");
            show(16);
            recordedMessages().clear();
            memoryMessageLog().clear();
            command.run(file);
            EXPECT_EQ(TestDir::read(notes), before);
            EXPECT_TRUE(memoryMessageLog().lines().contains(QString::fromUtf8(c.line).arg(QDir::toNativeSeparators(bad))))
                << memoryMessageLog().lines().join(u'\n').toStdString();
            EXPECT_GT(memoryMessageLog().shownCount, 0);
            const QStringList boxes = texts();
            EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const QString &text) {
                return text.startsWith(
                    QStringLiteral("Операцията е прекъсната при отдел 2: не може да бъде прочетен файл %1 (").arg(bad));
            })) << boxes.join(u'\n').toStdString();
            EXPECT_EQ(pages->DBGridPodotdNotes->model()->rowCount(), 2);
            manager.close();
        }
    }
}
