#include "platform/FileErrors.h"
#include "platform/FileReplace.h"
#include "support/FileSizeLimit.h"
#include "support/SyncFailure.h"
#include "support/TestFiles.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <functional>
#include <set>
#include <vector>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

const QByteArray kOld = QByteArray("old contents of the file\r\n").repeated(40);
const QByteArray kNew = QByteArray("the new contents, longer than the old ones\r\n").repeated(100);

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

struct stat statOf(const QString &path)
{
    struct stat st {};
    lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

} // namespace

TEST(FileReplace, ReplacesTheContentsAndKeepsTheMode)
{
    TestDir dir;
    const QString path = dir.write(QStringLiteral("12.yrd"), kOld);
    chmod(QFile::encodeName(path).constData(), 0640);
    QString error;
    ASSERT_TRUE(replaceFileContents(path, kNew, &error)) << error.toStdString();
    EXPECT_EQ(TestDir::read(path), kNew);
    EXPECT_EQ(statOf(path).st_mode & 07777, 0640u);
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("12.yrd")});
}

TEST(FileReplace, ANewFileTakesTheModeOfTheUmask)
{
    TestDir dir;
    const mode_t mask = umask(027);
    const bool written = replaceFileContents(dir.file(QStringLiteral("new.csv")), kNew);
    umask(mask);
    ASSERT_TRUE(written);
    EXPECT_EQ(statOf(dir.file(QStringLiteral("new.csv"))).st_mode & 07777, 0640u);
}

// A legal name of 248 bytes: the temporary beside it must be legal too, for a file
// written whole and for one written in a group, and a leftover of it is still swept.
TEST(FileReplace, ALongCyrillicNameIsWritten)
{
    TestDir dir;
    const QString name = QString(120, QChar(0x0436)) + QStringLiteral(".pdf"); // "жжж…", 2 bytes each
    ASSERT_EQ(QFile::encodeName(name).size(), 244);
    const QString longest = QString(124, QChar(0x0436));
    ASSERT_EQ(QFile::encodeName(longest).size(), 248);
    for (const QString &target : {name, longest}) {
        const QString path = dir.file(target);
        QString error;
        ASSERT_TRUE(replaceFileContents(path, kOld, &error)) << error.toStdString();
        ASSERT_TRUE(replaceFileContents(path, kNew, &error)) << error.toStdString();
        EXPECT_EQ(TestDir::read(path), kNew);
        FileReplaceGroup group;
        ASSERT_TRUE(group.add(path, kOld));
        ASSERT_TRUE(group.commit()) << group.errorString().toStdString();
        EXPECT_EQ(TestDir::read(path), kOld);
    }
    EXPECT_EQ(entries(dir.path()).size(), 2);

    FileReplacement left(dir.file(name));
    ASSERT_TRUE(left.begin());
    ASSERT_TRUE(left.write(kNew));
    const QStringList during = entries(dir.path());
    ASSERT_EQ(during.size(), 3);
    // A leftover of the program that ended here is a temporary of a PDF.
    const QString temporary = during.filter(QStringLiteral(".qta-")).value(0);
    EXPECT_LE(QFile::encodeName(temporary).size(), 235) << temporary.toStdString();
    EXPECT_TRUE(isReplacementTemporaryName(temporary)) << temporary.toStdString();
    EXPECT_TRUE(temporary.contains(QStringLiteral(".pdf.qta-"))) << temporary.toStdString();
}

// A compartment the form opens for entry gets an empty file; a file that appeared
// meanwhile is never emptied, and a folder that is not there is said.
TEST(FileReplace, AnEmptyFileIsMadeOnlyWhereNothingIs)
{
    TestDir dir;
    QString error;
    ASSERT_TRUE(createEmptyFile(dir.file(QStringLiteral("3.yrd")), &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("3.yrd"))).isFile());
    EXPECT_EQ(QFileInfo(dir.file(QStringLiteral("3.yrd"))).size(), 0);

    const QString existing = dir.write(QStringLiteral("4.yrd"), kOld);
    EXPECT_TRUE(createEmptyFile(existing));
    EXPECT_EQ(TestDir::read(existing), kOld);

    EXPECT_FALSE(createEmptyFile(dir.file(QStringLiteral("missing/5.yrd")), &error));
    EXPECT_EQ(error, fileErrorReason(ENOENT));
}

