#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "platform/FileErrors.h"
#include "platform/FileReplace.h"
#include "platform/FileStamp.h"
#include "platform/TableFreshness.h"
#include "support/CoarseFileTimes.h"
#include "support/FileSizeLimit.h"
#include "support/LargeNotesTable.h"
#include "support/ReadCount.h"
#include "support/TablesOnAShare.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

const DbfFieldList kImoti = {
    DbfField::integer(QStringLiteral("OTD")),
    DbfField::character(QStringLiteral("POD"), 10),
    DbfField::character(QStringLiteral("IMOT_ID"), 32),
    DbfField::bcd(QStringLiteral("ZEMID"), 19, 1),
    DbfField::logical(QStringLiteral("FLAG")),
    DbfField::date(QStringLiteral("DAY")),
};

void appendRow(DbfTable &table, int otd, const QString &pod, const QString &id)
{
    DbfRow row = table.newRow();
    ASSERT_TRUE(row.setInteger(u"OTD", otd));
    ASSERT_TRUE(row.setText(u"POD", pod));
    ASSERT_TRUE(row.setText(u"IMOT_ID", id));
    ASSERT_GE(table.append(row), 0) << table.errorString().toStdString();
}

// A new table at path with the rows 1 а 100 and 2 б 200, left open.
void createTwoRows(DbfTable &table, const QString &path)
{
    ASSERT_TRUE(table.create(path, kImoti));
    appendRow(table, 1, QStringLiteral("а"), QStringLiteral("100"));
    appendRow(table, 2, QStringLiteral("б"), QStringLiteral("200"));
}

void put16(QByteArray &b, int at, quint16 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

void put32(QByteArray &b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

QByteArray descriptor(const char *name, char type, int width, int decimals = 0)
{
    QByteArray d(32, '\0');
    memcpy(d.data(), name, strlen(name));
    d[11] = type;
    d[16] = char(width);
    d[17] = char(decimals);
    return d;
}

// A dBASE III file as the old engine wrote it: OTD numeric, POD character, NUM a
// binary integer, three rows, the second deleted.
QByteArray handMadeTable()
{
    const QByteArray fields = descriptor("OTD", 'N', 11) + descriptor("POD", 'C', 10) + descriptor("NUM", 'I', 4);
    const int headerLength = 32 + fields.size() + 1;
    const int recordLength = 1 + 11 + 10 + 4;
    QByteArray header(32, '\0');
    header[0] = 0x03;
    header[1] = 126;
    header[2] = 5;
    header[3] = 17;
    put32(header, 4, 3);
    put16(header, 8, quint16(headerLength));
    put16(header, 10, quint16(recordLength));
    QByteArray file = header + fields + '\r';
    auto record = [](char flag, const char *otd, const QByteArray &pod, qint32 num) {
        QByteArray r(1, flag);
        r += QByteArray(otd).rightJustified(11, ' ');
        r += pod.leftJustified(10, ' ');
        QByteArray n(4, '\0');
        put32(n, 0, quint32(num));
        return r + n;
    };
    file += record(' ', "12", codepage::encodeWin1251(u"а1"), 1000000);
    file += record('*', "13", "b", 5);
    file += record(' ', "9999", codepage::encodeWin1251(u"ж-2 "), -7);
    file += '\x1A';
    return file;
}

} // namespace

TEST(DbfTable, CreateAppendUpdateDeleteReopen)
{
    TestDir dir;
    const QString path = dir.file(QStringLiteral("imoti.dbf"));
    {
        DbfTable table;
        ASSERT_TRUE(table.create(path, kImoti)) << table.errorString().toStdString();
        appendRow(table, 1, QStringLiteral("а"), QStringLiteral("100"));
        appendRow(table, 2, QStringLiteral("б1"), QStringLiteral("имот 'x' \"y\""));
        appendRow(table, 3, QStringLiteral("3-12"), QString());
        DbfRow second = table.row(1);
        ASSERT_TRUE(second.setReal(u"ZEMID", 12.36));
        ASSERT_TRUE(second.setLogical(u"FLAG", true));
        ASSERT_TRUE(second.setDate(u"DAY", QDate(2026, 12, 13)));
        ASSERT_TRUE(table.update(1, second));
        ASSERT_TRUE(table.remove(0));
        EXPECT_EQ(table.recordCount(), 3);
        EXPECT_EQ(table.rowCount(), 2);
    }
    DbfTable table;
    ASSERT_TRUE(table.open(path, DbfTable::Mode::ReadOnly));
    EXPECT_EQ(table.liveRecords(), (QList<int>{1, 2}));
    const DbfRow row = table.row(1);
    EXPECT_EQ(row.integer(u"OTD"), 2);
    EXPECT_EQ(row.text(u"POD"), QStringLiteral("б1"));
    EXPECT_EQ(row.text(u"imot_id"), QStringLiteral("имот 'x' \"y\""));
    EXPECT_EQ(row.text(u"ZEMID"), QStringLiteral("12.4"));
    EXPECT_DOUBLE_EQ(row.real(u"ZEMID"), 12.4);
    EXPECT_TRUE(row.logical(u"FLAG"));
    EXPECT_EQ(row.date(u"DAY"), QDate(2026, 12, 13));
    EXPECT_TRUE(table.row(2).isBlank(u"IMOT_ID"));
    EXPECT_EQ(table.row(2).text(u"POD"), QStringLiteral("3-12"));
    // The file keeps the schema as the old engine wrote it: integer as N 11.0, POD as C 10.
    EXPECT_EQ(table.fields().at(0).type, 'N');
    EXPECT_EQ(table.fields().at(0).width, 11);
    EXPECT_EQ(table.fields().at(3).width, 19);
    EXPECT_EQ(table.fields().at(3).decimals, 1);
    // Cyrillic is stored as Windows-1251 in the file.
    EXPECT_TRUE(TestDir::read(path).contains(codepage::encodeWin1251(u"б1        ")));
}

TEST(DbfTable, ReadsAHandMadeDbase3File)
{
    TestDir dir;
    const QString path = dir.write(QStringLiteral("old.dbf"), handMadeTable());
    DbfTable table;
    ASSERT_TRUE(table.open(path, DbfTable::Mode::ReadOnly)) << table.errorString().toStdString();
    ASSERT_EQ(table.recordCount(), 3);
    EXPECT_EQ(table.liveRecords(), (QList<int>{0, 2}));
    QStringList seen;
    table.forEachRow([&seen](int, const DbfRow &row) {
        seen << QStringLiteral("%1|%2|%3").arg(row.integer(u"OTD")).arg(row.text(u"POD")).arg(row.integer(u"NUM"));
        return true;
    });
    EXPECT_EQ(seen, (QStringList{QStringLiteral("12|а1|1000000"), QStringLiteral("9999|ж-2|-7")}));

    // Some writers pad text with NUL bytes instead of blanks.
    QByteArray nulPadded = handMadeTable();
    const int pod = 32 + 3 * 32 + 1 + 1 + 11;
    for (int i = 2; i < 10; ++i)
        nulPadded[pod + i] = '\0';
    DbfTable padded;
    ASSERT_TRUE(padded.open(dir.write(QStringLiteral("nul.dbf"), nulPadded), DbfTable::Mode::ReadOnly));
    EXPECT_EQ(padded.row(0).text(u"POD"), QStringLiteral("а1"));
}

// The old engine keeps the high byte of a character field's width in the decimals byte.
TEST(DbfTable, CharacterFieldWiderThan255KeepsItsWidth)
{
    const QByteArray fields = descriptor("LONG", 'C', 300 & 0xFF, 300 >> 8) + descriptor("N", 'N', 3);
    const int headerLength = 32 + fields.size() + 1;
    QByteArray header(32, '\0');
    header[0] = 0x03;
    put32(header, 4, 1);
    put16(header, 8, quint16(headerLength));
    put16(header, 10, 1 + 300 + 3);
    const QByteArray text = QByteArray(299, 'x') + 'y';
    TestDir dir;
    const QString path = dir.write(QStringLiteral("long.dbf"), header + fields + '\r' + ' ' + text + "  7" + '\x1A');
    DbfTable table;
    ASSERT_TRUE(table.open(path, DbfTable::Mode::ReadOnly)) << table.errorString().toStdString();
    EXPECT_EQ(table.fields().at(0).width, 300);
    EXPECT_EQ(table.row(0).text(u"LONG"), QString::fromLatin1(text));
    EXPECT_EQ(table.row(0).integer(u"N"), 7);
}

TEST(DbfTable, UpdatesABinaryIntegerField)
{
    TestDir dir;
    const QString path = dir.write(QStringLiteral("old.dbf"), handMadeTable());
    {
        DbfTable table;
        ASSERT_TRUE(table.open(path));
        DbfRow row = table.row(2);
        ASSERT_TRUE(row.setInteger(u"NUM", 123456));
        // Outside 32 bits the value is refused, not wrapped.
        EXPECT_FALSE(row.setInteger(u"NUM", qint64(1) << 32));
        EXPECT_FALSE(row.setInteger(u"NUM", -(qint64(1) << 31) - 1));
        ASSERT_TRUE(table.update(2, row));
    }
    DbfTable table;
    ASSERT_TRUE(table.open(path, DbfTable::Mode::ReadOnly));
    EXPECT_EQ(table.row(2).integer(u"NUM"), 123456);
    EXPECT_EQ(table.row(0).integer(u"NUM"), 1000000);
}

TEST(DbfTable, FindsAFileInAnotherLetterCase)
{
    TestDir dir;
    dir.write(QStringLiteral("IMOTI.DBF"), handMadeTable());
    DbfTable table;
    ASSERT_TRUE(table.open(dir.file(QStringLiteral("imoti.dbf"))));
    EXPECT_EQ(table.rowCount(), 2);
    EXPECT_TRUE(table.path().endsWith(QStringLiteral("IMOTI.DBF")));
}

TEST(DbfTable, TellsAMissingFileFromOneThatCannotBeOpened)
{
    TestDir dir;
    DbfTable table;
    EXPECT_FALSE(table.open(dir.file(QStringLiteral("none.dbf"))));
    EXPECT_EQ(table.error(), DbfTable::Error::Missing);
    EXPECT_TRUE(table.errorString().startsWith(QStringLiteral("Липсва файл ")));

    // A folder where the table should be cannot be opened, whatever the user's rights.
    const QString folder = dir.file(QStringLiteral("folder.dbf"));
    QDir().mkpath(folder);
    EXPECT_FALSE(table.open(folder));
    EXPECT_EQ(table.error(), DbfTable::Error::CannotOpen);
    EXPECT_TRUE(table.errorString().startsWith(QStringLiteral("Неможе да бъде отворен файл ")));
}

TEST(DbfTable, ReadOnlyTableRefusesWrites)
{
    TestDir dir;
    const QString path = dir.write(QStringLiteral("t.dbf"), handMadeTable());
    const QByteArray before = TestDir::read(path);
    DbfTable table;
    ASSERT_TRUE(table.open(path, DbfTable::Mode::ReadOnly));
    EXPECT_LT(table.append(table.newRow()), 0);
    EXPECT_FALSE(table.remove(0));
    table.close();
    EXPECT_EQ(TestDir::read(path), before);
}

TEST(DbfTable, CreateReplacesAnExistingFile)
{
    TestDir dir;
    const QString path = dir.write(QStringLiteral("t.dbf"), handMadeTable());
    DbfTable table;
    ASSERT_TRUE(table.create(path, kImoti));
    EXPECT_EQ(table.recordCount(), 0);
    EXPECT_TRUE(table.hasField(u"IMOT_ID"));
    EXPECT_FALSE(table.hasField(u"NUM"));
}

TEST(DbfTable, ValuesThatDoNotFitAreRefused)
{
    TestDir dir;
    DbfTable table;
    ASSERT_TRUE(table.create(dir.file(QStringLiteral("t.dbf")), {DbfField::numeric(QStringLiteral("N"), 3, 1)}));
    DbfRow row = table.newRow();
    EXPECT_TRUE(row.setReal(u"N", 9.9));
    EXPECT_FALSE(row.setReal(u"N", 10.0));
    EXPECT_FALSE(row.setInteger(u"MISSING", 1));
    EXPECT_EQ(row.text(u"MISSING"), QString());
}

TEST(DbfTable, DamagedFilesAreRefusedWithTheFileName)
{
    const QByteArray good = handMadeTable();
    QByteArray lyingRecordCount = good;
    put32(lyingRecordCount, 4, 1000);
    QByteArray lyingHeader = good;
    put16(lyingHeader, 8, 60000);
    QByteArray noTerminator = good.left(32 + 3 * 32);
    put16(noTerminator, 8, quint16(noTerminator.size()));
    put32(noTerminator, 4, 0);
    QByteArray wrongRecordLength = good;
    put16(wrongRecordLength, 10, 99);
    // A binary integer of 2 bytes: a 4-byte write would run into the next field.
    QByteArray narrowInteger = good;
    narrowInteger[32 + 2 * 32 + 16] = 2;
    put16(narrowInteger, 10, 1 + 11 + 10 + 2);
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"cut_short", good.left(good.size() - 20)},
        {"lying_count", lyingRecordCount},
        {"lying_header", lyingHeader},
        {"no_terminator", noTerminator},
        {"record_length", wrongRecordLength},
        {"narrow_integer", narrowInteger},
        {"tiny", good.left(10)},
        {"empty", QByteArray()},
    };
    TestDir dir;
    for (const auto &c : cases) {
        const QString path = dir.write(QString::fromLatin1(c.name) + QStringLiteral(".dbf"), c.bytes);
        DbfTable table;
        EXPECT_FALSE(table.open(path)) << c.name;
        EXPECT_EQ(table.error(), DbfTable::Error::Damaged) << c.name;
        EXPECT_TRUE(table.errorString().contains(path)) << c.name;
        EXPECT_EQ(TestDir::read(path), c.bytes) << c.name;
    }
}

