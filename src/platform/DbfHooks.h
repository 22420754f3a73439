#pragma once

// The file I/O under shapelib: every table file goes straight to the system through these
// hooks, each write checked, and a reading held in memory is served from the bytes read.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <shapefil.h>

namespace dbf {

// shapelib derives the file name from the path it is given (".dbf" or ".DBF") and
// looks for a ".cpg" beside it; the hooks below send every ".dbf" request to the one
// resolved file and hide side files, so any letter case works and nothing else is
// touched. shapelib calls back on the calling thread only.
extern thread_local QByteArray tlsTarget;
extern thread_local QByteArray tlsShapelibError;
// A file the table opened itself, to take its state and check its header before
// shapelib reads it: shapelib's open takes this one instead of opening the path again.
extern thread_local int tlsOpenedFd;
// The bytes of that file as the table read them in one pass (see HookFile::content), or of
// its header alone where it is not held (HookFile::head).
extern thread_local QByteArray tlsOpenedContent;
extern thread_local bool tlsHoldsContent;

// shapelib ignores what its writes, flushes and closes answer, and a header written
// after a failed record write carries whatever its buffer held. So its files go
// straight to the system, every write is checked, and after the first failure the file
// takes no more writes: what is on disk stays as it was before the failing write, and
// the table reports the system's reason.
struct HookFile {
    int fd = -1;
    quint64 pos = 0;
    int error = 0; // the first failed write, flush or close
    // The table as it was read, in one pass, when this reading began; the table's own
    // writes are kept in it. shapelib reads header and records from here, so every row,
    // record number and look-up of a reading comes from the same bytes: a block read
    // later could hold another program's change under record numbers found before it.
    // A table too large to hold is read from the file record by record instead.
    QByteArray content;
    bool holdsContent = false;
    // A table not held: its header as this reading read it, with the table's own writes to
    // it, which a comparison with the file covers as it covers the rows served.
    QByteArray head;
};

// Project tables are small; a larger one (a land-area table of a whole forestry unit)
// is not held in memory, since copying it at every opening would cost an import more
// than its rows. Its rows are read from the file as they are asked for, and what it
// served is kept as digests (see DbfTable::Handle::servedRows).
constexpr qint64 kContentLimit = qint64(64) * 1024 * 1024;
// The limit in force: kContentLimit, unless a test lowered it so that its small tables take
// the path of a large one.
qint64 contentLimit();
// 0 or less puts kContentLimit back. Only tables opened (or read afresh) afterwards follow.
void setContentLimitForTests(qint64 bytes);

HookFile *hookFile(SAFile file);
// Reads size bytes at `at` (fewer at the end of the file); answers how many it read.
qint64 readAt(int fd, char *into, qint64 size, quint64 at);
SAHooks makeHooks();
// The first failure of the table file's writes (0: none).
int writeError(DBFHandle dbf);
// Closes a shapelib table and answers the first failure of its file's writes (0: none).
int closeDbf(DBFHandle dbf);
QString systemReason(int code);
QString refusedWriteMessage(DBFHandle dbf, const QString &path);

} // namespace dbf