// A write that really fails, as on a full disk: the old file stays byte for byte,
// nothing is left beside it and the reason is the system's.
TEST(FileReplace, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    struct Case {
        const char *name;
        bool existing;
    };
    for (const Case &c : {Case{"over an existing file", true}, Case{"of a new file", false}}) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        const QString path = c.existing ? dir.write(QStringLiteral("notes.dbf"), kOld) : dir.file(QStringLiteral("notes.dbf"));
        QString error;
        bool written = true;
        {
            FileSizeLimit limit(kNew.size() - 1);
            written = replaceFileContents(path, kNew, &error);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(error, fileErrorReason(EFBIG));
        EXPECT_EQ(QFileInfo::exists(path), c.existing);
        if (c.existing) {
            EXPECT_EQ(TestDir::read(path), kOld);
        }
        EXPECT_EQ(entries(dir.path()).size(), c.existing ? 1 : 0);
    }
}

TEST(FileReplace, AWriterOfItsOwnIsCheckedForItsSize)
{
    TestDir dir;
    const QString path = dir.write(QStringLiteral("imoti.dbf"), kOld);
    {
        FileReplacement file(path);
        ASSERT_TRUE(file.begin());
        QFile own(file.temporaryPath());
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write(kNew.left(100));
        own.close();
        EXPECT_FALSE(file.commit(kNew.size()));
        EXPECT_EQ(file.errorString(), QStringLiteral("записани са 100 от %1 байта").arg(kNew.size()));
    }
    EXPECT_EQ(TestDir::read(path), kOld);
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("imoti.dbf")});

    FileReplacement file(path);
    ASSERT_TRUE(file.begin());
    QFile own(file.temporaryPath());
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write(kNew);
    own.close();
    ASSERT_TRUE(file.commit(kNew.size())) << file.errorString().toStdString();
    EXPECT_EQ(TestDir::read(path), kNew);
}

TEST(FileReplace, ASymbolicLinkStaysALinkToTheNewContents)
{
    TestDir dir;
    const QString real = dir.write(QStringLiteral("data/12.yrd"), kOld);
    const QString link = dir.file(QStringLiteral("12.yrd"));
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(replaceFileContents(link, kNew));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(TestDir::read(real), kNew);
    EXPECT_EQ(entries(dir.file(QStringLiteral("data"))), QStringList{QStringLiteral("12.yrd")});
}

TEST(FileReplace, RefusesWhatARenameWouldBreakOrCannotWrite)
{
    struct Case {
        const char *name;
        QString (*make)(const TestDir &dir);
        const char *reasonPart;
    };
    const Case cases[] = {
        {"a file with a second name",
         [](const TestDir &dir) {
             const QString path = dir.write(QStringLiteral("12.yrd"), kOld);
             link(QFile::encodeName(path).constData(), QFile::encodeName(dir.file(QStringLiteral("copy.yrd"))).constData());
             return path;
         },
         "твърди връзки"},
        {"a FIFO",
         [](const TestDir &dir) {
             const QString path = dir.file(QStringLiteral("12.yrd"));
             mkfifo(QFile::encodeName(path).constData(), 0644);
             return path;
         },
         "не е обикновен файл"},
        {"a missing folder", [](const TestDir &dir) { return dir.file(QStringLiteral("0/12.yrd")); },
         "няма такъв файл"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        const QString path = c.make(dir);
        const QStringList before = entries(dir.path());
        QString error;
        EXPECT_FALSE(replaceFileContents(path, kNew, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reasonPart))) << error.toStdString();
        EXPECT_EQ(entries(dir.path()), before);
        for (const QString &name : before) {
            if (QFileInfo(dir.file(name)).isFile()) {
                EXPECT_EQ(TestDir::read(dir.file(name)), kOld);
            }
        }
    }
}

