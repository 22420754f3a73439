/*
 * Checks the data manager form as the main window sets it up. Of its 20 tab pages only 10, 11 and
 * 16 stay visible, and their grids are read-only and moved onto the places of hidden controls. The
 * data menu commands open the form modally at the matching page, and a manager built lazily gets
 * the same setup once. Each showing rereads imoti.dbf, and the grid titles fit. Each showing
 * blocks until the form closes, so every check is queued with a zero-delay QTimer that reads the
 * open form and then closes it, letting trigger() return.
 */
#include "core/MainWindowFixture.h"

#include "datamanager/forms/TfrmDataManager.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "support/TestFiles.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

class DataManagerViewerTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Registering the fixture's own manager makes the program's commands show this instance
        // instead of building one.
        formRegistry().frmDataManager = &manager;
    }

    // Looks a child up by object name; the tests dereference the result, so each name used must
    // exist in the form.
    QWidget *control(const char *name) { return manager.findChild<QWidget *>(QString::fromUtf8(name)); }

    // A member, so it is constructed before SetUp stores its address in the registry and outlives
    // every test body.
    TfrmDataManager manager;
};

TEST_F(DataManagerViewerTest, OnlyTheThreeTablePagesRemainAndTheirGridsAreReadOnly)
{
    // For one page: the label and grid that are moved onto the places of their anchor widgets, the
    // image whose top bounds the grid, and the controls that must be hidden.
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
    // The form keeps all 20 pages and hides the rest rather than removing them, so indexes 10, 11
    // and 16 stay valid.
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
        // The grid stops 50 pixels above the image; with the image at y = 600 the grid must be 550
        // high.
        EXPECT_EQ(grid->height(), control(page.image)->y() - 50) << page.grid;
        // The cast assumes each grid is an item view; NoEditTriggers means no key or click starts
        // editing a cell.
        EXPECT_EQ(qobject_cast<QAbstractItemView *>(grid)->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_FALSE(grid->isHidden());
    }
    // The keys that add and delete rows in the editing configuration do nothing here.
    for (const char *name : {"DBGridImoti", "DBGridOldpod"}) {
        auto *grid = qobject_cast<QTableView *>(control(name));
        const int rows = grid->model()->rowCount();
        // Insert and Ctrl+Delete are sent straight to the grid; an unchanged row count shows
        // neither key added or removed a row.
        QTest::keyClick(grid, Qt::Key_Insert);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(grid->model()->rowCount(), rows) << name;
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
        // Starts at -1, which is no page, so a timer that never fires fails the check instead of
        // matching a page.
        int shownPage = -1;
        // The manager is the timer's context, so the lambda runs only while the manager exists and
        // after the modal form is up.
        QTimer::singleShot(0, &manager, [&] {
            shownPage = tabs->currentIndex();
            EXPECT_TRUE(manager.isModal());
            manager.close();
        });
        // The check below relies on trigger() returning only after the queued lambda has closed
        // the form.
        item(c.item)->trigger();
        EXPECT_EQ(shownPage, c.page) << c.item;
    }
}

// The program builds the data manager when a command first shows it; it then has the
// viewing configuration the main window gave the forms at start, and is built once.
TEST_F(DataManagerViewerTest, AManagerBuiltOnFirstUseIsInTheViewingConfiguration)
{
    // Owns the manager the factory builds, so the test can reach it and destroy it at the end.
    std::unique_ptr<TfrmDataManager> built;
    // With no registered manager, showing the form has to go through createDataManager.
    formRegistry().frmDataManager = nullptr;
    formRegistry().createDataManager = [&built] {
        built = std::make_unique<TfrmDataManager>();
        return built.get();
    };
    start();
    frmOpenProject->OpenProject(makeProject(projects, QStringLiteral("Данни")), false);
    // Opening a project alone must not build the manager.
    EXPECT_EQ(built, nullptr);
    QList<bool> visibleTabs;
    TfrmDataManager *first = nullptr;
    for (const char *command : {"N43", "N44"}) {
        // No context object here, because the manager does not exist yet when the timer is queued.
        QTimer::singleShot(0, [&] {
            auto *tabs = built->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
            visibleTabs.clear();
            for (int i = 0; i < tabs->count(); ++i)
                visibleTabs.append(tabs->isTabVisible(i));
            // The first command records the instance; the second must show that same one, proving
            // the form is built once.
            if (!first)
                first = built.get();
            EXPECT_EQ(built.get(), first);
            EXPECT_TRUE(built->findChild<QWidget *>(QStringLiteral("btnOldPod"))->isHidden());
            built->close();
        });
        item(command)->trigger();
        // ASSERT rather than EXPECT, because the loop below indexes all 20 entries.
        ASSERT_EQ(visibleTabs.size(), 20) << command;
        for (int i = 0; i < visibleTabs.size(); ++i)
            EXPECT_EQ(visibleTabs[i], i == 10 || i == 11 || i == 16) << command << " " << i;
    }
    // The registry would otherwise keep pointing at the manager that built destroys when the test
    // ends.
    formRegistry().frmDataManager = nullptr;
}

