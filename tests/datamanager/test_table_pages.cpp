/*
 * Tests for the data manager's table pages. Each test writes dBASE tables into a temporary project
 * directory, shows a tab of the manager form, and then checks the grids, count labels, bytes on
 * disk, recorded questions and the message log. The fixture builds the subcompartment names, opens
 * a test project in read-only mode and finds the TablePages child. Tests that edit or import turn
 * ReadOnlyMode off before their first show(). Answers to questions are set on recordedMessages()
 * before the action that asks. Repair and concurrency tests compare raw file bytes to prove which
 * records were rewritten and which were left alone; the last test drives StagingTable on its own.
 */
#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/record/SubcompartmentNames.h"
#include "datamanager/StagingTable.h"
#include "datamanager/forms/TablePages.h"
#include "datamanager/forms/TfrmDataManager.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "support/CoarseFileTimes.h"
#include "support/TablesOnAShare.h"
#include "support/TestFiles.h"
#include "support/TestProject.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Fixture shared by every TEST_F here. Members are built in declaration order, so the temporary
// directory exists before the form, and the form is closed in TearDown before either is destroyed.
class TablePagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests that read subcompartment names depend on this table, so a failure here stops the
        // test before any page is shown.
        ASSERT_TRUE(BuildPodotdelNames());
        openTestProject(dir.path());
        appState().ReadOnlyMode = true;
        // findChild returns the first TablePages under the form. Every later check goes through
        // this pointer, so a missing child must stop the test here.
        pages = manager.findChild<TablePages *>();
        ASSERT_NE(pages, nullptr);
    }

    // Loop-based tests also close the form between cases, so each following show() displays the
    // page again.
    void TearDown() override { manager.close(); }

    // Writes imoti.dbf with OTD, POD and IMOT_ID fields. IMOT_ID is "1.<OTD>", so a row with OTD 4
    // gets "1.4". An ASSERT failure inside this void helper returns only from the helper, so the
    // calling test still runs on.
    void writeImoti(const QList<std::pair<int, QString>> &rows)
    {
        // The table is local, so it is gone before the caller shows a page that reads the file.
        DbfTable table;
        ASSERT_TRUE(table.create(dir.file(QStringLiteral("imoti.dbf")),
                                 {DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10),
                                  DbfField::character(QStringLiteral("IMOT_ID"), 32)}));
        for (const auto &[otd, pod] : rows) {
            DbfRow row = table.newRow();
            row.setInteger(u"OTD", otd);
            row.setText(u"POD", pod);
            row.setText(u"IMOT_ID", QStringLiteral("1.%1").arg(otd));
            ASSERT_GE(table.append(row), 0);
        }
    }

    // Creates an empty notes.dbf with OTD, POD and four 254-character text fields ROW1..ROW4. The
    // caller appends rows through the same object, and the grids show ROW1 in column 2, after OTD
    // and POD.
    void createNotes(DbfTable &notes)
    {
        QList<DbfField> fields{DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10)};
        for (int r = 1; r <= 4; ++r)
            fields.append(DbfField::character(QStringLiteral("ROW%1").arg(r), 254));
        ASSERT_TRUE(notes.create(dir.file(QStringLiteral("notes.dbf")), fields));
    }

    // The tab index is set before show() so the chosen page is current when the form appears.
    // Calling this with another index and then the wanted one switches away and back.
    void show(int page)
    {
        manager.PageControl1->setCurrentIndex(page);
        manager.show();
    }

    // Reads the model's display value at (row, column) as text, which is what the grid shows.
    QString cell(QTableView *grid, int row, int column)
    {
        return grid->model()->index(row, column).data().toString();
    }

    TestDir dir;
    TfrmDataManager manager;
    TablePages *pages = nullptr;
};

// Two rows give the count "2" in the label. Row 1 is the OTD 4 row, whose IMOT_ID is built as
// "1.4".
TEST_F(TablePagesTest, ThePropertiesPageShowsTheTable)
{
    writeImoti({{3, QStringLiteral("а")}, {4, QStringLiteral("б1")}});
    show(10);
    EXPECT_EQ(pages->LabelImoti->text(), QStringLiteral("Данни (2 записа)"));
    ASSERT_EQ(pages->DBGridImoti->model()->rowCount(), 2);
    EXPECT_EQ(cell(pages->DBGridImoti, 1, 0), QStringLiteral("4"));
    EXPECT_EQ(cell(pages->DBGridImoti, 1, 1), QStringLiteral("б1"));
    EXPECT_EQ(cell(pages->DBGridImoti, 1, 2), QStringLiteral("1.4"));
    EXPECT_EQ(pages->DBGridImoti->model()->headerData(2, Qt::Horizontal).toString(),
              QStringLiteral("идентификатор на имот"));
    EXPECT_TRUE(pages->ImotiDataPresent);
    // The other staging table waits until its page is chosen.
    EXPECT_EQ(pages->DBGridOldpod->model()->rowCount(), 0);
}

