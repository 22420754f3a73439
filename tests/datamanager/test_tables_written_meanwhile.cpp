// The data manager's table pages while another program writes their tables: in the
// middle of a page's reading, while a command's question is on the screen, and tables
// that hold deleted copies of their rows, as the old database engine leaves them.

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/record/SubcompartmentNames.h"
#include "core/record/SubcompartmentRecord.h"
#include "datamanager/SideTableImports.h"
#include "datamanager/StagingTable.h"
#include "datamanager/forms/TablePages.h"
#include "datamanager/forms/TfrmDataManager.h"
#include "derivations/cuttings/CuttingRules.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "support/AtTheQuestion.h"
#include "support/DuringRead.h"
#include "support/QStringPrinter.h"
#include "support/TableFileRecords.h"
#include "support/TestFiles.h"
#include "support/TestProject.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

using Values = QList<QString>;

// The bytes of a live record with these values in a table with these fields, as another
// program writes them.
QByteArray recordOf(const DbfFieldList &fields, const Values &values)
{
    TestDir scratch;
    DbfTable table;
    if (!table.create(scratch.file(QStringLiteral("scratch.dbf")), fields))
        return {};
    DbfRow row = table.newRow();
    for (int f = 0; f < values.size(); ++f)
        row.setText(f, values[f]);
    return row.raw();
}

// A table at path with these fields and rows.
void writeTable(const QString &path, const DbfFieldList &fields, const QList<Values> &rows)
{
    DbfTable table;
    ASSERT_TRUE(table.create(path, fields));
    for (const Values &values : rows) {
        DbfRow row = table.newRow();
        for (int f = 0; f < values.size(); ++f)
            row.setText(f, values[f]);
        ASSERT_GE(table.append(row), 0);
    }
}

const DbfFieldList &imotiFields()
{
    static const DbfFieldList fields{DbfField::integer(u"OTD"_s), DbfField::character(u"POD"_s, 10),
                                     DbfField::character(u"IMOT_ID"_s, 32)};
    return fields;
}

const DbfFieldList &oldpodFields()
{
    static const DbfFieldList fields{DbfField::integer(u"OTD"_s), DbfField::character(u"POD"_s, 10),
                                     DbfField::integer(u"OTD_OLD"_s), DbfField::character(u"POD_OLD"_s, 10),
                                     DbfField::character(u"ZABELEJKA"_s, 10)};
    return fields;
}

const DbfFieldList &notesFields()
{
    static const DbfFieldList fields = [] {
        DbfFieldList list{DbfField::integer(u"OTD"_s), DbfField::character(u"POD"_s, 10)};
        for (int r = 1; r <= 4; ++r)
            list.append(DbfField::character(u"ROW%1"_s.arg(r), 254));
        return list;
    }();
    return fields;
}

class TablesWrittenMeanwhileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LoadNames(QStringLiteral(QTA_PROGRAM_DIR))); }

    void SetUp() override
    {
        ASSERT_TRUE(BuildPodotdelNames());
        openTestProject(dir.path());
        appState().ExeDir = program.path();
        for (const char *table : {"pashavs.dbf", "pashasp.dbf", "pashams.dbf", "pashask.dbf"})
            ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(QTA_PROGRAM_DIR)).filePath(QString::fromLatin1(table)),
                                    program.file(QString::fromLatin1(table))));
        // Compartment 1: а marked, б and в not.
        QByteArray otdel;
        for (const auto &[name, marked] : {std::pair{u"а"_s, true}, std::pair{u"б"_s, false}, std::pair{u"в"_s, false}}) {
            TPodotdelRec r{};
            r.OTD = 1;
            r.POD = PodotdelNameToCode(name);
            r.MARK = marked ? 1 : 0;
            otdel += podotdelRecordBytes(r);
        }
        dir.write(QStringLiteral("0/1.yrd"), otdel);
        pages = manager.findChild<TablePages *>();
        ASSERT_NE(pages, nullptr);
    }

    void TearDown() override { manager.close(); }

    void show(int page)
    {
        manager.PageControl1->setCurrentIndex(page);
        manager.show();
    }

    void click(const char *name)
    {
        QTest::mouseClick(manager.findChild<QPushButton *>(QString::fromLatin1(name)), Qt::LeftButton);
    }

    QString csv(const char *utf8) const
    {
        return dir.write(QStringLiteral("in.csv"), codepage::encodeWin1251(QString::fromUtf8(utf8)));
    }

    // The rows of a page's grid, their cells joined by "/".
    static QStringList shownRows(const QTableView *grid)
    {
        QStringList rows;
        const QAbstractItemModel *model = grid->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c)
                cells.append(model->index(r, c).data().toString());
            rows.append(cells.join(u'/'));
        }
        return rows;
    }

    TestDir dir;
    TestDir program;
    TfrmDataManager manager;
    TablePages *pages = nullptr;
};

