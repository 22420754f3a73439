/*
 * Tests that load area lists and Natura 2000 zone lists into the staging table, then write, list
 * or clear what is staged in the compartment files of a test project. The fixture opens a fresh
 * project in a temporary folder and keeps one staging table for each test. Each test writes an
 * input file or compartment records, calls an import or a write, then compares the staged rows,
 * the compartment records, the in-memory log and the recorded message boxes with exact expected
 * values. The tests for kills and memory use run the import in a child process.
 */
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "core/record/SubcompartmentRecord.h"
#include "datamanager/AreaImport.h"
#include "datamanager/NaturaImport.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "core/project/ProjectLeftovers.h"
#include "support/FileTree.h"
#include "support/KillAt.h"
#include "support/TestFiles.h"
#include "support/TestProject.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QDir>

#include <array>

#include <cstring>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using AreaRow = std::array<QString, 5>;   // OTD, POD, AREA, KEY, AREA10
using NaturaRow = std::array<QString, 6>; // PODOTD, ZONE1, NAME1, ZONE2, NAME2, MARKER

// Holds the test project folder and the staging table that every load in a test refills. The
// helpers write input and compartment files and read back staged rows and compartment records as
// plain values.
class StagingImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Asserted before the project opens, because an assertion that fails in SetUp stops the
        // test before its body runs.
        ASSERT_TRUE(BuildPodotdelNames());
        openTestProject(dir.path());
        // Only these two zones are known to the tests. The first column is the number stored in a
        // record: a list naming BG0000287 and then BG0000578 gives NATURA1 1 and NATURA2 2. Any
        // other code, such as BG9999999 or BGNONE, counts as unknown.
        NaturaZonesTable = {
            {1, QStringLiteral("BG0000287"), {}, QStringLiteral("BG0000287"), QStringLiteral("Зона едно"), 127},
            {2, QStringLiteral("BG0000578"), {}, QStringLiteral("BG0000578"), QStringLiteral("Зона две"), 128},
        };
    }

    // Every call writes the same "in.csv", so each new input replaces the previous one and the
    // returned path stays the same.
    QString file(const QByteArray &bytes) { return dir.write(QStringLiteral("in.csv"), bytes); }
    // Turns a UTF-8 literal into Windows-1251 bytes, so the Cyrillic in the tests reaches the
    // loader as single-byte text.
    QString text(const char *utf8) { return file(codepage::encodeWin1251(QString::fromUtf8(utf8))); }

    // Reads the five area columns of every staged row, in table order, as text, so a whole load
    // can be compared with one list of AreaRow literals.
    QList<AreaRow> areaRows()
    {
        QList<AreaRow> rows;
        table.forEachRow([&](int, const DbfRow &r) {
            rows.append({r.text(u"OTD"), r.text(u"POD"), r.text(u"AREA"), r.text(u"KEY"), r.text(u"AREA10")});
            return true;
        });
        return rows;
    }

    // Does the same as areaRows for the six Natura columns; MARKER is "0" after a load and "1"
    // once a write has applied the row.
    QList<NaturaRow> naturaRows()
    {
        QList<NaturaRow> rows;
        table.forEachRow([&](int, const DbfRow &r) {
            rows.append({r.text(u"PODOTD"), r.text(u"ZONE1"), r.text(u"NAME1"), r.text(u"ZONE2"), r.text(u"NAME2"),
                         r.text(u"MARKER")});
            return true;
        });
        return rows;
    }

    // Sets each record's OTD to the compartment number, then writes the records one after another
    // into the folder numbered otd/40. For example, compartment 3 goes to "0/3.yrd" and
    // compartment 45 to "1/45.yrd". Any file already there is replaced.
    void writeOtdel(int otd, const QList<TPodotdelRec> &records)
    {
        QByteArray bytes;
        // Each record is taken by value, so setting OTD here leaves the caller's list as it was.
        for (TPodotdelRec r : records) {
            r.OTD = uint16_t(otd);
            bytes += podotdelRecordBytes(r);
        }
        dir.write(QStringLiteral("%1/%2.yrd").arg(otd / 40).arg(otd), bytes);
    }

    // Builds a zeroed record with the name's code and an area. The given purposes fill PREDN from
    // the first slot, and the remaining slots stay zero.
    static TPodotdelRec record(const char *name, int area, std::initializer_list<uint16_t> predn = {})
    {
        TPodotdelRec r{};
        r.POD = PodotdelNameToCode(QString::fromUtf8(name));
        r.AREA = area;
        int i = 0;
        for (uint16_t p : predn)
            r.PREDN[i++] = p;
        return r;
    }

    QList<TPodotdelRec> records(int otd)
    {
        QList<TPodotdelRec> list;
        // Reads through OtdelFilePath, the same path function the code under test uses, so the
        // records come from the file that was actually written.
        readOtdelRecords(OtdelFilePath(dir.path(), otd), list);
        return list;
    }

    // Returns the lines of the in-memory log; the tests clear it between cases.
    QStringList log() { return memoryMessageLog().lines(); }

    TestDir dir;
    // One table serves every load in a test, so each load checks that it replaces what an earlier
    // load left.
    DbfTable table;
};