// Each page is shown and closed in turn. None of them may create its table when the file is
// missing, and none may raise a message.
TEST_F(TablePagesTest, MissingTablesShowEmptyGridsAndAreNotCreated)
{
    for (int page : {10, 11, 16}) {
        show(page);
        manager.close();
    }
    EXPECT_EQ(pages->LabelImoti->text(), QStringLiteral("Данни"));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("imoti.dbf"))));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("podotd.dbf"))));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("notes.dbf"))));
    EXPECT_TRUE(recordedMessages().entries.isEmpty());
}

// podotd.dbf and notes.dbf are written inside the block so both are closed before page 11 reads
// them.
TEST_F(TablePagesTest, OldSubcompartmentsAndNotes)
{
    {
        DbfTable table;
        ASSERT_TRUE(table.create(dir.file(QStringLiteral("podotd.dbf")),
                                 {DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10),
                                  DbfField::integer(QStringLiteral("OTD_OLD")),
                                  DbfField::character(QStringLiteral("POD_OLD"), 10),
                                  DbfField::character(QStringLiteral("ZABELEJKA"), 10)}));
        DbfRow row = table.newRow();
        row.setInteger(u"OTD", 7);
        row.setText(u"POD", QStringLiteral("в"));
        row.setInteger(u"OTD_OLD", 12);
        row.setText(u"POD_OLD", QStringLiteral("г2"));
        row.setText(u"ZABELEJKA", QStringLiteral("част"));
        ASSERT_GE(table.append(row), 0);
        DbfTable notes;
        createNotes(notes);
        DbfRow note = notes.newRow();
        note.setInteger(u"OTD", 7);
        note.setText(u"POD", QStringLiteral("в"));
        note.setText(u"ROW1", QStringLiteral("Първи ред"));
        ASSERT_GE(notes.append(note), 0);
    }
    show(11);
    // In podotd.dbf, columns 3 and 4 follow field order, so they are POD_OLD and ZABELEJKA.
    EXPECT_EQ(pages->LabelOldpod->text(), QStringLiteral("Данни (1 записа)"));
    EXPECT_EQ(cell(pages->DBGridOldpod, 0, 3), QStringLiteral("г2"));
    EXPECT_EQ(cell(pages->DBGridOldpod, 0, 4), QStringLiteral("част"));
    EXPECT_EQ(pages->LabelNotes->text(), QStringLiteral("Данни (1 записа)"));
    EXPECT_EQ(cell(pages->DBGridPodotdNotes, 0, 2), QStringLiteral("Първи ред"));
    // The fixture left ReadOnlyMode on, so the notes table must open read-only.
    EXPECT_TRUE(pages->TableNotes.isReadOnly());
}

// The same link is clicked twice. The first time the question is answered No, the second time Yes,
// and the file is then reopened so the check covers the disk and not only the grid.
TEST_F(TablePagesTest, TheRepairLinkRepairsTheTableAndTheGridShowsIt)
{
    // "б1" written through the wrong code page: its letter lost the 0x40 bit.
    writeImoti({{3, codepage::decodeWin1251("\xA1" "1")}});
    show(10);
    // The link asks before writing, so the answer must be set before the signal is emitted. With
    // No, the grid must still show the damaged text.
    recordedMessages().answer = UserMessages::Answer::No;
    pages->LabelCyrFix_Imoti->linkActivated(QString());
    EXPECT_EQ(cell(pages->DBGridImoti, 0, 1), codepage::decodeWin1251("\xA1" "1"));
    recordedMessages().answer = UserMessages::Answer::Yes;
    pages->LabelCyrFix_Imoti->linkActivated(QString());
    EXPECT_EQ(cell(pages->DBGridImoti, 0, 1), QStringLiteral("б1"));
    DbfTable table;
    ASSERT_TRUE(table.open(dir.file(QStringLiteral("imoti.dbf")), DbfTable::Mode::ReadOnly));
    EXPECT_EQ(table.row(0).text(u"POD"), QStringLiteral("б1"));
}

