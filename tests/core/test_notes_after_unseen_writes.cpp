// The project's notes after another program's writes that the file's stamp cannot tell, so
// that only the system's write reports, the share rule or the table's own look-up index show
// them: what the notes look-up answers next.

#include "core/project/NotesTable.h"
#include "core/record/SubcompartmentNames.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "support/CoarseFileTimes.h"
#include "support/DuringRead.h"
#include "support/LargeNotesTable.h"
#include "support/QStringPrinter.h"
#include "support/TablesOnAShare.h"
#include "support/TablesReadRowByRow.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kRows = 50;
constexpr int kRecordLength = 1 + 11 + 10 + 4 * 254;

QByteArray noteRecord(int otd, const QString &pod, const QString &note)
{
    return QByteArray::number(otd).rightJustified(11, ' ') + codepage::encodeWin1251(pod).leftJustified(10, ' ')
        + codepage::encodeWin1251(note).leftJustified(254, ' ');
}

// notes.dbf of kRows rows: 3 а's note `note` in the last, 7 а's "бележка на 7 а" in row 10.
void writeNotes(const QString &path, const QString &note)
{
    ASSERT_TRUE(writeLargeTable(path, largeNotesFields(), kRows, [&note](int r) {
        if (r == kRows - 1)
            return noteRecord(3, QStringLiteral("а"), note);
        if (r == 10)
            return noteRecord(7, QStringLiteral("а"), QStringLiteral("бележка на 7 а"));
        return noteRecord(1000 + r, QStringLiteral("а"), QStringLiteral("бележка %1").arg(r));
    }));
}

// Where 3 а's note begins in the file.
qint64 noteOf3Offset(const QString &path)
{
    return largeNotesRecordOffset(path, kRows - 1) + 1 + 11 + 10;
}

// Another program's append of a note for `otd` а after the `rows` rows the file holds: the
// row where the end-of-file mark was, then the header's count. False when it could not write.
bool appendNote(const QString &path, int rows, int otd, const QString &note)
{
    const QByteArray row = ' ' + noteRecord(otd, QStringLiteral("а"), note);
    const quint32 count = quint32(rows + 1);
    const char bytes[4] = {char(count), char(count >> 8), char(count >> 16), char(count >> 24)};
    return writeInPlace(path, largeNotesRecordOffset(path, rows), row.leftJustified(kRecordLength, ' ') + '\x1A')
        && writeInPlace(path, 4, QByteArray(bytes, 4));
}

// How many rows the header of the table at path counts.
quint32 countedRows(const QString &path)
{
    const QByteArray head = TestDir::read(path).left(8);
    return head.size() < 8 ? 0
                           : quint32(quint8(head[4])) | quint32(quint8(head[5])) << 8 | quint32(quint8(head[6])) << 16
            | quint32(quint8(head[7])) << 24;
}

QString noteOf3()
{
    return GetPodotdNotesText(3, QStringLiteral("а"));
}

class NotesAfterUnseenWrites : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(BuildPodotdelNames());
        path = project.file(QStringLiteral("notes.dbf"));
    }
    void TearDown() override { ClosePodotdNotesTable(); }

    // With file times in units of six seconds, coarser than the two the tables allow for,
    // over and over until it falls in one unit with the reading: the notes with 3 а's
    // "AAAA" read at the start of a unit and looked up more than two seconds later (a
    // comparison then vouches for them as on a share), then theirs, which leaves the
    // file's stamp as it was. Only the system's report of their write can tell it: the next
    // look-up shows 3 а's "BBBB".
    void onlyTheReportsTell(const std::function<void()> &theirs)
    {
        constexpr int kUnit = 6;
        CoarseFileTimes coarse(kUnit);
        bool inTheUnit = false;
        for (int attempt = 0; attempt < 3 && !inTheUnit; ++attempt) {
            ClosePodotdNotesTable();
            waitForFreshTimeUnit(kUnit);
            ASSERT_NO_FATAL_FAILURE(writeNotes(path, QStringLiteral("AAAA")));
            ASSERT_TRUE(OpenPodotdNotesTable(project.path()));
            ASSERT_EQ(noteOf3(), QStringLiteral("AAAA"));
            QThread::msleep(2100);
            ASSERT_EQ(noteOf3(), QStringLiteral("AAAA"));
            const QList<qint64> atRead = coarseStamp(path, kUnit);
            theirs();
            inTheUnit = coarseStamp(path, kUnit) == atRead;
        }
        ASSERT_TRUE(inTheUnit) << "their write never fell in the unit of the reading";
        EXPECT_EQ(noteOf3(), QStringLiteral("BBBB"));
    }

    TestDir project;
    QString path;
};