TEST_F(StagingImportTest, AreaCsvKeepsGoodLinesAndReportsBadOnes)
{
    // Ok to the box of a bad line lets the load go on past it.
    recordedMessages().answer = UserMessages::Answer::Ok;
    const QString path = text("ОТДЕЛ;ПОДОТДЕЛ;ПЛОЩ\r\n"
                              "1;а;10.3\r\n"
                              "1;б;5,8\r\n"
                              "2;а;-2\r\n"
                              "x;в;1\r\n"
                              "*;общо;30\r\n"
                              "3;г;\r\n"
                              " 4 ; д ;10.25;ignored\r\n"
                              "5;е;0\r\n");
    const AreaLoadResult result = LoadAreaCSV(table, dir.path(), path);
    ASSERT_TRUE(result.loaded) << result.message.toStdString();
    EXPECT_EQ(areaRows(), (QList<AreaRow>{
                              {"1", "а", "10.3", "1:а", "103"},
                              {"1", "б", "5.8", "1:б", "58"},
                              {"2", "а", "0.0", "2:а", "-20"},
                              {"4", "д", "10.2", "4:д", "102"},
                              {"5", "е", "0.0", "5:е", "0"},
                          }));
    // The total is 10.3 + 5.8 + 10.2 = 26.3; the negative row and the zero row add nothing.
    EXPECT_EQ(result.status, QStringLiteral("Прочетени 5 подотдела с площ 26.3 ха"));
    EXPECT_EQ(log(), (QStringList{QStringLiteral("2:а - Отрицателна стойност за площ в ред 4"),
                                  QStringLiteral("2:а - Липсва стойност за площ в ред 4"),
                                  QStringLiteral("5:е - Липсва стойност за площ в ред 9")}));
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_TRUE(recordedMessages().entries[0].text.startsWith(QStringLiteral("Грешка в данните в ред 5 при")));
    EXPECT_EQ(recordedMessages().entries[0].buttons, UserMessages::Buttons::OkCancel);
}

TEST_F(StagingImportTest, CancellingABadAreaLineKeepsTheRowsBeforeIt)
{
    // Cancel to the box of the bad line ends the load unloaded, but the row read before it stays
    // staged.
    recordedMessages().answer = UserMessages::Answer::Cancel;
    const AreaLoadResult result = LoadAreaCSV(table, dir.path(), text("1;а;1\r\n1;б;x\r\n1;в;3\r\n"));
    EXPECT_FALSE(result.loaded);
    EXPECT_EQ(areaRows(), (QList<AreaRow>{{"1", "а", "1.0", "1:а", "10"}}));
}