// The three repair links on tables of damaged one-letter names. A subcompartment name
// holds letters and digits only, so every byte 0x80..0xBF in a name field is a damaged
// letter, also alone: р, с, х, ц, ч and щ stored as "°", "±", "µ", "¶", "·" and "№" are
// mended in "POD" and "POD_OLD". The free-text fields beside them keep their own rule:
// a lone sign there is a sign. Sound rows keep their bytes, and a second repair changes
// nothing; the grid shows the names mended.
TEST_F(TablePagesTest, TheRepairLinksMendEveryDamagedByteOfANameField)
{
    // Windows-1251 bytes of the damaged one-letter names, and the letters they stand for.
    const QList<std::pair<QByteArray, const char *>> names = {
        {"\xB0", "р"}, {"\xB1", "с"}, {"\xB5", "х"}, {"\xB6", "ц"}, {"\xB7", "ч"}, {"\xB9", "щ"},
        {"\xA1" "1", "б1"}, {"\xBF" "-2", "я-2"}};
    // Six names that need no repair. They are written after the damaged ones with OTD 8, so they
    // occupy the last records of the file.
    const QStringList soundNames = {u"а"_s, u"б1"_s, u"3-12"_s, u"я"_s, u"в-2"_s, u"99"_s};
    const QByteArray sign = "\xB9 5"; // "№ 5" in a free-text field
    // One entry per repair link: the tab to show, the file, the name fields, an optional free-text
    // field, member pointers to the click slot and to the grid, and the grid column of POD.
    const struct Link {
        int page;
        const char *file;
        QStringList nameFields;
        QString textField; // a free-text field the same link repairs
        void (TablePages::*click)();
        QTableView *TablePages::*grid;
        int nameColumn;
    } links[] = {
        {10, "imoti.dbf", {u"POD"_s}, {}, &TablePages::LabelCyrFix_ImotiClick, &TablePages::DBGridImoti, 1},
        {11, "podotd.dbf", {u"POD"_s, u"POD_OLD"_s}, u"ZABELEJKA"_s, &TablePages::LabelCyrFix_OldPodClick,
         &TablePages::DBGridOldpod, 1},
        {16, "notes.dbf", {u"POD"_s}, u"ROW1"_s, &TablePages::LabelCyrFix_NotesClick, &TablePages::DBGridPodotdNotes, 1},
    };
    // Each link gets its own table, holding only the fields that link repairs. POD_OLD exists only
    // in podotd.dbf.
    for (const Link &link : links) {
        SCOPED_TRACE(link.file);
        const QString path = dir.file(QString::fromLatin1(link.file));
        DbfFieldList fields{DbfField::integer(u"OTD"_s)};
        for (const char *name : {"POD", "POD_OLD"}) {
            if (link.nameFields.contains(QString::fromLatin1(name)))
                fields.append(DbfField::character(QString::fromLatin1(name), 10));
        }
        // ROW1 keeps the 254-character width it has in notes.dbf. ZABELEJKA is 10 characters wide,
        // as in the podotd test above.
        if (!link.textField.isEmpty())
            fields.append(DbfField::character(link.textField, link.textField == u"ROW1"_s ? 254 : 10));
        {
            DbfTable table;
            ASSERT_TRUE(table.create(path, fields));
            // Damaged rows come first, so record r holds names[r] and the expected letters can be
            // looked up by record index later.
            for (const auto &[bytes, letter] : names) {
                DbfRow row = table.newRow();
                row.setInteger(u"OTD", 7);
                for (const QString &field : link.nameFields)
                    row.setText(field, codepage::decodeWin1251(bytes));
                if (!link.textField.isEmpty())
                    row.setText(link.textField, codepage::decodeWin1251(sign));
                ASSERT_GE(table.append(row), 0);
            }
            for (const QString &name : soundNames) {
                DbfRow row = table.newRow();
                row.setInteger(u"OTD", 8);
                for (const QString &field : link.nameFields)
                    row.setText(field, name);
                // Degree signs in a free-text field of a sound row must survive the repair
                // unchanged.
                if (!link.textField.isEmpty())
                    row.setText(link.textField, u"15°–20°"_s);
                ASSERT_GE(table.append(row), 0);
            }
        }
        // Raw bytes before the repair, used below to check the sound rows byte for byte.
        const QByteArray before = TestDir::read(path);
        // In a dBASE header, bytes 8–9 hold the header length and bytes 10–11 the record length,
        // both little-endian. For example, bytes 0xC1 and 0x00 give 193.
        const int headerLength = quint8(before[8]) | quint8(before[9]) << 8;
        const int recordLength = quint8(before[10]) | quint8(before[11]) << 8;
        // names holds eight entries, so the sound rows start at the header length plus eight
        // record lengths. Everything from that offset to the end of the file must stay the same.
        const qsizetype soundFrom = headerLength + qsizetype(names.size()) * recordLength;
        show(link.page);
        recordedMessages().answer = UserMessages::Answer::Yes;
        // std::invoke calls the member-function pointer on pages, just as (pages->*link.click)()
        // would.
        std::invoke(link.click, pages);

        DbfTable table;
        ASSERT_TRUE(table.open(path, DbfTable::Mode::ReadOnly));
        ASSERT_EQ(table.rowCount(), int(names.size() + soundNames.size()));
        // The name fields must hold the mended letters. The free-text field is compared as
        // Windows-1251 bytes, so it passes only if the sign byte itself was kept.
        for (int r = 0; r < int(names.size()); ++r) {
            for (const QString &field : link.nameFields)
                EXPECT_EQ(table.row(r).text(field), QString::fromUtf8(names[r].second)) << field.toStdString();
            if (!link.textField.isEmpty()) {
                EXPECT_EQ(codepage::encodeWin1251(table.row(r).text(link.textField)), sign);
            }
        }
        // Closed before reading the file's raw bytes.
        table.close();
        const QByteArray once = TestDir::read(path);
        EXPECT_EQ(once.mid(soundFrom), before.mid(soundFrom)); // the sound rows, byte for byte
        // Records 0 and 5 hold names[0] and names[5]. The grid must show them mended, not as they
        // were before the repair.
        QTableView *grid = pages->*link.grid;
        EXPECT_EQ(grid->model()->index(0, link.nameColumn).data().toString(), u"р"_s);
        EXPECT_EQ(grid->model()->index(5, link.nameColumn).data().toString(), u"щ"_s);

        // A second repair must find nothing to change, so the whole file stays equal to the bytes
        // after the first repair.
        std::invoke(link.click, pages);
        EXPECT_EQ(TestDir::read(path), once);
        // Closed so the next link's show() displays its own page again.
        manager.close();
    }
}

