/*
 * Tests for IniFile, which reads Windows-1251 settings text, finds sections and keys without
 * regard to case, and writes back only the lines it changed. Each test builds its input either as
 * bytes in a TestDir through win() or as text given straight to parse(). It then checks what the
 * read methods return, the exact bytes save() leaves on disk, and the cases where save() refuses
 * and leaves the file as it was. The refused cases are a file too large to read, a file with a
 * second hard link, and a missing folder. Loading from a fifo or a device must fail quickly.
 */
#include "platform/CodePage.h"
#include "platform/FileReplace.h"
#include "platform/IniFile.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Encodes text to Windows-1251 bytes with the codepage helper, so the files the tests write hold
// single-byte Cyrillic for IniFile to decode.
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
    // The lookup ignores case in Cyrillic too: "последно ОТВОРЕН" finds "[Последно отворен]", and
    // "Етаж 3 Фон" finds "етаж 3 фон".
    EXPECT_EQ(ini.readString(QStringLiteral("последно ОТВОРЕН"), QStringLiteral("проект")), QStringLiteral("/data/проект"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("ЦВЕТОВЕ"), QStringLiteral("Етаж 3 Фон"), 0), 255);
}

TEST(IniFile, DefaultsForMissingAndNonNumericValues)
{
    IniFile ini;
    // "12x" is not a number, so the default 3 comes back; " 7 " is trimmed to 7; "$1F" is read as
    // hex, 31; the comma in "2,5" reads as 2.5 for readFloat; and "0" reads as false for readBool.
    ini.parse(QStringLiteral("[a]\nn=12x\nm= 7 \nh=$1F\nf=2,5\nb=0\n"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("a"), QStringLiteral("n"), 3), 3);
    EXPECT_EQ(ini.readInteger(QStringLiteral("a"), QStringLiteral("m"), 3), 7);
    EXPECT_EQ(ini.readInteger(QStringLiteral("a"), QStringLiteral("h"), 3), 31);
    EXPECT_EQ(ini.readInteger(QStringLiteral("a"), QStringLiteral("none"), 3), 3);
    // Section "b" does not exist, so the default -1 is returned instead of the value of "n" in
    // "a".
    EXPECT_EQ(ini.readInteger(QStringLiteral("b"), QStringLiteral("n"), -1), -1);
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("a"), QStringLiteral("f"), 0), 2.5);
    EXPECT_FALSE(ini.readBool(QStringLiteral("a"), QStringLiteral("b"), true));
    EXPECT_TRUE(ini.readBool(QStringLiteral("a"), QStringLiteral("x"), true));
    EXPECT_EQ(ini.readString(QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("d")), QStringLiteral("d"));
    // Blanks around the key, the "=" and the value are dropped when the value is read.
    ini.parse(QStringLiteral("[a]\nk = v \n"));
    EXPECT_EQ(ini.readString(QStringLiteral("a"), QStringLiteral("k")), QStringLiteral("v"));
}

