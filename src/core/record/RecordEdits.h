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

// shown: the form's own read-back of the record it showed (its fields collected back as
// a save collects them), so that what the form works out on reading its fields is no
// edit; edited: the form collected at the save; now: the record as the file holds it.
// Each field the edit changed (edited differs from shown) comes from edited, every other
// field from now. A field the form works out from others (the storeys from the
// composition, the municipality from the settlement, the afforested area from its rows)
// comes from edited whenever one of those others was edited, and the cuts, which the
// form shows packed, come from edited as one list when any of them was edited.
TPodotdelRec mergeRecordEdits(const TPodotdelRec &shown, const TPodotdelRec &edited, const TPodotdelRec &now);

// Whether any byte in [offset, offset + size) differs between the two records.
bool recordBytesDiffer(const TPodotdelRec &a, const TPodotdelRec &b, int offset, int size);
