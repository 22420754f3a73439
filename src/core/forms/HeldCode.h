#pragma once

#include <QString>

#include <functional>

class QLineEdit;

// The code a coded field was shown with, held while the user leaves its text alone. A
// screen text is not a key: codes repeat, old codes stay in the tables, and a screen
// text may equal a short entry of an earlier code of the group, so reading an untouched
// field back from its text could store another code than the record holds. Only a text
// the user edited is looked up again.

// Holds the code for the text the field now shows.
void holdCode(QLineEdit *edit, qint64 code);
// Shows the text and holds the code for it.
void showHeldCode(QLineEdit *edit, const QString &text, qint64 code);
// The field shows again the text it was shown with (an invalid entry given its own text
// back): it holds its code again.
void holdAgainIfShown(QLineEdit *edit);
// The field holds nothing: its text, whatever it is, is looked up.
void dropHeldCode(QLineEdit *edit);
// Gives the field what another one holds: its text and, while that is unedited, its code.
void takeHeldCode(QLineEdit *to, const QLineEdit *from);
// The held code while the field shows the text it was given with it and the user has not
// edited it since; otherwise the look-up of the text.
qint64 heldCodeOr(const QLineEdit *edit, const std::function<qint64(const QString &)> &lookUp);