// Notes written through the wrong code page, units glued to numbers among them, are
// mended exactly by the notes page's repair link; sound notes (Cyrillic, or Latin with
// signs touching its letters) keep their bytes, and a second repair changes nothing.
TEST_F(TablePagesTest, TheNotesRepairMendsUnitsGluedToNumbersAndKeepsSoundNotes)
{
    // Simulates text written through the wrong code page. The text is encoded to Windows-1251, and
    // every byte at or above 0xC0 loses 0x40, so 0xC0 becomes 0x80 and 0xFF becomes 0xBF. Digits,
    // spaces and Latin letters lie below 0xC0 and are left as they are, so in "30" nothing
    // changes.
    const auto damaged = [](const char *utf8) {
        QByteArray bytes = codepage::encodeWin1251(QString::fromUtf8(utf8));
        for (char &c : bytes) {
            if (quint8(c) >= 0xC0)
                c = char(quint8(c) - 0x40);
        }
        return codepage::decodeWin1251(bytes);
    };
    // Five notes, each with the text that is written and the text expected after the repair. The
    // first two are fully damaged, the third has sound Latin beside damaged Cyrillic, and the last
    // two are sound Latin text with signs touching its letters.
    const struct {
        QString pod, row1, row2;
        const char *expectedPod, *expectedRow1, *expectedRow2;
    } notes[] = {
        {damaged("а"), damaged("диаметър 30см"), damaged("дъб 2ра"), "а", "диаметър 30см", "дъб 2ра"},
        {damaged("б1"), damaged("по 10лв"), damaged("жълт 5щ"), "б1", "по 10лв", "жълт 5щ"},
        {QStringLiteral("в"), damaged("Rila 30см"), damaged("връх „Rila“ 30см"), "в", "Rila 30см", "връх „Rila“ 30см"},
        {QStringLiteral("г"), QString::fromUtf8("«Rila»–5"), QString::fromUtf8("Rila™—BG"), "г", "«Rila»–5", "Rila™—BG"},
        {QStringLiteral("д"), QString::fromUtf8("„Rila“"), QString::fromUtf8("диаметър 30±м"), "д", "„Rila“",
         "диаметър 30±м"},
    };
    {
        DbfTable table;
        createNotes(table);
        for (const auto &note : notes) {
            DbfRow row = table.newRow();
            row.setInteger(u"OTD", 7);
            row.setText(u"POD", note.pod);
            row.setText(u"ROW1", note.row1);
            row.setText(u"ROW2", note.row2);
            ASSERT_GE(table.append(row), 0);
        }
    }
    // The notes tab is found by asking which tab holds the notes grid, not by a fixed index.
    int notesPage = 0;
    while (!manager.PageControl1->widget(notesPage)->isAncestorOf(pages->DBGridPodotdNotes))
        ++notesPage;
    show(notesPage);
    recordedMessages().answer = UserMessages::Answer::Yes;
    pages->LabelCyrFix_Notes->linkActivated(QString());

    DbfTable table;
    ASSERT_TRUE(table.open(dir.file(QStringLiteral("notes.dbf")), DbfTable::Mode::ReadOnly));
    ASSERT_EQ(table.rowCount(), int(std::size(notes)));
    for (int r = 0; r < table.rowCount(); ++r) {
        EXPECT_EQ(table.row(r).text(u"POD"), QString::fromUtf8(notes[r].expectedPod)) << r;
        // Both sides are compared as Windows-1251 bytes, so a sign swapped for a look-alike
        // character with the same text would still fail.
        EXPECT_EQ(codepage::encodeWin1251(table.row(r).text(u"ROW1")),
                  codepage::encodeWin1251(QString::fromUtf8(notes[r].expectedRow1)))
            << notes[r].expectedRow1;
        EXPECT_EQ(codepage::encodeWin1251(table.row(r).text(u"ROW2")),
                  codepage::encodeWin1251(QString::fromUtf8(notes[r].expectedRow2)))
            << notes[r].expectedRow2;
    }
    table.close();
    // The grid must show the repaired first note, not its damaged text.
    EXPECT_EQ(cell(pages->DBGridPodotdNotes, 0, 2), QStringLiteral("диаметър 30см"));

    // A second repair must leave the file byte for byte as the first one left it.
    const QByteArray once = TestDir::read(dir.file(QStringLiteral("notes.dbf")));
    pages->LabelCyrFix_Notes->linkActivated(QString());
    EXPECT_EQ(TestDir::read(dir.file(QStringLiteral("notes.dbf"))), once);
}

