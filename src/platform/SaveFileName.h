#pragma once

#include <QString>
#include <QStringList>

// The file a "Запиши като" writes, from the name its dialog answered and the filter
// chosen there. Every save dialog of the programs completes its name here, so the name
// asked about before a file is replaced is the name written.

// How a save completes the typed name with an extension of its offered filters
// (without their point: "xls", "doc", "csv").
enum class SaveExtension {
    // A typed extension of any offered filter, in any letter case, keeps the name and
    // chooses that filter; any other name gets the chosen filter's extension.
    TypedChoosesFilter,
    // The chosen filter's extension is appended unless the name ends in exactly it
    // (letter case counts: "LIST.XLS" becomes "LIST.XLS.xls").
    AppendUnlessExact,
    // The same, the extension compared in any letter case.
    AppendUnlessAnyCase,
    // Only a name without any extension gets the chosen filter's.
    AppendWhenNone,
};

struct SaveFileTarget {
    QString path;   // empty: nothing is to be written
    int filter = 0; // index of the filter whose format is written
};

SaveFileTarget completedSaveName(const QString &answered, const QStringList &extensions, int chosen,
                                 SaveExtension rule);
