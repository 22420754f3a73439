#pragma once

#include "derivations/replacement/DataReplaceKinds.h"

#include <QString>

// The confirmation before a replacement run (the frame adds the project to the caption).
QString dataReplaceConfirmationCaption(int kind);
QString dataReplaceConfirmationText(int kind);

// Replaces the old value by the new one in the kind's data of every record of the
// project, or of the marked ones, and reports every change in the message window (or,
// when nothing matched, in an information box). The choices must have passed
// checkDataReplace. False when the run did not start or stopped on a file.
bool DataReplace(const QString &projectDir, int kind, const DataReplaceChoice &oldChoice,
                 const DataReplaceChoice &newChoice, bool markedOnly, bool write = true);
