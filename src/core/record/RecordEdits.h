#pragma once

#include "core/record/SubcompartmentRecord.h"

#include <vector>

// A description saved from the form goes onto the record as the file holds it now: only
// the fields the user changed since the record was shown are taken from the form, every
// other field keeps what the file holds, so a run's, another instance's or another
// program's change to a field the user did not touch survives the save.

// One field of the record as the form shows it: a value, one element of an array (a
// composition row's cell, a purpose, a cut) or a scheme text.
struct RecordFieldSpan {
    int offset;
    int size;
};

// Every field of the 700-byte record, in record order, covering each byte once.
const std::vector<RecordFieldSpan> &recordFieldSpans();

// shown: the record as the form showed it; edited: the form collected over shown; now:
// the record as the file holds it. Each field the edit changed (edited differs from
// shown) comes from edited, every other field from now.
TPodotdelRec mergeRecordEdits(const TPodotdelRec &shown, const TPodotdelRec &edited, const TPodotdelRec &now);

// Whether any byte in [offset, offset + size) differs between the two records.
bool recordBytesDiffer(const TPodotdelRec &a, const TPodotdelRec &b, int offset, int size);
