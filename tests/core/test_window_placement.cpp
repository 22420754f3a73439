// The land-area window and the open-project dialog open where the user can take hold of
// them: centred on the main window, their frames, title bars included, wholly within the
// screen's free area, at the same place at every showing, also with the main window (a
// bar of menus and buttons) at the screen's top edge. So do the print and grid previews
// and the help window, each centred on the window it was opened from and no larger than
// the screen. Run offscreen and, as users see it, under a window manager that frames the
// windows (tests/CMakeLists.txt).

#include "core/MainWindowFixture.h"
#include "core/forms/TfrmZem.h"
#include "platform/HelpViewer.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/ReportPreview.h"
#include "support/WindowFrame.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPrinter>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

class WindowPlacement : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        waitForFrame(main.get());
        room = main->screen()->availableGeometry();
        // The main window's title bar against the screen's top edge. Moved by its inside:
        // Qt moves a window by its frame as last told, which may be older than the frame.
        const QRect frame = shownFrame(main.get());
        main->setGeometry(main->geometry().translated(room.left() + 40 - frame.left(), room.top() - frame.top()));
        QTest::qWait(10);
        waitForFrame(main.get());
        ASSERT_EQ(shownFrame(main.get()).top(), room.top());
    }

    void TearDown() override
    {
        zem.reset();
        MainWindowTest::TearDown();
    }

    // Shows the window three times, by the user's command, and closes it with Escape:
    // the frame where it stood each time.
    QList<QRect> framesAtShowings(QWidget *window, const std::function<void()> &open, const char *name)
    {
        QList<QRect> frames;
        for (int showing = 1; showing <= 3; ++showing) {
            open();
            if (!QTest::qWaitForWindowExposed(window))
                return {};
            waitForFrame(window);
            QTest::qWait(framed() ? 300 : 10); // a window manager takes its time to place a window
            frames.append(shownFrame(window));
            if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
                QGuiApplication::primaryScreen()->grabWindow(0).save(
                    qEnvironmentVariable("QTA_SCREENSHOTS")
                    + QStringLiteral("/%1-%2-showing%3.png").arg(QGuiApplication::platformName(), QLatin1String(name)).arg(showing));
            QTest::keyClick(window, Qt::Key_Escape);
            if (!QTest::qWaitFor([window] { return !window->isVisible(); }, 2000))
                return {};
            QTest::qWait(framed() ? 200 : 10);
        }
        return frames;
    }

    void expectPlacedOnTheMainWindow(const QList<QRect> &frames)
    {
        ASSERT_EQ(frames.size(), 3);
        for (const QRect &frame : frames) {
            EXPECT_TRUE(room.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                              << frame.height();
            // Centred across the main window; below its bar, as the screen's top allows.
            EXPECT_LE(std::abs(frame.center().x() - shownFrame(main.get()).center().x()), 1);
        }
        if (framed()) {
            EXPECT_GT(frames[0].top(), room.top() - 1) << "the title bar is on the screen";
        }
        EXPECT_EQ(frames[1], frames[0]);
        EXPECT_EQ(frames[2], frames[0]);
    }

    // The frame of the modal window that open shows, where it stands once shown; the
    // window is then closed. ownerFrame gets the frame of the window it was opened over.
    QRect frameOfModalWindow(const std::function<void()> &open, const char *name, QRect *ownerFrame)
    {
        QRect frame;
        QTimer::singleShot(0, [&] {
            QWidget *shown = nullptr;
            if (!QTest::qWaitFor([&] { return (shown = QApplication::activeModalWidget()) != nullptr; }, 5000))
                return;
            measure(shown, name, frame, ownerFrame);
            shown->close();
        });
        open();
        return frame;
    }

    void measure(QWidget *window, const char *name, QRect &frame, QRect *ownerFrame)
    {
        if (!QTest::qWaitForWindowExposed(window))
            return;
        waitForFrame(window);
        QTest::qWait(framed() ? 300 : 10);
        frame = shownFrame(window);
        *ownerFrame = shownFrame(window->parentWidget()->window());
        if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                qEnvironmentVariable("QTA_SCREENSHOTS")
                + QStringLiteral("/%1-%2.png").arg(QGuiApplication::platformName(), QLatin1String(name)));
    }

    void expectWhollyOnScreenAndCentredOn(const QRect &frame, const QRect &ownerFrame)
    {
        ASSERT_FALSE(frame.isEmpty()) << "the window was not shown";
        EXPECT_TRUE(room.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height() << " on " << room.width() << "x" << room.height();
        // Centred across that window, as far as the screen's edges allow.
        const int left = std::clamp(ownerFrame.center().x() - frame.width() / 2, room.left(), room.right() + 1 - frame.width());
        EXPECT_LE(std::abs(frame.left() - left), 1) << frame.x() << " over " << ownerFrame.x() << " " << ownerFrame.width();
    }

    QRect room;
    std::unique_ptr<TfrmZem> zem;
};

TEST_F(WindowPlacement, TheLandAreaWindowOpensAtOnePlaceOnTheScreen)
{
    // Shown as its menu command shows it, without the modal loop that would hold the test.
    zem = std::make_unique<TfrmZem>(main.get());
    const QList<QRect> frames = framesAtShowings(zem.get(), [this] { zem->show(); }, "land-areas");
    expectPlacedOnTheMainWindow(frames);
}

TEST_F(WindowPlacement, TheOpenProjectDialogOpensAtOnePlaceOnTheScreen)
{
    const QList<QRect> frames = framesAtShowings(openProject.get(), [this] { item("N2")->trigger(); }, "open-project");
    expectPlacedOnTheMainWindow(frames);
    // Its size came before its place: it does not grow past the screen after it is shown.
    QTest::qWait(framed() ? 300 : 10);
    EXPECT_TRUE(room.contains(shownFrame(openProject.get())));
}

// A preview asks for a page's height, taller than a laptop's screen.
TEST_F(WindowPlacement, ThePrintPreviewFitsTheScreen)
{
    PreparedReport report;
    report.appendPage({});
    QPrinter printer;
    QRect owner;
    const QRect frame = frameOfModalWindow(
        [&] { previewPreparedReport(report, printer, main.get(), QStringLiteral("Преглед")); }, "print-preview", &owner);
    expectWhollyOnScreenAndCentredOn(frame, owner);
}

TEST_F(WindowPlacement, TheGridPreviewFitsTheScreen)
{
    zem = std::make_unique<TfrmZem>(main.get());
    zem->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(zem.get()));
    waitForFrame(zem.get());
    QRect owner;
    const QRect frame = frameOfModalWindow([this] { zem->findChild<QAction *>(QStringLiteral("N7"))->trigger(); },
                                           "grid-preview", &owner);
    expectWhollyOnScreenAndCentredOn(frame, owner);
}

TEST_F(WindowPlacement, TheHelpWindowOpensOnTheWindowItWasAskedFrom)
{
    appState().ExeDir = QStringLiteral(QTA_PROGRAM_DIR);
    zem = std::make_unique<TfrmZem>(main.get());
    zem->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(zem.get()));
    waitForFrame(zem.get());
    QTest::keyClick(zem.get(), Qt::Key_F1);
    QWidget *help = helpWindow();
    ASSERT_NE(help, nullptr);
    QRect frame;
    QRect owner;
    measure(help, "help", frame, &owner);
    expectWhollyOnScreenAndCentredOn(frame, owner);
    delete help;
}

} // namespace
