#pragma once

#include <QString>

// The journal of a copy or move of compartments that has not finished: while it lies in
// the project folder, the data manager completes that operation before anything else.
inline const QString kOtdelTransferJournal = QStringLiteral("qta_otdel_move.ini");

// Whether anything lies under the journal's name. A journal that cannot be read (a link
// to nothing, another user's file, a folder or a FIFO in its place) is there all the
// same: its operation may still wait, and the user is told why it cannot be read.
bool otdelTransferJournalPresent(const QString &projectDir);

// Removes the temporary files that an interrupted write left in the project folder, its
// compartment folders and its folder of archives, never touching the files beside
// them nor a temporary another writer is still writing. An unfinished copy or move
// needs none of them: its own files have names of their own.
void removeProjectLeftovers(const QString &projectDir);
