#pragma once

#include <QGuiApplication>
#include <QList>
#include <QPoint>
#include <QScreen>
#include <QTest>
#include <QWidget>

// Shows the dialog three times, its owner moved a little before each showing, and gives
// where the dialog's centre stood against the owner's centre at each showing (nothing
// when a window is never shown). Under a window manager too.
template <class Dialog>
QList<QPoint> centreOffsetsAtShowings()
{
    QWidget owner;
    owner.setGeometry(60, 40, 700, 540);
    owner.show();
    if (!QTest::qWaitForWindowExposed(&owner))
        return {};
    Dialog owned(&owner);
    QList<QPoint> offsets;
    for (int showing = 0; showing < 3; ++showing) {
        owner.move(60 + 10 * showing, 40 + 10 * showing);
        QTest::qWait(50); // a window manager takes its time to move a window
        owned.show();
        if (!QTest::qWaitForWindowExposed(&owned))
            return {};
        QTest::qWait(50);
        offsets.append(owned.geometry().center() - owner.geometry().center());
        if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/%1_showing%2.png")
                                                              .arg(owned.objectName())
                                                              .arg(showing + 1));
        owned.hide();
    }
    return offsets;
}
