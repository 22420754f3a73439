#include "platform/FileReplace.h"
#include "support/FileSizeLimit.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/types.h>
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
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ENOENT)));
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
        EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(EFBIG)));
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
         "No such file"},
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

TEST(FileReplace, ARewrittenFileKeepsItsOwnerAndGroup)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    TestDir dir;
    const QString path = dir.write(QStringLiteral("12.yrd"), kOld);
    ASSERT_EQ(chown(QFile::encodeName(path).constData(), 4321, 4322), 0);
    chmod(QFile::encodeName(path).constData(), 0604);
    ASSERT_TRUE(replaceFileContents(path, kNew));
    const struct stat st = statOf(path);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

TEST(FileReplace, AReadOnlyFileIsNotReplaced)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    TestDir dir;
    const QString path = dir.write(QStringLiteral("12.yrd"), kOld);
    chmod(QFile::encodeName(path).constData(), 0444);
    QString error;
    EXPECT_FALSE(replaceFileContents(path, kNew, &error));
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(EACCES)));
    EXPECT_EQ(TestDir::read(path), kOld);
}

// What a killed run leaves is removed by the next write of the same file, or by a sweep
// of the folder; files of the user that merely begin with "~" stay.
TEST(FileReplace, RemovesOnlyTheTemporariesOfAnInterruptedRun)
{
    TestDir dir;
    const QString path = dir.write(QStringLiteral("12.yrd"), kOld);
    dir.write(QStringLiteral("~12.yrd.Ab12Cd"), "half");
    dir.write(QStringLiteral("~12.yrd.Ab12Cd.Xy98Zw"), "half");
    dir.write(QStringLiteral("~~12.yrd.Ab12Cd.Xy98Zw"), "half");
    dir.write(QStringLiteral("~13.yrd.Qw34Er"), "half");
    dir.write(QStringLiteral("imoti.dbf"), kOld);
    dir.write(QStringLiteral("~imoti.dbf"), "half");
    dir.write(QStringLiteral("~$letter.doc"), "user");
    dir.write(QStringLiteral("~notes.txt"), "user");
    dir.write(QStringLiteral("~plan.dbf"), "user"); // no plan.dbf beside it

    ASSERT_TRUE(replaceFileContents(path, kNew));
    EXPECT_EQ(entries(dir.path()),
              (QStringList{QStringLiteral("12.yrd"), QStringLiteral("imoti.dbf"), QStringLiteral("~$letter.doc"),
                           QStringLiteral("~13.yrd.Qw34Er"), QStringLiteral("~imoti.dbf"), QStringLiteral("~notes.txt"),
                           QStringLiteral("~plan.dbf")}));

    EXPECT_EQ(sweepLeftoverTemporaries(dir.path(), {QStringLiteral("yrd"), QStringLiteral("dbf")}), 2);
    EXPECT_EQ(entries(dir.path()),
              (QStringList{QStringLiteral("12.yrd"), QStringLiteral("imoti.dbf"), QStringLiteral("~$letter.doc"),
                           QStringLiteral("~notes.txt"), QStringLiteral("~plan.dbf")}));
    EXPECT_EQ(TestDir::read(dir.file(QStringLiteral("imoti.dbf"))), kOld);
}
