#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QByteArray win(const QString &text)
{
    return codepage::encodeWin1251(text);
}

} // namespace

TEST(IniFile, ReadsCyrillicSectionsAndKeysWithoutCase)
{
    TestDir dir;
    const QString path = dir.write(QStringLiteral("settings.ini"),
        win(QStringLiteral("[Последно отворен]\r\nПроект=/data/проект\r\n[Цветове]\r\nетаж 3 фон=255\r\n")));
    IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("последно ОТВОРЕН"), QStringLiteral("проект")), QStringLiteral("/data/проект"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("ЦВЕТОВЕ"), QStringLiteral("Етаж 3 Фон"), 0), 255);
}

TEST(IniFile, DefaultsForMissingAndNonNumericValues)
{
    IniFile ini;
    ini.parse(QStringLiteral("[a]\nn=12x\nm= 7 \nh=$1F\nf=2,5\nb=0\n"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("a"), QStringLiteral("n"), 3), 3);
    EXPECT_EQ(ini.readInteger(QStringLiteral("a"), QStringLiteral("m"), 3), 7);
    EXPECT_EQ(ini.readInteger(QStringLiteral("a"), QStringLiteral("h"), 3), 31);
    EXPECT_EQ(ini.readInteger(QStringLiteral("a"), QStringLiteral("none"), 3), 3);
    EXPECT_EQ(ini.readInteger(QStringLiteral("b"), QStringLiteral("n"), -1), -1);
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("a"), QStringLiteral("f"), 0), 2.5);
    EXPECT_FALSE(ini.readBool(QStringLiteral("a"), QStringLiteral("b"), true));
    EXPECT_TRUE(ini.readBool(QStringLiteral("a"), QStringLiteral("x"), true));
    EXPECT_EQ(ini.readString(QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST(IniFile, RoundTripKeepsUnknownSectionsInOrder)
{
    TestDir dir;
    const QString original = QStringLiteral(
        "; comment first\r\n[Настройки]\r\nA=1\r\nstray line\r\n[Чужда]\r\nX=y\r\n\r\n[Проекти]\r\n1=/a\r\n");
    const QString path = dir.write(QStringLiteral("s.ini"), win(original));
    IniFile ini(path);
    ini.writeInteger(QStringLiteral("настройки"), QStringLiteral("a"), 2);
    ini.writeString(QStringLiteral("Настройки"), QStringLiteral("Б"), QStringLiteral("нов"));
    ini.writeString(QStringLiteral("Нова"), QStringLiteral("K"), QStringLiteral("v"));
    QString error;
    ASSERT_TRUE(ini.save(&error)) << error.toStdString();
    EXPECT_EQ(codepage::decodeWin1251(TestDir::read(path)),
        QStringLiteral("; comment first\r\n[Настройки]\r\nA=2\r\nstray line\r\nБ=нов\r\n[Чужда]\r\nX=y\r\n\r\n"
                       "[Проекти]\r\n1=/a\r\n[Нова]\r\nK=v\r\n"));
    IniFile again(path);
    EXPECT_EQ(again.sections(), (QStringList{QStringLiteral("Настройки"), QStringLiteral("Чужда"),
                                    QStringLiteral("Проекти"), QStringLiteral("Нова")}));
    EXPECT_EQ(again.readString(QStringLiteral("ЧУЖДА"), QStringLiteral("x")), QStringLiteral("y"));
}

TEST(IniFile, StrayLinesNoSectionsAndCrOnlyLineEnds)
{
    IniFile ini;
    ini.parse(QStringLiteral("orphan=1\rgarbage\r[s]\rk=v\r=noKey\r[broken\rk2=v2\r"));
    EXPECT_FALSE(ini.valueExists(QString(), QStringLiteral("orphan")));
    EXPECT_EQ(ini.readString(QStringLiteral("s"), QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_EQ(ini.readString(QStringLiteral("s"), QStringLiteral("k2")), QStringLiteral("v2"));
    EXPECT_EQ(ini.keys(QStringLiteral("s")), (QStringList{QStringLiteral("k"), QStringLiteral("k2")}));
    EXPECT_TRUE(ini.toText().startsWith(QStringLiteral("orphan=1\r\ngarbage\r\n[s]\r\n")));
}

TEST(IniFile, EraseSectionAndDeleteKey)
{
    IniFile ini;
    ini.parse(QStringLiteral("[Проекти]\n1=a\n2=b\n[x]\ny=1\n"));
    ini.deleteKey(QStringLiteral("проекти"), QStringLiteral("1"));
    EXPECT_EQ(ini.keys(QStringLiteral("Проекти")), QStringList{QStringLiteral("2")});
    ini.eraseSection(QStringLiteral("ПРОЕКТИ"));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("Проекти")));
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("x")));
}

TEST(IniFile, FailedWriteIsReported)
{
    TestDir dir;
    IniFile ini(dir.file(QStringLiteral("no/such/folder/settings.ini")));
    ini.writeString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
    QString error;
    EXPECT_FALSE(ini.save(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("settings.ini")));
}

TEST(IniFile, SaveLeavesNoTemporaryFiles)
{
    TestDir dir;
    IniFile ini(dir.file(QStringLiteral("project.ini")));
    ini.writeString(QStringLiteral("Информация"), QStringLiteral("Име"), QStringLiteral("Проект"));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("project.ini")});
}
