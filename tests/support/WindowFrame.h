#pragma once

#include <QGuiApplication>
#include <QRect>
#include <QTest>
#include <QWidget>

// Whether a window manager frames the windows (placement tests run offscreen and under
// one): a frame that is not yet known is waited for, so that what is measured is where
// the user sees the window.
inline bool framed()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

inline void waitForFrame(QWidget *window)
{
    if (!framed())
        return;
    if (!QTest::qWaitFor([window] { return window->frameGeometry() != window->geometry(); }, 5000))
        return; // never framed: the placement checks say what that means
    // Then until the window manager has placed it: its frame stays where it is for a while.
    QRect last = window->frameGeometry();
    int still = 0;
    // A frame still moving after that is taken where it stands.
    static_cast<void>(QTest::qWaitFor([&] {
        const QRect now = window->frameGeometry();
        still = now == last ? still + 1 : 0;
        last = now;
        return still >= 15;
    }, 5000));
}