// Root gives the file to another user; another user gives it to another of its groups
// where it has one, and keeps it its own at least.
// Also in a group, where another file's old one, of another owner and mode, may be
// written over for it.
TEST(FileReplace, ARewrittenFileKeepsItsOwnerGroupAndMode)
{
    for (const bool inGroup : {false, true}) {
        SCOPED_TRACE(inGroup ? "a group" : "one file");
        TestDir dir;
        const QString own = dir.write(QStringLiteral("11.yrd"), kOld);
        const QString path = dir.write(QStringLiteral("12.yrd"), kOld);
        uid_t owner = geteuid();
        gid_t group = getegid();
        if (owner == 0) {
            owner = 4321;
            group = 4322;
        } else {
            gid_t groups[64];
            const int count = getgroups(64, groups);
            for (int i = 0; i < count; ++i) {
                if (groups[i] != group) {
                    group = groups[i];
                    break;
                }
            }
        }
        ASSERT_EQ(chown(QFile::encodeName(path).constData(), owner, group), 0);
        chmod(QFile::encodeName(path).constData(), 0604);
        chmod(QFile::encodeName(own).constData(), 0640);
        if (inGroup) {
            FileReplaceGroup files(1);
            ASSERT_TRUE(files.add(own, kNew) && files.add(path, kNew) && files.commit()) << files.errorString().toStdString();
        } else {
            ASSERT_TRUE(replaceFileContents(own, kNew) && replaceFileContents(path, kNew));
        }
        const struct stat st = statOf(path);
        EXPECT_EQ(st.st_uid, owner);
        EXPECT_EQ(st.st_gid, group);
        EXPECT_EQ(st.st_mode & 07777, 0604u);
        const struct stat ownSt = statOf(own);
        EXPECT_EQ(ownSt.st_uid, geteuid());
        EXPECT_EQ(ownSt.st_gid, getegid());
        EXPECT_EQ(ownSt.st_mode & 07777, 0640u);
        EXPECT_EQ(TestDir::read(path), kNew);
    }
}

TEST(FileReplace, AReadOnlyFileIsNotReplaced)
{
    TestDir dir;
    const QString path = dir.write(QStringLiteral("12.yrd"), kOld);
    chmod(QFile::encodeName(path).constData(), 0444);
    runAsUnprivilegedUser({dir.path()}, [&] {
        QString error;
        EXPECT_FALSE(replaceFileContents(path, kNew, &error));
        EXPECT_EQ(error, fileErrorReason(EACCES));
        EXPECT_EQ(TestDir::read(path), kOld);
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("12.yrd")});
    });
}

// The writer removes nothing but its own temporary. The sweep of a project folder
// removes what an interrupted replacement left, by the form of its name, and nothing
// of the user's that merely begins with "~", nor the names older programs used.
TEST(FileReplace, OnlyTheWritersOwnLeftoversAreSwept)
{
    TestDir dir;
    const QString path = dir.write(QStringLiteral("12.yrd"), kOld);
    const QStringList leftovers = {QStringLiteral("~12.yrd.qta-Ab12Cd~"), QStringLiteral("~13.yrd.qta-Qw34Er~"),
                                   QStringLiteral("~~imoti.dbf.qta-Ab12Cd~.qta-Xy98Zw~"),
                                   QStringLiteral("~old.zip.qta-Ab12Cd~.Xy98Zw")};
    const QStringList users = {QStringLiteral("~$letter.doc"),      QStringLiteral("~notes.txt"),
                               QStringLiteral("~out.csv"),          QStringLiteral("~out.csv.backup"),
                               QStringLiteral("~report.csv.backup"), QStringLiteral("~12.yrd.Ab12Cd"),
                               QStringLiteral("~imoti.dbf"),        QStringLiteral("~12.txt.qta-Ab12Cd~"),
                               QStringLiteral("~12.yrd.qta-Ab12~")};
    dir.write(QStringLiteral("imoti.dbf"), kOld);
    dir.write(QStringLiteral("out.csv"), kOld);
    for (const QString &name : leftovers + users)
        dir.write(name, "half");
    const QStringList before = entries(dir.path());

    ASSERT_TRUE(replaceFileContents(path, kNew));
    ASSERT_TRUE(replaceFileContents(dir.file(QStringLiteral("out.csv")), kNew));
    EXPECT_EQ(entries(dir.path()), before);

    const QStringList kinds = {QStringLiteral("yrd"), QStringLiteral("dbf"), QStringLiteral("zip")};
    EXPECT_EQ(sweepLeftoverTemporaries(dir.path(), kinds), leftovers.size());
    QStringList kept = before;
    for (const QString &name : leftovers)
        kept.removeAll(name);
    EXPECT_EQ(entries(dir.path()), kept);
    for (const QString &name : users)
        EXPECT_EQ(TestDir::read(dir.file(name)), "half") << name.toStdString();
}

