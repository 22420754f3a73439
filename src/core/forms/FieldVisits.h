#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

// Which field of a form the focus is visiting, so that a field's enter and exit handlers
// run once per visit. A visit begins when the focus reaches a field by any road: a move
// of the form, a click, or the window coming back after a message box with the focus on
// a field that was not being visited. The focus a window gives a field when it first
// opens, before any field has been visited, begins a visit without its enter: what is
// typed there is worked out when the field is left, and nothing opens with the window.
// A visit ends when the focus moves on inside the window.
// A message box, a pop-up or another window taking the focus for a while neither ends
// the visit nor, when the focus comes back, begins another.
//
// On a field taking the focus the owner first ends the visit of any other field (a
// handler sent the focus on while a box held the window, so that field never saw the
// focus go) and runs its exit, then begins the field's visit, when it still has the focus.
class FieldVisits {
public:
    FieldVisits() = default;
    FieldVisits(const FieldVisits &) = delete;
    FieldVisits &operator=(const FieldVisits &) = delete;
    ~FieldVisits();

    // The other field still being visited when this one takes the focus, its visit
    // ended; null when none.
    QObject *unfinishedOther(QObject *field);
    // True when the field, taking the focus for the reason, begins a visit whose enter is
    // due; the first focus of an opening window begins one without.
    bool begin(QObject *field, Qt::FocusReason reason);
    // True when the loss of focus for the reason ends the field's visit: its exit is due.
    bool end(QObject *field, Qt::FocusReason reason);
    QObject *current() const { return current_; }
    // True when the user edited the field's text in its last visit (typing, even the same
    // text again), or the text is not what it was as the visit began. Asked by the field's
    // exit; a field whose visit was not followed counts as changed.
    bool changedInVisit(const QObject *field) const;
    // The program set the visited field's text (a record shown, a unit mark taken off):
    // the visit goes on from the text the field shows now, which the user has not changed.
    void restart();

private:
    QPointer<QObject> current_;
    QPointer<QObject> lastBegun_;
    QString textAtBegin_;
    bool edited_ = false;
    QMetaObject::Connection editWatch_;
    bool visited_ = false;
};

// The focus goes with the window's activation or a pop-up: no move inside the window.
bool isWindowFocusReason(Qt::FocusReason reason);