// A posted row must reach the file at once: another reader (a second table on the
// same file, a copy of the project) and a crash before closing see it.
TEST(DbfTable, PostedChangesAreInTheFileWhileTheTableStaysOpen)
{
    TestDir dir;
    const QString path = dir.file(QStringLiteral("imoti.dbf"));
    DbfTable table;
    createTwoRows(table, path);
    // In the file's own bytes, not only in what objects sharing the file see.
    EXPECT_TRUE(TestDir::read(path).contains("200"));

    auto reader = [&path] {
        QStringList seen;
        DbfTable other;
        EXPECT_TRUE(other.open(path, DbfTable::Mode::ReadOnly)) << other.errorString().toStdString();
        other.forEachRow([&seen](int, const DbfRow &row) {
            seen << row.text(u"POD") + QLatin1Char(':') + row.text(u"IMOT_ID");
            return true;
        });
        return seen;
    };
    EXPECT_EQ(reader(), (QStringList{QStringLiteral("а:100"), QStringLiteral("б:200")}));

    DbfRow second = table.row(1);
    ASSERT_TRUE(second.setText(u"IMOT_ID", QStringLiteral("201")));
    ASSERT_TRUE(table.update(1, second));
    EXPECT_TRUE(TestDir::read(path).contains("201"));
    EXPECT_EQ(reader(), (QStringList{QStringLiteral("а:100"), QStringLiteral("б:201")}));

    ASSERT_TRUE(table.remove(0));
    EXPECT_EQ(reader(), (QStringList{QStringLiteral("б:201")}));
}