// A sweep, by this process or another (a second program opening the project), passes
// over a folder while a replacement in it is being written; the replacement completes.
TEST(FileReplace, ASweepPassesOverAFolderAWriterHolds)
{
    TestDir dir;
    const QString path = dir.write(QStringLiteral("12.yrd"), kOld);
    const QString leftover = dir.write(QStringLiteral("~13.yrd.qta-Qw34Er~"), "half");
    const QStringList kinds = {QStringLiteral("yrd")};
    FileReplacement file(path);
    ASSERT_TRUE(file.begin());
    ASSERT_TRUE(file.write(kNew));
    EXPECT_EQ(sweepLeftoverTemporaries(dir.path(), kinds), 0);
    const pid_t child = fork();
    if (child == 0)
        _exit(sweepLeftoverTemporaries(dir.path(), kinds));
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(QFileInfo::exists(file.temporaryPath()));
    ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
    EXPECT_EQ(TestDir::read(path), kNew);
    // With the writer done, the leftover goes.
    EXPECT_EQ(sweepLeftoverTemporaries(dir.path(), kinds), 1);
    EXPECT_FALSE(QFileInfo::exists(leftover));
}

// A rename that fails (something put a folder in the target's place meanwhile) is a
// failed write: said, with the old file untouched and no temporary left; in a group too,
// which puts files in place by exchanging names.
TEST(FileReplace, AFailedRenameIsAFailedWrite)
{
    for (const bool inGroup : {false, true}) {
        SCOPED_TRACE(inGroup ? "a group" : "one file");
        TestDir dir;
        const QString path = dir.write(QStringLiteral("12.yrd"), kOld);
        const QString aside = dir.file(QStringLiteral("aside.yrd"));
        FileReplacement file(path);
        FileReplaceGroup group;
        QString error;
        if (inGroup)
            ASSERT_TRUE(group.add(path, kNew));
        else
            ASSERT_TRUE(file.begin() && file.write(kNew));
        ASSERT_TRUE(QFile::rename(path, aside));
        dir.write(QStringLiteral("12.yrd/inside"), "x");
        EXPECT_FALSE(inGroup ? group.commit() : file.commit());
        EXPECT_FALSE((inGroup ? group.errorString() : file.errorString()).isEmpty());
        EXPECT_EQ(TestDir::read(aside), kOld);
        EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("12.yrd"), QStringLiteral("aside.yrd")}));
        EXPECT_EQ(entries(path), QStringList{QStringLiteral("inside")});
    }
}

QByteArray numbered(int i)
{
    return kNew + QByteArray::number(i);
}

// Files written in groups: every file takes its new contents, nothing is left beside
// them, and the groups are as large as asked.
TEST(FileReplaceGroup, WritesEveryFileOfEveryGroup)
{
    TestDir dir;
    QStringList paths;
    for (int i = 0; i < 7; ++i)
        paths.append(dir.write(QStringLiteral("%1/%2.yrd").arg(i % 2).arg(i), kOld));
    FileReplaceGroup group(3);
    for (int i = 0; i < paths.size(); ++i) {
        ASSERT_TRUE(group.add(paths[i], numbered(i))) << group.errorString().toStdString();
        // A full group is committed at once; the rest waits for commit().
        EXPECT_EQ(group.committed(), (i + 1) / 3 * 3);
    }
    ASSERT_TRUE(group.commit());
    EXPECT_EQ(group.committed(), 7);
    EXPECT_EQ(group.failedIndex(), -1);
    for (int i = 0; i < paths.size(); ++i)
        EXPECT_EQ(TestDir::read(paths[i]), numbered(i));
    EXPECT_EQ(entries(dir.file(QStringLiteral("0"))).size(), 4);
    EXPECT_EQ(entries(dir.file(QStringLiteral("1"))).size(), 3);
}