// A notes file chosen on the notes page is read line by line: an unclosed quote on the
// first line makes that line bad, named in the message window, and does not pair with
// the quotes of the lines after it; a quote inside a field is part of its text. The
// question counts the file's data lines, and the table holds every good line after "Да".
TEST_F(TablePagesTest, ANotesFileWithStrayQuotesKeepsEveryGoodLine)
{
    // The import writes notes.dbf, so read-only mode is turned off before the page is shown.
    appState().ReadOnlyMode = false;
    const QStringList names{QStringLiteral("а"), QStringLiteral("б"), QStringLiteral("в")};
    // 33 compartments with three subcompartments each, 99 in all, so every good line below names a
    // subcompartment the project has.
    for (int otd = 1; otd <= 33; ++otd)
        writeTestOtdel(dir, otd, names);
    // The 99 good lines, every third with a quoted text that holds the delimiter.
    QString good;
    QList<QStringList> goodRows;
    // Line i gets OTD i/3+1 and name names[i%3]. For example, i = 5 gives OTD 2 and "в". When i%3
    // is 2, the text holds the ';' delimiter and is written in quotes, and the expected row keeps
    // it without the quotes.
    for (int i = 0; i < 99; ++i) {
        const int otd = i / 3 + 1;
        const QString name = names[i % 3];
        const QString text = i % 3 == 2 ? QStringLiteral("бележка; с разделител %1").arg(i) : QStringLiteral("бележка %1").arg(i);
        good += QStringLiteral("%1;%2;%3;;;\r\n").arg(otd).arg(name, i % 3 == 2 ? u'"' + text + u'"' : text);
        goodRows.append({QString::number(otd), name, text});
    }
    const QString header = QStringLiteral("Отдел;Подотдел;Ред1;Ред2;Ред3;Ред4\r\n");
    // Two first lines to try. In the first, an unclosed quote makes the line bad, and the count
    // question must mention 100 data lines and 99 records. In the second, a quote inside the field
    // is plain text, the line is kept, and no count question may appear.
    const struct {
        const char *firstLine;
        QStringList firstRow; // empty: a bad line
        const char *question; // the count question, or none
    } cases[] = {
        {"1;а;\"незатворени кавички;ред2;;", {},
         "съдържа 100 реда с данни, а в таблицата ще останат 99 записа"},
        {"1;а;тръба 5\" диаметър;;;", {"1", "а", "тръба 5\" диаметър"}, nullptr},
    };
    int notesPage = 0;
    while (!manager.PageControl1->widget(notesPage)->isAncestorOf(pages->DBGridPodotdNotes))
        ++notesPage;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.firstLine);
        {
            // 239 old notes for OTD 40 are written before each case. The checks below expect only
            // imported rows, so the import must replace them all.
            DbfTable old;
            createNotes(old);
            for (int i = 0; i < 239; ++i) {
                DbfRow row = old.newRow();
                row.setInteger(u"OTD", 40);
                row.setText(u"POD", QStringLiteral("а"));
                row.setText(u"ROW1", QStringLiteral("стара %1").arg(i));
                ASSERT_GE(old.append(row), 0);
            }
        }
        show(notesPage);
        // The whole file is encoded in Windows-1251 with CRLF line ends: the header, then the
        // case's first line, then the 99 good lines.
        const QString path = dir.write(QStringLiteral("notes.csv"),
                                       codepage::encodeWin1251(header + QString::fromUtf8(c.firstLine) + QStringLiteral("\r\n") + good));
        // Cleared so the checks below see only this import's questions and log lines.
        recordedMessages().clear();
        memoryMessageLog().clear();
        pages->notesFileChosen(path);

        QStringList questions;
        for (const auto &entry : recordedMessages().entries)
            questions.append(entry.text);
        // Only the question that counts data lines is checked; any other question asked during the
        // import is ignored.
        const QStringList counted = questions.filter(QStringLiteral("реда с данни"));
        if (c.question) {
            ASSERT_EQ(counted.size(), 1) << questions.join(u'|').toStdString();
            EXPECT_TRUE(counted.first().contains(QString::fromUtf8(c.question))) << counted.first().toStdString();
        } else {
            EXPECT_TRUE(counted.isEmpty()) << questions.join(u'|').toStdString();
        }
        const QStringList bad = memoryMessageLog().lines().filter(QStringLiteral("Незатворени кавички"));
        EXPECT_EQ(bad, c.firstRow.isEmpty() ? QStringList{QStringLiteral("Незатворени кавички в ред 1, файл %1").arg(path)}
                                            : QStringList());

        // The rows must keep file order, so a good first line comes before the 99 others.
        QList<QStringList> expected = goodRows;
        if (!c.firstRow.isEmpty())
            expected.prepend(c.firstRow);
        QList<QStringList> written;
        DbfTable table;
        ASSERT_TRUE(table.open(dir.file(QStringLiteral("notes.dbf")), DbfTable::Mode::ReadOnly));
        table.forEachRow([&](int, const DbfRow &row) {
            written.append({row.text(u"OTD"), row.text(u"POD"), row.text(u"ROW1")});
            return true;
        });
        EXPECT_EQ(written, expected);
        EXPECT_EQ(pages->LabelNotes->text(), QStringLiteral("Данни (%1 записа)").arg(expected.size()));
        manager.close();
    }
}