// When another program appends rows during the read, as a count of the table's reads of
// its rows (the header read before them is not one).
struct AppendsDuringTheRead {
    const char *what;
    QList<int> before; // right before these reads of the rows
    QList<int> after;  // right after these
};

} // namespace

// The properties page is shown while another program appends rows to the table, each
// landing in the middle of the page's reading of it: after the header was read and before
// the rows were, or right after the rows were read, once or while the page reads the table
// again for it. The table is sound all along: the page shows it with every row the program
// appended and says nothing of a damaged file.
TEST_F(TablesWrittenMeanwhileTest, APageReadWhileAnotherProgramAppendsShowsEveryRow)
{
    const AppendsDuringTheRead cases[] = {
        {"one row, between the header and the rows", {1}, {}},
        {"one row, right after the rows", {}, {1}},
        {"a row in the middle of each of three readings", {1, 3, 5}, {}},
    };
    const QString path = dir.file(u"imoti.dbf"_s);
    const QList<Values> rows{{u"1"_s, u"а"_s, u"100.1"_s}, {u"1"_s, u"б"_s, u"200.2"_s}};
    for (const AppendsDuringTheRead &c : cases) {
        SCOPED_TRACE(c.what);
        writeTable(path, imotiFields(), rows);
        if (HasFatalFailure())
            return;
        QStringList expected{u"1/а/100.1"_s, u"1/б/200.2"_s};
        int appended = 0;
        const auto append = [&] {
            const QString id = u"%1.1"_s.arg(900 + appended);
            if (appendRecordOutside(path, recordOf(imotiFields(), {u"1"_s, u"в"_s, id}))) {
                expected.append(u"1/в/"_s + id);
                ++appended;
            }
        };
        int rowReads = 0;
        const auto isRowsRead = [](const DuringRead::Read &read) { return read.offset == 0 && read.length > 32; };
        recordedMessages().clear();
        {
            DuringRead during(
                path,
                [&](const DuringRead::Read &read) {
                    if (isRowsRead(read) && c.before.contains(++rowReads))
                        append();
                },
                [&](const DuringRead::Read &read) {
                    if (isRowsRead(read) && c.after.contains(rowReads))
                        append();
                });
            show(10);
        }
        ASSERT_GT(appended, 0) << "the page read the rows " << rowReads << " times";
        EXPECT_EQ(recordedMessages().texts(), QStringList{});
        EXPECT_EQ(shownRows(pages->DBGridImoti), expected);
        EXPECT_EQ(pages->LabelImoti->text(), u"Данни (%1 записа)"_s.arg(expected.size()));
        manager.close();
    }
}

// A marked-only notes import of a file with lines it cannot take asks before it replaces
// the notes. While the question is on the screen, another program appends a note of an
// unmarked subcompartment. The import, answered Yes, carries that note over with the
// others' notes, byte for byte: it is never lost.
TEST_F(TablesWrittenMeanwhileTest, ANoteAppendedWhileTheNotesImportAsksIsKept)
{
    const QString path = dir.file(u"notes.dbf"_s);
    writeTable(path, notesFields(), {{u"1"_s, u"а"_s, u"стара на а"_s}, {u"1"_s, u"б"_s, u"на б"_s}});
    const QList<QByteArray> before = liveRecords(path);
    const QByteArray theirs = recordOf(notesFields(), {u"1"_s, u"в"_s, u"от друга програма"_s});
    show(16);
    pages->cbNotesImportInMarkedOnly->setChecked(true);
    const QString in = csv("Отдел;Подотдел;Ред1;Ред2;Ред3;Ред4\r\n1;а;внесена;;;\r\n9;а;извън;;;\r\n9;б;извън;;;\r\n");
    const QString question = u"Файлът %1 съдържа 3 реда с данни"_s.arg(in);
    AtTheQuestion messages(question, UserMessages::Answer::Yes, [&] { ASSERT_TRUE(appendRecordOutside(path, theirs)); });
    pages->notesFileChosen(in);
    ASSERT_TRUE(messages.acted()) << messages.texts().join(u'\n').toStdString();
    const QList<QByteArray> now = liveRecords(path);
    ASSERT_EQ(now.size(), 3) << "the note of 1 в is lost";
    EXPECT_TRUE(now[0] == before[1]) << "the note of 1 б is not as it was";
    EXPECT_TRUE(now[1] == theirs) << "the note of 1 в is not as the other program wrote it";
    DbfTable table;
    ASSERT_TRUE(table.open(path, DbfTable::Mode::ReadOnly));
    const DbfRow imported = table.row(table.liveRecords().constLast());
    EXPECT_EQ(imported.text(u"POD"), u"а"_s);
    EXPECT_EQ(imported.text(u"ROW1"), u"внесена"_s);
    EXPECT_EQ(pages->DBGridPodotdNotes->model()->rowCount(), 3);
}

