#pragma once

#include <QString>

class QLineEdit;
class QRadioButton;
class QWidget;

// What the print dialogs share besides their option boxes.

// The print title the dialogs hand to the drivers: project title and year, at most 255
// characters.
QString PrintDialogTitle();
// A number edit of at most maxDigits digits; any other key is dropped without a sound.
QLineEdit *digitsEdit(const QString &name, int maxDigits, QWidget *parent);
// An edit or spin box enabled on white, or disabled and greyed.
void setFieldEnabled(QWidget *field, bool enabled);
// The print-settings dialog, brought to the front.
void showPrintSettings();
// Duplex chosen: a printer that cannot print both sides is reported and manual turning
// chosen again.
void checkDuplexChoice(QRadioButton *manual);