// Another program deletes the first note (a shorter table put in place) and another
// reader reads the file before the user edits the first row shown: the edit is refused
// with a message, the file keeps the other program's rows, and the grid shows them.
TEST_F(TablePagesTest, ARefusedNotesEditSaysSoAndShowsTheTableAsItIsNow)
{
    // The form must allow edits here, otherwise the setData calls below could not be accepted.
    appState().ReadOnlyMode = false;
    const QString path = dir.file(QStringLiteral("notes.dbf"));
    const QString shorter = dir.file(QStringLiteral("shorter.dbf"));
    {
        DbfTable notes;
        createNotes(notes);
        for (const char *text : {"Първи", "Втори", "Трети"}) {
            DbfRow note = notes.newRow();
            note.setInteger(u"OTD", 7);
            note.setText(u"POD", QStringLiteral("в"));
            note.setText(u"ROW1", QString::fromUtf8(text));
            ASSERT_GE(notes.append(note), 0);
        }
        // The same object then creates shorter.dbf with notes.dbf's fields and holds only the
        // second and third notes.
        const DbfFieldList fields = notes.fields();
        ASSERT_TRUE(notes.create(shorter, fields));
        for (const char *text : {"Втори", "Трети"}) {
            DbfRow note = notes.newRow();
            note.setInteger(u"OTD", 7);
            note.setText(u"POD", QStringLiteral("в"));
            note.setText(u"ROW1", QString::fromUtf8(text));
            ASSERT_GE(notes.append(note), 0);
        }
    }
    show(11);
    ASSERT_FALSE(pages->TableNotes.isReadOnly());
    ASSERT_EQ(cell(pages->DBGridPodotdNotes, 0, 2), QStringLiteral("Първи"));

    // shorter.dbf replaces notes.dbf under the name the page has open, as if the first note had
    // been deleted elsewhere.
    ASSERT_EQ(std::rename(QFile::encodeName(shorter).constData(), QFile::encodeName(path).constData()), 0);
    // The other reader opens the replaced file before the edit. The last check reads the user's
    // edit back through it.
    DbfTable reader;
    ASSERT_TRUE(reader.open(path, DbfTable::Mode::ReadOnly));
    ASSERT_EQ(reader.rowCount(), 2);
    const QByteArray before = TestDir::read(path);
    recordedMessages().clear();

    QAbstractItemModel *model = pages->DBGridPodotdNotes->model();
    // An edit of the first row shown must be refused: setData returns false, exactly one message
    // is recorded, and the file keeps its bytes.
    EXPECT_FALSE(model->setData(model->index(0, 2), QStringLiteral("Нов")));
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_TRUE(recordedMessages().entries.first().text.contains(QStringLiteral("е променен от друга програма")))
        << recordedMessages().entries.first().text.toStdString();
    EXPECT_EQ(TestDir::read(path), before);
    // After the refusal the grid reloads and shows the file's two rows in order.
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(cell(pages->DBGridPodotdNotes, 0, 2), QStringLiteral("Втори"));
    EXPECT_EQ(cell(pages->DBGridPodotdNotes, 1, 2), QStringLiteral("Трети"));
    EXPECT_EQ(pages->LabelNotes->text(), QStringLiteral("Данни (2 записа)"));

    // The rows shown now are written as the user edits them.
    EXPECT_TRUE(model->setData(model->index(1, 2), QStringLiteral("Нов")));
    // The reader opened before the edit must see the new text in row 1.
    EXPECT_EQ(reader.row(1).text(u"ROW1"), QStringLiteral("Нов"));
}

