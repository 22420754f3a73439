/*
 * Table-driven tests for the programs' small helpers: version numbers, transliteration of Cyrillic
 * names, CSV delimiter detection, splitting and quoting, decimal separators, UTF-8 detection of
 * files and elapsed-time text. Further tests cover CSV export of a DBF table, clipboard text of a
 * grid and Qt's translated dialogs. Each case list pairs an input with the exact expected output,
 * and the text streamed after a check prints the input so a failing case can be found. File tests
 * keep their files in a TestDir, and message tests clear recordedMessages() first so that only
 * their own entries are compared.
 */
#include "core/app/QtTranslations.h"
#include "core/app/UserMessages.h"
#include "core/app/Version.h"
#include "core/util/CsvText.h"
#include "core/util/ElapsedTime.h"
#include "core/util/GridClipboard.h"
#include "core/util/TableCsvExport.h"
#include "core/util/Transliteration.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "support/TestFiles.h"

#include <QClipboard>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTest>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QGuiApplication>
#include <QStandardItemModel>

#include <gtest/gtest.h>

TEST(Version, BuildVersionAsFourNumbers)
{
    EXPECT_EQ(GetVersionText(), QStringLiteral("1.0.0.0"));
    // Each output starts at 9 so the check proves GetFileVersion writes all four of them.
    quint16 major = 9, minor = 9, release = 9, build = 9;
    GetFileVersion(major, minor, release, build);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 0);
    EXPECT_EQ(release, 0);
    EXPECT_EQ(build, 0);
}

