/*
 * Tests the recent-projects list on its own and through the main window. RecentProjects keeps
 * entries newest first, treats a name with blanks around it as the same name in the same folder,
 * and caps the list at kMaxEntries. It saves entries under keys p1 to p9 of the Проекти section,
 * plain ones as name;folder. load reads them back in key order, and menuCaption builds the
 * numbered, shortened menu text. The window tests open projects to fill the menu, restart the
 * window to show the list comes back from the settings file, and check that a folder the
 * Windows-1251 settings cannot hold opens but is never stored.
 */
#include "MainWindowFixture.h"

#include "core/project/RecentProjects.h"

namespace {

TEST(RecentProjectsList, SameProjectTwiceMovesToTheTop)
{
    RecentProjects list;
    list.add(QStringLiteral("А 2020"), QStringLiteral("/a"));
    list.add(QStringLiteral("Б 2021"), QStringLiteral("/b"));
    // The blanks around the name are ignored, so this is the first project again: it moves to the
    // front and the count stays 2.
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
    // Ten adds leave kMaxEntries entries, newest first.
    for (int i = 1; i <= 10; ++i)
        list.add(QStringLiteral("Проект %1").arg(i), QStringLiteral("/p%1").arg(i));
    ASSERT_EQ(list.entries().size(), RecentProjects::kMaxEntries);
    EXPECT_EQ(list.entries().first().name, QStringLiteral("Проект 10"));

    IniFile ini;
    list.save(ini);
    // Saved keys count from the newest: p1 is Проект 10 and p9 is Проект 2, so Проект 1 is the one
    // pushed out.
    EXPECT_EQ(ini.readString(QStringLiteral("Проекти"), QStringLiteral("p1")), QStringLiteral("Проект 10;/p10"));
    EXPECT_EQ(ini.readString(QStringLiteral("Проекти"), QStringLiteral("p9")), QStringLiteral("Проект 2;/p2"));
}

TEST(RecentProjectsList, LoadSkipsEmptyKeysAndKeepsOrder)
{
    IniFile ini;
    // p2 "-" and the empty p3 are skipped. p4 has no ';', so it gets a name and no folder. The
    // missing p5 to p8 leave no gap. Only the first ';' splits, so p1's folder is /a;b.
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
    // Three hard entries: an existing folder with ';', a name holding ';/' before an existing
    // folder, and a folder that does not exist. All three must come back with name and folder
    // unchanged.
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
    // Parsing new text and loading again replaces the earlier list with the single old-style
    // entry.
    again.load(ini);
    ASSERT_EQ(again.entries().size(), 1);
    EXPECT_EQ(again.entries()[0].name, QStringLiteral("ГСП Бор 2020"));
    EXPECT_EQ(again.entries()[0].folder, QStringLiteral("D:\\Проекти\\Бор"));
}

TEST(RecentProjectsList, MenuCaptionCutsLongNames)
{
    // Names of up to 32 characters stay whole. Longer ones keep 29 and add "...", 32 in all, after
    // the "&3 " prefix.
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
    // Opening first again moves it back to the top, so the menu holds first, then second, then a
    // separator.
    frmOpenProject->OpenProject(first, false);

    const QList<QAction *> items = recentItems();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), QStringLiteral("&1 ДГС Първи 2024"));
    EXPECT_EQ(items[0]->toolTip(), QStringLiteral("ДГС Първи 2024 [") + first + QLatin1Char(']'));
    // The two recent items carry tags 1000 and 2000, and the separator carries 10000.
    EXPECT_EQ(controlTag(items[0]), 1000);
    const QString fullName = QStringLiteral("ДГС ") + longName + QStringLiteral(" 2024");
    // "ДГС " (4) + the 34-character name + " 2024" (5) = 43, above 32. The caption is cut to 29
    // characters plus "...", while the tooltip keeps the full name and the folder in brackets.
    ASSERT_EQ(fullName.size(), 43);
    EXPECT_EQ(items[1]->text(), QStringLiteral("&2 ") + fullName.left(29) + QStringLiteral("..."));
    EXPECT_EQ(items[1]->toolTip(), fullName + QStringLiteral(" [") + second + QLatin1Char(']'));
    EXPECT_EQ(controlTag(items[1]), 2000);
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(controlTag(items[2]), 10000);
    // The list sits just before the last action, N5, with the separator as the item before N5.
    EXPECT_EQ(main->projectMenu()->actions().constLast()->objectName(), QStringLiteral("N5"));
    EXPECT_EQ(main->projectMenu()->actions().indexOf(items[2]), main->projectMenu()->actions().size() - 2);

    // A recent item opens its project; they stay usable without a project.
    frmOpenProject->CloseProject();
    // The item stays enabled with no project open, and triggering it opens second.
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

    // After the restart the menu is rebuilt from the settings file: two projects and a separator,
    // with the latest opened first.
    start();
    ASSERT_EQ(recentItems().size(), 3);
    EXPECT_EQ(recentItems()[0]->text(), QStringLiteral("&1 ДГС Втори 2024"));

    // N41 empties the menu and clears every key from p1 to p9.
    item("N41")->trigger();
    EXPECT_TRUE(recentItems().isEmpty());
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(settingsValue(QStringLiteral("Проекти"), QStringLiteral("p%1").arg(n)), QString()) << n;
}