// "Добави правила за стари сечи" asks whether the user's rules go first. While the question
// is on the screen, another program appends a rule. A Yes would delete a rule the user was
// not asked about: the list is left to that program, with the message that says so. A No
// adds the fixed rules after the list with that rule in it. The rule is never lost.
TEST_F(TablesWrittenMeanwhileTest, ARuleAppendedWhileTheRulesCommandAsksIsKeptOrTheCommandRefused)
{
    const QString path = cuttingRulesPath(dir.path());
    const QString question = u"Желаете ли да изтриете съществуващите правила за промяна сечи?"_s;
    const QList<Values> own{{u"5"_s, u""_s, u"0"_s}, {u"14"_s, u"21"_s, u"141"_s}};
    const QByteArray theirs = recordOf(cuttingRulesFields(), {u"77"_s, u""_s, u"3"_s});
    const auto rules = [&] {
        QStringList all;
        DbfTable table;
        EXPECT_TRUE(table.open(path, DbfTable::Mode::ReadOnly));
        table.forEachRow([&](int, const DbfRow &row) {
            all.append(row.text(0) + u'/' + row.text(1) + u'/' + row.text(2));
            return true;
        });
        return all;
    };
    QStringList fixed;
    for (const CuttingRule &rule : kOldCuttingRules)
        fixed.append(u"%1/%2/%3"_s.arg(rule.oldVs1).arg(rule.oldVs2 ? QString::number(rule.oldVs2) : QString()).arg(rule.newVs1));
    const QStringList ownAndTheirs{u"5//0"_s, u"14/21/141"_s, u"77//3"_s};
    for (const auto answer : {UserMessages::Answer::Yes, UserMessages::Answer::No}) {
        const bool yes = answer == UserMessages::Answer::Yes;
        SCOPED_TRACE(yes ? "delete the rules first" : "keep them");
        writeTable(path, cuttingRulesFields(), own);
        show(7);
        QByteArray written;
        AtTheQuestion messages(question, answer, [&] {
            ASSERT_TRUE(appendRecordOutside(path, theirs));
            written = TestDir::read(path);
        });
        QTest::mouseClick(manager.findChild<QPushButton *>(u"btnOldSechAddRules"_s), Qt::LeftButton);
        ASSERT_TRUE(messages.acted());
        if (yes) {
            EXPECT_EQ(messages.texts(), (QStringList{question, DbfTable::changedOutsideText(path)}));
            EXPECT_TRUE(TestDir::read(path) == written) << "the file is not as the other program left it";
            EXPECT_EQ(rules(), ownAndTheirs);
        } else {
            EXPECT_EQ(messages.texts(), QStringList{question});
            EXPECT_EQ(rules(), ownAndTheirs + fixed);
        }
        manager.close();
    }
}

namespace {

struct SidePage {
    int index;
    const char *file;
    const DbfFieldList &(*fields)();
    Values row;     // the subcompartment's row, and its deleted copy before it
    const char *csv; // another row loaded and applied
    Values loaded;
    const char *applyButton;
};

} // namespace

