#include "core/app/SettingsLocation.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The program folder as a system-wide install leaves it: the user may read it, not
// write it. As root (CI) the question is asked by a child that has become "nobody".
class SettingsLocation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every folder on the way must let "nobody" through.
        ASSERT_EQ(::chmod(QFile::encodeName(base.path()).constData(), 0777), 0);
        ASSERT_TRUE(QDir().mkpath(programDir));
        userDir = base.path() + QStringLiteral("/home/.config/QTA View");
    }
    void TearDown() override { ::chmod(QFile::encodeName(programDir).constData(), 0755); }

    void lockProgramFolder() const { ASSERT_EQ(::chmod(QFile::encodeName(programDir).constData(), 0555), 0); }

    // settingsFilePath as a user who cannot write the program folder asks it.
    QString askAsOrdinaryUser(bool installed = false) const
    {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            return QStringLiteral("<no pipe>");
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeEnds[0]);
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(1);
            const QByteArray answer = settingsFilePath(programDir, userDir, installed).toUtf8();
            const bool written = ::write(pipeEnds[1], answer.constData(), size_t(answer.size())) == answer.size();
            ::_exit(written ? 0 : 1);
        }
        ::close(pipeEnds[1]);
        QByteArray answer;
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            answer.append(buffer, n);
        ::close(pipeEnds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? QString::fromUtf8(answer) : QStringLiteral("<failed>");
    }

    TestDir base;
    QString programDir = base.path() + QStringLiteral("/share/qtaview");
    QString userDir;
};

const QByteArray kDefaults("[\xcd\xe0\xf1\xf2\xf0\xee\xe9\xea\xe8]\r\n\xea\xeb\xee\xed\xe8=1\r\n");

} // namespace

TEST_F(SettingsLocation, WritableProgramFolderKeepsItsOwnFile)
{
    const QString file = base.write(QStringLiteral("share/qtaview/Settings.ini"), kDefaults);
    EXPECT_EQ(settingsFilePath(programDir, userDir), file);
    ASSERT_EQ(::chmod(QFile::encodeName(programDir).constData(), 0777), 0);
    EXPECT_EQ(askAsOrdinaryUser(), file);
    // Nothing of the user's is made while the program folder serves.
    EXPECT_FALSE(QFileInfo::exists(userDir));
}

TEST_F(SettingsLocation, LockedProgramFolderGivesEachUserACopyOfItsDefaults)
{
    const QString programFile = base.write(QStringLiteral("share/qtaview/settings.ini"), kDefaults);
    lockProgramFolder();
    const QString userFile = userDir + QStringLiteral("/settings.ini");

    EXPECT_EQ(askAsOrdinaryUser(), userFile);
    EXPECT_EQ(TestDir::read(userFile), kDefaults);

    // The user's own settings stay his: a later start does not copy the defaults again.
    QFile changed(userFile);
    ASSERT_TRUE(changed.open(QIODevice::WriteOnly) && changed.write("[p]\r\nx=2\r\n") > 0);
    changed.close();
    EXPECT_EQ(askAsOrdinaryUser(), userFile);
    EXPECT_EQ(TestDir::read(userFile), QByteArray("[p]\r\nx=2\r\n"));
    EXPECT_EQ(TestDir::read(programFile), kDefaults);
}

TEST_F(SettingsLocation, LockedProgramFolderWithoutDefaultsGivesAnEmptyUserFolder)
{
    lockProgramFolder();
    const QString userFile = userDir + QStringLiteral("/settings.ini");
    EXPECT_EQ(askAsOrdinaryUser(), userFile);
    // The folder is there for the first write; the file comes with it, as a missing
    // "settings.ini" always has.
    EXPECT_TRUE(QFileInfo(userDir).isDir());
    EXPECT_FALSE(QFileInfo::exists(userFile));
}

// An installed program never writes its program folder, even for a user who may (root):
// each user, root too, keeps his own settings, made from the packager's defaults and
// never from another user's.
TEST_F(SettingsLocation, AnInstalledProgramKeepsEveryUsersSettingsInHisOwnFolder)
{
    const QString programFile = base.write(QStringLiteral("share/qtaview/settings.ini"), kDefaults);
    const QString userFile = userDir + QStringLiteral("/settings.ini");
    ASSERT_EQ(::chmod(QFile::encodeName(programDir).constData(), 0777), 0);
    EXPECT_EQ(settingsFilePath(programDir, userDir, true), userFile);
    EXPECT_EQ(TestDir::read(userFile), kDefaults);
    EXPECT_EQ(askAsOrdinaryUser(true), userFile);
    EXPECT_EQ(TestDir::read(programFile), kDefaults);
    // Without a folder of the user's there is no file to write.
    EXPECT_EQ(settingsFilePath(programDir, QString(), true), QString());
}