TEST_F(RecentMenuTest, WithoutSettingsFileTheOpeningCreatesIt)
{
    // With no settings file the list starts empty. The first opening writes the last-project keys,
    // and its one project plus the separator make two items.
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

namespace {

class UnstorablePathTest : public MainWindowTest {
protected:
    // Tears the window down in the same order as ListSurvivesARestartAndClears, dropping
    // frmSettings before settings, then starts again with the given command-line arguments.
    void restart(const QStringList &arguments = {})
    {
        frmOpenProject->CloseProject();
        openProject.reset();
        frmSettings = nullptr;
        settings.reset();
        main.reset();
        start(arguments);
    }
};

// "settings.ini" holds Windows-1251 text: a project folder with a Greek letter opens
// (here from the command line) but is kept out of the last project and the recent list,
// which it would enter as a folder of "?" that does not exist. The message window says
// so once; after a restart the settings name only folders that exist.
TEST_F(UnstorablePathTest, AFolderTheSettingsCannotHoldIsNotRemembered)
{
    const QString first = makeProject(projects, QStringLiteral("Първи"));
    start();
    frmOpenProject->OpenProject(first, false);
    // AutoLoadLastProject = 1 with first remembered makes a restart without arguments reopen
    // first, which the end of the test checks.
    AutoLoadLastProject = 1;
    rememberLastProject(first, true);

    const QString greek = projects.file(QStringLiteral("gr_Ωμέγα_ü/p"));
    QDir().mkpath(greek);
    writeIni(greek + QStringLiteral("/project.ini"), {{QStringLiteral("Информация"), QStringLiteral("вид"), QStringLiteral("ДГС")},
                                                     {QStringLiteral("Информация"), QStringLiteral("име"), QStringLiteral("Гръцки")},
                                                     {QStringLiteral("Информация"), QStringLiteral("година"), QStringLiteral("2024")}});
    // The log and shownCount are cleared so that the single notice after the restart can be
    // counted.
    memoryMessageLog().clear();
    memoryMessageLog().shownCount = 0;
    // The project.qta path given as an argument opens the Greek-named folder. One log line names
    // it with native separators, and the window is shown once.
    restart({greek + QStringLiteral("/project.qta")});
    ASSERT_TRUE(appState().ProjectOpen);
    EXPECT_EQ(appState().ProjectDir, greek);
    ASSERT_EQ(memoryMessageLog().lines().size(), 1);
    EXPECT_TRUE(memoryMessageLog().lines().constFirst().contains(QDir::toNativeSeparators(greek)));
    EXPECT_EQ(memoryMessageLog().shownCount, 1);
    // Opened again in the same run: said once.
    frmOpenProject->CloseProject();
    frmOpenProject->OpenProject(greek, false);
    EXPECT_TRUE(appState().ProjectOpen);
    EXPECT_EQ(memoryMessageLog().lines().size(), 1);

    // The stored bytes hold no '?', the last project is still first, and the recent menu holds
    // only first plus its separator.
    const QByteArray stored = TestDir::read(settingsPath());
    EXPECT_FALSE(stored.contains('?')) << stored.toStdString();
    EXPECT_EQ(settingsValue(QStringLiteral("Последно отворен"), QStringLiteral("път")), first);
    ASSERT_EQ(recentItems().size(), 2);
    EXPECT_TRUE(recentItems()[0]->toolTip().endsWith(QLatin1Char('[') + first + QLatin1Char(']')));

    // After a restart the last project is the one before, and it opens.
    restart();
    EXPECT_EQ(appState().ProjectDir, first);
    // Each stored entry's folder, all text after its first ';', must hold a project.ini.
    for (int n = 1; n <= 9; ++n) {
        const QString entry = settingsValue(QStringLiteral("Проекти"), QStringLiteral("p%1").arg(n));
        if (!entry.isEmpty()) {
            EXPECT_TRUE(QFileInfo::exists(entry.section(QLatin1Char(';'), 1) + QStringLiteral("/project.ini"))) << n;
        }
    }
}

} // namespace