TEST(IniFile, RoundTripKeepsUnknownSectionsInOrder)
{
    TestDir dir;
    // The input has a comment before any section, a stray line without "=", a blank line and a
    // section the program never touches. All of these must come back byte for byte.
    const QString original = QStringLiteral(
        "; comment first\r\n[Настройки]\r\nA=1\r\nstray line\r\n[Чужда]\r\nX=y\r\n\r\n[Проекти]\r\n1=/a\r\n");
    const QString path = dir.write(QStringLiteral("s.ini"), win(original));
    IniFile ini(path);
    // The section and key are matched without case, so A=1 is rewritten in place as A=2, keeping
    // the file's own spelling "A".
    ini.writeInteger(QStringLiteral("настройки"), QStringLiteral("a"), 2);
    // A new key in an existing section goes after that section's last line, the stray line
    // included, and before "[Чужда]".
    ini.writeString(QStringLiteral("Настройки"), QStringLiteral("Б"), QStringLiteral("нов"));
    // A section not yet in the file is appended at the end, using the file's CRLF line ends.
    ini.writeString(QStringLiteral("Нова"), QStringLiteral("K"), QStringLiteral("v"));
    QString error;
    ASSERT_TRUE(ini.save(&error)) << error.toStdString();
    EXPECT_EQ(codepage::decodeWin1251(TestDir::read(path)),
        QStringLiteral("; comment first\r\n[Настройки]\r\nA=2\r\nstray line\r\nБ=нов\r\n[Чужда]\r\nX=y\r\n\r\n"
                       "[Проекти]\r\n1=/a\r\n[Нова]\r\nK=v\r\n"));
    IniFile again(path);
    // sections() lists the names in file order, spelled as they are stored.
    EXPECT_EQ(again.sections(), (QStringList{QStringLiteral("Настройки"), QStringLiteral("Чужда"),
                                    QStringLiteral("Проекти"), QStringLiteral("Нова")}));
    EXPECT_EQ(again.readString(QStringLiteral("ЧУЖДА"), QStringLiteral("x")), QStringLiteral("y"));
}

TEST(IniFile, StrayLinesNoSectionsAndCrOnlyLineEnds)
{
    IniFile ini;
    // The lines end in CR only. "orphan=1" comes before any section and cannot be read under an
    // empty section name. "=noKey" has no key, and "[broken" lacks its closing bracket, so it
    // starts no section and k2 still belongs to [s]. toText() keeps the unread lines as they were.
    ini.parse(QStringLiteral("orphan=1\rgarbage\r[s]\rk=v\r=noKey\r[broken\rk2=v2\r"));
    EXPECT_FALSE(ini.valueExists(QString(), QStringLiteral("orphan")));
    EXPECT_EQ(ini.readString(QStringLiteral("s"), QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_EQ(ini.readString(QStringLiteral("s"), QStringLiteral("k2")), QStringLiteral("v2"));
    EXPECT_EQ(ini.keys(QStringLiteral("s")), (QStringList{QStringLiteral("k"), QStringLiteral("k2")}));
    EXPECT_TRUE(ini.toText().startsWith(QStringLiteral("orphan=1\rgarbage\r[s]\r")));
}

TEST(IniFile, EraseSectionAndDeleteKey)
{
    IniFile ini;
    ini.parse(QStringLiteral("[Проекти]\n1=a\n2=b\n[x]\ny=1\n"));
    // deleteKey and eraseSection match names without case, and erasing one section leaves the
    // other sections in place.
    ini.deleteKey(QStringLiteral("проекти"), QStringLiteral("1"));
    EXPECT_EQ(ini.keys(QStringLiteral("Проекти")), QStringList{QStringLiteral("2")});
    ini.eraseSection(QStringLiteral("ПРОЕКТИ"));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("Проекти")));
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("x")));
}

TEST(IniFile, FailedWriteIsReported)
{
    TestDir dir;
    // The folder does not exist, so save() fails and its message names the file.
    IniFile ini(dir.file(QStringLiteral("no/such/folder/settings.ini")));
    ini.writeString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
    QString error;
    EXPECT_FALSE(ini.save(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("settings.ini")));
}

// Written back, a file that could not be read would lose every section the program did
// not set: it is left alone and the save says why.
TEST(IniFile, AFileThatCouldNotBeReadIsNeverWrittenOver)
{
    TestDir dir;
    const QString path = dir.write(QStringLiteral("settings.ini"), "[Проекти]\r\n");
    QFile file(path);
    ASSERT_TRUE(file.resize(qint64(17) * 1024 * 1024)); // past what an ini file may be
    IniFile ini(path);
    ini.writeString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
    QString error;
    // Saving is refused with exactly the message that fileWriteFailureText builds, and the file
    // keeps its 17 MiB untouched.
    EXPECT_FALSE(ini.save(&error));
    EXPECT_EQ(error, fileWriteFailureText(path, QStringLiteral("не е обикновен файл с допустим размер")));
    EXPECT_EQ(QFileInfo(path).size(), qint64(17) * 1024 * 1024);
}

