/*
 * Checks how LoadAppSettings and SaveAppSettings move the settings globals (storey colours,
 * KloniMode, AutoLoadLastProject, the unique-value filter flags) to and from an INI file kept in
 * Windows-1251 with CR LF line ends. Each test writes its file into a fresh TestDir and checks the
 * globals or the file bytes. The globals are shared process-wide, so the fixture resets them with
 * restoreStartOptions before and after each test and clears recordedMessages, leaving each test
 * only the messages its own calls raised.
 */
#include "core/TestOptions.h"
#include "core/app/Options.h"
#include "core/app/Settings.h"
#include "core/app/UserMessages.h"
#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "support/TestFiles.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Encodes the text as Windows-1251 and writes it under one fixed name, so repeated calls in a test
// reuse the same file; the returned path is what LoadAppSettings takes.
QString writeSettings(const TestDir &dir, const QString &text)
{
    return dir.write(QStringLiteral("settings.ini"), codepage::encodeWin1251(text));
}

class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        restoreStartOptions();
        recordedMessages().clear();
    }
    void TearDown() override { restoreStartOptions(); }
    TestDir dir;
};

} // namespace

TEST_F(Settings, InitialValuesAndDefaultColours)
{
    EXPECT_EQ(BgColors, DefaultBgColors);
    EXPECT_EQ(BgColors[0], 0xFAE6E6);
    EXPECT_EQ(BgColors[1], 0xFFFFFF);
    EXPECT_EQ(BgColors[12], 0x60A4F4);
    EXPECT_EQ(TextColors, StoreyColors{});
    EXPECT_EQ(ErrorBgColor, 0x0000FF);
    EXPECT_EQ(ZapasMassDensityColor, 0x008000);
    // Colours are stored as BGR integers: in 0x0000FF the low byte is red, so it becomes
    // QColor(255, 0, 0); the reverse conversion puts blue 0x56 in the high byte.
    EXPECT_EQ(colorFromBgr(ErrorBgColor), QColor(255, 0, 0));
    EXPECT_EQ(bgrFromColor(QColor(0x12, 0x34, 0x56)), 0x563412);
    EXPECT_EQ(ShowKloni, 1);
    EXPECT_EQ(ValidateAltitude, 0);
    EXPECT_EQ(PodrastMaxHeight, 3);
}

TEST_F(Settings, MissingFileLeavesTheDefaults)
{
    BgColors[5] = 7;
    LoadAppSettings(dir.file(QStringLiteral("settings.ini")));
    EXPECT_EQ(KloniMode, 2);
    EXPECT_EQ(AutoLoadLastProject, 0);
    EXPECT_EQ(FilterUniqueActive, 1);
    EXPECT_EQ(BgColors, DefaultBgColors); // a missing colour key reads as the compiled-in default
    EXPECT_TRUE(recordedMessages().entries.isEmpty());
}

