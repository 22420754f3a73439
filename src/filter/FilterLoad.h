#pragma once

#include "filter/FilterStore.h"

#include "core/record/CompartmentFiles.h"

#include <QDateTime>

#include <memory>

class PresentCodeMarks;
class ProgressSink;

// One load of the store under way. The data files are read in one sequential stream on
// a thread of their own, and opened and closed on another just ahead of it, while the
// calling (GUI) thread lists the folders ahead of both, keeps the progress window painted
// and is free to prepare a form meanwhile.
// The records reach the store only in finish(), on the calling thread: until then the
// store is empty and nothing can read it half-written.
class FilterLoad {
public:
    // Empties the store, starts the reader, lists the project's folders as it reads and
    // shows the progress window. The reader marks each record it keeps in marks, if
    // given, which are the reader's until finish().
    FilterLoad(TFilterStore &store, const QString &folder, ProgressSink &progress, PresentCodeMarks *marks = nullptr);
    // A load not finished is stopped and leaves the store empty.
    ~FilterLoad();
    FilterLoad(const FilterLoad &) = delete;
    FilterLoad &operator=(const FilterLoad &) = delete;

    // Waits for the reader, letting events through at the pacer's rule, then fills the
    // store with the records and their calipering methods, as LoadData answers. Once only.
    LoadDataResult finish();

private:
    struct Reader;

    TFilterStore &store_;
    ProgressSink &progress_;
    QString folder_;
    std::unique_ptr<Reader> reader_; // none when the folder is missing
    QList<OtdelFileEntry> calipering_;
    QDateTime start_;
};
