#include "core/record/CompartmentFile.h"
#include "core/record/CompartmentFiles.h"
#include "platform/FileErrors.h"
#include "support/TestFiles.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <tuple>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray recordBytes(uint16_t otd, uint16_t pod)
{
    TPodotdelRec r{};
    r.OTD = otd;
    r.POD = pod;
    return podotdelRecordBytes(r);
}

// Writes compartment otd with the given number of records, by the path rule.
QString writeOtdel(const TestDir &dir, int otd, int records)
{
    QByteArray bytes;
    for (int i = 0; i < records; ++i)
        bytes += recordBytes(uint16_t(otd), uint16_t(i + 1));
    return dir.write(QStringLiteral("%1/%2.yrd").arg(otd / 40).arg(otd), bytes);
}

bool isRoot()
{
    return ::geteuid() == 0;
}

} // namespace

TEST(OtdelFiles, PathRule)
{
    const QString p = QStringLiteral("/proj");
    struct Case {
        int otdel;
        const char *path;
    } const cases[] = {
        {1, "/proj/0/1.yrd"},        {39, "/proj/0/39.yrd"},     {40, "/proj/1/40.yrd"},
        {79, "/proj/1/79.yrd"},      {80, "/proj/2/80.yrd"},     {9960, "/proj/249/9960.yrd"},
        {9999, "/proj/249/9999.yrd"}, {0, "/proj/0/0.yrd"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OtdelFilePath(p, c.otdel), QString::fromLatin1(c.path)) << c.otdel;
    EXPECT_EQ(OtdelFilePath(p, 40, QStringLiteral("yrdz")), QStringLiteral("/proj/1/40.yrdz"));
}

TEST(OtdelFiles, PathFindsAFileCopiedWithCapitals)
{
    TestDir dir;
    const QString written = dir.write(QStringLiteral("1/41.YRD"), recordBytes(41, 1));
    EXPECT_EQ(OtdelFilePath(dir.path(), 41), written);
    EXPECT_TRUE(OtdelFileHasData(dir.path(), 41));
    EXPECT_EQ(GetFirstOtdel(dir.path()), 41);
}

TEST(OtdelFiles, IsValidOtdel)
{
    for (uint16_t n : {0, 10000, 65535})
        EXPECT_FALSE(IsValidOtdel(n)) << n;
    for (uint16_t n : {1, 40, 9999})
        EXPECT_TRUE(IsValidOtdel(n)) << n;
}

TEST(OtdelFiles, ScannersFindDataOnlyIn5And9999)
{
    TestDir dir;
    writeOtdel(dir, 5, 2);
    writeOtdel(dir, 9999, 1);
    writeOtdel(dir, 3, 0);    // empty file
    writeOtdel(dir, 9998, 0); // empty file in the last folder
    writeOtdel(dir, 0, 4);    // compartment 0 is never an answer
    QDir(dir.path()).mkpath(QStringLiteral("100")); // folder without files
    dir.write(QStringLiteral("0/6.yrs"), QByteArray(500, 'x')); // companion file only
    dir.write(QStringLiteral("0/07.yrd"), recordBytes(7, 1));    // not a path-rule name
    dir.write(QStringLiteral("0/-5.yrd"), recordBytes(5, 1));    // names no compartment
    // Nor do these: a sign, a space, another extension, no number, a number of another
    // folder, digits that are not ASCII.
    for (const char *name : {"0/+8.yrd", "0/ 8.yrd", "0/8 .yrd", "0/8.yrdz", "0/8.yr", "0/.yrd", "0/8",
                             "0/41.yrd", "0/12345.yrd", "0/\u0668.yrd"})
        dir.write(QString::fromUtf8(name), recordBytes(8, 1));

    EXPECT_EQ(GetFirstOtdel(dir.path()), 5);
    EXPECT_EQ(GetLastOtdel(dir.path()), 9999);
    EXPECT_TRUE(OtdelFileHasData(dir.path(), 5));
    EXPECT_FALSE(OtdelFileHasData(dir.path(), 3));
    EXPECT_FALSE(OtdelFileHasData(dir.path(), 4));
    EXPECT_EQ(CountOtdelFiles(dir.path()), 5);

    QList<uint16_t> listed;
    for (const OtdelFileEntry &entry : listOtdelFiles(dir.path())) {
        listed.append(entry.otdel);
        EXPECT_EQ(entry.path, OtdelFilePath(dir.path(), entry.otdel));
    }
    EXPECT_EQ(listed, (QList<uint16_t>{0, 3, 5, 9998, 9999}));

    // Both kinds from one listing answer as the two listings do.
    dir.write(QStringLiteral("0/5.YRDZ"), QByteArray(10, 'k'));
    dir.write(QStringLiteral("249/9999.yrdz"), QByteArray(10, 'k'));
    const auto described = [](const QList<OtdelFileEntry> &entries) {
        QStringList out;
        for (const OtdelFileEntry &entry : entries)
            out.append(QString::number(entry.otdel) + u' ' + entry.path);
        return out;
    };
    const OtdelFileLists both = listOtdelAndCaliperingFiles(dir.path());
    EXPECT_EQ(described(both.data), described(listOtdelFiles(dir.path())));
    EXPECT_EQ(described(both.calipering), described(listOtdelFiles(dir.path(), QStringLiteral("yrdz"))));
    EXPECT_EQ(both.calipering.size(), 3); // 5, 8 and 9999
}

// The listing takes every entry under a data file's name that is no folder, a link
// followed: a link to a folder is left out, a broken link or a FIFO is listed (and its
// reader then refuses or skips it); the extension's letter case is free.
TEST(OtdelFiles, ListingTakesWhatIsNoFolder)
{
    TestDir dir;
    writeOtdel(dir, 1, 1);
    QDir(dir.path()).mkpath(QStringLiteral("0/2.yrd"));
    QDir(dir.path()).mkpath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("elsewhere")), dir.file(QStringLiteral("0/3.yrd"))));
    dir.write(QStringLiteral("0/4.YRD"), recordBytes(4, 1));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file(QStringLiteral("0/6.yrd"))).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("gone.yrd")), dir.file(QStringLiteral("0/7.yrd"))));
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("0/1.yrd")), dir.file(QStringLiteral("0/8.yrd"))));

    QList<uint16_t> listed;
    for (const OtdelFileEntry &entry : listOtdelFiles(dir.path()))
        listed.append(entry.otdel);
    EXPECT_EQ(listed, (QList<uint16_t>{1, 4, 6, 7, 8}));
    EXPECT_EQ(listOtdelFiles(dir.path()).at(1).path, dir.file(QStringLiteral("0/4.YRD")));
}

