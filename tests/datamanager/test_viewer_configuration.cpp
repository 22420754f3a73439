#include "core/MainWindowFixture.h"

#include "datamanager/forms/TfrmDataManager.h"

#include <QAbstractItemView>
#include <QTabWidget>
#include <QTimer>

#include <memory>

namespace {

class DataManagerViewerTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        formRegistry().frmDataManager = &manager;
    }

    QWidget *control(const char *name) { return manager.findChild<QWidget *>(QString::fromUtf8(name)); }

    TfrmDataManager manager;
};

TEST_F(DataManagerViewerTest, OnlyTheThreeTablePagesRemainAndTheirGridsAreReadOnly)
{
    struct Page {
        int index;
        const char *label, *labelAnchor, *grid, *gridAnchor, *image;
        QStringList hidden;
    };
    const Page pages[] = {
        {10, "LabelImoti", "Label23", "DBGridImoti", "FilenameEditImoti", "Image1",
         {"Label50", "chbImotiKeepData", "btnImotiTemplate", "btnImoti", "btnImotiSaveAsXLS"}},
        {11, "LabelOldpod", "LabelOldpodFN", "DBGridOldpod", "FilenameEditOldPod", "ImageInfoCyrFix1",
         {"UpDown1", "EditOldpodLimit2", "btnOldPod", "btnOldpodSaveAsXLS"}},
        {16, "LabelNotes", "Label45", "DBGridPodotdNotes", "FilenameEditNotes", "Image2",
         {"DBNaviNotes", "cbNotesInsertPos", "btnNotesEmptyTableMarked"}},
    };
    start();

    auto *tabs = manager.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    ASSERT_EQ(tabs->count(), 20);
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_EQ(tabs->isTabVisible(i), i == 10 || i == 11 || i == 16) << i;
    for (const Page &page : pages) {
        for (const QString &name : page.hidden)
            EXPECT_TRUE(manager.findChild<QWidget *>(name)->isHidden()) << name.toStdString();
        EXPECT_TRUE(control(page.labelAnchor)->isHidden());
        EXPECT_EQ(control(page.label)->y(), control(page.labelAnchor)->y()) << page.label;
        QWidget *grid = control(page.grid);
        EXPECT_EQ(grid->y(), control(page.gridAnchor)->y()) << page.grid;
        EXPECT_EQ(grid->height(), control(page.image)->y() - 50) << page.grid;
        EXPECT_EQ(qobject_cast<QAbstractItemView *>(grid)->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_FALSE(grid->isHidden());
    }
}

TEST_F(DataManagerViewerTest, DataMenuOpensItsPage)
{
    start();
    frmOpenProject->OpenProject(makeProject(projects, QStringLiteral("Данни")), false);
    auto *tabs = manager.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    const struct {
        const char *item;
        int page;
    } cases[] = {{"N40", 10}, {"N43", 11}, {"N44", 16}};
    for (const auto &c : cases) {
        int shownPage = -1;
        QTimer::singleShot(0, &manager, [&] {
            shownPage = tabs->currentIndex();
            EXPECT_TRUE(manager.isModal());
            manager.close();
        });
        item(c.item)->trigger();
        EXPECT_EQ(shownPage, c.page) << c.item;
    }
}

// The program builds the data manager when a command first shows it; it then has the
// viewing configuration the main window gave the forms at start, and is built once.
TEST_F(DataManagerViewerTest, AManagerBuiltOnFirstUseIsInTheViewingConfiguration)
{
    std::unique_ptr<TfrmDataManager> built;
    formRegistry().frmDataManager = nullptr;
    formRegistry().createDataManager = [&built] {
        built = std::make_unique<TfrmDataManager>();
        return built.get();
    };
    start();
    frmOpenProject->OpenProject(makeProject(projects, QStringLiteral("Данни")), false);
    EXPECT_EQ(built, nullptr);
    QList<bool> visibleTabs;
    TfrmDataManager *first = nullptr;
    for (const char *command : {"N43", "N44"}) {
        QTimer::singleShot(0, [&] {
            auto *tabs = built->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
            visibleTabs.clear();
            for (int i = 0; i < tabs->count(); ++i)
                visibleTabs.append(tabs->isTabVisible(i));
            if (!first)
                first = built.get();
            EXPECT_EQ(built.get(), first);
            EXPECT_TRUE(built->findChild<QWidget *>(QStringLiteral("btnOldPod"))->isHidden());
            built->close();
        });
        item(command)->trigger();
        ASSERT_EQ(visibleTabs.size(), 20) << command;
        for (int i = 0; i < visibleTabs.size(); ++i)
            EXPECT_EQ(visibleTabs[i], i == 10 || i == 11 || i == 16) << command << " " << i;
    }
    formRegistry().frmDataManager = nullptr;
}

} // namespace