// Another program changes "imoti.dbf" while the project is open (its tables stay open
// with it): the next showing of Данни → Имоти has the file's new value, and the Cyrillic
// repair keeps a change made while the page was shown.
TEST_F(DataManagerViewerTest, EachShowingOfThePropertiesReadsTheFileAsItIsNow)
{
    start();
    const QString folder = makeProject(projects, QStringLiteral("Данни"));
    const QString path = folder + QStringLiteral("/imoti.dbf");
    {
        // The table lives in its own scope, so it is closed before the project opens the file.
        DbfTable table;
        // Columns in order: OTD is 0, POD is 1 and IMOT_ID is 2; the grid reads these columns by
        // index below.
        ASSERT_TRUE(table.create(path, {DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10),
                                        DbfField::character(QStringLiteral("IMOT_ID"), 32)}));
        DbfRow row = table.newRow();
        row.setInteger(u"OTD", 3);
        // "б1" written through the wrong code page: its letter lost the 0x40 bit.
        row.setText(u"POD", codepage::decodeWin1251("\xA1" "1"));
        row.setText(u"IMOT_ID", QStringLiteral("100"));
        // A negative result from append is a failure, so a valid row index is 0 or more.
        ASSERT_GE(table.append(row), 0);
    }
    frmOpenProject->OpenProject(folder, false);
    ASSERT_TRUE(appState().ProjectOpen);
    auto *grid = manager.findChild<QTableView *>(QStringLiteral("DBGridImoti"));
    // Queues the given check plus a close, then runs N40, which shows the properties page.
    const auto showProperties = [&](const std::function<void()> &whileShown) {
        QTimer::singleShot(0, &manager, [&] {
            whileShown();
            manager.close();
        });
        item("N40")->trigger();
    };
    // Row 0, column 2: the IMOT_ID value the grid shows for the only record.
    const auto shownId = [grid] { return grid->model()->index(0, 2).data().toString(); };

    QString seen, repaired;
    showProperties([&] { seen = shownId(); });
    EXPECT_EQ(seen, QStringLiteral("100"));
    // Overwrites the three bytes of "100" in place with "777"; the length is the same, so the
    // record layout is unchanged.
    ASSERT_TRUE(changeFileOutside(path, TestDir::read(path).indexOf("100"), "777"));
    showProperties([&] {
        seen = shownId();
        // Changes the file again while the page is open: "777" becomes "888", before the repair
        // runs.
        ASSERT_TRUE(changeFileOutside(path, TestDir::read(path).indexOf("777"), "888"));
        // The repair asks for confirmation first; the prepared Yes lets it go ahead.
        recordedMessages().answer = UserMessages::Answer::Yes;
        // Emitting the label's signal directly acts like clicking its link.
        manager.findChild<QLabel *>(QStringLiteral("LabelCyrFix_Imoti"))->linkActivated(QString());
        // Expected "888:б1": the repair read the file's latest value and fixed POD, the column at
        // index 1.
        repaired = shownId() + QLatin1Char(':') + grid->model()->index(0, 1).data().toString();
    });
    EXPECT_EQ(seen, QStringLiteral("777"));
    EXPECT_EQ(repaired, QStringLiteral("888:б1"));
    // No step may have reported an error, even though the file changed under the open tables.
    for (const auto &entry : recordedMessages().entries)
        EXPECT_NE(entry.icon, UserMessages::Icon::Error) << entry.text.toStdString();
    // Reopening from disk shows that both the outside change and the repair were stored.
    DbfTable stored;
    ASSERT_TRUE(stored.open(path, DbfTable::Mode::ReadOnly));
    EXPECT_EQ(stored.row(0).text(u"IMOT_ID"), QStringLiteral("888"));
    EXPECT_EQ(stored.row(0).text(u"POD"), QStringLiteral("б1"));
}

// Every title of the three grids is shown whole at the window's size, and the columns
// stay within the grid.
TEST_F(DataManagerViewerTest, TheGridTitlesAreReadableAtTheWindowSize)
{
    start();
    frmOpenProject->OpenProject(makeProject(projects, QStringLiteral("Данни")), false);
    const struct {
        const char *command, *grid;
    } cases[] = {{"N40", "DBGridImoti"}, {"N43", "DBGridOldpod"}, {"N44", "DBGridPodotdNotes"}};
    for (const auto &c : cases) {
        // Failures inside the lambda are tagged with the grid they came from.
        SCOPED_TRACE(c.grid);
        QTimer::singleShot(0, &manager, [&] {
            auto *grid = manager.findChild<QTableView *>(QString::fromUtf8(c.grid));
            QHeaderView *header = grid->horizontalHeader();
            int total = 0;
            for (int column = 0; column < header->count(); ++column) {
                // A section at least as wide as its size hint shows its title whole; the title is
                // printed on failure.
                EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column))
                    << grid->model()->headerData(column, Qt::Horizontal).toString().toStdString();
                total += header->sectionSize(column);
            }
            // The columns together must fit in the viewport, so no horizontal scrolling is needed.
            EXPECT_LE(total, grid->viewport()->width());
            // When QTA_SCREENSHOTS names a folder, a PNG of the form is saved there for each grid,
            // named after it.
            if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
                manager.grab().save(qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/%1.png").arg(QString::fromUtf8(c.grid)));
            manager.close();
        });
        item(c.command)->trigger();
    }
}

} // namespace
