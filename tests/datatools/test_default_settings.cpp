#include "support/TestFiles.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// The build's own step (qta-mktables --settings, as data/CMakeLists.txt runs it): the
// program folder gets the defaults where it has no "settings.ini", and a user's own file,
// in any spelling of its name, stays byte for byte with no second file beside it.
TEST(DefaultSettingsShipping, MadeWhereNoneIsAndAUsersOwnFileKept)
{
    const struct {
        const char *name;   // the user's file in the program folder; empty: none
        QByteArray content;
    } cases[] = {
        {"", {}},
        {"settings.ini", QByteArray("[Последно отворен]\r\nпът=/home/user/gsu\r\n").append('\0').append("\xE0\xE1")},
        {"Settings.INI", QByteArray("; my own\r\n")},
        {"settings.ini", QByteArray()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        const QString programDir = dir.file(QStringLiteral("bin"));
        ASSERT_TRUE(QDir().mkpath(programDir));
        const QString defaults = dir.file(QStringLiteral("settings-defaults.ini"));
        const bool own = *c.name != '\0';
        if (own)
            dir.write(QStringLiteral("bin/") + QString::fromLatin1(c.name), c.content);

        QProcess tool;
        tool.start(QStringLiteral(QTA_MKTABLES), {programDir, QStringLiteral("--settings"), defaults});
        ASSERT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

        const QByteArray shipped = TestDir::read(defaults);
        ASSERT_FALSE(shipped.isEmpty());
        const QStringList files = QDir(programDir).entryList(QDir::Files | QDir::Hidden);
        if (own) {
            EXPECT_EQ(files, QStringList{QString::fromLatin1(c.name)});
            EXPECT_EQ(TestDir::read(QDir(programDir).filePath(QString::fromLatin1(c.name))), c.content);
        } else {
            EXPECT_EQ(files, QStringList{QStringLiteral("settings.ini")});
            EXPECT_EQ(TestDir::read(QDir(programDir).filePath(QStringLiteral("settings.ini"))), shipped);
            EXPECT_TRUE(shipped.contains("[")) << shipped.toStdString();
        }
    }
}

} // namespace
