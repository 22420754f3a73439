#include "MainWindowFixture.h"

#include "core/project/RecentProjects.h"

namespace {

TEST(RecentProjectsList, SameProjectTwiceMovesToTheTop)
{
    RecentProjects list;
    list.add(QStringLiteral("А 2020"), QStringLiteral("/a"));
    list.add(QStringLiteral("Б 2021"), QStringLiteral("/b"));
    list.add(QStringLiteral(" А 2020 "), QStringLiteral("/a"));
    ASSERT_EQ(list.entries().size(), 2);
    EXPECT_EQ(list.entries()[0].name, QStringLiteral("А 2020"));
    EXPECT_EQ(list.entries()[1].name, QStringLiteral("Б 2021"));
    // The same name in another folder is another project.
    list.add(QStringLiteral("А 2020"), QStringLiteral("/копие"));
    EXPECT_EQ(list.entries().size(), 3);
}

TEST(RecentProjectsList, TenthProjectPushesOutTheOldest)
{
    RecentProjects list;
    for (int i = 1; i <= 10; ++i)
        list.add(QStringLiteral("Проект %1").arg(i), QStringLiteral("/p%1").arg(i));
    ASSERT_EQ(list.entries().size(), RecentProjects::kMaxEntries);
    EXPECT_EQ(list.entries().first().name, QStringLiteral("Проект 10"));

    IniFile ini;
    list.save(ini);
    EXPECT_EQ(ini.readString(QStringLiteral("Проекти"), QStringLiteral("p1")), QStringLiteral("Проект 10;/p10"));
    EXPECT_EQ(ini.readString(QStringLiteral("Проекти"), QStringLiteral("p9")), QStringLiteral("Проект 2;/p2"));
}

TEST(RecentProjectsList, LoadSkipsEmptyKeysAndKeepsOrder)
{
    IniFile ini;
    ini.parse(QStringLiteral("[Проекти]\r\np1=Първи 2020;/a;b\r\np2=-\r\np3=\r\np4=Без папка\r\np9=Девети;/i\r\n"));
    RecentProjects list;
    list.load(ini);
    ASSERT_EQ(list.entries().size(), 3);
    EXPECT_EQ(list.entries()[0].name, QStringLiteral("Първи 2020"));
    EXPECT_EQ(list.entries()[0].folder, QStringLiteral("/a;b"));
    EXPECT_EQ(list.entries()[1].name, QStringLiteral("Без папка"));
    EXPECT_TRUE(list.entries()[1].folder.isEmpty());
    EXPECT_EQ(list.entries()[2].folder, QStringLiteral("/i"));
}

TEST(RecentProjectsList, TitleWithASemicolonReadsBack)
{
    TestDir dir;
    const QString withSemicolon = dir.file(QStringLiteral("пр;оект"));
    ASSERT_TRUE(QDir().mkpath(withSemicolon));
    RecentProjects list;
    list.add(QStringLiteral("ГСП Бор; Ела 2026"), withSemicolon);
    list.add(QStringLiteral("ГСП x;/y 2026"), dir.path());
    list.add(QStringLiteral("ГСП изчезнал; 2026"), QStringLiteral("/няма/такава"));
    IniFile ini;
    list.save(ini);
    RecentProjects again;
    again.load(ini);
    ASSERT_EQ(again.entries().size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(again.entries()[i].name, list.entries()[i].name);
        EXPECT_EQ(again.entries()[i].folder, list.entries()[i].folder);
    }
    // An entry of the old program: a Windows folder after the first ";".
    ini.parse(QStringLiteral("[Проекти]\r\np1=ГСП Бор 2020;D:\\Проекти\\Бор\r\n"));
    again.load(ini);
    ASSERT_EQ(again.entries().size(), 1);
    EXPECT_EQ(again.entries()[0].name, QStringLiteral("ГСП Бор 2020"));
    EXPECT_EQ(again.entries()[0].folder, QStringLiteral("D:\\Проекти\\Бор"));
}

TEST(RecentProjectsList, MenuCaptionCutsLongNames)
{
    const struct {
        int length;
        QString shown;
    } cases[] = {
        {32, QString(32, QChar(u'ж'))},
        {33, QString(29, QChar(u'ж')) + QStringLiteral("...")},
        {40, QString(29, QChar(u'ж')) + QStringLiteral("...")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RecentProjects::menuCaption(3, QString(c.length, QChar(u'ж'))), QStringLiteral("&3 ") + c.shown) << c.length;
}

class RecentMenuTest : public MainWindowTest {};

TEST_F(RecentMenuTest, OpenedProjectsAppearBeforeExit)
{
    start();
    const QString first = makeProject(projects, QStringLiteral("Първи"));
    const QString longName = QStringLiteral("Дълго име на проект за проверка 12");
    const QString second = makeProject(projects, longName);
    frmOpenProject->OpenProject(first, false);
    frmOpenProject->OpenProject(second, false);
    frmOpenProject->OpenProject(first, false);

    const QList<QAction *> items = recentItems();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), QStringLiteral("&1 ДГС Първи 2024"));
    EXPECT_EQ(items[0]->toolTip(), QStringLiteral("ДГС Първи 2024 [") + first + QLatin1Char(']'));
    EXPECT_EQ(controlTag(items[0]), 1000);
    const QString fullName = QStringLiteral("ДГС ") + longName + QStringLiteral(" 2024");
    ASSERT_EQ(fullName.size(), 43);
    EXPECT_EQ(items[1]->text(), QStringLiteral("&2 ") + fullName.left(29) + QStringLiteral("..."));
    EXPECT_EQ(items[1]->toolTip(), fullName + QStringLiteral(" [") + second + QLatin1Char(']'));
    EXPECT_EQ(controlTag(items[1]), 2000);
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(controlTag(items[2]), 10000);
    EXPECT_EQ(main->projectMenu()->actions().constLast()->objectName(), QStringLiteral("N5"));
    EXPECT_EQ(main->projectMenu()->actions().indexOf(items[2]), main->projectMenu()->actions().size() - 2);