TEST_F(Settings, ReadsKeysAndFallsBackOnBadValues)
{
    // Each case gives the клони value written (nullptr writes no key), KloniMode before the load
    // and after it: 1 and 2 are taken, while 3, 0, abc and a missing key keep the value that was
    // there before.
    const struct {
        const char16_t *kloni;
        int before;
        int expected;
    } kloniCases[] = {
        {u"1", 2, 1}, {u"2", 1, 2}, {u"3", 1, 1}, {u"0", 2, 2}, {u"abc", 1, 1}, {nullptr, 1, 1},
    };
    for (const auto &c : kloniCases) {
        KloniMode = c.before;
        const QString line = c.kloni ? QStringLiteral("клони=") + QString::fromUtf16(c.kloni) : QString();
        LoadAppSettings(writeSettings(dir, QStringLiteral("[Настройки]\r\n") + line + QStringLiteral("\r\n")));
        EXPECT_EQ(KloniMode, c.expected) << line.toStdString();
    }

    // Zeroed first so the checks can tell a missing criterion and the unreadable активен=zz apart
    // from values reset to 1.
    FilterUnique[3] = 0;
    FilterUniqueActive = 0;
    // Storey n's key lands at index n + 1 and надлесни at index 0; запас ха ръчно is absent and so
    // keeps its start value.
    LoadAppSettings(writeSettings(dir, QStringLiteral(
        "[Настройки]\r\nавтоматично зареждане на последния проект=1\r\n"
        "[Цветове]\r\nетаж 0 фон=255\r\nетаж 1 фон=65280\r\nнадлесни фон=16711680\r\nетаж 11 текст=x\r\n"
        "грешка текст=12\r\nзапас ръчно=99\r\n"
        "[Филтри с уникални стойности]\r\nгту=0\r\nместообитание=0\r\nактивен=zz\r\n")));
    EXPECT_EQ(AutoLoadLastProject, 1);
    EXPECT_EQ(BgColors[1], 255);      // the rows without a storey
    EXPECT_EQ(BgColors[2], 0x00FF00); // storey 1
    EXPECT_EQ(BgColors[0], 0xFF0000); // the overstorey
    EXPECT_EQ(TextColors[12], 0);
    EXPECT_EQ(ErrorTextColor, 12);
    EXPECT_EQ(ZapasManualColor, 99);
    EXPECT_EQ(ZapasManualXaColor, 0xFF0000);
    EXPECT_EQ(FilterUnique[5], 0);
    EXPECT_EQ(FilterUnique[14], 0);
    EXPECT_EQ(FilterUnique[3], 0); // a missing criterion keeps its current value
    EXPECT_EQ(FilterUnique[1], 1);
    EXPECT_EQ(FilterUniqueActive, 0);
}

TEST_F(Settings, SaveKeepsOtherSectionsAndReadsBack)
{
    // Sections the settings code does not own, with a comment line; after the save they must still
    // open the file byte for byte.
    const QString others = QStringLiteral(
        "; kept as written\r\n"
        "[Последно отворен]\r\nиме=ДГС Тетевен\r\nпът=/data/teteven\r\n"
        "[Проекти]\r\np1=ДГС Тетевен;/data/teteven\r\np2=\r\n"
        "[печат таксационни описания]\r\nшрифт=Arial\r\n"
        "[Архивиране]\r\nметод=2\r\n");
    const QString path = writeSettings(dir, others + QStringLiteral("[Цветове]\r\nетаж 3 фон=1\r\n"));

    KloniMode = 1;
    AutoLoadLastProject = 1;
    // 0x123456 is 1193046 in decimal and, being index 4, is written under етаж 3 фон, replacing
    // the stale 1.
    BgColors[4] = 0x123456;
    TextColors[0] = 0x0000FF;
    ZapasMassDensityColor = 0x010203;
    FilterUniqueActive = 0;
    FilterUnique[2] = 0;
    FilterUnique[15] = 0;
    ASSERT_TRUE(SaveAppSettings(path));
    EXPECT_TRUE(recordedMessages().entries.isEmpty());

    const QString saved = codepage::decodeWin1251(TestDir::read(path));
    EXPECT_TRUE(saved.startsWith(others)) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("етаж 3 фон=1193046\r\n")));
    EXPECT_TRUE(saved.contains(QStringLiteral("[Настройки]\r\nклони=1\r\n")));
    EXPECT_FALSE(saved.contains(QStringLiteral("територии")));
    EXPECT_EQ(IniFile(path).keys(QStringLiteral("Филтри с уникални стойности")).size(), 15);

    const StoreyColors bg = BgColors;
    const StoreyColors text = TextColors;
    // Resetting before the reload makes every value checked below come from the file, not from
    // what this test set.
    restoreStartOptions();
    LoadAppSettings(path);
    EXPECT_EQ(KloniMode, 1);
    EXPECT_EQ(AutoLoadLastProject, 1);
    EXPECT_EQ(BgColors, bg);
    EXPECT_EQ(TextColors, text);
    EXPECT_EQ(ZapasMassDensityColor, 0x010203);
    EXPECT_EQ(FilterUniqueActive, 0);
    EXPECT_EQ(FilterUnique[2], 0);
    EXPECT_EQ(FilterUnique[15], 1); // the territories flag is not kept between runs
}