// Cyrillic letters become Latin letters or groups (щ to SHT, ц to tz, ъ to y) and digits and
// hyphens stay. Spaces, punctuation and the Latin letters C, Q, W and X each become an underscore;
// "ab c" shows the last two at once.
TEST(Transliteration, Table)
{
    const struct {
        const char16_t *text;
        const char *expected;
    } cases[] = {
        {u"Проект 2024", "Proekt_2024"},
        {u"Щ-1", "SHT-1"},
        {u"Ъгъл", "Ygyl"},
        {u"ab c", "ab__"},
        {u"цчшщюя ЦЧШЩЮЯ", "tzchshshtyuya_TZCHSHSHTYUYA"},
        {u"йЙьыэ", "iIyye"},
        {u"CQWXcqwx", "________"},
        {u"ДГС Тетевен: 2024.01", "DGS_Teteven__2024_01"},
        {u"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TransliterateText(QString::fromUtf16(c.text)), QString::fromLatin1(c.expected))
            << QString::fromUtf16(c.text).toStdString();
}

// When both signs occur before the end, the semicolon is chosen, as in "1,2;3". In "a,b,c;" and
// "a;b," the sign at the end drops out and the other one wins, and a line with neither gives an
// empty result.
TEST(CsvDelimiter, Table)
{
    const struct {
        const char *line;
        const char *expected;
    } cases[] = {
        {"1,2;3", ";"}, {"1,2,3", ","}, {"123", ""}, {"", ""}, {"a;b;", ";"}, {";a", ";"},
        // A sign that only ends the line is no delimiter.
        {"abc;", ""}, {";", ""}, {",", ""}, {"a,b,c;", ","}, {"a;b,", ";"}, {"a;;", ";"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DetectCsvDelimiter(QString::fromLatin1(c.line)), QString::fromLatin1(c.expected)) << c.line;
}

// The cases show the splitting rules. A trailing delimiter adds no empty field, and a doubled
// quote inside quotes is one quote. A CR LF outside quotes ends the record and drops the rest, a
// lone CR is dropped, and a line break inside quotes is kept. Spaces before an opening quote stay
// part of the field.
TEST(CsvSplit, Table)
{
    const struct {
        const char16_t *line;
        char delimiter;
        QStringList expected;
    } cases[] = {
        {u"a;b;", ';', {"a", "b"}},
        {u"a;b", ';', {"a", "b"}},
        {u"\"x;y\";z", ';', {"x;y", "z"}},
        {u"\"a\"\"b\";c", ';', {"a\"b", "c"}},
        {u" a ; b ", ';', {" a ", "b"}},
        {u"a;;b", ';', {"a", "", "b"}},
        {u"", ';', {}},
        {u"a,b;c", ',', {"a", "b;c"}},
        {u"a;b\r\nc;d", ';', {"a", "b"}},
        {u"a;b\rc", ';', {"a", "bc"}},
        {u"\"line\r\nbreak\";x", ';', {"line\r\nbreak", "x"}},
        {u"отдел;\"подотдел\"", ';', {"отдел", "подотдел"}},
        // A quote inside a field that does not begin with one is part of its text.
        {u"тръба 5\" диаметър;x", ';', {"тръба 5\" диаметър", "x"}},
        {u"a\"b;c\"d", ';', {"a\"b", "c\"d"}},
        {u"a;  \"x;y\";b", ';', {"a", "  x;y", "b"}},
    };
    for (const auto &c : cases) {
        // Set to true first so the check proves SplitCsvLine writes false for every closed line.
        bool unclosed = true;
        EXPECT_EQ(SplitCsvLine(QString::fromUtf16(c.line), QLatin1Char(c.delimiter), &unclosed), c.expected)
            << QString::fromUtf16(c.line).toStdString();
        EXPECT_FALSE(unclosed) << QString::fromUtf16(c.line).toStdString();
    }
    // A quote still open at the end of the line leaves the line unclosed.
    for (const char16_t *line : {u"1;а;\"без край;;", u"\"", u"a;\"x\"\"", u"a;\"x\"y\""}) {
        // Set to false first for the opposite reason. In a;"x"" the doubled quote leaves the field
        // open, and in the last line the quote after y leaves it open again.
        bool unclosed = false;
        SplitCsvLine(QString::fromUtf16(line), u';', &unclosed);
        EXPECT_TRUE(unclosed) << QString::fromUtf16(line).toStdString();
    }
}

// A value quoted from a file's line keeps up to 60 characters whole; a longer one is cut
// there and marked, never inside a character outside the basic plane.
TEST(QuotedLineText, CutsAtSixtyCharactersWithAMark)
{
    // Worked cases: 61 characters become the first 60 plus an ellipsis (U+2026). 59 letters plus
    // the emoji make 61 units, and a cut at 60 would split its pair, so the cut moves back to 59.
    // With 58 letters the emoji fills units 59 and 60 and stays whole before the ellipsis.
    const QString sixty(60, QLatin1Char('a'));
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8C\xB2"); // two UTF-16 units
    const struct {
        QString text, expected;
    } cases[] = {
        {QString(), QString()},
        {sixty, sixty},
        {sixty + u'b', sixty + QChar(0x2026)},
        {QString(59, QLatin1Char('a')) + emoji, QString(59, QLatin1Char('a')) + QChar(0x2026)},
        {QString(58, QLatin1Char('a')) + emoji + u'b', QString(58, QLatin1Char('a')) + emoji + QChar(0x2026)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(quotedLineText(c.text), c.expected) << c.text.size();
}

// Only the first period or comma becomes the given separator and later ones are left as they are,
// so "1.000.5" with a comma gives "1,000.5". A text without either, like "12", is unchanged.
TEST(DecimalSeparator, Table)
{
    const struct {
        const char *text;
        char separator;
        const char *expected;
    } cases[] = {
        {"1.5", ',', "1,5"},
        {"1,5", ',', "1,5"},
        {"1.000.5", ',', "1,000.5"},
        {"12", ',', "12"},
        {"1,5", '.', "1.5"},
        {"1.5", '.', "1.5"},
        {"1,000,5", '.', "1.000,5"},
        {"1,5", '\'', "1'5"},
        {"1.5", '\'', "1'5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NormalizeDecimalSeparator(QString::fromLatin1(c.text), QLatin1Char(c.separator)),
                  QString::fromLatin1(c.expected))
            << c.text << " with " << c.separator;
}

TEST(Utf8File, EmptyAsciiUtf8AndWindows1251)
{
    TestDir dir;
    const QString bg = QStringLiteral("Отдел;подотдел;ёлха\r\n");
    // A path that does not exist and an empty file both count as UTF-8, as does plain ASCII.
    EXPECT_TRUE(IsUtf8TextFile(dir.file(QStringLiteral("missing.csv"))));
    EXPECT_TRUE(IsUtf8TextFile(dir.write(QStringLiteral("empty.csv"), {})));
    EXPECT_TRUE(IsUtf8TextFile(dir.write(QStringLiteral("ascii.csv"), "OTD;POD\r\n1;a\r\n")));
    EXPECT_TRUE(IsUtf8TextFile(dir.write(QStringLiteral("utf8.csv"), bg.toUtf8())));
    EXPECT_FALSE(IsUtf8TextFile(dir.write(QStringLiteral("cp1251.csv"), codepage::encodeWin1251(bg))));
    // "ё" (0xB8) after a Latin letter counts against UTF-8 ...
    EXPECT_FALSE(IsUtf8TextFile(dir.write(QStringLiteral("yo.csv"), QByteArray("a\xB8"))));
    // ... unless UTF-8 pairs outweigh it; a pair across a 128-byte border counts for nothing.
    EXPECT_TRUE(IsUtf8TextFile(dir.write(QStringLiteral("mixed.csv"), QByteArray("a\xB8") + QStringLiteral("ж").toUtf8())));
    // Here the 0xB8 is the 129th byte, after 128 letters, and the file still counts as UTF-8,
    // unlike yo.csv where it follows one letter.
    EXPECT_TRUE(IsUtf8TextFile(dir.write(QStringLiteral("border.csv"), QByteArray(128, 'a') + QByteArray("\xB8"))));
}

// The end time is the first argument and the start the second. Results keep two decimals, so the 5
// ms from 9:59:59.995 rounds up to 0.01, and 8:00:00 to 9:01:02 is 3662 seconds.
TEST(ElapsedTime, Table)
{
    const QDate day(2024, 5, 1);
    const struct {
        QTime start;
        QTime end;
        QDate endDay;
        const char16_t *expected;
    } cases[] = {
        {QTime(10, 0, 0, 0), QTime(10, 0, 1, 250), day, u"1.25 секунди"},
        {QTime(10, 0, 0, 0), QTime(10, 0, 0, 0), day, u"0.00 секунди"},
        {QTime(9, 59, 59, 995), QTime(10, 0, 0, 0), day, u"0.01 секунди"},
        {QTime(8, 0, 0, 0), QTime(9, 1, 2, 0), day, u"3662.00 секунди"},
        // the date part is not used ...
        {QTime(10, 0, 0, 0), QTime(10, 0, 2, 0), day.addDays(3), u"2.00 секунди"},
        // ... and a run over midnight counts the day it crossed.
        {QTime(23, 59, 59, 0), QTime(0, 0, 1, 500), day.addDays(1), u"2.50 секунди"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatElapsedSeconds(QDateTime(c.endDay, c.end), QDateTime(day, c.start)),
                  QString::fromUtf16(c.expected));
}

namespace {

// Three fields: an integer OTD, a character field POD of width 10 and a character field ROW1 of
// width 60.
DbfFieldList notesFields()
{
    return {DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10),
            DbfField::character(QStringLiteral("ROW1"), 60)};
}

} // namespace

TEST(CsvExport, WritesHeaderExtraLineAndRowsThatReadBack)
{
    TestDir dir;
    DbfTable table;
    ASSERT_TRUE(table.create(dir.file(QStringLiteral("notes.dbf")), notesFields()));
    const QList<QStringList> rows = {
        {"12", "а", "просто"},
        {"13", "б1", "с ; точка и запетая"},
        {"14", "в-2", "кавички \"вътре\""},
        {"15", "г", "ред\r\nнов"},
    };
    for (const QStringList &values : rows) {
        DbfRow row = table.newRow();
        for (int i = 0; i < values.size(); ++i)
            ASSERT_TRUE(row.setText(i, values[i]));
        ASSERT_GE(table.append(row), 0);
    }
    // An empty record is appended and removed so the export can show it skips removed records: the
    // message counts 4, not 5.
    const int removed = table.append(table.newRow());
    ASSERT_TRUE(table.remove(removed));

    recordedMessages().clear();
    const QString csv = dir.file(QStringLiteral("notes.csv"));
    // The text passed here becomes a second line after the field names, which the export writes
    // with an F_ prefix. The file is Windows-1251, each value ends with a semicolon and each
    // record with CR LF. Values holding the delimiter or a quote are quoted, with inner quotes
    // doubled.
    ASSERT_TRUE(ExportTableToCsv(table, csv, QStringLiteral("Отдел;Подотдел;Ред1;"), true));
    EXPECT_EQ(recordedMessages().texts(),
              QStringList{QStringLiteral("Експортиране на данни в CSV формат: 4 записа бяха записани във файл ") + csv});

    const QString text = codepage::decodeWin1251(TestDir::read(csv));
    EXPECT_TRUE(text.startsWith(QStringLiteral("F_OTD;F_POD;F_ROW1;\r\nОтдел;Подотдел;Ред1;\r\n12;а;просто;\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("13;б1;\"с ; точка и запетая\";\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("14;в-2;\"кавички \"\"вътре\"\"\";\r\n")));

    // Records end at a CR LF outside quotes; each reads back to the stored values.
    QList<QStringList> readBack;
    // Skips the field-name line and the extra line.
    QString rest = text.section(QStringLiteral("\r\n"), 2);
    while (!rest.isEmpty()) {
        // SplitCsvLine stops at the first CR LF outside quotes, so it reads just the first record
        // of the remaining text.
        const QStringList fields = SplitCsvLine(rest, QLatin1Char(';'));
        readBack.append(fields);
        // find this record's end: the first CR LF outside quotes
        bool quoted = false;
        qsizetype end = 0;
        // Stopping one short of the end keeps rest[end + 1] in range. With no CR LF left, end
        // stops at the last character and mid(end + 2) returns an empty string, which ends the
        // outer loop. The record with a quoted CR LF is not cut there.
        for (; end + 1 < rest.size(); ++end) {
            if (rest[end] == QLatin1Char('"'))
                quoted = !quoted;
            else if (!quoted && rest[end] == QLatin1Char('\r') && rest[end + 1] == QLatin1Char('\n'))
                break;
        }
        rest = rest.mid(end + 2);
    }
    EXPECT_EQ(readBack, rows);
}

TEST(CsvExport, UnwritableFileIsReported)
{
    TestDir dir;
    DbfTable table;
    ASSERT_TRUE(table.create(dir.file(QStringLiteral("notes.dbf")), notesFields()));
    recordedMessages().clear();
    // The parent folder is missing, so the file cannot be created; one error entry naming the path
    // is expected.
    const QString csv = dir.file(QStringLiteral("no-such-folder/notes.csv"));
    EXPECT_FALSE(ExportTableToCsv(table, csv, {}, false));
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries[0].icon, UserMessages::Icon::Error);
    EXPECT_TRUE(recordedMessages().texts()[0].contains(csv));
}

TEST(GridClipboard, TitlesRowsAndLineFeeds)
{
    QStandardItemModel model(2, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("Номер"), QStringLiteral("ЕКАТТЕ"), QStringLiteral("Име")});
    const QStringList cells = {"1", "12345", "Тетевен", "2", "", "Рибарица"};
    // Fills row i / 3 and column i % 3, so the six cells make two rows of three.
    for (int i = 0; i < cells.size(); ++i)
        model.setItem(i / 3, i % 3, new QStandardItem(cells[i]));

    // With titles on, a given caption comes first, then the header labels. The second call leaves
    // titles out and takes only columns 2 and 0, in that order. Cells are tab-separated, each line
    // ends with a line feed, and an empty cell stays as nothing between two tabs.
    EXPECT_EQ(gridClipboardText(model, true, QStringLiteral("Списък")),
              QStringLiteral("Списък\nНомер\tЕКАТТЕ\tИме\n1\t12345\tТетевен\n2\t\tРибарица\n"));
    EXPECT_EQ(gridClipboardText(model, false, {}, {2, 0}), QStringLiteral("Тетевен\t1\nРибарица\t2\n"));

    CopyGridToClipboard(model, true, {});
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Номер\tЕКАТТЕ\tИме\n1\t12345\tТетевен\n2\t\tРибарица\n"));
}

TEST(QtTranslations, QtsOwnDialogsSpeakBulgarian)
{
    // Asserted because every later check depends on the translations being loaded.
    ASSERT_TRUE(installQtTranslations(*QCoreApplication::instance()));
    QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel
                             | QDialogButtonBox::Save | QDialogButtonBox::Open);
    const struct {
        QDialogButtonBox::StandardButton button;
        const char *text;
    } cases[] = {
        {QDialogButtonBox::Yes, "&Да"},
        {QDialogButtonBox::No, "&Не"},
        {QDialogButtonBox::Cancel, "Отказ"},
        {QDialogButtonBox::Save, "Запазване"},
        {QDialogButtonBox::Open, "Отваряне"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(buttons.button(c.button)->text(), QString::fromUtf8(c.text));
    QPrintPreviewDialog preview;
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Преглед за печат"));
}

// The save dialog the programs show is Qt's own; its list of files says what a folder is
// in Bulgarian too.
TEST(QtTranslations, TheSaveDialogsListNamesAFolderInBulgarian)
{
    ASSERT_TRUE(installQtTranslations(*QCoreApplication::instance()));
    TestDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("папка")));
    QFileDialog dialog(nullptr, QStringLiteral("Запиши като..."), dir.path());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    auto *model = dialog.findChild<QFileSystemModel *>();
    ASSERT_NE(model, nullptr) << "a dialog of Qt's own";
    const QModelIndex folder = model->index(dir.path());
    // The file system model fills in the background, so the test waits up to five seconds for the
    // one folder to appear before reading its type in column 2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(folder) == 1; }, 5000));
    EXPECT_EQ(model->index(0, 2, folder).data().toString(), QStringLiteral("Папка"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Тип"));
    // Saves a picture of the dialog into the folder named by QTA_SCREENSHOTS when that variable is
    // set.
    if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
        dialog.grab().save(qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/save-dialog.png"));
}