// A file of another kind: one box for its first bad line and one question for the run
// after it, not a box a line; the good lines on both sides are kept.
TEST_F(StagingImportTest, ARunOfBadAreaLinesAsksOnce)
{
    // OK to the box of the first bad line, No to the question whether to stop.
    struct GoOn : RecordingMessages {
        // Records each box through the base class and then answers No to a YesNo question and Ok
        // to any other box.
        Answer show(const QString &text, const QString &caption, Icon icon, Buttons buttons) override
        {
            RecordingMessages::show(text, caption, icon, buttons);
            return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
        }
    } goOn;
    QByteArray bytes = "1;а;1\r\n";
    // 500 bad lines in a row sit between two good lines: either one box for each line or a missing
    // row after them would fail the counts below.
    for (int i = 0; i < 500; ++i)
        bytes += "x;y;z\r\n";
    bytes += "1;б;2\r\n";
    const QString path = file(bytes);
    setUserMessages(&goOn);
    const AreaLoadResult result = LoadAreaCSV(table, dir.path(), path);
    setUserMessages(nullptr);
    ASSERT_TRUE(result.loaded);
    EXPECT_EQ(areaRows(), (QList<AreaRow>{{"1", "а", "1.0", "1:а", "10"}, {"1", "б", "2.0", "1:б", "20"}}));
    ASSERT_EQ(goOn.entries.size(), 2);
    EXPECT_EQ(goOn.entries[0].buttons, UserMessages::Buttons::OkCancel);
    EXPECT_EQ(goOn.entries[1].buttons, UserMessages::Buttons::YesNo);
    EXPECT_TRUE(goOn.entries[1].text.endsWith(QStringLiteral("Прекъсване?")));

    // Yes to the question stops the load, with the rows read before kept.
    recordedMessages().answer = UserMessages::Answer::Yes;
    EXPECT_FALSE(LoadAreaCSV(table, dir.path(), path).loaded);
    EXPECT_EQ(recordedMessages().entries.size(), 2);
    EXPECT_EQ(areaRows(), (QList<AreaRow>{{"1", "а", "1.0", "1:а", "10"}}));
}

// Files no import can take are refused at once with a message naming them, before the
// staging table is touched: a file far too large (here a sparse one), a FIFO (which
// would wait for a writer) and a binary file.
TEST_F(StagingImportTest, FilesThatAreNoListAreRefusedAtOnce)
{
    // A first good load puts one row in the table, so the loop can check that each refused file
    // leaves that row alone.
    ASSERT_TRUE(LoadAreaCSV(table, dir.path(), text("1;а;1\r\n")).loaded);
    const QString large = dir.file(QStringLiteral("large.csv"));
    {
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Resizing without writing gives a 200 MB sparse file that is over the 64 MB limit named
        // in the message but takes almost no disk.
        ASSERT_TRUE(f.resize(qint64(200) * 1024 * 1024));
    }
    const QString fifo = dir.file(QStringLiteral("fifo.csv"));
    // Opening a FIFO for reading would block until a writer came, so a hang here means the refusal
    // came too late.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray binary("1;а;1\r\n");
    // The multiples of 7 modulo 256 cover every byte value, control bytes included, after a valid
    // first line.
    for (int i = 0; i < 4096; ++i)
        binary += char(i * 7 % 256);
    const QString bin = file(binary);

    struct Case {
        QString path;
        QString words;
    };
    for (const Case &c : {Case{large, QStringLiteral("е по-голям от 64 MB")},
                          Case{fifo, QStringLiteral("не е обикновен файл")},
                          Case{bin, QStringLiteral("не е текстов файл")}}) {
        SCOPED_TRACE(c.path.toStdString());
        recordedMessages().clear();
        memoryMessageLog().clear();
        const AreaLoadResult area = LoadAreaCSV(table, dir.path(), c.path);
        EXPECT_FALSE(area.loaded);
        EXPECT_TRUE(area.message.contains(c.path) && area.message.contains(c.words)) << area.message.toStdString();
        EXPECT_EQ(areaRows(), (QList<AreaRow>{{"1", "а", "1.0", "1:а", "10"}}));
        // LoadNatura must refuse each file the same way and name it.
        const NaturaLoadResult natura = LoadNatura(table, dir.path(), c.path);
        EXPECT_TRUE(natura.message.contains(c.path) && natura.message.contains(c.words)) << natura.message.toStdString();
        // A refusal reaches only the result's message: no box and no log line.
        EXPECT_TRUE(recordedMessages().entries.isEmpty());
        EXPECT_TRUE(log().isEmpty());
    }
}