// A FIFO under a data file's name holds no data for the scanners and never stops them.
TEST(OtdelFiles, ScannersPassAFifo)
{
    TestDir dir;
    writeOtdel(dir, 3, 1);
    writeOtdel(dir, 9, 1);
    QDir(dir.path()).mkpath(QStringLiteral("0"));
    for (const char *name : {"0/1.yrd", "0/12.yrd"})
        ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file(QString::fromLatin1(name))).constData(), 0600), 0);
    EXPECT_EQ(GetFirstOtdel(dir.path()), 3);
    EXPECT_EQ(GetLastOtdel(dir.path()), 9);
    EXPECT_FALSE(OtdelFileHasData(dir.path(), 1));
    EXPECT_EQ(AdjacentOtdelWithData(dir.path(), 3, true), 9);
}

// A data file too large to be read (sparse, 300 MB) at the lowest or highest number
// bounds the loops over the project, which then reach it and name it; the has-data test
// and the moves between compartments pass it over, naming it.
TEST(OtdelFiles, AFileTooLargeToReadBoundsTheLoopsAndIsPassedOverByTheMoves)
{
    TestDir dir;
    writeOtdel(dir, 3, 1);
    writeOtdel(dir, 9, 1);
    for (const int otd : {1, 12})
        ASSERT_TRUE(QFile::resize(writeOtdel(dir, otd, 1), qint64(300) << 20));
    EXPECT_EQ(GetFirstOtdel(dir.path()), 1);
    EXPECT_EQ(GetLastOtdel(dir.path()), 12);
    EXPECT_FALSE(OtdelFileHasData(dir.path(), 12));
    const QString reason = QStringLiteral("файлът е по-голям от 256 MB");
    for (const auto &[from, ascending, passedOver] : {std::tuple{9, true, 12}, std::tuple{3, false, 1}}) {
        QStringList passed;
        EXPECT_EQ(AdjacentOtdelWithData(dir.path(), uint16_t(from), ascending, &passed), 0);
        EXPECT_EQ(passed, QStringList{passedOtdelText(passedOver, OtdelFilePath(dir.path(), passedOver), reason)});
    }
}

