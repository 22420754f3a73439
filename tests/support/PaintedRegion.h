/*
 * Sums the paint regions a widget receives while a change runs, through an event filter that
 * watches but never consumes them.
 */
#pragma once

#include <QCoreApplication>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

#include <functional>

// The region of widget painted after a change, once the updates it caused ran.
inline QRegion paintedAfter(QWidget *widget, const std::function<void()> &change)
{
    struct Recorder : QObject {
        QRegion painted;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent *>(event)->region();
            return false;
        }
    } recorder;
    // Pending updates are flushed first so they are not counted.
    QCoreApplication::processEvents();
    widget->installEventFilter(&recorder);
    change();
    QCoreApplication::processEvents();
    // A second pass catches paints posted while the first ran.
    QCoreApplication::processEvents();
    widget->removeEventFilter(&recorder);
    return recorder.painted;
}
