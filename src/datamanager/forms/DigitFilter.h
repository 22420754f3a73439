#pragma once

#include <QObject>

class QLineEdit;

// The key filter of the data manager's whole-number edits: Backspace and digits pass,
// but not a "0" typed at the first position; every other key is dropped, with the
// warning beep where the edit asks for one. What cannot be typed cannot be pasted either.
// The filter belongs to the edit.
class DigitFilter : public QObject {
public:
    DigitFilter(QLineEdit *edit, bool beep);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool beep_;
};
