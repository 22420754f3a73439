#pragma once

#include <QGuiApplication>
#include <QRect>
#include <QTest>
#include <QWidget>
#include <QWindow>

// Whether a window manager frames the windows (placement tests run offscreen and under
// one): a frame that is not yet known is waited for, so that what is measured is where
// the user sees the window.
inline bool framed()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The window's frame as the window system has it now. The widget's own copy is refreshed
// only when the window moves or changes its size, and may still hold a frame the window
// manager had only begun to build.
inline QRect shownFrame(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return handle ? handle->frameGeometry() : window->frameGeometry();
}

inline void waitForFrame(QWidget *window)
{
    if (!framed() || window->windowFlags() & Qt::FramelessWindowHint)
        return;
    // A frame being built can be smaller than the window inside it.
    const auto built = [window] {
        const QRect frame = shownFrame(window);
        return frame != window->geometry() && frame.contains(window->geometry());
    };
    if (!QTest::qWaitFor(built, 5000))
        return; // never framed: the placement checks say what that means
    // Then until the window manager has placed it: its frame stays where it is for a while.
    QRect last = shownFrame(window);
    int still = 0;
    // A frame still moving after that is taken where it stands.
    static_cast<void>(QTest::qWaitFor([&] {
        const QRect now = shownFrame(window);
        still = now == last && built() ? still + 1 : 0;
        last = now;
        return still >= 15;
    }, 5000));
}