// A kB figure of this process's status ("VmHWM", "VmRSS").
qint64 statusKb(const char *key)
{
    // Reads a line such as "VmRSS:  1234 kB": it skips the key and one more character, trims, and
    // returns the first word, 1234. It returns -1 when the file cannot be opened or has no such
    // key.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key)) + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// A large list is read as a stream: the load's peak memory (measured in a child, whose
// high-water mark starts where the test stands) stays within a small multiple of the
// rows it keeps, not of the file.
TEST_F(StagingImportTest, AreaCsvMemoryFollowsTheRowsNotTheFile)
{
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer keeps freed blocks in quarantine and pads every block, so the
    // peak memory of a run says nothing of the import there; the plain build measures it.
    GTEST_SKIP() << "peak memory is not the import's under the address sanitizer";
#endif
    const QByteArray filler(200, 'x');
    QByteArray bytes;
    int rows = 0;
    while (bytes.size() < 20 * 1024 * 1024) {
        // Each line is about 213 bytes, so 20 MB holds roughly 98,000 rows. The compartment
        // numbers cycle through 1..9000, and 0xE0 is "а" in Windows-1251.
        bytes += QByteArray::number(rows % 9000 + 1) + ";\xE0;1.5;" + filler + "\r\n";
        ++rows;
    }
    const QString path = file(bytes);
    // Frees the 20 MB buffer before the fork, so the child does not start with it resident.
    bytes = QByteArray();
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    // The child measures and sends one qint64 through the pipe, then calls _exit so that no
    // destructors or test teardown run in it.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        const qint64 before = statusKb("VmRSS:");
        const AreaLoadResult result = LoadAreaCSV(table, dir.path(), path);
        // Gives -1 when the load fails or reads a different number of rows, so a broken load is
        // never reported as a small peak.
        const qint64 grown = result.loaded && result.rows == rows ? statusKb("VmHWM:") - before : -1;
        (void)!::write(pipe[1], &grown, sizeof grown);
        ::_exit(0);
    }
    ::close(pipe[1]);
    qint64 grownKb = -1;
    // Blocks until the child writes; a short read means the child died before it reported.
    ASSERT_EQ(::read(pipe[0], &grownKb, sizeof grownKb), ssize_t(sizeof grownKb));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_GE(grownKb, 0) << "the load failed";
    // With about 98,000 rows this is about 5,600 kB kept, so the limit is roughly 4 × 5,600 +
    // 8,192, about 30,500 kB.
    const qint64 keptKb = qint64(rows) * 58 / 1024; // the staging rows
    EXPECT_LT(grownKb, 4 * keptKb + 8 * 1024) << "rows " << rows << ", kept " << keptKb << " kB";
}

TEST_F(StagingImportTest, AnEmptyAreaFileLeavesAnEmptyNewTable)
{
    ASSERT_TRUE(LoadAreaCSV(table, dir.path(), text("1;а;1\r\n")).loaded);
    // An empty file gives a new, empty table: the row of the earlier load is gone, and the total
    // reads 0.0.
    const AreaLoadResult result = LoadAreaCSV(table, dir.path(), file(QByteArray()));
    EXPECT_TRUE(result.loaded);
    EXPECT_TRUE(areaRows().isEmpty());
    EXPECT_EQ(result.status, QStringLiteral("Прочетени 0 подотдела с площ 0.0 ха"));
}

TEST_F(StagingImportTest, QuotedAreaLinesAreReadAsAWhole)
{
    // The last line begins with a quote, so the file counts as quoted: a line quoted as
    // a whole is read, one quoted field by field keeps only its first field.
    const AreaLoadResult result =
        LoadAreaCSV(table, dir.path(), text("\"1;а;10.3\"\r\n\"1\";\"б\";\"5\"\r\n\"2;а;\"\"x\"\";7\"\r\n"));
    // Of the three lines, only the one quoted as a whole yields a row, with 10.3 (103).
    ASSERT_TRUE(result.loaded);
    EXPECT_EQ(areaRows(), (QList<AreaRow>{{"1", "а", "10.3", "1:а", "103"}}));
}

