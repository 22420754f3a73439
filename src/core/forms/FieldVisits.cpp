#include "core/forms/FieldVisits.h"

#include <QLineEdit>
#include <QVariant>

bool isWindowFocusReason(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

QObject *FieldVisits::unfinishedOther(QObject *field)
{
    if (!current_ || current_ == field)
        return nullptr;
    QObject *other = current_;
    current_ = nullptr;
    return other;
}

bool FieldVisits::begin(QObject *field, Qt::FocusReason reason)
{
    if (current_ == field)
        return false;
    const bool opening = isWindowFocusReason(reason) && !visited_;
    visited_ = true;
    current_ = field;
    lastBegun_ = field;
    textAtBegin_ = field->property("text").toString();
    edited_ = false;
    QObject::disconnect(editWatch_);
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        editWatch_ = QObject::connect(edit, &QLineEdit::textEdited, edit, [this] { edited_ = true; });
    return !opening;
}

FieldVisits::~FieldVisits()
{
    QObject::disconnect(editWatch_);
}

bool FieldVisits::changedInVisit(const QObject *field) const
{
    return field != lastBegun_ || edited_ || field->property("text").toString() != textAtBegin_;
}

bool FieldVisits::end(QObject *field, Qt::FocusReason reason)
{
    if (isWindowFocusReason(reason) || current_ != field)
        return false;
    current_ = nullptr;
    return true;
}

void FieldVisits::restart()
{
    if (current_) {
        textAtBegin_ = current_->property("text").toString();
        edited_ = false;
    }
}