// Two table objects on one file (a form's grid beside the project's table object)
// see each other's rows, and neither overwrites a row the other appended.
TEST(DbfTable, TwoTablesOnOneFileShareItsRows)
{
    TestDir dir;
    dir.write(QStringLiteral("IMOTI.DBF"), QByteArray());
    const QString path = dir.file(QStringLiteral("imoti.dbf"));
    DbfTable first;
    ASSERT_TRUE(first.create(dir.file(QStringLiteral("IMOTI.DBF")), kImoti));
    DbfTable grid;
    ASSERT_TRUE(grid.open(path));
    DbfTable reader;
    ASSERT_TRUE(reader.open(path, DbfTable::Mode::ReadOnly));

    appendRow(first, 1, QStringLiteral("а"), QStringLiteral("100"));
    EXPECT_EQ(grid.rowCount(), 1);
    appendRow(grid, 2, QStringLiteral("б"), QStringLiteral("200"));
    EXPECT_EQ(first.rowCount(), 2);
    DbfRow changed = first.row(1);
    ASSERT_TRUE(changed.setText(u"IMOT_ID", QStringLiteral("201")));
    ASSERT_TRUE(first.update(1, changed));
    EXPECT_EQ(grid.row(1).text(u"IMOT_ID"), QStringLiteral("201"));
    EXPECT_EQ(reader.row(1).text(u"IMOT_ID"), QStringLiteral("201"));
    EXPECT_LT(reader.append(reader.newRow()), 0); // still read-only

    grid.close();
    EXPECT_EQ(first.rowCount(), 2);
    first.close();
    DbfTable reopened;
    ASSERT_TRUE(reopened.open(path, DbfTable::Mode::ReadOnly));
    ASSERT_EQ(reopened.rowCount(), 2);
    EXPECT_EQ(reopened.row(0).text(u"IMOT_ID"), QStringLiteral("100"));
    EXPECT_EQ(reopened.row(1).text(u"IMOT_ID"), QStringLiteral("201"));
}

// Emptying a table by creating it anew while another object has it open (the data
// manager beside the project's table object): the other object sees the new, empty
// table and its later rows go into it; a table opened read-only first follows the
// writes of one opened later for writing.
TEST(DbfTable, TablesOnOneFileFollowItsRecreationAndLaterWriters)
{
    TestDir dir;
    const QString path = dir.write(QStringLiteral("old.dbf"), handMadeTable());
    DbfTable reader;
    ASSERT_TRUE(reader.open(path, DbfTable::Mode::ReadOnly));
    DbfTable writer;
    ASSERT_TRUE(writer.open(path));
    DbfRow row = writer.row(0);
    ASSERT_TRUE(row.setText(u"POD", QStringLiteral("я")));
    ASSERT_TRUE(writer.update(0, row));
    EXPECT_EQ(reader.row(0).text(u"POD"), QStringLiteral("я"));

    DbfTable emptier;
    ASSERT_TRUE(emptier.create(path, kImoti));
    EXPECT_EQ(writer.rowCount(), 0);
    EXPECT_TRUE(writer.hasField(u"IMOT_ID"));
    appendRow(writer, 5, QStringLiteral("д"), QStringLiteral("500"));
    EXPECT_EQ(emptier.rowCount(), 1);
    EXPECT_EQ(reader.row(0).text(u"IMOT_ID"), QStringLiteral("500"));
    writer.close();
    emptier.close();
    reader.close();

    DbfTable reopened;
    ASSERT_TRUE(reopened.open(path, DbfTable::Mode::ReadOnly));
    ASSERT_EQ(reopened.rowCount(), 1);
    EXPECT_EQ(reopened.row(0).integer(u"OTD"), 5);
}

// The look-up by a number and a text field stays true to the file through every write,
// whichever table object on the file makes it, and through a replacement of the file.
TEST(DbfTable, LookUpByNumberAndTextFollowsEveryWrite)
{
    TestDir dir;
    const QString path = dir.file(QStringLiteral("imoti.dbf"));
    DbfTable table;
    ASSERT_TRUE(table.create(path, kImoti));
    const int otd = table.fieldIndex(u"OTD");
    const int pod = table.fieldIndex(u"POD");
    const auto lookUp = [&](const DbfTable &t, int number, const QString &text) {
        return t.recordsWhere(otd, number, pod, text);
    };
    appendRow(table, 1, QStringLiteral("а"), QStringLiteral("100"));
    appendRow(table, 2, QStringLiteral("а"), QStringLiteral("200"));
    appendRow(table, 1, QStringLiteral("а"), QStringLiteral("101"));
    DbfRow blank = table.newRow(); // no compartment: never a subcompartment's row
    ASSERT_TRUE(blank.setText(u"POD", QStringLiteral("а")));
    ASSERT_GE(table.append(blank), 0);

    EXPECT_EQ(lookUp(table, 1, QStringLiteral("а")), (QList<int>{0, 2}));
    EXPECT_EQ(lookUp(table, 0, QStringLiteral("а")), QList<int>{});
    EXPECT_EQ(table.recordsWhere(otd, 2), QList<int>{1});

    DbfTable other;
    ASSERT_TRUE(other.open(path));
    appendRow(other, 1, QStringLiteral("а"), QStringLiteral("102"));
    DbfRow moved = other.row(0);
    ASSERT_TRUE(moved.setText(u"POD", QStringLiteral("б")));
    ASSERT_TRUE(other.update(0, moved));
    ASSERT_TRUE(other.remove(2));
    EXPECT_EQ(lookUp(table, 1, QStringLiteral("а")), QList<int>{4});
    EXPECT_EQ(lookUp(table, 1, QStringLiteral("б")), QList<int>{0});
    DbfRow back = table.row(0);
    ASSERT_TRUE(back.setText(u"POD", QStringLiteral("а")));
    ASSERT_TRUE(table.update(0, back));
    EXPECT_EQ(lookUp(other, 1, QStringLiteral("а")), (QList<int>{0, 4}));
    EXPECT_EQ(table.recordsWhere(otd, 1), (QList<int>{0, 4}));

    DbfTable fresh;
    const QString freshPath = dir.file(QStringLiteral("fresh.dbf"));
    ASSERT_TRUE(fresh.create(freshPath, kImoti));
    appendRow(fresh, 3, QStringLiteral("в"), QStringLiteral("300"));
    appendRow(fresh, 1, QStringLiteral("а"), QStringLiteral("103"));
    fresh.close();
    ASSERT_TRUE(DbfTable::replaceFile(freshPath, path));
    EXPECT_EQ(lookUp(table, 1, QStringLiteral("а")), QList<int>{1});
    EXPECT_EQ(lookUp(other, 3, QStringLiteral("в")), QList<int>{0});
    EXPECT_EQ(lookUp(table, 2, QStringLiteral("а")), QList<int>{});
}

// A row the disk has no room for (a write that really fails): the append answers the
// system's reason naming the file, the file keeps every byte it had, and the table
// goes on working once there is room again.
TEST(DbfTable, ARefusedWriteIsReportedAndLeavesTheFileAsItWas)
{
    // Room for nothing more, and room for a few bytes of the row but not all of it:
    // what was written of the row is taken back.
    for (const qint64 room : {0, 5}) {
        SCOPED_TRACE(room);
        TestDir dir;
        const QString path = dir.file(QStringLiteral("notes.dbf"));
        {
            DbfTable table;
            createTwoRows(table, path);
        }
        const QByteArray before = TestDir::read(path);
        DbfTable table;
        ASSERT_TRUE(table.open(path));
        ASSERT_GT(table.fields().size(), 0);
        DbfTable other;
        ASSERT_TRUE(other.open(path, DbfTable::Mode::ReadOnly));
        DbfRow row = table.newRow();
        ASSERT_TRUE(row.setInteger(u"OTD", 3));
        ASSERT_GT(row.raw().size(), room);
        {
            FileSizeLimit full(rlim_t(before.size() + room));
            EXPECT_LT(table.append(row), 0);
            EXPECT_EQ(table.error(), DbfTable::Error::WriteFailed);
            EXPECT_EQ(table.errorString(), fileWriteFailureText(path, fileErrorReason(EFBIG)));
            EXPECT_EQ(table.rowCount(), 2);
            EXPECT_EQ(other.rowCount(), 2);
        }
        EXPECT_EQ(TestDir::read(path), before);
        ASSERT_EQ(table.append(row), 2) << table.errorString().toStdString();
        table.close();
        other.close();
        DbfTable reopened;
        ASSERT_TRUE(reopened.open(path, DbfTable::Mode::ReadOnly));
        ASSERT_EQ(reopened.rowCount(), 3);
        EXPECT_EQ(reopened.row(2).integer(u"OTD"), 3);
    }
}