    // A recent item opens its project; they stay usable without a project.
    frmOpenProject->CloseProject();
    EXPECT_TRUE(items[1]->isEnabled());
    items[1]->trigger();
    EXPECT_EQ(appState().ProjectDir, second);
}

TEST_F(RecentMenuTest, ListSurvivesARestartAndClears)
{
    start();
    frmOpenProject->OpenProject(makeProject(projects, QStringLiteral("Първи")), false);
    frmOpenProject->OpenProject(makeProject(projects, QStringLiteral("Втори")), false);
    frmOpenProject->CloseProject();
    openProject.reset();
    // The settings dialog is a child of the main window: let it go first, or the
    // window's end deletes it under the fixture's pointer.
    frmSettings = nullptr;
    settings.reset();
    main.reset();

    start();
    ASSERT_EQ(recentItems().size(), 3);
    EXPECT_EQ(recentItems()[0]->text(), QStringLiteral("&1 ДГС Втори 2024"));

    item("N41")->trigger();
    EXPECT_TRUE(recentItems().isEmpty());
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(settingsValue(QStringLiteral("Проекти"), QStringLiteral("p%1").arg(n)), QString()) << n;
}

TEST_F(RecentMenuTest, WithoutSettingsFileTheOpeningCreatesIt)
{
    QFile::remove(settingsPath());
    start();
    EXPECT_TRUE(recentItems().isEmpty());
    frmOpenProject->OpenProject(makeProject(projects, QStringLiteral("Първи")), false);
    EXPECT_TRUE(appState().ProjectOpen);
    // The last-project keys create the file, and the list is kept from then on.
    EXPECT_EQ(settingsValue(QStringLiteral("Последно отворен"), QStringLiteral("име")), QStringLiteral("ДГС Първи"));
    EXPECT_EQ(recentItems().size(), 2);
}

} // namespace