// A file that cannot be written (the disk full at the fourth file, or a FIFO at its
// name): the files before it are written, it and the rest keep their old contents, and
// the group says which file and why.
TEST(FileReplaceGroup, StopsAtTheFirstFileThatCannotBeWritten)
{
    const QByteArray big = kNew.repeated(4);
    struct Case {
        const char *name;
        bool fifo;
        const char *reasonPart;
    };
    for (const Case &c : {Case{"a full disk", false, nullptr}, Case{"a FIFO", true, "не е обикновен файл"}}) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        QStringList paths;
        for (int i = 0; i < 6; ++i)
            paths.append(dir.write(QStringLiteral("%1.yrd").arg(i), kOld));
        if (c.fifo) {
            QFile::remove(paths[3]);
            ASSERT_EQ(mkfifo(QFile::encodeName(paths[3]).constData(), 0600), 0);
        }
        FileReplaceGroup group(4);
        {
            FileSizeLimit limit(c.fifo ? RLIM_INFINITY : rlim_t(big.size() - 1));
            for (int i = 0; i < 6; ++i) {
                const bool added = group.add(paths[i], i == 3 && !c.fifo ? big : numbered(i));
                EXPECT_EQ(added, i < 3) << i;
            }
            EXPECT_FALSE(group.commit());
        }
        EXPECT_EQ(group.failedIndex(), 3);
        EXPECT_EQ(group.failedPath(), paths[3]);
        EXPECT_EQ(group.committed(), 3);
        EXPECT_TRUE(group.errorString().contains(
            c.reasonPart ? QString::fromUtf8(c.reasonPart) : fileErrorReason(EFBIG)))
            << group.errorString().toStdString();
        for (int i = 0; i < 6; ++i) {
            if (i == 3 && c.fifo)
                continue;
            EXPECT_EQ(TestDir::read(paths[i]), i < 3 ? numbered(i) : kOld) << i;
        }
        EXPECT_EQ(entries(dir.path()).size(), 6);
    }
}

// A file with a second name, as a snapshot backup makes it, is replaced when asked:
// the other name keeps the old contents.
TEST(FileReplaceGroup, AFileWithOtherNamesIsReplacedWhenAsked)
{
    TestDir dir;
    const QString path = dir.write(QStringLiteral("12.yrd"), kOld);
    const QString snapshot = dir.file(QStringLiteral("snapshot.yrd"));
    ASSERT_EQ(link(QFile::encodeName(path).constData(), QFile::encodeName(snapshot).constData()), 0);
    FileReplaceGroup refused;
    EXPECT_FALSE(refused.add(path, kNew));
    EXPECT_TRUE(refused.errorString().contains(QStringLiteral("твърди връзки")));
    EXPECT_EQ(TestDir::read(path), kOld);

    FileReplaceGroup group;
    group.allowOtherNames();
    ASSERT_TRUE(group.add(path, kNew));
    ASSERT_TRUE(group.commit()) << group.errorString().toStdString();
    EXPECT_EQ(TestDir::read(path), kNew);
    EXPECT_EQ(TestDir::read(snapshot), kOld);
    EXPECT_EQ(statOf(path).st_nlink, 1u);
}

