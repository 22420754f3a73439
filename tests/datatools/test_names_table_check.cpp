#include "data/tools/NamesTableCheck.h"

#include "support/TestFiles.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

const char kHeader[] = "TIP:C:8;CODE:N:6;ENT1:C:8;ENT2:C:8;EKRAN:C:16\n";

// A screen text is refused only when an earlier entry of its own group answers for it
// with another code: the look-up that reads a field back takes the first match.
TEST(NamesTableCheck, RefusesAScreenTextAnEarlierCodeAnswersFor)
{
    struct Case {
        const char *rows;
        const char *message; // empty: accepted
    };
    const Case cases[] = {
        {"vs;50;ткс;ткс;с50\nvs;171;ткс;ткс;ткс\n",
         "names.csv, ред 3: група \"vs\": екранният текст \"ткс\" на код 171 е текст на по-ранния код 50"},
        {"vs;50;а;ткс;с50\nvs;171;б;б;ткс\n",
         "names.csv, ред 3: група \"vs\": екранният текст \"ткс\" на код 171 е текст на по-ранния код 50"},
        {"vs;50;а;б;ткс\nvs;171;в;г;ткс\n",
         "names.csv, ред 3: група \"vs\": екранният текст \"ткс\" на код 171 е текст на по-ранния код 50"},
        // The later entry's own short text is no clash: its screen text reads back right.
        {"vs;50;ткс;ткс;с50\nvs;171;ткс;ткс;техн.сеч\n", ""},
        // The clash the other way round: the earlier code's screen text is answered first.
        {"vs;171;ткс;ткс;ткс\nvs;50;ткс;ткс;с50\n", ""},
        // Another group, the same code again (an old row kept), and code 0 answer for nothing.
        {"dv;5;ткс;ткс;ткс\nvs;171;ткс;ткс;ткс\n", ""},
        {"vs;171;ткс;ткс;ткс\nvs;171;ткс;ткс;ткс\n", ""},
        {"vs;0;ткс;ткс;ткс\nvs;171;ткс;ткс;ткс\n", ""},
    };
    for (const Case &c : cases) {
        TestDir dir;
        const QString path = dir.write("names.csv", QByteArray(kHeader) + c.rows);
        CsvTableSource table;
        QString error;
        ASSERT_TRUE(readCsvTableSource(path, table, error)) << error.toStdString();
        const bool accepted = checkNamesScreenTexts(path, table, error);
        EXPECT_EQ(accepted, *c.message == 0) << c.rows;
        if (!accepted) {
            EXPECT_EQ(error, QString::fromUtf8(c.message)) << c.rows;
        }
    }
}

// The tool itself refuses the table and writes no names.dbf.
TEST(NamesTableCheck, TableToolWritesNoClashingTable)
{
    TestDir dir;
    const QString source = dir.write("names.csv", QByteArray(kHeader) + "vs;50;ткс;ткс;с50\nvs;171;ткс;ткс;ткс\n");
    QProcess tool;
    tool.start(QStringLiteral(QTA_MKTABLES), {dir.file("out"), source});
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_NE(tool.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(tool.readAllStandardError()).contains(QStringLiteral("код 171 е текст на по-ранния код 50")));
    EXPECT_FALSE(QFile::exists(dir.file("out/names.dbf")));
}

} // namespace
