#pragma once

#include "core/record/SubcompartmentRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

class ProgressSink;

// Memory for the store: blocks of a few megabytes and more come on large pages, so that
// filling tens of megabytes does not fault page by page (costly on virtual machines).
template <class T>
struct LargePageAllocator {
    using value_type = T;
    LargePageAllocator() = default;
    template <class U>
    LargePageAllocator(const LargePageAllocator<U> &) noexcept
    {
    }
    T *allocate(size_t n);
    void deallocate(T *p, size_t) noexcept { std::free(p); }
    // A record added by resize is left as it comes, not zeroed: the load reads the file
    // over it at once, and zeroing the whole store first costs a pass over its memory.
    template <class U>
    void construct(U *p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <class U, class... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const LargePageAllocator &, const LargePageAllocator &) { return true; }
};

void *allocateLargePages(size_t bytes);

template <class T>
T *LargePageAllocator<T>::allocate(size_t n)
{
    void *p = allocateLargePages(n * sizeof(T));
    if (!p)
        throw std::bad_alloc();
    return static_cast<T *>(p);
}

using FilterRecordList = std::vector<TPodotdelRec, LargePageAllocator<TPodotdelRec>>;

// The calipering methods of one subcompartment, beside its record in the store.
struct TFilterKlupRec {
    uint16_t OTD = 0;
    uint16_t POD = 0;
    uint8_t KLUP_METOD = 0;  // 1 full calipering, 2 combined, 3 Bitterlich
    uint8_t KLUP_METOD2 = 0; // 1 BDq, 2 Krastanov
};

// One compartment data file as it was loaded: its records are FilterRecs[first ..
// first + count - 1]. The fingerprint tells at write-back whether the file changed
// on disk since then.
struct FilterFileEntry {
    uint16_t otdel = 0;
    QString path;
    int first = 0;
    int count = 0;
    qint64 size = 0;
    size_t fingerprint = 0;
};

// Every record of the open project in memory, for searching and marking. The
// composition of the copies is filled down for the search; only the markers MARK and
// PODRAST ever go back to the files.
struct TFilterStore {
    FilterRecordList FilterRecs; // compartments ascending, records in file order
    std::vector<TFilterKlupRec> FilterKlups; // one per record, same index
    std::vector<FilterFileEntry> files;     // one per data file that holds records
    uint16_t FilterLastOtdel = 0;
    uint16_t FilterFileCount = 0;
    bool FilterLoaded = false;
    bool FilterMarkChanged = false;
    uint8_t FilterMarkMode = 0; // 0 none, 1 mark, 2 mark cumulatively
    // Area sums in tenths of a hectare over the hits: [0] VP < 10, [1] all, [2] VP < 6, [3] VP >= 7.
    std::array<uint64_t, 4> FilterAreaTotals{};

    int FilterRecCount() const { return int(FilterRecs.size()); }
    // Empties the records and the file list; the calipering entries stay.
    void clearRecords();
};

// The store of the search form, alive for the whole run.
TFilterStore &filterStore();

// Fills the rows of a record that have a participation but no density, bonitet, age,
// origin or damage value from the nearest row above; rows after the first empty species
// are left alone.
void FillDownComposition(TPodotdelRec &record);

struct LoadDataResult {
    bool ok = false;
    QString status;  // the summary for the status bar
    QString message; // what went wrong, shown by the caller (also beside a load that went on)
};

// Reads every record of the project folder into the store, and the calipering methods
// of its "yrdz" files. A folder that is missing or a data file that cannot be read
// loads nothing and answers the message; something that is no regular file under a
// data file's name is passed over, named in the message. (FilterLoad splits it in two.)
LoadDataResult LoadData(TFilterStore &store, const QString &folder, ProgressSink &progress);

// What tells at write-back whether a data file changed since it was loaded.
size_t filterFileFingerprint(const void *data, size_t size);

// The progress text of a compartment's file.
QString otdelProgressText(uint16_t otdel);

// The markers of the first record with that compartment and subcompartment code, as
// PODRAST * 256 + MARK; 0 when there is none.
uint16_t GetMarkerValue(const TFilterStore &store, uint16_t otd, uint16_t pod);

struct UpdateMarkersResult {
    int filesWritten = 0;
    // Files left as they were (refused, changed since the load, or with markers to take but
    // not reached after the user chose to stop); they are listed in the message window.
    int leftAlone = 0;
    // For a message box: a run holding the project, or a failed write: the first file
    // that failed, why, and how many were not written.
    QStringList messages;
};

// Writes MARK and PODRAST of every record back into its file at the record's place,
// touching no other byte. Only a file whose markers change is opened for writing. A file
// that changed since it was loaded, or whose markers change and that cannot be opened for
// writing, is left as it is: the first refusal asks whether to go on, and every file left
// alone is listed once in the message window at the end.
UpdateMarkersResult UpdateMarkerData(const TFilterStore &store, ProgressSink &progress);