// The properties and old-subcompartments tables hold, before a subcompartment's row, a
// deleted copy of it: the description form's grid took the row out and the user put it
// back. The page shows the row once; the user loads another row and applies the page
// with that row unchanged. The row stays in the table, byte for byte, beside the one
// loaded, and the deleted copy does not come back.
TEST_F(TablesWrittenMeanwhileTest, AnApplyKeepsARowWhoseDeletedCopyIsInTheTable)
{
    const SidePage cases[] = {
        {10, "imoti.dbf", imotiFields, {u"1"_s, u"а"_s, u"100.1"_s}, "Отдел;Подотдел;Идентификатор_на_имот\r\n1;б;200.2\r\n",
         {u"1"_s, u"б"_s, u"200.2"_s}, "btnImoti"},
        {11, "podotd.dbf", oldpodFields, {u"1"_s, u"а"_s, u"7"_s, u"а"_s, u"едно"_s},
         "Нов_отдел;Нов_подотдел;Стар_отдел;Стар_подотдел;Забележка\r\n1;б;7;б;две\r\n",
         {u"1"_s, u"б"_s, u"7"_s, u"б"_s, u"две"_s}, "btnOldPod"},
    };
    for (const SidePage &page : cases) {
        SCOPED_TRACE(page.file);
        const QString path = dir.file(QString::fromLatin1(page.file));
        {
            DbfTable table;
            ASSERT_TRUE(table.create(path, page.fields()));
            for (int copy = 0; copy < 2; ++copy) {
                DbfRow row = table.newRow();
                for (int f = 0; f < page.row.size(); ++f)
                    row.setText(f, page.row[f]);
                ASSERT_GE(table.append(row), 0);
            }
            ASSERT_TRUE(table.remove(0));
        }
        const QList<QByteArray> live = liveRecords(path);
        ASSERT_EQ(live.size(), 1);
        show(page.index);
        QTableView *grid = page.index == 10 ? pages->DBGridImoti : pages->DBGridOldpod;
        ASSERT_EQ(grid->model()->rowCount(), 1);
        const QString file = csv(page.csv);
        if (page.index == 10)
            pages->imotiFileChosen(file, SideTableLayout::Standard);
        else
            pages->oldpodFileChosen(file, SideTableLayout::Standard);
        ASSERT_EQ(grid->model()->rowCount(), 2);
        recordedMessages().clear();
        click(page.applyButton);
        DbfTable table;
        ASSERT_TRUE(table.open(path, DbfTable::Mode::ReadOnly));
        QStringList rows;
        table.forEachRow([&](int, const DbfRow &row) {
            QStringList values;
            for (int f = 0; f < table.fields().size(); ++f)
                values.append(row.text(f));
            rows.append(values.join(u'/'));
            return true;
        });
        EXPECT_EQ(rows, (QStringList{page.row.join(u'/'), page.loaded.join(u'/')}))
            << recordedMessages().texts().join(u'\n').toStdString();
        const QList<QByteArray> now = liveRecords(path);
        EXPECT_TRUE(!now.isEmpty() && now[0] == live[0]) << "the row is not as it was, byte for byte";
        EXPECT_EQ(table.recordCount(), 2) << "the deleted copy came back";
        EXPECT_EQ(grid->model()->rowCount(), 2);
        manager.close();
    }
}

// The user edits the first note on the notes page; after the write has checked the record
// in the file and before it writes, another program renames its own copy of the table (the
// second note changed) into the table's place. The edit went to a file no one reads again:
// the page says it was not saved, the file is the other program's byte for byte, and the
// grid shows it; an edit made then is written to it.
TEST_F(TablesWrittenMeanwhileTest, ANoteEditedAsAnotherProgramRenamesItsCopyInPlaceIsSaidNotSaved)
{
    appState().ReadOnlyMode = false;
    const QString path = dir.file(u"notes.dbf"_s);
    const QString theirs = dir.file(u"theirs.dbf"_s);
    writeTable(path, notesFields(), {{u"1"_s, u"а"_s, u"на а"_s}, {u"1"_s, u"б"_s, u"на б"_s}});
    writeTable(theirs, notesFields(), {{u"1"_s, u"а"_s, u"на а"_s}, {u"1"_s, u"б"_s, u"тяхна на б"_s}});
    if (HasFatalFailure())
        return;
    const QByteArray file = TestDir::read(path);
    const qint64 firstRecord = quint8(file[8]) | quint8(file[9]) << 8;
    const qint64 recordLength = quint8(file[10]) | quint8(file[11]) << 8;
    const QByteArray their = TestDir::read(theirs);
    show(11);
    QTableView *grid = pages->DBGridPodotdNotes;
    ASSERT_EQ(shownRows(grid).size(), 2);

    bool renamed = false;
    recordedMessages().clear();
    {
        DuringRead during(path, [&](const DuringRead::Read &read) {
            if (!renamed && read.offset == firstRecord && read.length == recordLength)
                renamed = std::rename(QFile::encodeName(theirs).constData(), QFile::encodeName(path).constData()) == 0;
        });
        EXPECT_FALSE(grid->model()->setData(grid->model()->index(0, 2), u"нова на а"_s));
    }
    ASSERT_TRUE(renamed) << "the write never read the record it replaces";
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_TRUE(recordedMessages().entries.first().text.contains(u"е променен от друга програма"_s)
                && recordedMessages().entries.first().text.contains(u"Промяната не е записана"_s))
        << recordedMessages().entries.first().text.toStdString();
    EXPECT_EQ(TestDir::read(path), their);
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->model()->index(1, 2).data().toString(), u"тяхна на б"_s);

    EXPECT_TRUE(grid->model()->setData(grid->model()->index(0, 2), u"нова на а"_s));
    DbfTable table;
    ASSERT_TRUE(table.open(path, DbfTable::Mode::ReadOnly));
    EXPECT_EQ(table.row(0).text(u"ROW1"), u"нова на а"_s);
    EXPECT_EQ(table.row(1).text(u"ROW1"), u"тяхна на б"_s);
}
