#include "core/forms/FieldVisits.h"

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
    if (isWindowFocusReason(reason) && !visited_)
        return false;
    visited_ = true;
    current_ = field;
    return true;
}

bool FieldVisits::end(QObject *field, Qt::FocusReason reason)
{
    if (isWindowFocusReason(reason) || current_ != field)
        return false;
    current_ = nullptr;
    return true;
}