// The only writer of a new table holds its appends and writes them in blocks: the file
// it leaves is byte for byte the one of checked appends, rows read back before and after
// a block, and a block that cannot be written is reported and leaves the file as it was.
TEST(DbfTable, AnOnlyWritersHeldAppendsGiveTheSameFile)
{
    TestDir dir;
    const int rows = 30000; // more than one block
    const auto fill = [&](DbfTable &table, bool onlyWriter) {
        ASSERT_TRUE(table.create(dir.file(onlyWriter ? QStringLiteral("held.dbf") : QStringLiteral("checked.dbf")), kImoti));
        if (onlyWriter)
            table.setOnlyWriter();
        for (int i = 0; i < rows; ++i) {
            DbfRow row = table.newRow();
            ASSERT_TRUE(row.setInteger(u"OTD", i + 1));
            ASSERT_TRUE(row.setText(u"POD", QStringLiteral("а%1").arg(i % 7)));
            ASSERT_EQ(table.append(row), i) << table.errorString().toStdString();
        }
    };
    DbfTable checked;
    fill(checked, false);
    checked.close();
    DbfTable held;
    fill(held, true);
    EXPECT_EQ(held.row(rows - 1).integer(u"OTD"), rows);
    EXPECT_EQ(held.rowCount(), rows);
    DbfRow more = held.newRow();
    ASSERT_TRUE(more.setInteger(u"OTD", 1));
    ASSERT_EQ(held.append(more), rows);
    ASSERT_TRUE(held.writeHeldRows());
    held.close();
    ASSERT_TRUE(checked.open(dir.file(QStringLiteral("checked.dbf"))));
    ASSERT_EQ(checked.append(more), rows);
    checked.close();
    EXPECT_TRUE(TestDir::read(dir.file(QStringLiteral("held.dbf"))) == TestDir::read(dir.file(QStringLiteral("checked.dbf"))));

    DbfTable full;
    const QString path = dir.file(QStringLiteral("full.dbf"));
    ASSERT_TRUE(full.create(path, kImoti));
    full.setOnlyWriter();
    const QByteArray empty = TestDir::read(path);
    {
        FileSizeLimit limit(rlim_t(empty.size() + 100));
        for (int i = 0; i < 10; ++i)
            ASSERT_GE(full.append(full.newRow()), 0);
        EXPECT_FALSE(full.writeHeldRows());
        EXPECT_EQ(full.error(), DbfTable::Error::WriteFailed);
        EXPECT_EQ(full.errorString(), fileWriteFailureText(path, fileErrorReason(EFBIG)));
    }
    EXPECT_EQ(TestDir::read(path), empty);
    EXPECT_EQ(full.rowCount(), 0);
}

// A row the only writer holds is in the look-up index only once it is in the file: a block
// that cannot be written leaves no row there that the file lacks, so that the row another
// program later appends under that record number and key is answered once, from the file.
TEST(DbfTable, AHeldRowWhoseWriteFailedIsNeverAnsweredByALookUp)
{
    TestDir dir;
    const QString path = dir.file(QStringLiteral("podotd.dbf"));
    DbfTable table;
    createTwoRows(table, path);
    const int otd = table.fieldIndex(u"OTD");
    const int pod = table.fieldIndex(u"POD");
    ASSERT_EQ(table.recordsWhere(otd, 1, pod, QStringLiteral("а")), QList<int>{0}); // the index is built
    table.setOnlyWriter();
    const QByteArray before = TestDir::read(path);
    {
        FileSizeLimit limit(rlim_t(before.size()));
        DbfRow held = table.newRow();
        ASSERT_TRUE(held.setInteger(otd, 7));
        ASSERT_TRUE(held.setText(pod, QStringLiteral("в")));
        ASSERT_TRUE(held.setText(u"IMOT_ID", QStringLiteral("held")));
        ASSERT_EQ(table.append(held), 2);
        EXPECT_FALSE(table.writeHeldRows());
    }
    ASSERT_EQ(TestDir::read(path), before);
    EXPECT_TRUE(table.recordsWhere(otd, 7, pod, QStringLiteral("в")).isEmpty());

    DbfTable other;
    ASSERT_TRUE(other.open(path));
    appendRow(other, 7, QStringLiteral("в"), QStringLiteral("appended"));
    QList<int> records;
    const QList<DbfRow> rows = table.rowsWhere(otd, 7, pod, QStringLiteral("в"), &records);
    EXPECT_EQ(records, QList<int>{2});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.constFirst().text(u"IMOT_ID"), QStringLiteral("appended"));
}

// An emptied table that cannot be written whole never takes the place of the old
// file, and leaves nothing beside it; table objects open on the file keep its rows.
TEST(DbfTable, AnEmptiedTableThatCannotBeWrittenNeverReplacesTheOldOne)
{
    TestDir dir;
    const QString path = dir.write(QStringLiteral("imoti.dbf"), handMadeTable());
    DbfTable open;
    ASSERT_TRUE(open.open(path, DbfTable::Mode::ReadOnly));
    DbfTable emptier;
    {
        FileSizeLimit full(100);
        EXPECT_FALSE(emptier.create(path, kImoti));
    }
    EXPECT_EQ(emptier.errorString(), fileWriteFailureText(path, fileErrorReason(EFBIG)));
    EXPECT_EQ(TestDir::read(path), handMadeTable());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("imoti.dbf")});
    EXPECT_EQ(open.rowCount(), 2);
}

namespace {

// Another program appends a row to the file in place: the bytes of the first row with
// the property number changed, before the end-of-file mark, and the count in the header.
void appendRowOutside(const QString &path, const QByteArray &oldId, const QByteArray &newId)
{
    QByteArray file = TestDir::read(path);
    const int headerLength = quint8(file[8]) | quint8(file[9]) << 8;
    const int recordLength = quint8(file[10]) | quint8(file[11]) << 8;
    const quint32 records = quint8(file[4]) | quint8(file[5]) << 8;
    QByteArray record = file.mid(headerLength, recordLength);
    record.replace(record.indexOf(oldId), newId.size(), newId);
    const qsizetype end = headerLength + qsizetype(records) * recordLength;
    file = file.left(end) + record + '\x1A';
    put32(file, 4, records + 1);
    ASSERT_TRUE(changeFileOutside(path, 0, file));
}

// Another program puts a table of the rows 1 а 100 and 2 б 200 in place of the file, with a
// field more after the others.
void replaceWithAFieldMore(const TestDir &dir, const QString &path)
{
    const QString other = dir.file(QStringLiteral("other.dbf"));
    {
        DbfFieldList wider = kImoti;
        wider.append(DbfField::character(QStringLiteral("NOTE"), 7));
        DbfTable written;
        ASSERT_TRUE(written.create(other, wider));
        appendRow(written, 1, QStringLiteral("а"), QStringLiteral("100"));
        appendRow(written, 2, QStringLiteral("б"), QStringLiteral("200"));
    }
    ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
}

// Another program puts a table of the one row 1 а 900 in place of the file, with the
// fields given.
void replaceWithOneRow(const TestDir &dir, const QString &path, const DbfFieldList &fields = kImoti)
{
    const QString other = dir.file(QStringLiteral("other.dbf"));
    {
        DbfTable written;
        ASSERT_TRUE(written.create(other, fields));
        appendRow(written, 1, QStringLiteral("а"), QStringLiteral("900"));
    }
    ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
}

QStringList idsOf(const DbfTable &table)
{
    QStringList ids;
    table.forEachRow([&ids](int, const DbfRow &row) {
        ids << row.text(u"IMOT_ID");
        return true;
    });
    return ids;
}

} // namespace

