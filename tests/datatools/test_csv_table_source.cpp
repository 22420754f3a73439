/*
 * Tests the reader for CSV table sources and the DBF writer that works from them. The first
 * non-comment line lists the fields as NAME:type:width with optional decimals, separated by
 * semicolons. The rows follow, where '#' lines and blank lines are skipped and a quoted value may
 * contain semicolons. Refused input yields a message with the file name and the line number.
 */
#include "data/tools/CsvTableSource.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

TEST(CsvTableSource, WritesTheTableItDescribes)
{
    TestDir dir;
    const QString source = dir.write("t.csv",
                                     "# примерни данни\n"
                                     "CODE:N:6;NAME:C:8;RATE:N:6:2;OK:L;DAY:D\r\n"
                                     "\n"
                                     "7;\"бор; ела\";1.25;T;20260101\n"
                                     "65535;;;;\n");
    CsvTableSource table;
    QString error;
    ASSERT_TRUE(readCsvTableSource(source, table, error)) << error.toStdString();
    ASSERT_TRUE(writeDbfFromSource(source, table, dir.file("t.dbf"), error)) << error.toStdString();

    DbfTable dbf;
    ASSERT_TRUE(dbf.open(dir.file("t.dbf"), DbfTable::Mode::ReadOnly));
    ASSERT_EQ(dbf.rowCount(), 2);
    const DbfRow first = dbf.row(0);
    EXPECT_EQ(first.integer(u"CODE"), 7);
    EXPECT_EQ(first.text(u"NAME"), "бор; ела");
    EXPECT_DOUBLE_EQ(first.real(u"RATE"), 1.25);
    EXPECT_TRUE(first.logical(u"OK"));
    EXPECT_EQ(first.date(u"DAY"), QDate(2026, 1, 1));
    EXPECT_TRUE(dbf.row(1).isBlank(u"RATE"));
    // Once the file is written, no t.dbf.tmp remains beside it.
    EXPECT_FALSE(QFile::exists(dir.file("t.dbf.tmp")));
}

TEST(CsvTableSource, RefusesWhatWouldBeCutOrMisread)
{
    struct Case {
        const char *text;
        const char *message;
    };
    const Case cases[] = {
        {"CODE:X:6\n1\n", "t.csv, ред 1: невярно описание на поле \"CODE:X:6\""},
        {"CODE:N:6;NAME:C:4\n1;ab;c\n", "t.csv, ред 2: 3 стойности вместо 2"},
        {"CODE:N:6;NAME:C:4\n1;петко\n", "t.csv, ред 2: NAME: по-дълго от 4 знака"},
        {"CODE:N:3;NAME:C:4\n1000;a\n", "t.csv, ред 2: CODE: числото не се побира в 3 знака"},
        {"CODE:N:6;NAME:C:4\n# x\nz;a\n", "t.csv, ред 3: CODE: не е число"},
        {"NAME:C:4\n中\n", "t.csv, ред 2: NAME: знак извън кодовата таблица"},
        {"# only a comment\n", "t.csv, ред 2: липсва ред с полетата"},
    };
    for (const Case &c : cases) {
        TestDir dir;
        CsvTableSource table;
        QString error;
        EXPECT_FALSE(readCsvTableSource(dir.write("t.csv", c.text), table, error)) << c.text;
        EXPECT_EQ(error, QString::fromUtf8(c.message)) << c.text;
    }
}

} // namespace
