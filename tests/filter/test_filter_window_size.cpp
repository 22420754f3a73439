// The search window on the screens users have: it opens at its first size and can be
// made as small as its smallest one, both within the screen, and at the smallest size
// every control is in view or in the scrolled criteria. The test is run on a 1366 × 768
// screen and on a 1920 × 1080 screen at scale 1.5 (tests/CMakeLists.txt).

#include "filter/FilterFormFixture.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

#include <algorithm>

namespace {

class FilterWindowSize : public FilterFormFixture {
protected:
    void SetUp() override { openProject(5, 60, 1); }

    // Whether the control lies whole within the window's own area.
    bool inView(const char *name) const
    {
        const auto *control = form->findChild<QWidget *>(QString::fromUtf8(name));
        if (!control || !control->isVisibleTo(form.get()))
            return false;
        const QRect at(control->mapTo(form.get(), QPoint(0, 0)), control->size());
        return form->rect().contains(at);
    }
};

TEST_F(FilterWindowSize, OpensAtItsSizeAndShrinksToItsSmallestWithinTheScreen)
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(form->width(), std::min(1030, room.width()));
    EXPECT_LE(form->height(), std::min(735, room.height()));
    if (room.height() >= 800) {
        EXPECT_EQ(form->height(), 735);
    }
    EXPECT_LE(form->minimumWidth(), 750);
    EXPECT_LE(form->minimumHeight(), 730);
    EXPECT_LE(form->minimumWidth(), room.width());
    EXPECT_LE(form->minimumHeight(), room.height());
    // At its first size the result grid is 504 wide (wider only as its titles and totals
    // need), with all its seven columns in view; the criteria scroll beside it.
    auto *grid = form->findChild<QTableView *>(QStringLiteral("DBGridEhResult"));
    ASSERT_NE(grid, nullptr);
    if (form->width() == 1030) {
        EXPECT_GE(grid->width(), 504);
        const int last = grid->model()->columnCount() - 1;
        ASSERT_EQ(last, 6);
        EXPECT_LE(grid->horizontalHeader()->sectionViewportPosition(last) + grid->horizontalHeader()->sectionSize(last),
                  grid->viewport()->width());
        if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
            form->grab().save(qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/search-first-size.png"));
    }

    form->resize(form->minimumSize());
    QTest::qWait(50);
    ASSERT_EQ(form->size(), form->minimumSize());
    // There the layout asks for no more than that: nothing is cut off at the smallest size.
    EXPECT_LE(form->layout()->totalMinimumSize().width(), form->minimumWidth());
    EXPECT_LE(form->layout()->totalMinimumSize().height(), form->minimumHeight());
    for (const char *name : {"btnSearch", "Button1", "cbAreaMODE", "cbMark", "chbMarkirani", "StatusBar1",
                             "DBGridEhResult", "FooterResult", "ScrollCriteria"})
        EXPECT_TRUE(inView(name)) << name;
    // The criteria scroll within their area: each can be brought into view.
    auto *criteria = form->findChild<QScrollArea *>(QStringLiteral("ScrollCriteria"));
    ASSERT_NE(criteria, nullptr);
    for (const char *name : {"cbSK", "cbPASHA", "editSECH1", "chbSECH_BEZ_POLZV", "memoSECH"}) {
        auto *control = criteria->widget()->findChild<QWidget *>(QString::fromUtf8(name));
        ASSERT_NE(control, nullptr) << name;
        criteria->ensureWidgetVisible(control);
        // Its whole height in view, and of a control wider than the area, a part.
        const QRect at(control->mapTo(criteria->viewport(), QPoint(0, 0)), control->size());
        const QRect view = criteria->viewport()->rect();
        EXPECT_TRUE(at.top() >= view.top() && at.bottom() <= view.bottom()) << name;
        EXPECT_TRUE(at.left() < view.right() && at.right() > view.left()) << name;
    }
}

} // namespace
