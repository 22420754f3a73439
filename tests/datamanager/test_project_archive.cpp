#include "core/app/AppState.h"
#include "core/app/Options.h"
#include "datamanager/ProjectArchive.h"
#include "platform/FileErrors.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <zip.h>

namespace {

// Every entry of an archive with its contents ("/" ending a folder's name).
QMap<QString, QByteArray> readArchive(const QString &path)
{
    QMap<QString, QByteArray> entries;
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    EXPECT_NE(archive, nullptr) << error;
    if (!archive)
        return entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        QByteArray data(qsizetype(stat.size), '\0');
        if (stat.size > 0) {
            zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
            EXPECT_EQ(zip_fread(file, data.data(), stat.size), zip_int64_t(stat.size));
            zip_fclose(file);
        }
        entries.insert(name, data);
    }
    zip_close(archive);
    return entries;
}

class ProjectArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        project = dir.file(QStringLiteral("Бяла"));
        dir.write(QStringLiteral("Бяла/project.ini"), "[x]\r\n");
        dir.write(QStringLiteral("Бяла/0/1.yrd"), QByteArray(700, '\x01'));
        dir.write(QStringLiteral("Бяла/imoti.dbf"), "table");
        dir.write(QStringLiteral("Бяла/archives/old.zip"), "an older archive");
    }

    TestDir dir;
    QString project;
};

TEST_F(ProjectArchiveTest, TheProjectIsReadBackUnderItsFolderName)
{
    const QString zip = dir.file(QStringLiteral("out.zip"));
    QStringList items;
    double last = 0;
    const ArchiveOutcome outcome = ArchiveProject(project, zip, {[&](const QString &name) { items.append(name); },
                                                                [&](double done) { last = done; }});
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(outcome.files, 3);
    EXPECT_DOUBLE_EQ(last, 1.0);
    const QMap<QString, QByteArray> entries = readArchive(zip);
    EXPECT_EQ(entries.keys(), (QStringList{QStringLiteral("Бяла/"), QStringLiteral("Бяла/0/"), QStringLiteral("Бяла/0/1.yrd"),
                                           QStringLiteral("Бяла/imoti.dbf"), QStringLiteral("Бяла/project.ini")}));
    EXPECT_EQ(entries.value(QStringLiteral("Бяла/0/1.yrd")), QByteArray(700, '\x01'));
    EXPECT_EQ(entries.value(QStringLiteral("Бяла/imoti.dbf")), QByteArray("table"));
    EXPECT_TRUE(items.contains(QStringLiteral("Бяла/imoti.dbf")));
}

TEST_F(ProjectArchiveTest, AnArchiveInsideTheProjectLeavesItselfOut)
{
    const QString zip = QDir(project).filePath(QStringLiteral("backup.zip"));
    ASSERT_TRUE(ArchiveProject(project, zip).ok);
    ASSERT_TRUE(ArchiveProject(project, zip).ok); // over the first one, still not inside
    const QMap<QString, QByteArray> entries = readArchive(zip);
    EXPECT_FALSE(entries.contains(QStringLiteral("Бяла/backup.zip")));
    EXPECT_TRUE(entries.contains(QStringLiteral("Бяла/project.ini")));
}

TEST_F(ProjectArchiveTest, AFailedArchiveLeavesNoFile)
{
    const QString zip = dir.file(QStringLiteral("no/such/folder/out.zip"));
    const ArchiveOutcome outcome = ArchiveProject(project, zip);
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.message.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(zip));
    EXPECT_TRUE(QDir(dir.file(QStringLiteral("no"))).isEmpty() || !QFileInfo::exists(dir.file(QStringLiteral("no"))));
}

// A file that cannot be read when the archive is written (here it is gone by then)
// fails the whole archive, in a sentence that names it, and an older file at the path
// stays as it was.
TEST_F(ProjectArchiveTest, AFileThatCannotBeReadFailsTheWholeArchive)
{
    const QString zip = dir.file(QStringLiteral("out.zip"));
    dir.write(QStringLiteral("out.zip"), "the previous archive");
    const QString imoti = QDir(project).filePath(QStringLiteral("imoti.dbf"));
    ArchiveProgress progress;
    progress.written = [&](double) { QFile::remove(imoti); };
    const ArchiveOutcome outcome = ArchiveProject(project, zip, progress);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, QStringLiteral("Файл %1 не може да бъде архивиран (%2)")
                                   .arg(imoti, fileErrorReason(ENOENT)));
    EXPECT_EQ(TestDir::read(zip), QByteArray("the previous archive"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.zip")});
}

// Only files and folders go in: a FIFO would make the archive wait for ever, and a link
// could carry a file from outside the project into it. Each is named in a line.
TEST_F(ProjectArchiveTest, OnlyFilesAndFoldersGoIn)
{
    const QString outside = dir.write(QStringLiteral("outside/secret.txt"), "not the project's");
    ASSERT_EQ(mkfifo(QFile::encodeName(QDir(project).filePath(QStringLiteral("pipe"))).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(outside, QDir(project).filePath(QStringLiteral("link.dbf"))));
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("outside")), QDir(project).filePath(QStringLiteral("linked"))));
    const QString zip = dir.file(QStringLiteral("out.zip"));
    const ArchiveOutcome outcome = ArchiveProject(project, zip);
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(readArchive(zip).keys(), (QStringList{QStringLiteral("Бяла/"), QStringLiteral("Бяла/0/"),
                                                    QStringLiteral("Бяла/0/1.yrd"), QStringLiteral("Бяла/imoti.dbf"),
                                                    QStringLiteral("Бяла/project.ini")}));
    QStringList skipped = outcome.skipped;
    skipped.sort();
    EXPECT_EQ(skipped, (QStringList{
                           QStringLiteral("Пропуснат файл %1, който не е обикновен файл").arg(QDir(project).filePath(QStringLiteral("pipe"))),
                           QStringLiteral("Пропусната символна връзка %1").arg(QDir(project).filePath(QStringLiteral("link.dbf"))),
                           QStringLiteral("Пропусната символна връзка %1").arg(QDir(project).filePath(QStringLiteral("linked"))),
                       }));
}

} // namespace

// The archive folder is kept in "settings.ini" (Windows-1251) only when the file can
// hold its name: a Greek letter would come back as "?", a folder that does not exist.
TEST(ArchiveSettings, AFolderTheSettingsCannotHoldIsNotStored)
{
    TestDir dir;
    const QString settings = dir.write(QStringLiteral("settings.ini"), QByteArray());
    const struct {
        const char *folder;
        bool stored;
    } cases[] = {{"архиви", true}, {"gr_Ωμέγα", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        ArchiveDir = dir.file(QString::fromUtf8(c.folder));
        ASSERT_TRUE(QDir().mkpath(ArchiveDir));
        ArchiveMethod = 2;
        ASSERT_TRUE(saveArchiveSettings(settings));
        const QString before = ArchiveDir;
        loadArchiveSettings(settings);
        EXPECT_EQ(ArchiveMethod, 2);
        EXPECT_FALSE(TestDir::read(settings).contains('?'));
        if (c.stored)
            EXPECT_EQ(ArchiveDir, before);
        else
            EXPECT_NE(ArchiveDir, before);
    }
    ArchiveDir.clear();
    ArchiveMethod = 1;
}
