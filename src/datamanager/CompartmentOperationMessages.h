#pragma once

#include "datamanager/TransferJournal.h"

#include <QStringList>

// The lines that say a journal of a copy or move of compartments cannot be acted on:
// which file it is and why, that the project was left as it is, which kept copies hold
// old files of compartments and which side tables were prepared but not put in place,
// and how the user goes on. A journal that was not read may still hold an operation
// that waits: the user is told what makes it readable, never to delete it.
QStringList journalNotActedOnReport(const TransferJournal &journal, TransferJournal::Reading reading,
                                    const TransferJournal::Refusal &refusal);
