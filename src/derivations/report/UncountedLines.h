#pragma once

#include <QString>

class BatchRun;

// After a summary report that found no change: lines about subcompartments that could
// not be changed (a purpose without a free slot, a duplicate direction) would otherwise
// be lost behind the "nothing found" box, so they go to the message window under the
// title and the window is shown.
void showUncountedLines(const BatchRun &run, const QString &title);
