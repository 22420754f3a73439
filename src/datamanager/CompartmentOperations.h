#pragma once

#include <QString>
#include <QStringList>

// The compartment operations of the data manager. They report through the message
// boxes, the message window and the progress window; a file that cannot be read or
// written stops the operation with the file and the reason, every file of the
// compartment that was already written over is put back, and a source is deleted only
// after every copy of it has been written and read back. A copy or move
// keeps a journal in the project folder until its files and side-table rows are all
// done, so that one interrupted at any moment is completed by CompleteOtdelTransfer.

// The side tables whose rows follow a compartment, in the order they are handled.
inline const QStringList kOtdelSideTables = {QStringLiteral("podotd.dbf"), QStringLiteral("imoti.dbf"),
                                             QStringLiteral("notes.dbf")};

struct OtdelCopyRequest {
    int src = 0;
    int dst = 0;
    bool move = false;
    bool overwrite = false;
};

// Copies or moves one compartment with its companion files and its side-table rows.
// Answers true when the compartment was copied; status gets the status-bar text.
bool CopyOrMoveOtdel(const QString &projectDir, const OtdelCopyRequest &request, QString *status = nullptr);

struct OtdelRangeMove {
    int from = 0;
    int to = 0;
    int offset = 0; // negative moves down
    bool overwrite = false;
};
// Moves the compartments from..to by the offset; answers the number moved. A move that
// fails part-way ends with the compartments moved before the one that failed, their
// side-table rows with them; where those rows cannot follow now, the whole range is
// left to the journal, and finished at a later start.
int MoveOtdelRange(const QString &projectDir, const OtdelRangeMove &move);

// Removes the empty data files of compartments 0..lastOtdel and the empty compartment
// folders, and reports in the message window (emptied first when asked).
void ClearEmptyOtdel(const QString &projectDir, bool clearLog, int lastOtdel);

// Copies the data files of compartments from..to into another project's folder.
void CopyOtdelsToProject(const QString &projectDir, const QString &targetDir, int from, int to);

// Completes a copy or move of compartments that was interrupted (its journal is in the
// project folder): the rest of its files, then its side-table rows; one that fails again
// stays for the next start, or is undone when none of its compartments was done. A
// journal that cannot be read whole changes nothing and is kept. Answers whether there
// was a journal; what was done, or what blocks it and what the user is to do, is in the
// message window. A copy or move that is asked for completes an interrupted one first,
// and is then made; while the interrupted one is left waiting, the one asked for is not
// made, and the message window and a box say so.
bool CompleteOtdelTransfer(const QString &projectDir);
