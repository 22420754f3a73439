#include "core/forms/MessageBoxSink.h"
#include "core/forms/TitleWidth.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>

UserMessages::Answer MessageBoxSink::show(const QString &text, const QString &caption, Icon icon, Buttons buttons)
{
    QMessageBox box(QApplication::activeWindow());
    // In front of every window, also the progress window that stays on top.
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // The caption (the project's title with the program's, for most boxes; the
    // application's title when the box has none of its own) shows whole: the box is at
    // least as wide as its title bar needs. The icon and buttons lay the box out anew,
    // so this comes after them.
    const QString title = caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption;
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(widthForTitle(title), 0), grid->rowCount(), 0, 1, grid->columnCount());
    switch (box.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}