// Another program changes the file while the table is open here (the project's tables
// stay open with the project): opening it again, a walk over its rows and a look-up
// read the file as it is now, whether it was written in place, grew or was put in
// place of the old one, also one of another layout whose rows a look-up indexed before.
TEST(DbfTable, AFileChangedOnDiskIsReadAfresh)
{
    const struct {
        const char *how;
        QStringList expected;
        bool lookedUpBefore;
    } cases[] = {{"in place", {QStringLiteral("777"), QStringLiteral("200")}, false},
                 {"appended", {QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("300")}, false},
                 {"replaced", {QStringLiteral("900")}, false},
                 {"replaced by the same rows with a field more", {QStringLiteral("100"), QStringLiteral("200")}, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        TestDir dir;
        const QString path = dir.file(QStringLiteral("imoti.dbf"));
        DbfTable held;
        createTwoRows(held, path);
        DbfTable reader;
        ASSERT_TRUE(reader.open(path, DbfTable::Mode::ReadOnly));
        ASSERT_EQ(idsOf(reader), (QStringList{QStringLiteral("100"), QStringLiteral("200")}));
        if (c.lookedUpBefore) {
            ASSERT_EQ(held.recordsWhere(held.fieldIndex(u"OTD"), 1, held.fieldIndex(u"POD"), QStringLiteral("а")),
                      QList<int>{0});
        }

        const QString how = QString::fromLatin1(c.how);
        if (how == u"in place") {
            ASSERT_TRUE(changeFileOutside(path, TestDir::read(path).indexOf("100"), "777"));
        } else if (how == u"appended") {
            appendRowOutside(path, "100", "300");
        } else if (how == u"replaced") {
            replaceWithOneRow(dir, path);
        } else {
            replaceWithAFieldMore(dir, path);
        }

        EXPECT_EQ(idsOf(held), c.expected);
        const QList<int> first = held.recordsWhere(held.fieldIndex(u"OTD"), 1, held.fieldIndex(u"POD"), QStringLiteral("а"));
        ASSERT_FALSE(first.isEmpty());
        EXPECT_EQ(held.row(first.constFirst()).text(u"IMOT_ID"), c.expected.constFirst());
        DbfTable again;
        ASSERT_TRUE(again.open(path, DbfTable::Mode::ReadOnly));
        EXPECT_EQ(idsOf(again), c.expected);
        // The table opened first follows too: one file, one reading of it.
        EXPECT_EQ(reader.row(0).text(u"IMOT_ID"), c.expected.constFirst());
    }
}

// A row read before another program changed the file is not written back over it: the
// write is refused with a message naming the file, and the other program's change stays.
// A row read afresh is written; a new row goes after the rows the other program added,
// and closing the table leaves their count in the header.
TEST(DbfTable, AWriteNeverPutsBackBytesTheFileNoLongerHolds)
{
    TestDir dir;
    const QString path = dir.file(QStringLiteral("imoti.dbf"));
    DbfTable table;
    createTwoRows(table, path);

    DbfRow read = table.row(0);
    ASSERT_TRUE(changeFileOutside(path, TestDir::read(path).indexOf("100"), "777"));
    ASSERT_TRUE(read.setText(u"POD", QStringLiteral("я")));
    EXPECT_FALSE(table.update(0, read));
    EXPECT_EQ(table.error(), DbfTable::Error::WriteFailed);
    EXPECT_TRUE(table.errorString().contains(path)) << table.errorString().toStdString();
    EXPECT_TRUE(TestDir::read(path).contains("777"));
    EXPECT_FALSE(TestDir::read(path).contains("100"));

    // Nor is a row deleted by a number found before the change.
    appendRowOutside(path, "777", "300");
    EXPECT_FALSE(table.remove(1));
    EXPECT_EQ(idsOf(table), (QStringList{QStringLiteral("777"), QStringLiteral("200"), QStringLiteral("300")}));

    DbfRow fresh = table.row(0);
    ASSERT_TRUE(fresh.setText(u"POD", QStringLiteral("я")));
    ASSERT_TRUE(table.update(0, fresh)) << table.errorString().toStdString();
    appendRowOutside(path, "777", "400");
    appendRow(table, 5, QStringLiteral("д"), QStringLiteral("500"));
    appendRowOutside(path, "777", "600");
    table.close();

    DbfTable reopened;
    ASSERT_TRUE(reopened.open(path, DbfTable::Mode::ReadOnly));
    EXPECT_EQ(idsOf(reopened), (QStringList{QStringLiteral("777"), QStringLiteral("200"), QStringLiteral("300"),
                                            QStringLiteral("400"), QStringLiteral("500"), QStringLiteral("600")}));
    EXPECT_EQ(reopened.row(0).text(u"POD"), QStringLiteral("я"));
}

// A row read before another program put a shorter table in place is not written as a new
// last row either: its record number is now the first past the end.
TEST(DbfTable, ARowReadBeforeTheFileShrankIsNotAppended)
{
    TestDir dir;
    const QString path = dir.file(QStringLiteral("imoti.dbf"));
    DbfTable table;
    createTwoRows(table, path);
    DbfRow read = table.row(1);
    ASSERT_TRUE(read.isValid());

    replaceWithOneRow(dir, path);

    ASSERT_TRUE(read.setText(u"POD", QStringLiteral("я")));
    EXPECT_FALSE(table.update(1, read));
    EXPECT_EQ(table.error(), DbfTable::Error::WriteFailed);
    EXPECT_EQ(idsOf(table), QStringList{QStringLiteral("900")});
    table.close();
    DbfTable reopened;
    ASSERT_TRUE(reopened.open(path, DbfTable::Mode::ReadOnly));
    EXPECT_EQ(idsOf(reopened), QStringList{QStringLiteral("900")});
}

namespace {

// The bytes of a table of the rows 2 б 200 and 3 в 300: the three-row table below with
// its first row deleted by another program.
QByteArray shorterTable(const TestDir &dir)
{
    const QString other = dir.file(QStringLiteral("shorter.dbf"));
    {
        DbfTable written;
        EXPECT_TRUE(written.create(other, kImoti));
        appendRow(written, 2, QStringLiteral("б"), QStringLiteral("200"));
        appendRow(written, 3, QStringLiteral("в"), QStringLiteral("300"));
    }
    const QByteArray bytes = TestDir::read(other);
    QFile::remove(other);
    return bytes;
}

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Writes bytes over part of the file and puts its modification time back, as a file
// system with coarse times or a copy that keeps them shows it.
bool changeKeepingTime(const QString &path, qint64 offset, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    const QDateTime modified = f.fileTime(QFileDevice::FileModificationTime);
    return f.seek(offset) && f.write(bytes) == bytes.size() && f.setFileTime(modified, QFileDevice::FileModificationTime);
}

} // namespace

// Another program changes the file after record numbers and rows were read here. Every
// write by what was read before is refused, also when tried again and when another table
// object on the file read it in between, and leaves the file's bytes as they are; a new
// row goes after the last row the file holds.
TEST(DbfTable, AWriteLandsOnlyOnTheBytesItWasReadFrom)
{
    enum class Change { RenamedShorter, WrittenShorter, SameSizeSameTime, GoneAndBack };
    enum class Write { Remove, UpdateReadRow, UpdateNewRow, Append };
    const std::pair<Change, const char *> changes[] = {{Change::RenamedShorter, "shorter table renamed in place"},
                                                       {Change::WrittenShorter, "shorter table written in place"},
                                                       {Change::SameSizeSameTime, "same-size edit, same file time"},
                                                       {Change::GoneAndBack, "file gone and back"}};
    const std::pair<Write, const char *> writes[] = {{Write::Remove, "remove"},
                                                     {Write::UpdateReadRow, "update of a row read before"},
                                                     {Write::UpdateNewRow, "update of a new row"},
                                                     {Write::Append, "append"}};
    for (const auto &[change, changeName] : changes) {
        for (const auto &[write, writeName] : writes) {
            for (const bool readerBetween : {false, true}) {
                SCOPED_TRACE(std::string(changeName) + ", " + writeName + (readerBetween ? ", another reader between" : ""));
                TestDir dir;
                const QString path = dir.file(QStringLiteral("imoti.dbf"));
                const QByteArray shorter = shorterTable(dir);
                DbfTable table;
                createTwoRows(table, path);
                appendRow(table, 3, QStringLiteral("в"), QStringLiteral("300"));
                ASSERT_EQ(table.liveRecords(), (QList<int>{0, 1, 2}));
                const DbfRow read = table.row(1);
                ASSERT_EQ(read.text(u"IMOT_ID"), QStringLiteral("200"));

                QStringList expected{QStringLiteral("200"), QStringLiteral("300")};
                switch (change) {
                case Change::RenamedShorter: {
                    const QString other = dir.file(QStringLiteral("other.dbf"));
                    ASSERT_TRUE(writeWhole(other, shorter));
                    ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
                    break;
                }
                case Change::WrittenShorter:
                    ASSERT_TRUE(writeWhole(path, shorter));
                    break;
                case Change::SameSizeSameTime: {
                    const QByteArray file = TestDir::read(path);
                    ASSERT_TRUE(changeKeepingTime(path, file.indexOf("200"), "777"));
                    expected = QStringList{QStringLiteral("100"), QStringLiteral("777"), QStringLiteral("300")};
                    break;
                }
                case Change::GoneAndBack:
                    ASSERT_TRUE(QFile::remove(path));
                    if (readerBetween) {
                        DbfTable reader;
                        EXPECT_FALSE(reader.open(path, DbfTable::Mode::ReadOnly));
                    }
                    ASSERT_TRUE(writeWhole(path, shorter));
                    break;
                }
                if (readerBetween) {
                    DbfTable reader;
                    ASSERT_TRUE(reader.open(path, DbfTable::Mode::ReadOnly));
                    EXPECT_EQ(idsOf(reader), expected);
                }
                const QByteArray before = TestDir::read(path);

                DbfRow edited = read;
                ASSERT_TRUE(edited.setText(u"POD", QStringLiteral("я")));
                DbfRow fresh = table.newRow();
                ASSERT_TRUE(fresh.setInteger(u"OTD", 9));
                ASSERT_TRUE(fresh.setText(u"IMOT_ID", QStringLiteral("999")));
                for (int attempt = 0; attempt < 2; ++attempt) {
                    SCOPED_TRACE(attempt == 0 ? "first call" : "retry");
                    switch (write) {
                    case Write::Remove:
                        EXPECT_FALSE(table.remove(1));
                        break;
                    case Write::UpdateReadRow:
                        EXPECT_FALSE(table.update(1, edited));
                        break;
                    case Write::UpdateNewRow:
                        EXPECT_FALSE(table.update(1, fresh));
                        break;
                    case Write::Append:
                        if (attempt == 0) {
                            EXPECT_EQ(table.append(fresh), int(expected.size())) << table.errorString().toStdString();
                            expected << QStringLiteral("999");
                        }
                        break;
                    }
                    if (write != Write::Append) {
                        EXPECT_EQ(table.error(), DbfTable::Error::WriteFailed);
                        EXPECT_TRUE(table.errorString().contains(QStringLiteral("е променен от друга програма")))
                            << table.errorString().toStdString();
                        EXPECT_EQ(TestDir::read(path), before);
                    }
                }
                DbfTable reopened;
                ASSERT_TRUE(reopened.open(path, DbfTable::Mode::ReadOnly));
                EXPECT_EQ(idsOf(reopened), expected);
            }
        }
    }
}

// A row read under one layout is not written after another program changed the
// table's fields: the message says the fields changed.
TEST(DbfTable, ARowReadUnderAnotherLayoutIsRefusedAsSuch)
{
    TestDir dir;
    const QString path = dir.file(QStringLiteral("imoti.dbf"));
    DbfTable table;
    createTwoRows(table, path);
    DbfRow read = table.row(0);
    DbfFieldList wider = kImoti;
    wider.append(DbfField::character(QStringLiteral("NOTE"), 5));
    replaceWithOneRow(dir, path, wider);
    const QByteArray before = TestDir::read(path);
    ASSERT_TRUE(read.setText(u"POD", QStringLiteral("я")));
    EXPECT_FALSE(table.update(0, read));
    EXPECT_TRUE(table.errorString().contains(QStringLiteral("полетата на таблицата са други")))
        << table.errorString().toStdString();
    EXPECT_EQ(TestDir::read(path), before);
}

// A row read through a read-only table is written through a read-write one opened later
// on the same unchanged file.
TEST(DbfTable, ARowReadReadOnlyIsWrittenThroughALaterReadWriteOpen)
{
    TestDir dir;
    const QString path = dir.file(QStringLiteral("imoti.dbf"));
    {
        DbfTable created;
        createTwoRows(created, path);
    }
    DbfTable reader;
    ASSERT_TRUE(reader.open(path, DbfTable::Mode::ReadOnly));
    DbfRow read = reader.row(1);
    DbfTable writer;
    ASSERT_TRUE(writer.open(path, DbfTable::Mode::ReadWrite));
    ASSERT_TRUE(read.setText(u"POD", QStringLiteral("я")));
    EXPECT_TRUE(writer.update(1, read)) << writer.errorString().toStdString();
    EXPECT_EQ(reader.row(1).text(u"POD"), QStringLiteral("я"));
}

// A read-only open after the file was briefly missing leaves the read-write tables on it
// able to write.
TEST(DbfTable, AReadOnlyOpenKeepsAReadWriteTableWritable)
{
    TestDir dir;
    const QString path = dir.file(QStringLiteral("imoti.dbf"));
    DbfTable writer;
    createTwoRows(writer, path);
    const QByteArray bytes = TestDir::read(path);
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(idsOf(writer).isEmpty());
    ASSERT_TRUE(writeWhole(path, bytes));
    DbfTable reader;
    ASSERT_TRUE(reader.open(path, DbfTable::Mode::ReadOnly));
    EXPECT_EQ(idsOf(writer).size(), 2);
    appendRow(writer, 3, QStringLiteral("в"), QStringLiteral("300"));
    EXPECT_EQ(idsOf(reader).size(), 3);
}

namespace {

// A table of some 74 KB: 900 rows of other subcompartments, then 1 в with property
// "02676.287.30" and 1 а with "02676.43.12", past the first 64 KB of the file.
constexpr int kShown = 900;

const QByteArray &largeTable()
{
    static const QByteArray bytes = [] {
        TestDir dir;
        const QString path = dir.file(QStringLiteral("large.dbf"));
        DbfTable table;
        EXPECT_TRUE(table.create(path, kImoti));
        const auto add = [&table](int otd, const QString &pod, const QString &id, double area) {
            DbfRow row = table.newRow();
            row.setInteger(u"OTD", otd);
            row.setText(u"POD", pod);
            row.setText(u"IMOT_ID", id);
            row.setReal(u"ZEMID", area);
            EXPECT_GE(table.append(row), 0);
        };
        for (int i = 0; i < kShown; ++i)
            add(100 + i, QStringLiteral("а"), QStringLiteral("F%1").arg(i), 1);
        add(1, QStringLiteral("в"), QStringLiteral("02676.287.30"), 12.5);
        add(1, QStringLiteral("а"), QStringLiteral("02676.43.12"), 3);
        table.close();
        return TestDir::read(path);
    }();
    return bytes;
}

qint64 recordOffset(const QByteArray &file, int record)
{
    const int headerLength = quint8(file[8]) | quint8(file[9]) << 8;
    const int recordLength = quint8(file[10]) | quint8(file[11]) << 8;
    return headerLength + qint64(record) * recordLength;
}

enum class StaleChange { SameSize, Swap, OtherColumn };
enum class StaleWhen { InTheSecondOfTheRead, Later };

struct StaleCase {
    StaleChange change;
    StaleWhen when;
    std::string name() const
    {
        const char *changes[] = {"same-size change in place", "two rows swapped in place",
                                 "another column of the shown row"};
        return std::string(changes[int(change)])
            + (when == StaleWhen::Later ? ", made later" : ", made in the second of the read");
    }
};

// Another program's change of the large table's rows, in place, keeping its size.
void makeChange(const QString &path, StaleChange change)
{
    const QByteArray file = TestDir::read(path);
    const qint64 shown = recordOffset(file, kShown);
    const qint64 next = recordOffset(file, kShown + 1);
    switch (change) {
    case StaleChange::SameSize:
        ASSERT_TRUE(writeInPlace(path, file.indexOf("02676.287.30", shown), "02676.287.31"));
        break;
    case StaleChange::Swap:
        ASSERT_TRUE(writeInPlace(path, shown, file.mid(next, next - shown) + file.mid(shown, next - shown)));
        break;
    case StaleChange::OtherColumn:
        ASSERT_TRUE(writeInPlace(path, file.indexOf("12.5", shown), "99.5"));
        break;
    }
}

// Each case on its own copy of the large table in folder, the tables seeing times in
// units of `seconds`: another program writes the file, a table reads it and finds 1 в,
// and within the same unit of file times or after it the program changes the rows. The
// next walk, look-up and opening show the file's bytes, a delete by the number the
// look-up found removes 1 в's row, and until then the number found before names the row
// as it was read.
void runStaleReads(const QString &folder, int seconds)
{
    const StaleCase cases[] = {
        {StaleChange::SameSize, StaleWhen::InTheSecondOfTheRead}, {StaleChange::Swap, StaleWhen::InTheSecondOfTheRead},
        {StaleChange::OtherColumn, StaleWhen::InTheSecondOfTheRead}, {StaleChange::SameSize, StaleWhen::Later},
        {StaleChange::Swap, StaleWhen::Later}, {StaleChange::OtherColumn, StaleWhen::Later}};
    constexpr int kCases = int(std::size(cases));
    QString paths[kCases];
    DbfTable tables[kCases];
    QList<int> found[kCases];
    // A change meant to fall in the unit of the read may miss it on a loaded machine:
    // then all is done again, in a fresh unit.
    bool withinTheUnit = false;
    for (int attempt = 0; attempt < 4 && !withinTheUnit; ++attempt) {
        QList<qint64> stampAtRead[kCases];
        for (int i = 0; i < kCases; ++i) {
            tables[i].close();
            paths[i] = QDir(folder).filePath(QStringLiteral("imoti%1.dbf").arg(i));
            QFile::remove(paths[i]);
            {
                QFile out(paths[i]);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                ASSERT_EQ(out.write(largeTable()), largeTable().size());
            }
        }
        waitForFreshTimeUnit(seconds);
        for (int i = 0; i < kCases; ++i) {
            // The write that makes the file's times those of this unit: the first row's own bytes.
            const qint64 first = recordOffset(largeTable(), 0);
            ASSERT_TRUE(writeInPlace(paths[i], first, largeTable().mid(first, 12)));
            ASSERT_TRUE(tables[i].open(paths[i], DbfTable::Mode::ReadWrite)) << tables[i].errorString().toStdString();
            found[i] = tables[i].recordsWhere(tables[i].fieldIndex(u"OTD"), 1, tables[i].fieldIndex(u"POD"),
                                              QStringLiteral("в"));
            ASSERT_EQ(found[i], QList<int>{kShown});
            stampAtRead[i] = coarseStamp(paths[i], seconds);
            if (cases[i].when == StaleWhen::InTheSecondOfTheRead)
                makeChange(paths[i], cases[i].change);
        }
        withinTheUnit = true;
        for (int i = 0; i < kCases; ++i) {
            if (cases[i].when == StaleWhen::InTheSecondOfTheRead)
                withinTheUnit = withinTheUnit && coarseStamp(paths[i], seconds) == stampAtRead[i];
        }
    }
    ASSERT_TRUE(withinTheUnit) << "the changes never fell in the unit of file times of the read";
    waitForFreshTimeUnit(seconds);
    for (int i = 0; i < kCases; ++i) {
        if (cases[i].when == StaleWhen::Later)
            makeChange(paths[i], cases[i].change);
    }

    for (int i = 0; i < kCases; ++i) {
        SCOPED_TRACE(cases[i].name());
        DbfTable &table = tables[i];
        // Painting a view by the numbers found before, with no check of the file: the
        // rows as they were read, never other bytes under those numbers.
        EXPECT_EQ(table.row(0).text(u"IMOT_ID"), QStringLiteral("F0"));
        EXPECT_EQ(table.row(found[i].constFirst()).text(u"POD"), QStringLiteral("в"));

        const int shownRecord = cases[i].change == StaleChange::Swap ? kShown + 1 : kShown;
        const QString id = cases[i].change == StaleChange::SameSize ? QStringLiteral("02676.287.31")
                                                                     : QStringLiteral("02676.287.30");
        const QString area = cases[i].change == StaleChange::OtherColumn ? QStringLiteral("99.5") : QStringLiteral("12.5");
        // The next walk.
        QStringList ids = idsOf(table);
        ASSERT_EQ(ids.size(), kShown + 2);
        EXPECT_EQ(ids.at(shownRecord), id);
        // The next look-up.
        const QList<int> now
            = table.recordsWhere(table.fieldIndex(u"OTD"), 1, table.fieldIndex(u"POD"), QStringLiteral("в"));
        ASSERT_EQ(now, QList<int>{shownRecord});
        EXPECT_EQ(table.row(now.constFirst()).text(u"IMOT_ID"), id);
        EXPECT_EQ(table.row(now.constFirst()).text(u"ZEMID"), area);
        // Another opening.
        DbfTable other;
        ASSERT_TRUE(other.open(paths[i], DbfTable::Mode::ReadOnly));
        EXPECT_EQ(other.row(shownRecord).text(u"ZEMID"), area);
        // The delete by the number found now.
        ASSERT_TRUE(table.remove(now.constFirst())) << table.errorString().toStdString();
        const QByteArray file = TestDir::read(paths[i]);
        EXPECT_EQ(file.at(recordOffset(file, shownRecord)), '*');
        EXPECT_EQ(file.at(recordOffset(file, kShown + kShown + 1 - shownRecord)), ' ');
    }
}

} // namespace

// Another program changes a table in place, keeping its size, in the second the table
// was read here or later, on file systems whose times are whole seconds or two: what is
// shown next is the file as it is, and a delete hits the row shown. On this machine's disk,
// where the change is reported, and on a share, where only the stamp can tell it.
TEST(DbfTable, CoarseFileTimesNeverHideAChangeFromTheNextStep)
{
    for (const bool onAShare : {false, true}) {
        for (const int seconds : {1, 2}) {
            SCOPED_TRACE(std::string(onAShare ? "on a share, " : "on this machine's disk, ")
                         + (seconds == 1 ? "times in whole seconds" : "times in two seconds"));
            TestDir dir;
            std::optional<TablesOnAShare> share;
            if (onAShare)
                share.emplace();
            CoarseFileTimes coarse(seconds);
            runStaleReads(dir.path(), seconds);
        }
    }
}

// The same on an ext2 with one-second times, where the test may mount one.
TEST(DbfTable, AChangeOnAFileSystemWithOneSecondTimesIsShownAtTheNextStep)
{
    CoarseTimesMount mount;
    if (!mount.isMounted())
        GTEST_SKIP() << "no ext2 with one-second times: " << mount.reason().toStdString();
    for (const bool onAShare : {false, true}) {
        SCOPED_TRACE(onAShare ? "as on a share" : "as this machine's disk");
        std::optional<TablesOnAShare> share;
        if (onAShare)
            share.emplace();
        runStaleReads(mount.path(), 1);
    }
}

namespace {

enum class AfterSwap { LookUpAndSave, NextCheck, WriteOfTheRowRead, EditByTheNumberFound, DeleteByTheNumberFound };

const char *afterSwapName(AfterSwap step)
{
    const char *names[] = {"the look-up and the save of the note", "the next check of the file",
                           "a write of the row read before", "an edit by the number found before",
                           "a delete by the number found before"};
    return names[int(step)];
}

} // namespace

// Another program swaps the rows of 1 а and 1 б of a table too large to be held in memory,
// in place, in the second the table read them, on a file system with times in whole
// seconds: the look-up of 1 а finds its row where it is now and the note is saved into
// it; a write or a delete by what was read before is refused; 1 б's row never takes
// another's note. On a share, where no report of the swap comes and only the rows read
// back can show it.
TEST(DbfTable, ATableTooLargeToHoldNeverServesOrWritesAnotherRowAfterASameSecondSwap)
{
    TablesOnAShare share;
    TestDir dir;
    if (!hasRoomForLargeNotes(dir.path()))
        GTEST_SKIP() << "no room on the disk for a table of 68 MB";
    const QString path = dir.file(QStringLiteral("notes.dbf"));
    ASSERT_TRUE(writeLargeNotesTable(path, {{1, QStringLiteral("а"), QStringLiteral("бележка на 1 а")},
                                            {1, QStringLiteral("б"), QStringLiteral("бележка на 1 б")}}));
    const QByteArray head = TestDir::read(path).left(32);
    // Times in units of two seconds, as FAT keeps them: the coarsest the tables allow for,
    // and the widest window for reading a table this large under a slow build.
    CoarseFileTimes coarse(2);
    bool swapped = false;
    for (const AfterSwap step : {AfterSwap::LookUpAndSave, AfterSwap::NextCheck, AfterSwap::WriteOfTheRowRead,
                                 AfterSwap::EditByTheNumberFound, AfterSwap::DeleteByTheNumberFound}) {
        SCOPED_TRACE(afterSwapName(step));
        DbfTable table;
        DbfRow read;
        quint64 reading = 0;
        bool inTheSecond = false;
        for (int attempt = 0; attempt < 8 && !inTheSecond; ++attempt) {
            table.close();
            if (swapped) {
                ASSERT_TRUE(swapLargeNotesRows(path, 0, 1));
            }
            swapped = false;
            waitForFreshTimeUnit(2);
            // The write that makes the file's times those of this second: its own first bytes.
            ASSERT_TRUE(writeInPlace(path, 0, head.left(4)));
            ASSERT_TRUE(table.open(path, DbfTable::Mode::ReadWrite)) << table.errorString().toStdString();
            ASSERT_EQ(table.recordsWhere(table.fieldIndex(u"OTD"), 1, table.fieldIndex(u"POD"), QStringLiteral("а")),
                      QList<int>{0});
            read = table.row(0);
            ASSERT_EQ(read.text(u"ROW1"), QStringLiteral("бележка на 1 а"));
            // A grid paints the rows around it.
            for (int r = 0; r < 20; ++r)
                table.row(r);
            reading = table.reading();
            inTheSecond = swapFirstRowsWithinTheUnitOfTheRead(path, 2, &swapped);
            ASSERT_TRUE(swapped);
        }
        if (!inTheSecond)
            GTEST_SKIP() << "this machine never read the table within one unit of file times";

        QString noteOfA = QStringLiteral("бележка на 1 а");
        switch (step) {
        case AfterSwap::LookUpAndSave: {
            // As the notes form shows and saves them.
            const QList<int> now
                = table.recordsWhere(table.fieldIndex(u"OTD"), 1, table.fieldIndex(u"POD"), QStringLiteral("а"));
            ASSERT_EQ(now, QList<int>{1});
            DbfRow note = table.row(now.constFirst());
            EXPECT_EQ(note.text(u"ROW1"), noteOfA);
            noteOfA = QStringLiteral("нова бележка на 1 а");
            ASSERT_TRUE(note.setText(u"ROW1", noteOfA));
            EXPECT_TRUE(table.update(now.constFirst(), note)) << table.errorString().toStdString();
            break;
        }
        case AfterSwap::NextCheck:
            EXPECT_TRUE(table.syncWithFile());
            EXPECT_NE(table.reading(), reading);
            break;
        case AfterSwap::WriteOfTheRowRead:
            ASSERT_TRUE(read.setText(u"ROW1", QStringLiteral("нова бележка")));
            EXPECT_FALSE(table.update(0, read));
            EXPECT_EQ(table.errorString(), DbfTable::changedOutsideText(path));
            break;
        case AfterSwap::EditByTheNumberFound: {
            DbfRow edited = table.row(0);
            ASSERT_TRUE(edited.setText(u"ROW1", QStringLiteral("нова бележка")));
            EXPECT_FALSE(table.update(0, edited));
            EXPECT_EQ(table.errorString(), DbfTable::changedOutsideText(path));
            break;
        }
        case AfterSwap::DeleteByTheNumberFound:
            EXPECT_FALSE(table.remove(0));
            EXPECT_EQ(table.errorString(), DbfTable::changedOutsideText(path));
            break;
        }
        DbfTable reader;
        ASSERT_TRUE(reader.open(path, DbfTable::Mode::ReadOnly));
        const DbfRow first = reader.row(0);
        EXPECT_FALSE(first.isDeleted());
        EXPECT_EQ(first.text(u"POD"), QStringLiteral("б"));
        EXPECT_EQ(first.text(u"ROW1"), QStringLiteral("бележка на 1 б"));
        EXPECT_EQ(reader.row(1).text(u"POD"), QStringLiteral("а"));
        EXPECT_EQ(reader.row(1).text(u"ROW1"), noteOfA);
        if (step == AfterSwap::LookUpAndSave) {
            DbfRow back = reader.row(1);
            ASSERT_TRUE(back.setText(u"ROW1", QStringLiteral("бележка на 1 а")));
            ASSERT_TRUE(writeInPlace(path, recordOffset(head, 1), back.raw()));
        }
    }
}

// A project unpacked from an archive made in another time zone has file times hours ahead
// of the clock. Its look-ups trust the stamp once a check found the bytes as they were
// read, as they do with times in the past, instead of reading the whole table each time:
// all the look-ups of a project read its table at most twice as much as with past times.
TEST(DbfTable, FileTimesHoursAheadCostTheLookUpsAtMostTwiceThoseOfPastTimes)
{
    TestDir dir;
    const QString pods[] = {QStringLiteral("а"), QStringLiteral("б"), QStringLiteral("в")};
    constexpr int kCompartments = 1000;
    QString paths[2];
    for (const int ahead : {0, 1}) {
        paths[ahead] = dir.file(QStringLiteral("imoti%1.dbf").arg(ahead));
        {
            DbfTable table;
            ASSERT_TRUE(table.create(paths[ahead], kImoti));
            for (int otd = 1; otd <= kCompartments; ++otd) {
                for (const QString &pod : pods)
                    appendRow(table, otd, pod, QStringLiteral("%1.%2").arg(otd).arg(pod));
            }
        }
        const time_t at = ::time(nullptr) + (ahead ? 2 : -2) * 3600;
        const timespec times[2] = {{at, 0}, {at, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(paths[ahead]).constData(), times, 0), 0);
    }
    // Until the change times the new modification times gave the files, with their unit,
    // lie the settling time past the file system's time of the moment: a little over two
    // seconds on fine times, four on whole seconds.
    const qint64 unit = FileStamp::ofPath(QFile::encodeName(paths[0])).resolution();
    QThread::msleep(static_cast<unsigned long>((unit + StampTrust::kSettle) / 1'000'000 + 100));
    long long bytesRead[2] = {};
    for (const int ahead : {0, 1}) {
        SCOPED_TRACE(ahead ? "times two hours ahead" : "times two hours past");
        ReadCount reads;
        DbfTable table;
        ASSERT_TRUE(table.open(paths[ahead], DbfTable::Mode::ReadOnly));
        for (int otd = 1; otd <= kCompartments; ++otd) {
            for (const QString &pod : pods) {
                const QList<int> found
                    = table.recordsWhere(table.fieldIndex(u"OTD"), otd, table.fieldIndex(u"POD"), pod);
                ASSERT_EQ(found.size(), 1);
                ASSERT_EQ(table.row(found.constFirst()).text(u"IMOT_ID"), QStringLiteral("%1.%2").arg(otd).arg(pod));
            }
        }
        bytesRead[ahead] = reads.bytes();
    }
    const qint64 size = QFileInfo(paths[0]).size();
    EXPECT_LE(bytesRead[0], size + 1024) << "times past: one reading of the table";
    EXPECT_LE(bytesRead[1], 2 * bytesRead[0]) << double(bytesRead[1]) / double(size) << " readings of the table";
}
