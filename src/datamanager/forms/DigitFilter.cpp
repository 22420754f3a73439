/*
 * Installs itself as the edit's key filter and gives the edit a digits-only validator, so pasted
 * text with other characters is refused as well; both objects are children of the edit.
 */
#include "datamanager/forms/DigitFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

DigitFilter::DigitFilter(QLineEdit *edit, bool beep) : QObject(edit), beep_(beep)
{
    edit->installEventFilter(this);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

bool DigitFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    // Backspace passes, and so do keys with no text or a non-printable first character, such as
    // arrows and Home.
    if (key->key() == Qt::Key_Backspace || text.isEmpty() || !text.at(0).isPrint())
        return false;
    const auto *edit = static_cast<QLineEdit *>(watched);
    const bool digit = text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9');
    // A single digit passes unless it is a 0 at position 0. For example, "05" cannot be typed, but
    // "105" can.
    if (digit && !(text == QLatin1String("0") && edit->cursorPosition() == 0))
        return false;
    if (beep_)
        QApplication::beep();
    return true;
}