TEST(OtdelFiles, ScannersOverProjectsWithoutData)
{
    TestDir empty;
    EXPECT_EQ(GetFirstOtdel(empty.path()), 0);
    EXPECT_EQ(GetLastOtdel(empty.path()), 0);
    EXPECT_EQ(CountOtdelFiles(empty.path()), 0);

    TestDir foldersOnly;
    for (int f : {0, 1, 249})
        QDir(foldersOnly.path()).mkpath(QString::number(f));
    writeOtdel(foldersOnly, 45, 0);
    EXPECT_EQ(GetFirstOtdel(foldersOnly.path()), 0);
    EXPECT_EQ(GetLastOtdel(foldersOnly.path()), 0);
    EXPECT_EQ(CountOtdelFiles(foldersOnly.path()), 1);

    const QString missing = empty.file(QStringLiteral("no-such-project"));
    EXPECT_EQ(GetFirstOtdel(missing), 0);
    EXPECT_EQ(GetLastOtdel(missing), 0);
    EXPECT_EQ(CountOtdelFiles(missing), 0);
    EXPECT_TRUE(listOtdelFiles(missing).isEmpty());
}

TEST(OtdelFiles, ScannersPreferTheExtremesWithinAFolder)
{
    TestDir dir;
    for (int otd : {41, 42, 78, 79})
        writeOtdel(dir, otd, 1);
    writeOtdel(dir, 40, 0);
    EXPECT_EQ(GetFirstOtdel(dir.path()), 41);
    EXPECT_EQ(GetLastOtdel(dir.path()), 79);
}

TEST(OtdelFiles, ShorterThanOneRecordHasNoData)
{
    TestDir dir;
    dir.write(QStringLiteral("0/2.yrd"), QByteArray(699, '\1'));
    EXPECT_FALSE(OtdelFileHasData(dir.path(), 2));
    EXPECT_EQ(GetFirstOtdel(dir.path()), 0);
}