// On a share with times in whole seconds, where nothing reports another program's write,
// another program swaps the two notes in place, keeping the size, in the second the page
// read the table: the page shown again shows the file's notes, and a delete removes the
// note shown.
TEST_F(TablePagesTest, NotesSwappedInTheSecondOfTheReadAreShownAtTheNextStep)
{
    // Whole-second file times, so a write in the same second as the page's read leaves the time
    // unchanged.
    appState().ReadOnlyMode = false;
    TablesOnAShare share;
    CoarseFileTimes coarse(1);
    const QString path = dir.file(QStringLiteral("notes.dbf"));
    {
        DbfTable notes;
        createNotes(notes);
        for (const auto &[pod, text] : {std::pair{"в", "Първи"}, std::pair{"г", "Втори"}}) {
            DbfRow note = notes.newRow();
            note.setInteger(u"OTD", 7);
            note.setText(u"POD", QString::fromUtf8(pod));
            note.setText(u"ROW1", QString::fromUtf8(text));
            ASSERT_GE(notes.append(note), 0);
        }
    }
    // Holds the file open, as the open project does.
    DbfTable held;
    ASSERT_TRUE(held.open(path, DbfTable::Mode::ReadOnly));
    const QByteArray before = TestDir::read(path);
    const int headerLength = quint8(before[8]) | quint8(before[9]) << 8;
    const int recordLength = quint8(before[10]) | quint8(before[11]) << 8;
    // Record 1, then record 0, then everything after the first two records (two records in all),
    // behind the original header. The size stays the same, so neither size nor time can show the
    // change.
    const QByteArray swapped = before.left(headerLength) + before.mid(headerLength + recordLength, recordLength)
        + before.mid(headerLength, recordLength) + before.mid(headerLength + 2 * recordLength);
    int notesPage = 0;
    while (!manager.PageControl1->widget(notesPage)->isAncestorOf(pages->DBGridPodotdNotes))
        ++notesPage;
    bool inTheSecond = false;
    // Up to four attempts. Each rewrites the original bytes, waits for a fresh second, and writes
    // the first four bytes again unchanged. It then shows the notes tab, stamps the file, writes
    // the swapped records and compares stamps. The loop stops once the swap fell in the same
    // second as the read.
    for (int attempt = 0; attempt < 4 && !inTheSecond; ++attempt) {
        ASSERT_TRUE(writeInPlace(path, 0, before));
        waitForFreshTimeUnit(1);
        ASSERT_TRUE(writeInPlace(path, 0, before.left(4)));
        show(10);
        show(notesPage);
        ASSERT_EQ(cell(pages->DBGridPodotdNotes, 0, 2), QStringLiteral("Първи"));
        const QList<qint64> atRead = coarseStamp(path, 1);
        ASSERT_TRUE(writeInPlace(path, 0, swapped));
        inTheSecond = coarseStamp(path, 1) == atRead;
    }
    ASSERT_TRUE(inTheSecond) << "the change never fell in the second of the read";

    // The form switches to another tab and back. The grid must now show the swapped order: "Втори"
    // first and "Первый" with POD "в" second.
    show(10);
    show(notesPage);
    EXPECT_EQ(cell(pages->DBGridPodotdNotes, 0, 2), QStringLiteral("Втори"));
    ASSERT_EQ(cell(pages->DBGridPodotdNotes, 1, 2), QStringLiteral("Първи"));
    ASSERT_EQ(cell(pages->DBGridPodotdNotes, 1, 1), QStringLiteral("в"));
    if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
        manager.grab().save(qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/notes-swapped.png"));
    // Deletes the row shown second, the note "Първи". The file must keep only "Втори", and
    // liveRecords().constFirst() picks the first record still present.
    ASSERT_TRUE(pages->DBGridPodotdNotes->model()->removeRows(1, 1));
    DbfTable reader;
    ASSERT_TRUE(reader.open(path, DbfTable::Mode::ReadOnly));
    ASSERT_EQ(reader.rowCount(), 1);
    EXPECT_EQ(reader.row(reader.liveRecords().constFirst()).text(u"ROW1"), QStringLiteral("Втори"));
}

// Answering No must leave the old note in the grid. The single question must carry the project's
// caption.
TEST_F(TablePagesTest, TheNotesImportAsksBeforeReplacingNotes)
{
    appState().ReadOnlyMode = false;
    {
        DbfTable notes;
        createNotes(notes);
        DbfRow row = notes.newRow();
        row.setInteger(u"OTD", 3);
        row.setText(u"POD", QStringLiteral("а"));
        row.setText(u"ROW1", QStringLiteral("old"));
        ASSERT_GE(notes.append(row), 0);
    }
    show(16);
    const QString csv = dir.write(QStringLiteral("in.csv"),
                                  codepage::encodeWin1251(QStringLiteral("Отдел;Подотдел;Ред1;Ред2;Ред3;Ред4\r\n3;а;new\r\n")));
    recordedMessages().answer = UserMessages::Answer::No;
    pages->notesFileChosen(csv);
    EXPECT_EQ(cell(pages->DBGridPodotdNotes, 0, 2), QStringLiteral("old"));
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries[0].caption,
              QStringLiteral("Въвеждане на допълнителна информация към подотделите - ДГС Тест 2024"));
    // No compartment files: the note's subcompartment is not in the project.
    recordedMessages().answer = UserMessages::Answer::Yes;
    // With Yes, the import replaces the notes. The note names compartment 3, but no compartment
    // files were written, so nothing is imported and the log names the missing subcompartment.
    pages->notesFileChosen(csv);
    EXPECT_EQ(pages->DBGridPodotdNotes->model()->rowCount(), 0);
    EXPECT_EQ(pages->LabelNotes->text(), QStringLiteral("Данни (0 записа)"));
    EXPECT_TRUE(memoryMessageLog().lines().contains(
        QStringLiteral("[3:а] Информацията не беше импортирана, подотделa липсва в проекта")));
}

