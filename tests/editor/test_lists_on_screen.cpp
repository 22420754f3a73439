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
#include "support/WindowFrame.h"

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
    QTest::qWait(framed() ? 300 : 0);
    waitForFrame(main.get()); // framed, as the user sees it before the command

    item("N11")->trigger();
    QTest::qWait(50);
    waitForFrame(otdeli.get());
    QTest::qWait(framed() ? 300 : 0);
    auto *grid = otdeli->findChild<QTableView *>(QStringLiteral("DBGridEh_Map"));
    ASSERT_GE(grid->model()->rowCount(), 40);
    EXPECT_GE(rowsInView(*grid), 20);
    EXPECT_TRUE(room.contains(shownFrame(otdeli.get())));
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
    waitForFrame(edit.get());

    const auto fieldsCovered = [&](const QWidget *list) {
        for (const char *name : {"editOTD", "editPOD"}) {
            const QLineEdit *field = edit->field(QString::fromUtf8(name));
            if (QRect(field->mapToGlobal(QPoint(0, 0)), field->size()).intersects(shownFrame(list)))
                return true;
        }
        return false;
    };
    // Shown, and where it stands once a window manager had its say.
    const auto shownAt = [](QWidget *list) {
        EXPECT_TRUE(list->isVisible());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(list));
        waitForFrame(list);
        QTest::qWait(framed() ? 300 : 10);
        return shownFrame(list);
    };
    // Where a list stands against the form: at its right edge where the screen has room
    // there, else at its left edge where that side has room, else against the screen's
    // right edge, over the form's right part.
    const auto expectedLeft = [&](const QRect &form, int width) {
        if (form.right() + width <= room.right())
            return form.right() + 1;
        if (form.left() - width >= room.left())
            return form.left() - width;
        return room.right() + 1 - width;
    };
    // Centred; and against the screen's right edge, where the lists find room only on the
    // left. Each showing, again and again, finds them at one place.
    const int rightmost = room.right() + 1 - shownFrame(edit.get()).width();
    for (const int x : {(room.width() - shownFrame(edit.get()).width()) / 2, rightmost}) {
        edit->move(x, room.top());
        // A window manager may keep it elsewhere: the lists are measured against where it is.
        static_cast<void>(QTest::qWaitFor([&] { return shownFrame(edit.get()).topLeft() == QPoint(x, room.top()); }, 2000));
        const QRect form = shownFrame(edit.get());
        QList<QRect> firstShowing;
        for (int showing = 1; showing <= 3; ++showing) {
            SCOPED_TRACE(QStringLiteral("x %1, showing %2").arg(x).arg(showing).toStdString());
            QList<QRect> shown;
            edit->N14Click();
            shown.append(shownAt(otdeli.get()));
            if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
                QGuiApplication::primaryScreen()->grabWindow(0).save(
                    qEnvironmentVariable("QTA_SCREENSHOTS")
                    + QStringLiteral("/%1-form-lists-x%2-showing%3.png").arg(QGuiApplication::platformName()).arg(x).arg(showing));
            EXPECT_FALSE(fieldsCovered(otdeli.get()));
            otdeli->close();
            edit->ListPodotdeli();
            shown.append(shownAt(podotdeli.get()));
            EXPECT_FALSE(fieldsCovered(podotdeli.get()));
            podotdeli->close();
            for (const QRect &list : shown) {
                EXPECT_TRUE(room.contains(list));
                EXPECT_EQ(list.top(), form.top());
                EXPECT_EQ(list.left(), expectedLeft(form, list.width()));
            }
            if (showing == 1)
                firstShowing = shown;
            else
                EXPECT_EQ(shown, firstShowing);
            QTest::qWait(framed() ? 100 : 0);
        }
    }
}

} // namespace