TEST_F(Settings, MissingFileIsCreatedAndFailedSaveIsReported)
{
    const QString path = dir.file(QStringLiteral("settings.ini"));
    ASSERT_TRUE(SaveAppSettings(path));
    // A save to a path with no file creates it, and the overstorey default 0xFAE6E6 reads back as
    // written.
    EXPECT_EQ(IniFile(path).readInteger(QStringLiteral("Цветове"), QStringLiteral("надлесни фон"), 0), 0xFAE6E6);

    // The parent folder does not exist, so the save fails and raises exactly one error message
    // naming the path.
    EXPECT_FALSE(SaveAppSettings(dir.file(QStringLiteral("no-folder/settings.ini"))));
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries[0].icon, UserMessages::Icon::Error);
    EXPECT_TRUE(recordedMessages().texts()[0].contains(QStringLiteral("no-folder/settings.ini")));
}

// The "settings.ini" the build ships in the program folder: the settings dialog's keys
// with their initial values, in Windows-1251 with CR LF, as the program writes them. A
// save of those very values changes none of its bytes, and reading it gives the defaults.
TEST_F(Settings, TheShippedFileHoldsTheDefaultsAsTheProgramWritesThem)
{
    const QByteArray shipped = TestDir::read(QStringLiteral(QTA_DEFAULT_SETTINGS));
    QString expected = QStringLiteral("[Настройки]\r\nклони=2\r\nавтоматично зареждане на последния проект=0\r\n[Цветове]\r\n");
    // Decimal BGR values for storeys 0 to 11, which load as BgColors[1] to [12]: 16777215 is
    // 0xFFFFFF and 6333684 is 0x60A4F4, the defaults checked in the first test.
    const int background[] = {16777215, 3145645, 55295, 15658671, 42495, 3145645,
                              55295,    6333684, 42495, 3145645,  55295, 6333684};
    for (int storey = 0; storey <= 11; ++storey)
        expected += QStringLiteral("етаж %1 фон=%2\r\nетаж %1 текст=0\r\n").arg(storey).arg(background[storey]);
    // The same holds here: 16443110 is 0xFAE6E6, 255 the error background and 32768 the 0x008000
    // mass density colour; the filter keys follow активен in filterUniqueKeys order.
    expected += QStringLiteral("надлесни фон=16443110\r\nнадлесни текст=0\r\nгрешка фон=255\r\nгрешка текст=0\r\n"
                               "запас ха ръчно=16711680\r\nзапас ръчно=16711935\r\nзапас масова пълнота=32768\r\n"
                               "[Филтри с уникални стойности]\r\nактивен=1\r\n");
    for (const QString &key : filterUniqueKeys())
        expected += key + QStringLiteral("=1\r\n");
    EXPECT_EQ(shipped, codepage::encodeWin1251(expected));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral(QTA_PROGRAM_DIR "/settings.ini")));

    const QString path = dir.write(QStringLiteral("settings.ini"), shipped);
    KloniMode = 1;
    FilterUniqueActive = 0;
    BgColors[3] = 1;
    LoadAppSettings(path);
    EXPECT_EQ(KloniMode, 2);
    EXPECT_EQ(FilterUniqueActive, 1);
    EXPECT_EQ(BgColors, DefaultBgColors);
    // Saving the loaded defaults must reproduce the shipped bytes exactly, so the writer's key
    // order, number format and line ends match the file.
    ASSERT_TRUE(SaveAppSettings(path));
    EXPECT_EQ(TestDir::read(path), shipped);
}
