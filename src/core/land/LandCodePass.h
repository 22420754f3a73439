#pragma once

#include "core/record/SubcompartmentRecord.h"

#include <QString>

#include <functional>

// One walk of the land-area operations over the records of compartments 0..lastOtdel,
// driving the progress window that the caller has started: "отдел n" per compartment
// with records, the gauge at n after each compartment, pending messages let through
// after each record. The visitor answers whether it changed the record. With rewrite
// on, each file is opened for reading and writing first: one that cannot be is passed
// over (the first asks whether to go on, and all are listed in the message window at
// the end; stopping there answers false), and a file with a changed record is replaced whole, with the
// bytes after its last whole record, through the checked file replacement, so an
// interrupted run leaves every file old or new. A file that cannot be written stops
// the walk with a message naming it and the reason: false, the files before it
// written, the rest untouched.
bool passOverZemRecords(const QString &folder, quint16 lastOtdel, bool rewrite,
                        const std::function<bool(quint16 otdel, TPodotdelRec &record)> &visit);