TEST(OtdelFiles, ReadOnlyFileStillHasData)
{
    TestDir dir;
    const QString path = writeOtdel(dir, 12, 3);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_TRUE(OtdelFileHasData(dir.path(), 12));
    EXPECT_EQ(GetFirstOtdel(dir.path()), 12);
    EXPECT_EQ(GetLastOtdel(dir.path()), 12);

    QList<TPodotdelRec> records;
    ASSERT_TRUE(readOtdelRecords(path, records));
    EXPECT_EQ(records.size(), 3);

    OtdelFile file;
    ASSERT_TRUE(file.open(path));
    EXPECT_EQ(file.recordCount(), 3);
    TPodotdelRec r;
    ASSERT_TRUE(file.readRecord(2, r));
    EXPECT_EQ(+r.POD, 3);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

TEST(OtdelFiles, UnreadableFileIsReportedNotTakenAsEmpty)
{
    TestDir dir;
    const QString path = writeOtdel(dir, 12, 1);
    QFile::setPermissions(path, QFileDevice::Permissions());
    runAsUnprivilegedUser({dir.path()}, [&] {
        EXPECT_FALSE(OtdelFileHasData(dir.path(), 12));
        QList<TPodotdelRec> records;
        QString error;
        EXPECT_FALSE(readOtdelRecords(path, records, &error));
        EXPECT_FALSE(error.isEmpty());
    });
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

TEST(OtdelFiles, PartialTrailingRecordIsLeftAlone)
{
    TestDir dir;
    const QByteArray bytes = recordBytes(7, 1) + recordBytes(7, 2) + QByteArray(300, '\x5A');
    const QString path = dir.write(QStringLiteral("0/7.yrd"), bytes);

    QList<TPodotdelRec> records;
    ASSERT_TRUE(readOtdelRecords(path, records));
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(+records[1].POD, 2);

    OtdelFile file;
    ASSERT_TRUE(file.open(path));
    EXPECT_EQ(file.recordCount(), 2);
    TPodotdelRec r;
    EXPECT_FALSE(file.readRecord(2, r));
    EXPECT_FALSE(file.readRecord(-1, r));
    file.close();

    EXPECT_TRUE(OtdelFileHasData(dir.path(), 7));
    EXPECT_EQ(CountOtdelFiles(dir.path()), 1);
    EXPECT_EQ(TestDir::read(path), bytes);
}

TEST(OtdelFiles, MissingFileReadsAsNoRecords)
{
    TestDir dir;
    QList<TPodotdelRec> records{TPodotdelRec{}};
    EXPECT_TRUE(readOtdelRecords(OtdelFilePath(dir.path(), 8), records));
    EXPECT_TRUE(records.isEmpty());
}

// The whole file in one read: its whole records, and the bytes after the last one as
// they are, whatever the size.
TEST(OtdelFiles, ReadGivesTheWholeRecordsAndTheBytesAfterThem)
{
    const QByteArray two = recordBytes(3, 1) + recordBytes(3, 2);
    const struct {
        const char *what;
        QByteArray bytes;
        int records;
        QByteArray tail;
    } cases[] = {
        {"empty", QByteArray(), 0, QByteArray()},
        {"one byte short of a record", QByteArray(699, '\x11'), 0, QByteArray(699, '\x11')},
        {"two records", two, 2, QByteArray()},
        {"two records and a torn third", two + QByteArray(300, '\x5A'), 2, QByteArray(300, '\x5A')},
        {"two records and one byte", two + QByteArray(1, '\x01'), 2, QByteArray(1, '\x01')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TestDir dir;
        const QString path = dir.write(QStringLiteral("0/3.yrd"), c.bytes);
        for (const OtdelFileOpen open : {OtdelFileOpen::ReadOnly, OtdelFileOpen::ReadWrite}) {
            OtdelFileContents contents;
            OtdelReadFailure failure = OtdelReadFailure::Read;
            ASSERT_TRUE(readOtdelFile(path, contents, nullptr, open, &failure));
            EXPECT_EQ(failure, OtdelReadFailure::None);
            ASSERT_EQ(contents.records.size(), c.records);
            for (int i = 0; i < c.records; ++i)
                EXPECT_EQ(+contents.records[i].POD, i + 1);
            EXPECT_EQ(contents.tail, c.tail);
            QByteArray bytes("old");
            ASSERT_TRUE(readOtdelBytes(path, bytes, nullptr, open));
            EXPECT_EQ(bytes, c.bytes);
        }
    }
}

// A FIFO or a folder under a data file's name is refused at once, never waited on; a
// read-only file opens to be read but not for writing; a file under a missing folder is
// a compartment without records.
TEST(OtdelFiles, ReadRefusesWhatIsNoRegularFile)
{
    TestDir dir;
    QDir().mkpath(dir.file(QStringLiteral("0/5.yrd")));
    const QString fifo = dir.file(QStringLiteral("0/6.yrd"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &path : {dir.file(QStringLiteral("0/5.yrd")), fifo}) {
        for (const OtdelFileOpen open : {OtdelFileOpen::ReadOnly, OtdelFileOpen::ReadWrite}) {
            OtdelFileContents contents;
            QString error;
            OtdelReadFailure failure = OtdelReadFailure::None;
            EXPECT_FALSE(readOtdelFile(path, contents, &error, open, &failure)) << path.toStdString();
            // Only a folder cannot be opened for writing at all.
            if (path == fifo || open == OtdelFileOpen::ReadOnly) {
                EXPECT_EQ(error, QStringLiteral("не е обикновен файл"));
                EXPECT_EQ(failure, OtdelReadFailure::NotRegular);
            } else {
                EXPECT_EQ(failure, OtdelReadFailure::Open);
            }
        }
    }

    const QString readOnly = writeOtdel(dir, 7, 2);
    QFile::setPermissions(readOnly, QFile::ReadOwner);
    OtdelFileContents contents;
    EXPECT_TRUE(readOtdelFile(readOnly, contents));
    EXPECT_EQ(contents.records.size(), 2);
    if (!isRoot()) {
        QString error;
        OtdelReadFailure failure = OtdelReadFailure::None;
        EXPECT_FALSE(readOtdelFile(readOnly, contents, &error, OtdelFileOpen::ReadWrite, &failure));
        EXPECT_EQ(failure, OtdelReadFailure::Open);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(contents.records.isEmpty());
    }
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner);

    EXPECT_TRUE(readOtdelFile(dir.file(QStringLiteral("300/12000.yrd")), contents));
    EXPECT_TRUE(contents.records.isEmpty());
    // A data file's name under a file that is no folder.
    EXPECT_TRUE(readOtdelFile(readOnly + QStringLiteral("/1.yrd"), contents));
}

TEST(OtdelFiles, WriteCreatesTheFolderAndReplacesTheFile)
{
    TestDir dir;
    const QString path = OtdelFilePath(dir.path(), 4000);
    QList<TPodotdelRec> records(3);
    for (int i = 0; i < 3; ++i)
        records[i].POD = uint16_t(10 + i);
    ASSERT_TRUE(writeOtdelRecords(path, records));
    EXPECT_EQ(QFileInfo(path).size(), 3 * kPodotdelRecSize);
    ASSERT_TRUE(writeOtdelRecords(path, records.mid(0, 1)));
    EXPECT_EQ(QFileInfo(path).size(), kPodotdelRecSize);
    EXPECT_EQ(GetLastOtdel(dir.path()), 4000);
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{QStringLiteral("4000.yrd")});
}

// The compartment that PageDown and PageUp go to across gaps: empty and short files and
// missing folders are passed over, a name in capitals is found, both project ends answer 0.
TEST(OtdelFiles, AdjacentCompartmentWithData)
{
    TestDir dir;
    writeOtdel(dir, 3, 2);
    writeOtdel(dir, 4, 0);
    dir.write(QStringLiteral("0/5.yrd"), QByteArray(10, 'x'));
    dir.write(QStringLiteral("0/7.YRD"), recordBytes(7, 1));
    writeOtdel(dir, 200, 1);
    struct Case {
        int from;
        bool ascending;
        int found;
    } const cases[] = {
        {0, true, 3},   {3, true, 7},    {7, true, 200}, {200, true, 0},  {9999, true, 0},
        {200, false, 7}, {7, false, 3}, {3, false, 0},  {1000, false, 200}, {1, false, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AdjacentOtdelWithData(dir.path(), uint16_t(c.from), c.ascending), c.found)
            << c.from << (c.ascending ? " up" : " down");
}

// Every kind of a compartment's file has records from its own record size on, is found
// by its name in capitals, and a FIFO under its name is named, not waited on: the data
// file is the first kind and holds to the same rule as its companions.
TEST(OtdelFiles, EveryKindHasRecordsFromItsOwnRecordSize)
{
    TestDir dir;
    for (const OtdelFileKind &kind : kOtdelFileKinds) {
        SCOPED_TRACE(kind.extension);
        const QString extension = QString::fromLatin1(kind.extension);
        QString message = QStringLiteral("stale");
        EXPECT_FALSE(OtdelKindHasRecords(dir.path(), 41, kind, &message));
        EXPECT_TRUE(message.isEmpty());

        const QString capitals = QStringLiteral("1/41.") + extension.toUpper();
        const QString written = dir.write(capitals, QByteArray(kind.recordSize - 1, 'x'));
        EXPECT_EQ(OtdelKindPath(dir.path(), 41, kind), written);
        EXPECT_FALSE(OtdelKindHasRecords(dir.path(), 41, kind, &message));
        EXPECT_TRUE(message.isEmpty());
        dir.write(capitals, QByteArray(kind.recordSize, 'x'));
        EXPECT_TRUE(OtdelKindHasRecords(dir.path(), 41, kind, &message));
        EXPECT_TRUE(message.isEmpty());

        const QString fifo = dir.file(QStringLiteral("0/7.") + extension);
        QDir().mkpath(QFileInfo(fifo).path());
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString refused = QStringLiteral("Не може да бъде отворен файл %1 (%2)")
                                    .arg(QDir::toNativeSeparators(fifo), notRegularFileReason());
        EXPECT_FALSE(OtdelKindHasRecords(dir.path(), 7, kind, &message));
        EXPECT_EQ(message, refused);
        QByteArray bytes;
        EXPECT_FALSE(readOtdelKindFile(fifo, bytes, &message));
        EXPECT_EQ(message, refused);
    }
}

// A deletion answers whether the file is gone afterwards: a missing file is no failure,
// and a file in a folder the user may not change is one.
TEST(OtdelFiles, DeletingAKindAnswersWhetherTheFileIsGone)
{
    TestDir dir;
    EXPECT_TRUE(DeleteOtdelKind(dir.path(), 5, kOtdelYrs));
    const QString yrs = dir.write(QStringLiteral("0/5.yrs"), QByteArray(kOtdelYrs.recordSize, 'x'));
    const QString yrd = writeOtdel(dir, 5, 1);
    EXPECT_TRUE(DeleteOtdelKind(dir.path(), 5, kOtdelYrs));
    EXPECT_FALSE(QFileInfo::exists(yrs));
    EXPECT_TRUE(QFileInfo::exists(yrd));

    const QString folder = QFileInfo(yrd).path();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    runAsUnprivilegedUser({dir.path()}, [&] { EXPECT_FALSE(DeleteOtdelKind(dir.path(), 5, kOtdelYrd)); });
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(QFileInfo::exists(yrd));
}