// LoadArea reads space-separated ".are" lines. With the DOS flag, 0xA0 0xA1 becomes "аб"; without
// it they stay the Windows-1251 characters U+00A0 and "Ў". "14 a" has no area and gives no row.
// The total is 4.5 + 7.0 + 0 = 11.5 in both modes.
TEST_F(StagingImportTest, AreFileRepairsDosCyrillicNames)
{
    // "а" in the DOS code page is 0xA0; Windows-1251 0xE0..0xEF ("а".."п") stay.
    const QByteArray bytes = QByteArray("12  \xA0\xA1   4.5\r\n") + "13 \xE2 7\r\n" + "14 a\r\n" + "15 \xA0 -1\r\n";
    const struct {
        bool dos;
        QList<AreaRow> rows;
    } cases[] = {
        {true, {{"12", "аб", "4.5", "12:аб", "45"}, {"13", "в", "7.0", "13:в", "70"}, {"15", "а", "0.0", "15:а", "-10"}}},
        {false, {{"12", "\u00a0Ў", "4.5", "12:\u00a0Ў", "45"}, {"13", "в", "7.0", "13:в", "70"},
                 {"15", "\u00a0", "0.0", "15:\u00a0", "-10"}}},
    };
    for (const auto &c : cases) {
        memoryMessageLog().clear();
        const AreaLoadResult result = LoadArea(table, dir.path(), dir.write(QStringLiteral("x.are"), bytes), c.dos);
        ASSERT_TRUE(result.loaded);
        EXPECT_EQ(areaRows(), c.rows) << c.dos;
        EXPECT_EQ(result.status, QStringLiteral("прочетени 3 подотдела с площ 11.5 ха"));
        EXPECT_EQ(log().size(), 2);
    }
}

TEST_F(StagingImportTest, Utf8FilesAreReadWithOrWithoutAByteOrderMark)
{
    const QByteArray areas = QStringLiteral("ОТДЕЛ;ПОДОТДЕЛ;ПЛОЩ\r\n1;б1;2.5\r\n2;я;1\r\n").toUtf8();
    const QByteArray zones =
        QStringLiteral("ОТДЕЛ;ПОДОТДЕЛ;НАТУРА ЗОНА 1;НАТУРА ЗОНА 2\r\n1;б1;BG0000287;\r\n2;я;;BG0000578\r\n").toUtf8();
    // The same inputs are read without a byte order mark and then with EF BB BF, and the results
    // must match.
    for (const QByteArray &bom : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        memoryMessageLog().clear();
        recordedMessages().clear();
        const AreaLoadResult area = LoadAreaCSV(table, dir.path(), file(bom + areas));
        ASSERT_TRUE(area.loaded) << bom.size();
        EXPECT_EQ(areaRows(), (QList<AreaRow>{{"1", "б1", "2.5", "1:б1", "25"}, {"2", "я", "1.0", "2:я", "10"}}));
        EXPECT_TRUE(recordedMessages().entries.isEmpty()) << bom.size();

        ASSERT_TRUE(LoadNatura(table, dir.path(), file(bom + zones)).loaded);
        EXPECT_EQ(naturaRows(), (QList<NaturaRow>{{"1:б1", "BG0000287", QStringLiteral("Зона едно"), "", "", "0"},
                                                  {"2:я", "BG0000578", QStringLiteral("Зона две"), "", "", "0"}}));
        EXPECT_TRUE(log().isEmpty()) << log().join(u'\n').toStdString();
    }
}

