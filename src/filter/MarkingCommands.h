#pragma once

#include "filter/FilterStore.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class MessageLog;
class ProgressSink;

// The marking commands of the search form over the record store. They change markers
// in memory only and raise FilterMarkChanged; the files follow when the form closes.

void ClearAllMarkers(TFilterStore &store);
void InvertMarkers(TFilterStore &store);
void ClearPodrastMarkers(TFilterStore &store);

// MARK := 1 where the rule holds, 0 everywhere else.
void MarkByRule(TFilterStore &store, const std::function<bool(const TPodotdelRec &)> &rule, ProgressSink &progress,
                const QString &progressMessage = QString());

struct MarkListResult {
    bool opened = false;
    int found = 0;      // lines that marked their subcompartment
    QStringList errors; // one per bad line
};
// Marks the subcompartments that a CSV list names ("compartment;subcompartment" a
// line); markers are only added. Each bad line is reported, the good ones applied.
MarkListResult MarkFromList(TFilterStore &store, const QString &path, ProgressSink &progress);

// The compartments of an answer such as "1,2,7,15-23"; items that are no compartment
// number (1..9999, read in full) are skipped.
QList<uint16_t> ParseOtdelList(const QString &text);
// MARK := 1 in the listed compartments, 0 elsewhere.
void MarkOtdels(TFilterStore &store, const QList<uint16_t> &otdels, ProgressSink &progress);

// Whether the stand is mature: its leading storey-1 row older than the mature age of its
// economic class. Records it cannot judge are written to the log.
bool IsZreloNasajdenie(const TPodotdelRec &record, MessageLog &log);

struct PodrastResult {
    int64_t matureArea = 0;  // tenths of a hectare
    int64_t podrastArea = 0; // tenths of a hectare
    int count = 0;
};
// Marks (MARK and PODRAST) the mature stands whose lower storeys hold undergrowth of at
// least half a storey; every other record loses both markers. Writes its log.
PodrastResult MarkPodrastInMature(TFilterStore &store, MessageLog &log, ProgressSink &progress);
