#pragma once

#include "core/app/BgrColor.h"

#include <QRect>
#include <QString>

class QLineEdit;
class QWidget;

// The edits of the description form all look alike: flat, font size 12, out of the
// tab order (the form moves the focus itself), with a Tag and an optional length limit.
inline constexpr int kFormEditHeight = 20;
// The dynamic property that holds an edit's typing limit (absent: no limit).
inline constexpr char kMaxLengthProperty[] = "MaxLength";
QLineEdit *newFormEdit(QWidget *panel, const QString &name, const QRect &place, int tag, int maxLength);
// A field's background, and the text colour of a field or check box.
void setFieldBackground(QLineEdit *edit, BgrColor colour);
void setFieldTextColour(QWidget *widget, const QColor &colour);
// A text set by the form shows its beginning, as typed texts do once the field is left.
void showFieldText(QLineEdit *edit, const QString &text);
