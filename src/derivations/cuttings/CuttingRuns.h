#pragma once

#include <QString>
#include <QStringList>

// Deletes every cutting of the marked subcompartments, with the use that came from them,
// and lists them in the message window with the counts. False when the run did not
// start or stopped on a file.
bool SechDelete(const QString &projectDir, bool write = true);

// Derives the management direction of every record (or of the marked ones, or only
// where it is missing) from its leading cutting. The tab's memo text comes back in memo.
bool NasokaSechIn(const QString &projectDir, bool onlyWhenMissing, bool markedOnly, QStringList &memo,
                  bool write = true);