// A group writes the old files it replaced over as the temporaries of later files
// instead of freeing their blocks: each file still ends with its own contents, whatever
// the sizes of the old file and of the new contents (within a block, across blocks,
// empty), with its own mode, and no old file is left beside them.
TEST(FileReplaceGroup, OldFilesWrittenOverForLaterFilesLeaveEachItsOwnContents)
{
    const std::vector<std::pair<int, int>> sizes{{10000, 700},  {700, 10000}, {4096, 4096}, {4097, 4095}, {4095, 4097},
                                                 {0, 3500},     {3500, 0},    {8192, 1},    {1, 8192},    {65536, 4096},
                                                 {4096, 65536}, {700, 700}};
    // Each file's own mode, which an old file of another written over for it must not keep.
    const auto modeOf = [](size_t i) { return mode_t(i % 2 ? 0640 : 0604); };
    const auto contents = [](char letter, int size, int i) {
        QByteArray bytes(size, letter);
        if (size > 0)
            bytes[size - 1] = char('0' + i % 10);
        return bytes;
    };
    TestDir dir;
    QStringList paths;
    std::set<ino_t> oldFiles;
    for (size_t i = 0; i < sizes.size(); ++i) {
        paths.append(dir.write(QStringLiteral("%1/%2.yrd").arg(i % 3).arg(i), contents('o', sizes[i].first, int(i))));
        ASSERT_EQ(chmod(QFile::encodeName(paths.last()).constData(), modeOf(i)), 0);
        oldFiles.insert(statOf(paths.last()).st_ino);
    }
    FileReplaceGroup group(2);
    for (size_t i = 0; i < sizes.size(); ++i)
        ASSERT_TRUE(group.add(paths[int(i)], contents('n', sizes[i].second, int(i)))) << group.errorString().toStdString();
    ASSERT_TRUE(group.commit()) << group.errorString().toStdString();
    int writtenOver = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(TestDir::read(paths[int(i)]), contents('n', sizes[i].second, int(i))) << i;
        const struct stat st = statOf(paths[int(i)]);
        EXPECT_EQ(st.st_mode & 07777, modeOf(i)) << i;
        writtenOver += oldFiles.count(st.st_ino) ? 1 : 0;
    }
    EXPECT_GT(writtenOver, 0);
    for (const QString &folder : {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")})
        EXPECT_EQ(entries(dir.file(folder)).size(), 4u) << folder.toStdString();
}

// The old contents that a snapshot's name keeps are never written over for a later
// file.
TEST(FileReplaceGroup, AnOldFileWithOtherNamesIsNeverWrittenOver)
{
    TestDir dir;
    QStringList paths;
    for (int i = 0; i < 6; ++i)
        paths.append(dir.write(QStringLiteral("%1.yrd").arg(i), kOld));
    const QString snapshot = dir.file(QStringLiteral("snapshot.yrd"));
    ASSERT_EQ(link(QFile::encodeName(paths[0]).constData(), QFile::encodeName(snapshot).constData()), 0);
    FileReplaceGroup group(1);
    group.allowOtherNames();
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(group.add(paths[i], numbered(i))) << group.errorString().toStdString();
    ASSERT_TRUE(group.commit());
    EXPECT_EQ(TestDir::read(snapshot), kOld);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(TestDir::read(paths[i]), numbered(i)) << i;
    EXPECT_EQ(entries(dir.path()).size(), 7);
}

// A program that opened a file before a group replaced it goes on reading the old
// contents: that old file is not written over for a later file while it is open.
TEST(FileReplaceGroup, AnOldFileStillOpenIsNeverWrittenOver)
{
    TestDir dir;
    QStringList paths;
    for (int i = 0; i < 4; ++i)
        paths.append(dir.write(QStringLiteral("%1.yrd").arg(i), kOld));
    const int reader = open(QFile::encodeName(paths[0]).constData(), O_RDONLY);
    ASSERT_GE(reader, 0);
    FileReplaceGroup group(1);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(group.add(paths[i], numbered(i))) << group.errorString().toStdString();
    ASSERT_TRUE(group.commit());
    QByteArray seen(kOld.size() + 1, '\0');
    EXPECT_EQ(pread(reader, seen.data(), size_t(seen.size()), 0), kOld.size());
    seen.resize(kOld.size());
    EXPECT_EQ(seen, kOld);
    close(reader);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(TestDir::read(paths[i]), numbered(i)) << i;
    EXPECT_EQ(entries(dir.path()).size(), 4);
}

// A run killed at any moment leaves each file old or complete-new, and only the
// writer's own temporaries beside them, which the next sweep removes.
TEST(FileReplaceGroup, AKilledRunLeavesEveryFileOldOrNew)
{
    for (const int killAfter : {0, 2, 4, 5}) {
        SCOPED_TRACE(killAfter);
        TestDir dir;
        QStringList paths;
        for (int i = 0; i < 6; ++i)
            paths.append(dir.write(QStringLiteral("%1.yrd").arg(i), kOld));
        const pid_t child = fork();
        if (child == 0) {
            FileReplaceGroup group(4);
            for (int i = 0; i < 6; ++i) {
                if (i == killAfter)
                    raise(SIGKILL);
                group.add(paths[i], numbered(i));
            }
            raise(SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        for (int i = 0; i < 6; ++i) {
            const QByteArray bytes = TestDir::read(paths[i]);
            EXPECT_TRUE(bytes == kOld || bytes == numbered(i)) << i;
            // The first group of four was committed before a kill after it.
            EXPECT_EQ(bytes == numbered(i), killAfter >= 4 && i < 4) << i;
        }
        sweepLeftoverTemporaries(dir.path(), {QStringLiteral("yrd")});
        EXPECT_EQ(entries(dir.path()).size(), 6);
    }
}

// A disk that cannot write the data back fails the sync, not the write: each sync the
// writer makes, made to fail, is a failed write that leaves the old files and nothing
// beside them. The sync after a group's renames can no longer keep the old files, but
// it is a failed write all the same, of the files it should have made lasting.
TEST(FileReplaceSync, EveryFailedSyncIsAFailedWrite)
{
    const QString reason = fileErrorReason(EIO);
    struct Case {
        const char *name;
        SyncFailure::Call call;
        int passing;
        std::function<bool(const QStringList &paths, QString &error)> write;
        bool oldKept;
        int failedIndex; // of a group: its first file not committed
    };
    int groupFailedIndex = -1;
    int groupCommitted = -1;
    // Three files in groups of two: a sync of the data and one of the exchanged names
    // after the first two, then the same for the third at commit().
    const auto group = [&](const QStringList &paths, QString &error) {
        FileReplaceGroup files(2);
        for (int i = 0; i < paths.size(); ++i) {
            if (!files.add(paths[i], numbered(i)))
                break;
        }
        const bool committed = files.commit();
        error = files.errorString();
        groupFailedIndex = files.failedIndex();
        groupCommitted = files.committed();
        return committed;
    };
    const Case cases[] = {
        {"one file's data", SyncFailure::Call::Fsync, 0,
         [](const QStringList &paths, QString &error) { return replaceFileContents(paths.last(), kNew, &error); }, true,
         -1},
        {"a writer of its own", SyncFailure::Call::Fsync, 0,
         [](const QStringList &paths, QString &error) {
             FileReplacement file(paths.last());
             EXPECT_TRUE(file.begin());
             QFile own(file.temporaryPath());
             EXPECT_TRUE(own.open(QIODevice::WriteOnly) && own.write(kNew) == kNew.size());
             own.close();
             const bool committed = file.commit(kNew.size());
             error = file.errorString();
             return committed;
         },
         true, -1},
        {"a table's own temporary", SyncFailure::Call::Fsync, 0,
         [](const QStringList &paths, QString &error) {
             const QString temporary = paths.last() + QStringLiteral(".new");
             QFile own(temporary);
             EXPECT_TRUE(own.open(QIODevice::WriteOnly) && own.write(kNew) == kNew.size());
             own.close();
             const bool renamed = renameIntoPlace(temporary, paths.last(), &error);
             QFile::remove(temporary);
             return renamed;
         },
         true, -1},
        {"a group's data", SyncFailure::Call::Syncfs, 0, group, true, 0},
        {"a group's first renames, and then all", SyncFailure::Call::Syncfs, 1, group, true, 2},
        // The third file is in place, but not known to be on the disk.
        {"a group's last renames", SyncFailure::Call::Syncfs, 3, group, false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        QStringList paths;
        for (int i = 0; i < 3; ++i)
            paths.append(dir.write(QStringLiteral("%1.yrd").arg(i), kOld));
        QString error;
        bool written = true;
        int failed = 0;
        {
            SyncFailure sync(c.call, c.passing);
            written = c.write(paths, error);
            failed = sync.failed();
        }
        EXPECT_GE(failed, 1);
        EXPECT_FALSE(written);
        EXPECT_TRUE(error.contains(reason)) << error.toStdString();
        EXPECT_EQ(TestDir::read(paths.last()), c.oldKept ? kOld : numbered(2));
        if (c.failedIndex >= 0) {
            EXPECT_EQ(groupFailedIndex, c.failedIndex);
            EXPECT_EQ(groupCommitted, c.failedIndex);
        }
        EXPECT_EQ(entries(dir.path()).size(), 3) << entries(dir.path()).join(u' ').toStdString();
    }
}

// A writer that made its new contents from what it read gives a check, asked once the new
// contents are on the disk, at the last moment before the rename: another program that
// writes the file meanwhile (here right after the sync, which may take seconds on a
// stick) keeps its write, and the replacement fails with the check's reason.
TEST(FileReplaceSync, AWriteAfterTheSyncIsSeenBeforeTheRename)
{
    const QByteArray other = QByteArray("written in place by another program\r\n").repeated(30);
    struct Case {
        const char *name;
        std::function<bool(const QString &path, const ReplaceCheck &check, QString &error)> write;
    };
    const Case cases[] = {
        {"contents in memory",
         [](const QString &path, const ReplaceCheck &check, QString &error) {
             return replaceFileContents(path, kNew, &error, check);
         }},
        {"a writer of its own",
         [](const QString &path, const ReplaceCheck &check, QString &error) {
             FileReplacement file(path);
             EXPECT_TRUE(file.begin());
             QFile own(file.temporaryPath());
             EXPECT_TRUE(own.open(QIODevice::WriteOnly) && own.write(kNew) == kNew.size());
             own.close();
             const bool committed = file.commit(kNew.size(), check);
             error = file.errorString();
             return committed;
         }},
        {"a table's own temporary",
         [](const QString &path, const ReplaceCheck &check, QString &error) {
             const QString temporary = path + QStringLiteral(".new");
             QFile own(temporary);
             EXPECT_TRUE(own.open(QIODevice::WriteOnly) && own.write(kNew) == kNew.size());
             own.close();
             const bool renamed = renameIntoPlace(temporary, path, &error, check);
             QFile::remove(temporary);
             return renamed;
         }},
        {"a group",
         [](const QString &path, const ReplaceCheck &check, QString &error) {
             FileReplaceGroup files;
             const bool committed = files.add(path, kNew, check) && files.commit();
             error = files.errorString();
             return committed;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool otherWrites : {false, true}) {
            TestDir dir;
            const QString path = dir.write(QStringLiteral("1.yrd"), kOld);
            bool changed = !otherWrites;
            int writes = 0;
            QString error;
            bool written = false;
            {
                AfterSync afterSync([&](const std::string &) {
                    if (!otherWrites || writes++ > 0)
                        return;
                    QFile file(path);
                    ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.write(other) == other.size());
                });
                written = c.write(path, unchangedSinceRead(path, kOld, &changed), error);
            }
            EXPECT_EQ(changed, otherWrites);
            EXPECT_EQ(written, !otherWrites) << error.toStdString();
            EXPECT_EQ(TestDir::read(path), otherWrites ? other : kNew);
            if (otherWrites) {
                EXPECT_EQ(writes, 1);
                EXPECT_EQ(error, QStringLiteral("файлът е променен, след като операцията го прочете"));
            }
            EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("1.yrd")});
        }
    }
}

// Another process that opens a file while the writer holds its lease breaks the lease
// with SIGIO, a file past the size limit brings SIGXFSZ, and a write to a pipe whose
// reader has gone brings SIGPIPE: none may end the program. Checked in a child that has done nothing about either signal before it
// writes (the program's start does; the writer makes sure); the size limit makes the
// write fail as a full disk would.
TEST(FileReplace, NeitherALeaseBreakNorTheSizeLimitNorAClosedPipeEndsTheProgram)
{
    TestDir dir;
    const QString path = dir.write(QStringLiteral("1.yrd"), kOld);
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGIO, SIG_DFL);
        signal(SIGXFSZ, SIG_DFL);
        signal(SIGPIPE, SIG_DFL);
        // A group reuses the old file of its first as its second's temporary, under a lease.
        FileReplaceGroup group(1);
        if (!group.add(path, kNew) || !group.add(path, numbered(1)) || !group.commit())
            _exit(2);
        raise(SIGIO);
        raise(SIGPIPE);
        rlimit limit{rlim_t(kNew.size() - 1), RLIM_INFINITY};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = rlim_t(kNew.size() - 1);
        setrlimit(RLIMIT_FSIZE, &limit);
        QString error;
        if (replaceFileContents(path, kNew, &error) || error != QStringLiteral("файлът е твърде голям"))
            _exit(3);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    EXPECT_EQ(TestDir::read(path), numbered(1));
}