TEST_F(StagingImportTest, NaturaLinesResolveZonesAndReportTheRest)
{
    const QString path = text(QByteArray("ОТДЕЛ;ПОДОТДЕЛ;НАТУРА ЗОНА 1;НАТУРА ЗОНА 2\r\n"
                              "1;а;BG0000287;\r\n"
                              "1;б;;BG0000578\r\n"
                              "1;в;0;BG0000578\r\n"
                              "1;г;BG9999999;\r\n"
                              "1;д;2;BG0000287\r\n"
                              "x;а;BG0000287;\r\n"
                              "1;е;0;0\r\n"
                              "01;а;BG0000287;\r\n"
                              "1;ж;BG0000287;BG7777777\r\n"
                              "1;з;BG" + QByteArray(300, '9') + ";\r\n").constData());
    const NaturaLoadResult result = LoadNatura(table, dir.path(), path);
    ASSERT_TRUE(result.loaded) << result.message.toStdString();
    const QString one = QStringLiteral("Зона едно");
    const QString two = QStringLiteral("Зона две");
    EXPECT_EQ(naturaRows(), (QList<NaturaRow>{
                                {"1:а", "BG0000287", one, "", "", "0"},
                                {"1:б", "BG0000578", two, "", "", "0"},
                                {"1:в", "", "", "BG0000578", two, "0"},
                                {"1:д", "BG0000578", two, "BG0000287", one, "0"},
                                {"01:а", "BG0000287", one, "", "", "0"},
                                {"1:ж", "BG0000287", one, "BG7777777", "", "0"},
                            }));
    // Six of the ten data lines give a row.
    EXPECT_EQ(result.status, QStringLiteral("прочетени 6 записа"));
    EXPECT_EQ(log(), (QStringList{QStringLiteral("BG9999999 - Непознат код за зона Натура 2000"),
                                  QStringLiteral("Невалидно име \"x:а\" за отдел:подотдел в ред 7, файл %1").arg(path),
                                  QStringLiteral("BG7777777 - Непознат код за зона Натура 2000"),
                                  // A value of hundreds of characters is quoted cut, with a mark.
                                  QStringLiteral("BG") + QString(58, u'9') + QChar(0x2026)
                                      + QStringLiteral(" - Непознат код за зона Натура 2000")}));
}

TEST_F(StagingImportTest, NaturaTestChangesNothingAndWriteSetsZonesAndPurposes)
{
    writeOtdel(1, {record("а", 12, {5, 1}), record("б", 30, {2, 0, 0, 0, 0, 0, 0, 0, 0, 7}), record("в", 8),
                   record("г", 4, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11})});
    TPodotdelRec withZone = record("а", 5);
    withZone.NATURA2 = 2;
    writeOtdel(2, {withZone});
    ASSERT_TRUE(LoadNatura(table, dir.path(),
                           text("1;а;BG0000287;BG0000578\r\n1;б;BG0000578;\r\n1;б;BG0000287;\r\n"
                                "1;г;BG0000287;\r\n2;а;BG0000287;BG0000578\r\n9;а;BG0000287;\r\n"))
                    .loaded);
    // A zone typed into the grid that the zones table does not know.
    DbfRow edited = table.row(4);
    edited.setText(u"ZONE2", QStringLiteral("BGNONE"));
    ASSERT_TRUE(table.update(4, edited));

    const QByteArray before1 = TestDir::read(OtdelFilePath(dir.path(), 1));
    const QByteArray before2 = TestDir::read(OtdelFilePath(dir.path(), 2));
    const QList<NaturaRow> stagedBefore = naturaRows();
    // A test run (false) must leave both compartment files and every staged row byte for byte as
    // they were.
    const NaturaInResult test = NaturaIn(table, dir.path(), false, true);
    ASSERT_TRUE(test.ran);
    EXPECT_EQ(TestDir::read(OtdelFilePath(dir.path(), 1)), before1);
    EXPECT_EQ(TestDir::read(OtdelFilePath(dir.path(), 2)), before2);
    EXPECT_EQ(naturaRows(), stagedBefore);
    const QStringList testLog = log();
    // 5.1 ha is 12 + 30 + 4 + 5 tenths from 1:а, 1:б, 1:г and 2:а, in two compartments; 1:в is not
    // listed and 9:а has no record.
    EXPECT_TRUE(test.status.startsWith(QStringLiteral("Обхваната площ по зони натура 5.1 xa в 4 подотдела, общо 2 отдела за ")))
        << test.status.toStdString();

    memoryMessageLog().clear();
    const NaturaInResult written = NaturaIn(table, dir.path(), true, true);
    ASSERT_TRUE(written.ran);
    EXPECT_EQ(log(), testLog);
    // Only the first 60 characters of the two statuses are compared, so the rest of each status is
    // not held equal between runs.
    EXPECT_EQ(written.status.left(60), test.status.left(60));
    // The second "1;б" line is reported as a duplicate, and the first one wins: 1:б keeps NATURA1
    // 2 (BG0000578).
    EXPECT_TRUE(log().contains(QStringLiteral("1:б - дублиран запис в списъка за въвеждане на зони натура")));
    EXPECT_TRUE(log().contains(QStringLiteral("2:а - BGNONE - Непознат код за зона Натура 2000")));
    EXPECT_TRUE(log().contains(QStringLiteral("Липсва подотдел 9:а за които има въведена зона натура")));
    EXPECT_TRUE(log().filter(QStringLiteral("1:г - липсва свободна позиция за добавяне на предназначение")).size() == 1);

    const QList<TPodotdelRec> one = records(1);
    ASSERT_EQ(one.size(), 4);
    const struct {
        int index;
        uint16_t natura1, natura2;
        std::array<uint16_t, 10> predn;
    } expected[] = {
        {0, 1, 2, {129, 5}},                             // 1 is removed, both zones: 129
        {1, 2, 0, {128, 2, 0, 0, 0, 0, 0, 0, 0, 7}},     // nothing pushed out of slot 10
        {2, 0, 0, {}},                                   // not listed
        {3, 1, 0, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},     // no free slot: the purposes stay
    };
    for (const auto &e : expected) {
        const TPodotdelRec r = one[e.index];
        EXPECT_EQ(r.NATURA1, e.natura1) << e.index;
        EXPECT_EQ(r.NATURA2, e.natura2) << e.index;
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(r.PREDN[i], e.predn[i]) << e.index << " slot " << i;
    }
    // The unknown second zone leaves NATURA2 as it was.
    const TPodotdelRec two = records(2).value(0);
    EXPECT_EQ(two.NATURA1, 1);
    EXPECT_EQ(two.NATURA2, 2);
    EXPECT_EQ(two.PREDN[0], 129);
    // Every staged row whose record was found is marked "1" after the write; 9:а has no record and
    // stays "0".
    for (const NaturaRow &row : naturaRows())
        EXPECT_EQ(row[5], QString::fromLatin1(row[0] == QStringLiteral("9:а") ? "0" : "1")) << row[0].toStdString();
}

