#pragma once

#include "core/record/SubcompartmentRecord.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The 40 kinds of data whose codes the data replacement changes: for each, the field of
// the record, the source of the values offered and how a chosen value becomes a code.

inline constexpr int kDataReplaceKindCount = 40;
// Kind 39 must not take the code of the first management direction; kind 40 is the
// species of both compositions.
inline constexpr int kKindSechn2 = 39;
inline constexpr int kKindSpecies = 40;
inline constexpr int kKindSiteType = 14;

struct DataReplaceKind {
    enum class Source { Numbers, Group, Natura };

    const char *caption;
    Source source;
    const char *sourceName; // the group, or the name of the numeric list
    int offset;             // of the field in the record; -1 for the species rows
    int width;              // 1 or 2 bytes
};

// kind 1..40; nullptr outside.
const DataReplaceKind *dataReplaceKind(int kind);

// "-" and the 40 captions, the items of the kind combo.
QStringList dataReplaceKindItems();

// The values a source offers, in source order (the numeric sources by their names
// "гту", "землище", "склопеност", "нелес", "надморска", "наклон", "натура", or a group).
QStringList DataReplace_Values(const QString &source);
// The source name of a kind.
QString dataReplaceSource(int kind);

// The item texts of a value list: "-", the empty value, then the kind's values sorted by
// their text without regard to case.
inline constexpr char kEmptyOldValue[] = "--- без стойност ---";
inline constexpr char kEmptyNewValue[] = "--- изтрий стойност ---";
QStringList dataReplaceValueItems(int kind, bool oldList);

// A value chosen in a list: its item index and text.
struct DataReplaceChoice {
    int index = 0;
    QString text;
};

// The code a chosen value stands for. Item 1 is the empty value, code 0. A text that no
// value of the kind has (so no nomenclature entry) answers false with a message: it is
// never taken as code 0.
bool dataReplaceCode(int kind, const DataReplaceChoice &choice, uint16_t &code, QString &error);

// The checks before a run, in the order the user meets them; an empty text when the run
// may start. Besides the choices it refuses a code that the kind's one-byte field cannot
// hold, for the new value (it would be stored as another code) and for the old one (no
// record can hold it).
QString checkDataReplace(int kind, const DataReplaceChoice &oldChoice, const DataReplaceChoice &newChoice);

// The label of a value list for the chosen item: "Стара стойност" / "Нова стойност", and
// for the kinds of a group ": код %d" of the chosen value.
QString dataReplaceValueLabel(int kind, const DataReplaceChoice &choice, bool oldList);

// The field of a kind in a record, widened to 16 bits (not for kind 40).
uint16_t dataReplaceFieldValue(const TPodotdelRec &record, int kind);
void setDataReplaceFieldValue(TPodotdelRec &record, int kind, uint16_t code);
