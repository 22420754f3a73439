#pragma once

// Reading a table file: its bytes in one pass after a look at the file, its header checked
// before shapelib opens it, and the passes that compare a reading with the file.

#include "platform/DbfRow.h"
#include "platform/TableFreshness.h"
#include "platform/WriteReports.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <shapefil.h>

#include <functional>

namespace dbf {

// Whether the file behind fd holds, over the length of content, the same bytes.
bool fileHolds(int fd, const QByteArray &content);
// Reads the records [0, records) of the file behind fd, in blocks, and gives each record that
// `wanted` asks for to `visit` with its bytes as the file holds them (none past its end). A
// block that holds no record wanted is not read.
void passOverRows(int fd, quint64 headerLength, int recordLength, int records, const std::function<bool(int)> &wanted,
                  const std::function<void(int, QByteArrayView)> &visit);
// Every reading of a file gets its own number, so that a row tells which one it came from.
quint64 nextReading();

enum class OpenFailure { None, Missing, CannotOpen, Damaged };

// Checks the header and opens the table on it; a table opened for writing carries
// today's date into the header its next write commits. The file's state, and the count of
// its writes reported (a watch set on it), are taken from the file that is read, before it
// is read: whatever changes it later is seen as a change. reports takes the watch. A reading
// made again at a check asks whether a write is under way (see Look); the first, which a check
// compares unless its stamp settled, need not.
enum class Asked { WhetherUnderWay, NotWhetherUnderWay };
DBFHandle openChecked(const QString &path, bool writable, DbfFieldList &fields, StampTrust &trust,
                      WriteReports &reports, OpenFailure &failure, QString &reason, Asked asked);

} // namespace dbf