// A second zone written "0" means no second zone: the record loses the one it had and
// takes the purpose of its only zone, and the run has nothing to say about "0".
TEST_F(StagingImportTest, NaturaZoneWrittenAsZeroEmptiesTheZoneOfTheRecord)
{
    // The record starts with both zones set to 1 and purpose 129 in its first slot. Loading
    // "BG0000578;0" must give zone 2 only, with purpose 128 in place of 129; slot 1 keeps 5.
    TPodotdelRec inTwoZones = record("а", 15, {129, 5});
    inTwoZones.NATURA1 = 1;
    inTwoZones.NATURA2 = 1;
    writeOtdel(3, {inTwoZones});
    ASSERT_TRUE(LoadNatura(table, dir.path(),
                           text("ОТДЕЛ;ПОДОТДЕЛ;НАТУРА ЗОНА 1;НАТУРА ЗОНА 2\r\n3;а;BG0000578;0\r\n"))
                    .loaded);
    ASSERT_TRUE(NaturaIn(table, dir.path(), true, true).ran);
    EXPECT_TRUE(log().isEmpty()) << log().join(u'\n').toStdString();
    const TPodotdelRec r = records(3).value(0);
    EXPECT_EQ(r.NATURA1, 2);
    EXPECT_EQ(r.NATURA2, 0);
    EXPECT_EQ(r.PREDN[0], 128);
    EXPECT_EQ(r.PREDN[1], 5);
    EXPECT_EQ(r.PREDN[2], 0);
}

