// The compartment and subcompartment lists on a 1366 × 768 laptop screen (the test's
// screen, tests/CMakeLists.txt): opened from the main window, a bar of menus and buttons,
// the compartment list is tall enough to use; opened from the description form, the lists
// leave the form's compartment and subcompartment fields in view.

#include "core/MainWindowFixture.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "editor/forms/TfrmEdit.h"
#include "editor/forms/TfrmOtdeliMap.h"
#include "editor/forms/TfrmPodotdeliMap.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QTest>

namespace {

TPodotdelRec record(uint16_t otd, const char *name)
{
    TPodotdelRec r;
    ClearPodotdelRecord(r);
    r.OTD = otd;
    r.POD = PodotdelNameToCode(QString::fromUtf8(name));
    r.GTU = 1;
    r.AREA = 10;
    return r;
}

// The rows of the grid that show whole.
int rowsInView(const QTableView &grid)
{
    int rows = 0;
    for (int row = 0; row < grid.model()->rowCount(); ++row)
        rows += grid.viewport()->rect().contains(grid.visualRect(grid.model()->index(row, 0)));
    return rows;
}

class ListsOnScreen : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(BuildPodotdelNames());
        project = makeProject(projects, QStringLiteral("Лаптоп"));
        // 160 compartments: 40 rows of four numbers and their block separators.
        for (uint16_t otd = 1; otd <= 160; ++otd)
            ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project, otd), {record(otd, "а"), record(otd, "б")}));
    }

    void TearDown() override
    {
        podotdeli.reset();
        otdeli.reset();
        edit.reset();
        MainWindowTest::TearDown();
    }

    QString project;
    std::unique_ptr<TfrmEdit> edit;
    std::unique_ptr<TfrmOtdeliMap> otdeli;
    std::unique_ptr<TfrmPodotdeliMap> podotdeli;
};

TEST_F(ListsOnScreen, TheMainWindowsCompartmentListShowsTwentyRowsAtLeast)
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(room.size(), QSize(1366, 768)) << "the test's screen";
    start({project + QStringLiteral("/project.qta")});
    ASSERT_TRUE(appState().ProjectOpen);
    otdeli = std::make_unique<TfrmOtdeliMap>(main.get());
    formRegistry().frmOtdeliMap = otdeli.get();
    // The main window where the program shows it: centred on the screen.
    main->move(room.center() - main->rect().center());

    item("N11")->trigger();
    QTest::qWait(50);
    auto *grid = otdeli->findChild<QTableView *>(QStringLiteral("DBGridEh_Map"));
    ASSERT_GE(grid->model()->rowCount(), 40);
    EXPECT_GE(rowsInView(*grid), 20);
    EXPECT_TRUE(room.contains(otdeli->frameGeometry()));
}

TEST_F(ListsOnScreen, TheFormsListsLeaveItsCompartmentFieldsInView)
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    start({project + QStringLiteral("/project.qta")});
    ASSERT_TRUE(appState().ProjectOpen);
    edit = std::make_unique<TfrmEdit>();
    otdeli = std::make_unique<TfrmOtdeliMap>(edit.get());
    podotdeli = std::make_unique<TfrmPodotdeliMap>(edit.get());
    edit->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(edit.get()));

    const auto fieldsCovered = [&](const QWidget *list) {
        for (const char *name : {"editOTD", "editPOD"}) {
            const QLineEdit *field = edit->field(QString::fromUtf8(name));
            if (QRect(field->mapToGlobal(QPoint(0, 0)), field->size()).intersects(list->frameGeometry()))
                return true;
        }
        return false;
    };
    // Centred, with room on the right; and against the screen's right edge, where the
    // lists find room only on the left.
    const int rightmost = room.right() + 1 - edit->frameGeometry().width();
    for (const int x : {(room.width() - edit->frameGeometry().width()) / 2, rightmost}) {
        SCOPED_TRACE(x);
        edit->move(x, room.top());
        edit->N14Click();
        EXPECT_TRUE(otdeli->isVisible());
        EXPECT_FALSE(fieldsCovered(otdeli.get()));
        EXPECT_TRUE(room.contains(otdeli->frameGeometry()));
        otdeli->close();
        edit->ListPodotdeli();
        EXPECT_TRUE(podotdeli->isVisible());
        EXPECT_FALSE(fieldsCovered(podotdeli.get()));
        podotdeli->close();
    }
}

} // namespace