TEST(IniFile, SaveLeavesNoTemporaryFiles)
{
    TestDir dir;
    // The file does not exist beforehand; after save() the directory holds only project.ini.
    IniFile ini(dir.file(QStringLiteral("project.ini")));
    ini.writeString(QStringLiteral("Информация"), QStringLiteral("Име"), QStringLiteral("Проект"));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("project.ini")});
}

TEST(IniFile, WritingOneKeyChangesOnlyItsLine)
{
    TestDir dir;
    // LF line ends, blanks around "=" and at line ends, a trailing no-break space
    // (0xA0) and no line end after the last line: all kept.
    QByteArray original = win(QStringLiteral("[Информация]\nвид = ГСП \nиме=Пример\u00a0\nдостъп = 01.01.2020\n"
                                             "\n; бележка  \n[Друго]\nk=v"));
    const QString path = dir.write(QStringLiteral("project.ini"), original);
    IniFile ini(path);
    // "ДОСТЪП" matches the line "достъп = ...". Only that line is rewritten, and it takes the
    // compact form "достъп=02.02.2026" without its former blanks.
    ini.writeString(QStringLiteral("информация"), QStringLiteral("ДОСТЪП"), QStringLiteral("02.02.2026"));
    // The new value equals the stored one once trimmed, so the line "вид = ГСП " is left exactly
    // as it was.
    ini.writeString(QStringLiteral("Информация"), QStringLiteral("вид"), QStringLiteral("ГСП"));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(TestDir::read(path), win(QStringLiteral("[Информация]\nвид = ГСП \nиме=Пример\u00a0\nдостъп=02.02.2026\n"
                                                      "\n; бележка  \n[Друго]\nk=v")));
    // A new key takes the file's line end, and the last line gets one before it.
    ini.writeString(QStringLiteral("Друго"), QStringLiteral("нов"), QStringLiteral("1"));
    ASSERT_TRUE(ini.save());
    EXPECT_TRUE(TestDir::read(path).endsWith(win(QStringLiteral("[Друго]\nk=v\nнов=1\n"))));
}

// A save replaces the file whole, so a file with a second name (a hard link) would keep
// the old text under that name: it is left as it was and the save says why.
TEST(IniFile, AFileWithASecondNameIsNotSplitFromIt)
{
    TestDir dir;
    const QString path = dir.write(QStringLiteral("settings.ini"), "[a]\r\nk=old\r\n");
    const QString link = dir.file(QStringLiteral("link.ini"));
    // Gives the file a second name. The assert makes sure the link exists before the refusal is
    // tested.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
    IniFile ini(path);
    ini.writeString(QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("new"));
    QString error;
    ASSERT_FALSE(ini.save(&error));
    // The reason text without its last character has to begin the error, so more text may follow
    // the reason. Under both names the old bytes remain.
    EXPECT_TRUE(error.startsWith(fileWriteFailureText(path, QStringLiteral("файлът има и други имена"))
                                     .chopped(1))) << error.toStdString();
    EXPECT_EQ(TestDir::read(link), QByteArray("[a]\r\nk=old\r\n"));
    EXPECT_EQ(TestDir::read(path), QByteArray("[a]\r\nk=old\r\n"));
}

TEST(IniFile, OnlyARegularFileIsRead)
{
    TestDir dir;
    const QString fifo = dir.file(QStringLiteral("fifo.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = dir.file(QStringLiteral("zero.ini"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    // Both the fifo and the symlink to /dev/zero must make load() return false with no sections,
    // in under 5 s. Reading therefore neither waits on the fifo nor runs through the endless
    // device.
    for (const QString &path : {fifo, device}) {
        QElapsedTimer timer;
        timer.start();
        IniFile ini;
        ini.setPath(path);
        EXPECT_FALSE(ini.load()) << path.toStdString();
        EXPECT_TRUE(ini.sections().isEmpty());
        EXPECT_LT(timer.elapsed(), 5000);
    }
}