// AreaDel clears every compartment: compartment 3 in folder 0 and compartment 45 in folder 1.
TEST_F(StagingImportTest, DeletingAreasClearsEveryAreaStockAndUse)
{
    TPodotdelRec r = record("а", 25);
    for (int i = 0; i < 11; ++i) {
        r.ARE[i] = uint16_t(i + 1);
        r.V[i] = r.VK[i] = r.POLZ[i] = r.POLZK[i] = r.BS_ARE[i] = uint16_t(10 + i);
    }
    r.NATURA1 = 1;
    writeOtdel(3, {r, record("б", 7)});
    writeOtdel(45, {record("в", 1)});
    const AreaDeleteResult result = AreaDel(dir.path());
    ASSERT_TRUE(result.ran);
    EXPECT_EQ(result.records, 3);
    // 25 + 7 + 1 tenths across the three records gives 33.
    EXPECT_EQ(result.totalTenths, 33);
    for (int otd : {3, 45}) {
        for (const TPodotdelRec &after : records(otd)) {
            EXPECT_EQ(after.AREA, 0);
            for (int i = 0; i < 11; ++i)
                EXPECT_EQ(after.ARE[i] + after.V[i] + after.VK[i] + after.POLZ[i] + after.POLZK[i] + after.BS_ARE[i], 0);
        }
    }
    // Fields other than the area fields, such as NATURA1, survive the clearing.
    EXPECT_EQ(records(3).value(0).NATURA1, 1); // nothing else changes
}

TEST_F(StagingImportTest, TheZoneListNamesEachZoneOnceWithTheCoveredArea)
{
    TPodotdelRec a = record("а", 12);
    a.NATURA1 = 2;
    TPodotdelRec b = record("б", 3);
    b.NATURA1 = 1;
    b.NATURA2 = 2;
    writeOtdel(1, {a, record("в", 50), b});
    // Record a is in zone 2, record b in zones 1 and 2, and record в in none; each zone must
    // appear once.
    ASSERT_TRUE(NaturaList(dir.path()));
    const QStringList lines = log();
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines.mid(0, 6), (QStringList{QStringLiteral("Списък на зоните по Натура 2000"),
                                            QStringLiteral("ДГС Тест 2024г."), QString(),
                                            QStringLiteral("BG0000578 - Зона две"),
                                            QStringLiteral("BG0000287 - Зона едно"), QString()}));
    // 12 + 3 tenths, from a and b only, makes 1.5 ha in 2 subcompartments.
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("Обхваната площ по зони Натура 1.5 xa в 2 подотдела, общо 1 отдела за ")));

    // With no zone in any record, the list ends with the "no data" line.
    writeOtdel(1, {record("в", 50)});
    memoryMessageLog().clear();
    ASSERT_TRUE(NaturaList(dir.path()));
    EXPECT_EQ(log().last(), QStringLiteral("Няма въведени данни в проекта за зони по Натура 2000!"));
}

// An area load killed part-way (the program ended by the system or the user) leaves its
// new table's temporary beside "plosti.dbf"; the sweep the project's next opening makes
// removes it, and the project is as it was before the load.
TEST_F(StagingImportTest, AKilledAreaLoadLeavesNothingOnceTheProjectIsOpenedAgain)
{
    ASSERT_TRUE(LoadAreaCSV(table, dir.path(), text("1;а;1\r\n")).loaded);
    // The table is closed so the killed child's load builds its own table over "plosti.dbf"
    // without this one holding it open.
    table.close();
    QByteArray big;
    for (int line = 0; line < 20000; ++line)
        big += QByteArray::number(line % 9999 + 1) + ";а;1.5\r\n";
    const QString path = file(big);
    const QMap<QString, QByteArray> before = filesUnder(dir.path());
    const QString project = dir.path();
    // The child is killed at its 5,000th pause, with its 20,000-line load still running.
    ASSERT_TRUE(runKilled([&] {
        DbfTable staging;
        LoadAreaCSV(staging, project, path);
    }, 5000));
    // Hidden files are included, since the temporary name begins with "~".
    const QStringList left = QDir(project).entryList({QStringLiteral("~*")}, QDir::Files | QDir::Hidden);
    ASSERT_FALSE(left.isEmpty()); // what the kill left
    EXPECT_TRUE(left.first().startsWith(QStringLiteral("~plosti.dbf.qta-")) || left.first().startsWith(QStringLiteral("~~plosti.dbf.qta-")))
        << left.join(QLatin1Char(' ')).toStdString();
    // The sweep must bring every file under the project back to the snapshot taken before the
    // killed load.
    removeProjectLeftovers(project);
    EXPECT_TRUE(filesUnder(project) == before) << filesUnder(project).keys().join(QLatin1Char(' ')).toStdString();
}

} // namespace