// Another program changes 3 а's note in place and keeps the file open: no close follows the
// write. The next look-up shows the change.
TEST_F(NotesAfterUnseenWrites, AChangeWhileTheOtherProgramKeepsTheFileOpenIsShown)
{
    int fd = -1;
    ASSERT_NO_FATAL_FAILURE(onlyTheReportsTell([&] {
        if (fd >= 0)
            ::close(fd);
        fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, "BBBB", 4, off_t(noteOf3Offset(path))), 4);
    }));
    ::close(fd);
}

// The program opens the notes while another program's write of 3 а's note ends right after
// the program read the table's bytes, before it looked at the file again. The file's times,
// in units of six seconds, stay as they were, and lie more than two seconds before the
// reading (so that they alone no longer have the bytes compared). The next look-up shows the
// change.
TEST_F(NotesAfterUnseenWrites, AWriteThatEndsDuringTheReadingIsShownAtTheNextLookUp)
{
    constexpr int kUnit = 6;
    CoarseFileTimes coarse(kUnit);
    bool inTheUnit = false;
    for (int attempt = 0; attempt < 3 && !inTheUnit; ++attempt) {
        ClosePodotdNotesTable();
        waitForFreshTimeUnit(kUnit);
        ASSERT_NO_FATAL_FAILURE(writeNotes(path, QStringLiteral("AAAA")));
        const QList<qint64> atRead = coarseStamp(path, kUnit);
        QThread::msleep(2100);
        bool written = false;
        {
            DuringRead during(path, {}, [&](const DuringRead::Read &read) {
                // Right after the read of the table's rows.
                if (!written && read.length > kRecordLength)
                    written = writeInPlace(path, noteOf3Offset(path), "BBBB");
            });
            ASSERT_TRUE(OpenPodotdNotesTable(project.path()));
        }
        ASSERT_TRUE(written) << "the program never read the table's rows";
        inTheUnit = coarseStamp(path, kUnit) == atRead;
    }
    ASSERT_TRUE(inTheUnit) << "the write never fell in the unit of the reading";
    EXPECT_EQ(noteOf3(), QStringLiteral("BBBB"));
}

// As the project opens, another program appends rows without pause: one right before each of
// the program's first three readings of the header, each after the program took the file's
// size, and counts it. The notes open with the rows of 8, 9 and 10 а (a count read after the
// size may count a row past it, which the file holds by then).
TEST_F(NotesAfterUnseenWrites, RowsAppendedAsTheNotesOpenAreThere)
{
    ASSERT_NO_FATAL_FAILURE(writeNotes(path, QStringLiteral("AAAA")));
    int appended = 0;
    {
        DuringRead during(path, [&](const DuringRead::Read &read) {
            // Right before the header is read.
            if (appended == 3 || read.offset != 0 || read.length != 32)
                return;
            const int otd = 8 + appended;
            if (appendNote(path, kRows + appended, otd, QStringLiteral("бележка на %1 а").arg(otd)))
                ++appended;
        });
        ASSERT_TRUE(OpenPodotdNotesTable(project.path()));
    }
    ASSERT_EQ(appended, 3) << "the program read the header fewer times";
    for (const int otd : {8, 9, 10})
        EXPECT_EQ(GetPodotdNotesText(quint16(otd), QStringLiteral("а")), QStringLiteral("бележка на %1 а").arg(otd));
    EXPECT_EQ(noteOf3(), QStringLiteral("AAAA"));
}

// The program saves 3 а's notes, whose row is the last, while another program appends a row
// with 8 а's note: right after the save looked the row up, as it checks the record it writes
// over against the file. The save keeps the other program's row: the header it writes counts
// both, and no end-of-file mark lands on the new row.
TEST_F(NotesAfterUnseenWrites, ASaveWhileAnotherProgramAppendsARowKeepsThatRow)
{
    ASSERT_NO_FATAL_FAILURE(writeNotes(path, QStringLiteral("AAAA")));
    ASSERT_TRUE(OpenPodotdNotesTable(project.path()));
    ASSERT_EQ(noteOf3(), QStringLiteral("AAAA"));
    bool appended = false;
    {
        DuringRead during(path, [&](const DuringRead::Read &read) {
            // Right before the save reads the header the file has now.
            if (!appended && read.offset == 0 && read.length == 32)
                appended = appendNote(path, kRows, 8, QStringLiteral("добавена бележка"));
        });
        PodotdNotesRows rows;
        rows[0] = QStringLiteral("CCCC");
        ASSERT_TRUE(SavePodotdNotes(3, QStringLiteral("а"), rows));
    }
    ASSERT_TRUE(appended) << "the save never read the header";
    EXPECT_EQ(countedRows(path), quint32(kRows + 1));
    EXPECT_EQ(GetPodotdNotesText(8, QStringLiteral("а")), QStringLiteral("добавена бележка"));
    EXPECT_EQ(noteOf3(), QStringLiteral("CCCC"));
}