// Two columns. POD's third value, 3, matches the cut the checks expect: five letters become three,
// both on appendRow and on setData. An empty OTD reads as 0, and after removing row 0 the old row
// 1 is read at index 0.
TEST(StagingTable, CutsTextsAndReadsEmptyNumbersAsZero)
{
    StagingTable staging({{QStringLiteral("OTD"), QStringLiteral("отдел"), 0, 50},
                          {QStringLiteral("POD"), QStringLiteral("подотдел"), 3, 70}});
    staging.appendRow({QString(), QStringLiteral("абвгд")});
    staging.appendRow({QStringLiteral("12"), QStringLiteral("а")});
    EXPECT_EQ(staging.value(0, QStringLiteral("OTD")).toInt(), 0);
    EXPECT_EQ(staging.value(0, QStringLiteral("POD")).toString(), QStringLiteral("абв"));
    EXPECT_TRUE(staging.setData(staging.index(1, 1), QStringLiteral("вгдеж")));
    EXPECT_EQ(staging.value(1, QStringLiteral("POD")).toString(), QStringLiteral("вгд"));
    EXPECT_TRUE(staging.removeRows(0, 1));
    EXPECT_EQ(staging.value(0, QStringLiteral("OTD")).toInt(), 12);
}

} // namespace

namespace {

// The repair link writes the table, not the page's copy: it reads each row when it
// repairs it and writes it over those bytes, so a row another program added after the
// page read the table stays, and the page shows it afterwards.
TEST_F(TablePagesTest, TheRepairKeepsARowWrittenAfterThePageReadTheTable)
{
    // The repair link must work on the file, not on the rows the page read. A row added by another
    // writer after the page was shown must still be there after the repair, and must appear in the
    // grid.
    writeImoti({{3, codepage::decodeWin1251("\xA1" "1")}});
    show(10);
    ASSERT_EQ(pages->DBGridImoti->model()->rowCount(), 1);
    const QString path = dir.file(QStringLiteral("imoti.dbf"));
    {
        // A separate writer opens the file for writing while the page is shown and appends a
        // second row. It is closed at the end of the block, before the repair.
        DbfTable other;
        ASSERT_TRUE(other.open(path, DbfTable::Mode::ReadWrite));
        DbfRow row = other.newRow();
        row.setInteger(u"OTD", 4);
        row.setText(u"POD", QStringLiteral("в"));
        row.setText(u"IMOT_ID", QStringLiteral("4.4"));
        ASSERT_GE(other.append(row), 0);
    }
    recordedMessages().answer = UserMessages::Answer::Yes;
    // The question is answered Yes, so the link writes. Record 0 must come back mended and record
    // 1 must keep its IMOT_ID.
    pages->LabelCyrFix_Imoti->linkActivated(QString());
    DbfTable table;
    ASSERT_TRUE(table.open(path, DbfTable::Mode::ReadOnly));
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.row(0).text(u"POD"), QStringLiteral("б1"));
    EXPECT_EQ(table.row(1).text(u"IMOT_ID"), QStringLiteral("4.4"));
    ASSERT_EQ(pages->DBGridImoti->model()->rowCount(), 2);
    EXPECT_EQ(cell(pages->DBGridImoti, 1, 2), QStringLiteral("4.4"));
}

} // namespace