// On a share, another program changes 3 а's note in place and puts the file's modification
// time back, as cp -p and rsync -t do; the change time moves all the same. The next look-up
// shows the change, also once a comparison had vouched for the bytes read.
TEST_F(NotesAfterUnseenWrites, OnAShareAChangeWhoseModificationTimeWasPutBackIsShown)
{
    TablesOnAShare share;
    ASSERT_NO_FATAL_FAILURE(writeNotes(path, QStringLiteral("AAAA")));
    ASSERT_TRUE(OpenPodotdNotesTable(project.path()));
    ASSERT_EQ(noteOf3(), QStringLiteral("AAAA"));
    QThread::msleep(50);
    ASSERT_EQ(noteOf3(), QStringLiteral("AAAA"));
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    ASSERT_TRUE(writeInPlace(path, noteOf3Offset(path), "BBBB"));
    const timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    ASSERT_TRUE(after.st_mtim.tv_sec == before.st_mtim.tv_sec && after.st_mtim.tv_nsec == before.st_mtim.tv_nsec);
    EXPECT_EQ(noteOf3(), QStringLiteral("BBBB"));
}

// The notes were looked up (the table indexed), then another program appends a row with 8
// а's note, or recalls 7 а's deleted row by clearing its deletion mark. The next look-up,
// on the next reading with the index carried over, finds the row: on a table held in memory
// and on one read row by row, as a table over 64 MB is, whose index is carried by the digests
// of the rows it indexed; at once, and two and a half seconds later, when the reading made
// then is one whose stamp has settled (the index's own trust is what must be asked, not the
// reading's); and with the recall made within the two-second unit of file times in which the
// index was made, where only a pass over the rows can show it.
TEST_F(NotesAfterUnseenWrites, ARowAppendedOrRecalledByAnotherProgramIsFoundThroughTheCarriedIndex)
{
    enum class When { AtOnce, Later, LaterWithinTheUnit };
    const struct {
        const char *name;
        int otd;
        QString note;
        bool rowByRow;
        When when;
    } cases[] = {{"appended", 8, QStringLiteral("добавена бележка"), false, When::AtOnce},
                 {"recalled", 7, QStringLiteral("бележка на 7 а"), false, When::AtOnce},
                 {"appended, read row by row", 8, QStringLiteral("добавена бележка"), true, When::AtOnce},
                 {"recalled, read row by row", 7, QStringLiteral("бележка на 7 а"), true, When::AtOnce},
                 {"appended, read row by row, looked up 2.5 s later", 8, QStringLiteral("добавена бележка"), true,
                  When::Later},
                 {"recalled within the unit of two-second times of the index, read row by row, looked up 2.5 s later", 7,
                  QStringLiteral("бележка на 7 а"), true, When::LaterWithinTheUnit}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<TablesReadRowByRow> rowByRow;
        if (c.rowByRow)
            rowByRow.emplace();
        std::optional<CoarseFileTimes> coarse;
        if (c.when == When::LaterWithinTheUnit)
            coarse.emplace(2);
        bool inTheUnit = false;
        for (int attempt = 0; attempt < 3 && !inTheUnit; ++attempt) {
            ClosePodotdNotesTable();
            if (coarse)
                waitForFreshTimeUnit(2);
            ASSERT_NO_FATAL_FAILURE(writeNotes(path, QStringLiteral("AAAA")));
            ASSERT_TRUE(writeInPlace(path, largeNotesRecordOffset(path, 10), "*")); // 7 а deleted
            ASSERT_TRUE(OpenPodotdNotesTable(project.path()));
            ASSERT_EQ(noteOf3(), QStringLiteral("AAAA"));
            ASSERT_EQ(GetPodotdNotesText(quint16(c.otd), QStringLiteral("а")), QString());
            const QList<qint64> atTheIndex = coarseStamp(path, 2);
            if (c.otd == 8) {
                // After the last row, where the end-of-file mark was, then the header's count.
                const QByteArray row = ' ' + noteRecord(8, QStringLiteral("а"), c.note).leftJustified(kRecordLength - 1, ' ');
                ASSERT_TRUE(writeInPlace(path, largeNotesRecordOffset(path, kRows), row + '\x1A'));
                const quint32 count = kRows + 1;
                const char bytes[4] = {char(count), char(count >> 8), char(count >> 16), char(count >> 24)};
                ASSERT_TRUE(writeInPlace(path, 4, QByteArray(bytes, 4)));
            } else {
                ASSERT_TRUE(writeInPlace(path, largeNotesRecordOffset(path, 10), " "));
            }
            inTheUnit = c.when != When::LaterWithinTheUnit || coarseStamp(path, 2) == atTheIndex;
        }
        ASSERT_TRUE(inTheUnit) << "the recall never fell in the unit of file times of the index";
        if (c.when != When::AtOnce)
            QThread::msleep(2500);
        EXPECT_EQ(GetPodotdNotesText(quint16(c.otd), QStringLiteral("а")), c.note);
        EXPECT_EQ(noteOf3(), QStringLiteral("AAAA"));
    }
}

} // namespace
