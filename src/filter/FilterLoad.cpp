#include "filter/FilterLoad.h"

#include "filter/CaliperingMethods.h"
#include "filter/CriteriaLists.h"
#include "platform/FileErrors.h"

#include "core/app/EventPacer.h"
#include "core/app/ProgressAndLog.h"
#include "core/util/AreaText.h"
#include "core/util/ElapsedTime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

namespace {

QString missingFolderMessage(const QString &folder)
{
    // The "a" of "намеренa" is a Latin letter in the original text.
    return QStringLiteral("Неможе да бъде намеренa директория %1").arg(QDir::toNativeSeparators(folder));
}

QString openFailedMessage(const QString &path, const QString &reason)
{
    return QStringLiteral("Неможе да бъде отворен файл %1. %2").arg(QDir::toNativeSeparators(path), reason);
}

constexpr int kMostOpenAhead = 64;

// How many data files the opener may hold open ahead of the reader: a sixteenth of the
// open files the process may have at most, so that the rest of the program keeps its own.
int openAheadAllowed()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kMostOpenAhead;
    return int(std::clamp<rlim_t>(limit.rlim_cur / 16, 1, kMostOpenAhead));
}

int roundUpToBatch(int count, int batch)
{
    return (count + batch - 1) / batch * batch;
}

enum class FileRead { Read, Skipped, Failed };

// A data file opened and looked at, not yet read.
struct OpenedFile {
    OtdelFileEntry data;
    OpenedOtdelFile opened;
};

// Reads one opened data file whole onto the end of the records and notes it in the
// file list. The file stays open for its opener to close. A file that is no data file
// (a FIFO, a device, one larger than any compartment) is skipped, with its sentence in
// error.
FileRead appendOtdelFile(FilterRecordList &records, std::vector<FilterFileEntry> &files, const OpenedFile &file,
                         QString &error)
{
    const OpenedOtdelFile &opened = file.opened;
    if (opened.fd < 0) {
        error = skippedOtdelFileText(file.data.path, opened.failure);
        if (!error.isEmpty())
            return FileRead::Skipped;
        // Listed a moment ago and gone now.
        error = opened.missing ? fileErrorReason(ENOENT) : opened.error;
        return FileRead::Failed;
    }
    const qint64 size = opened.size;
    const qint64 wanted = size / kPodotdelRecSize * kPodotdelRecSize;
    const size_t first = records.size();
    records.resize(first + size_t(wanted / kPodotdelRecSize));
    char *target = reinterpret_cast<char *>(records.data() + first);
    qint64 got = 0;
    while (got < wanted) {
        const ssize_t n = ::read(opened.fd, target + got, size_t(wanted - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = fileErrorReason(errno);
            records.resize(first);
            return FileRead::Failed;
        }
        if (n == 0)
            break;
        got += n;
    }
    // A file that shrank meanwhile keeps the whole records read; its size no longer
    // matches, so its markers are not written back.
    const qint64 whole = got / kPodotdelRecSize;
    records.resize(first + size_t(whole));
    if (whole > 0)
        files.push_back({file.data.otdel, file.data.path, int(first), int(whole), size,
                         filterFileFingerprint(target, size_t(whole) * kPodotdelRecSize)});
    return FileRead::Read;
}

// The calipering methods of the "yrdz" files, matched to the first record of the same
// compartment and subcompartment code; a later calipering record of the same
// subcompartment wins.
void loadCaliperingMethods(TFilterStore &store, const QList<OtdelFileEntry> &files, ProgressSink &progress,
                           QStringList &skipped)
{
    progress.reset();
    progress.start(QStringLiteral("Зареждане на данни от клупиране..."), QString(), store.FilterLastOtdel);
    if (files.isEmpty())
        return;
    QHash<uint32_t, int> firstIndex;
    firstIndex.reserve(qsizetype(store.FilterKlups.size()));
    for (int i = int(store.FilterKlups.size()) - 1; i >= 0; --i) {
        const TFilterKlupRec &entry = store.FilterKlups[size_t(i)];
        firstIndex.insert(uint32_t(entry.OTD) << 16 | entry.POD, i);
    }
    QList<CaliperingMethods> methods;
    for (const OtdelFileEntry &file : files) {
        // A calipering file that cannot be read only leaves its methods unknown; one
        // that is no file at all, or too large, is said, as a data file is; no file at
        // all also past the last compartment with data, whose calipering files are not
        // read.
        if (file.otdel > store.FilterLastOtdel) {
            const QFileInfo info(file.path);
            if (info.exists() && !info.isFile())
                skipped.append(skippedOtdelFileText(file.path, OtdelReadFailure::NotRegular));
            continue;
        }
        OtdelReadFailure failure = OtdelReadFailure::None;
        if (!readCaliperingMethods(file.path, methods, nullptr, &failure)) {
            if (const QString text = skippedOtdelFileText(file.path, failure); !text.isEmpty())
                skipped.append(text);
            continue;
        }
        if (methods.isEmpty())
            continue;
        progress.setProgressText(otdelProgressText(file.otdel));
        for (const CaliperingMethods &m : methods) {
            const auto found = firstIndex.constFind(uint32_t(m.OTD) << 16 | m.POD);
            if (found == firstIndex.constEnd())
                continue;
            TFilterKlupRec &entry = store.FilterKlups[size_t(found.value())];
            entry.KLUP_METOD = m.KLUP_METOD;
            entry.KLUP_METOD2 = m.KLUP_METOD2;
        }
        progress.setProgress(file.otdel);
        progress.processEvents();
    }
}

} // namespace

// The reader's side. The lister hands it the data files a folder at a time; an opener
// opens them in that order, runs ahead by up to `ahead` files and closes each once read,
// while the reader reads each and fills its records down: a file's system calls are
// most of the load's time, and the two halves of them run side by side. Each side wakes
// the other a batch of files at a time, not at each file.
struct FilterLoad::Reader {
    const int ahead = openAheadAllowed();
    const int wakeEvery = std::max(1, ahead / 4); // files

    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by mutex.
    std::vector<OtdelFileEntry> queued;
    bool listed = false; // every folder listed: queued is complete
    bool done = false;
    // The load was dropped: the reader and the opener end at the next file.
    std::atomic<bool> stopped{false};

    // The files opened and not yet closed, by the count of files opened before them.
    std::array<OpenedFile, kMostOpenAhead> ring;
    std::atomic<int> opened{0};   // the opener's
    std::atomic<int> consumed{0}; // the reader's
    std::atomic<bool> openerIdle{false}; // waiting for the lister
    std::atomic<bool> openerEnded{false};
    std::atomic<bool> readerEnded{false};
    std::condition_variable ringMoved;
    std::atomic<int> ringWaiters{0};

    // Read by the lister while the reader runs, for the progress window.
    std::atomic<int> filesRead{0};
    std::atomic<int> lastOtdelWithRecords{-1};

    // The reader's own until it has ended.
    FilterRecordList records;
    std::vector<TFilterKlupRec> klups;
    qint64 totalArea = 0;
    PresentCodeMarks *marks = nullptr;
    std::vector<FilterFileEntry> files;
    QStringList skipped;
    QString failedPath;
    QString error;

    std::thread thread;
    std::thread opener;

    void run();
    void openAhead();
    void hand(const QList<OtdelFileEntry> &data, qsizetype from, bool last);
    void stop();
    template <class Ready>
    void waitForRing(Ready ready);
    // After a count has moved to moved, or after any other change (moved < 0).
    void ringHasMoved(int moved);
};

void FilterLoad::Reader::hand(const QList<OtdelFileEntry> &data, qsizetype from, bool last)
{
    {
        const std::lock_guard lock(mutex);
        queued.insert(queued.end(), data.begin() + from, data.end());
        listed = last;
    }
    changed.notify_all();
}

void FilterLoad::Reader::stop()
{
    {
        // Under the lock, so that a thread about to wait sees it.
        const std::lock_guard lock(mutex);
        stopped.store(true);
    }
    changed.notify_all();
    ringMoved.notify_all();
}

// A waiter asks for a count that is a whole number of batches, or for another change:
// those are the moves ringHasMoved wakes it for.
template <class Ready>
void FilterLoad::Reader::waitForRing(Ready ready)
{
    if (ready())
        return;
    std::unique_lock lock(mutex);
    ringWaiters.fetch_add(1);
    ringMoved.wait(lock, ready);
    ringWaiters.fetch_sub(1);
}

void FilterLoad::Reader::ringHasMoved(int moved)
{
    // A waiter counted after this load saw the move in its own check.
    if (ringWaiters.load() == 0 || (moved >= 0 && moved % wakeEvery != 0))
        return;
    { const std::lock_guard lock(mutex); }
    ringMoved.notify_all();
}

void FilterLoad::Reader::openAhead()
{
    size_t next = 0;
    int count = 0;
    std::vector<OtdelFileEntry> batch;
    const auto ended = [this] { return stopped.load() || readerEnded.load(); };
    for (;;) {
        {
            std::unique_lock lock(mutex);
            if (!(ended() || listed || next < queued.size())) {
                // What is opened so far is all the reader gets for now.
                openerIdle.store(true);
                lock.unlock();
                ringHasMoved(-1);
                lock.lock();
                changed.wait(lock, [&] { return ended() || listed || next < queued.size(); });
                openerIdle.store(false);
            }
            if (ended() || next == queued.size())
                break;
            batch.assign(queued.begin() + qsizetype(next), queued.end());
            next = queued.size();
        }
        for (const OtdelFileEntry &data : batch) {
            if (count - consumed.load() >= ahead)
                waitForRing([&] { return consumed.load() >= roundUpToBatch(count - ahead + 1, wakeEvery) || ended(); });
            if (ended())
                break;
            OpenedFile &slot = ring[size_t(count % ahead)];
            // The file this slot held has been read.
            if (slot.opened.fd >= 0)
                ::close(slot.opened.fd);
            // Plain system calls, not blocking: the store is loaded from thousands of
            // small files each time the form opens.
            slot = OpenedFile{data, openOtdelFileToRead(data.path)};
            opened.store(++count);
            ringHasMoved(count);
        }
    }
    openerEnded.store(true);
    ringHasMoved(-1);
}

void FilterLoad::Reader::run()
{
    // Room for a usual project of every compartment at once, taken before the size is
    // known, so that the records are not copied as they grow: memory never written
    // costs nothing.
    records.reserve(size_t(kMaxOtdel + 1) * 8);
    klups.reserve(records.capacity());
    opener = std::thread([this] { openAhead(); });
    for (int count = 0;; ++count) {
        if (opened.load() <= count) {
            waitForRing([&] {
                const int ready = opened.load();
                return (ready > count && (ready >= roundUpToBatch(count + 1, wakeEvery) || openerIdle.load()))
                    || openerEnded.load() || stopped.load();
            });
        }
        if (stopped.load() || opened.load() <= count)
            break;
        const OpenedFile &file = ring[size_t(count % ahead)];
        const size_t first = records.size();
        const FileRead read = appendOtdelFile(records, files, file, error);
        // Something else under a data file's name is said and passed.
        if (read == FileRead::Skipped)
            skipped.append(std::exchange(error, QString()));
        if (read == FileRead::Failed) {
            failedPath = file.data.path;
            break;
        }
        // While the file's records are still in the cache.
        for (size_t i = first; i < records.size(); ++i) {
            TPodotdelRec &record = records[i];
            FillDownComposition(record);
            klups.push_back({record.OTD, record.POD, 0, 0});
            totalArea += record.AREA;
            if (marks)
                marks->mark(record);
        }
        if (records.size() > first)
            lastOtdelWithRecords.store(file.data.otdel, std::memory_order_relaxed);
        filesRead.fetch_add(1, std::memory_order_relaxed);
        consumed.store(count + 1);
        ringHasMoved(count + 1);
    }
    {
        const std::lock_guard lock(mutex);
        readerEnded.store(true);
    }
    changed.notify_all();
    ringMoved.notify_all();
    opener.join();
    for (OpenedFile &file : ring) {
        if (file.opened.fd >= 0)
            ::close(std::exchange(file.opened.fd, -1));
    }
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    changed.notify_all();
}

FilterLoad::FilterLoad(TFilterStore &store, const QString &folder, ProgressSink &progress, PresentCodeMarks *marks)
    : store_(store), progress_(progress), folder_(folder), start_(QDateTime::currentDateTime())
{
    store.FilterLoaded = false;
    store.clearRecords();
    store.FilterKlups.clear();
    if (!QFileInfo(folder).isDir())
        return;
    reader_ = std::make_unique<Reader>();
    Reader &reader = *reader_;
    reader.marks = marks;
    reader.thread = std::thread([&reader] { reader.run(); });
    qsizetype handed = 0;
    const OtdelFileLists listed = listOtdelAndCaliperingFiles(folder, [&](const QList<OtdelFileEntry> &data) {
        if (data.size() > handed)
            reader.hand(data, std::exchange(handed, data.size()), false);
    });
    reader.hand(listed.data, handed, true);
    calipering_ = listed.calipering;
    store.FilterFileCount = uint16_t(listed.data.size());
    progress.reset();
    progress.start(QStringLiteral("Зареждане на данни..."), QString(), store.FilterFileCount);
    progress.showWindow();
}

FilterLoad::~FilterLoad()
{
    if (!reader_ || !reader_->thread.joinable())
        return;
    reader_->stop();
    reader_->thread.join();
}

LoadDataResult FilterLoad::finish()
{
    LoadDataResult result;
    if (!reader_) {
        result.message = missingFolderMessage(folder_);
        return result;
    }
    Reader &reader = *reader_;
    int shownOtdel = -1;
    for (;;) {
        {
            std::unique_lock lock(reader.mutex);
            if (reader.changed.wait_for(lock, std::chrono::milliseconds(kEventIntervalMs), [&] { return reader.done; }))
                break;
        }
        progress_.setProgress(reader.filesRead.load(std::memory_order_relaxed));
        const int otdel = reader.lastOtdelWithRecords.load(std::memory_order_relaxed);
        if (otdel != shownOtdel && otdel >= 0)
            progress_.setProgressText(otdelProgressText(uint16_t(shownOtdel = otdel)));
        progress_.processEvents();
    }
    reader.thread.join();
    if (!reader.failedPath.isNull()) {
        progress_.closeWindow();
        result.message = openFailedMessage(reader.failedPath, reader.error);
        return result;
    }

    TFilterStore &store = store_;
    store.FilterRecs = std::move(reader.records);
    store.files = std::move(reader.files);
    store.FilterLastOtdel = 0;
    for (const FilterFileEntry &file : store.files)
        store.FilterLastOtdel = std::max(store.FilterLastOtdel, file.otdel);
    store.FilterKlups = std::move(reader.klups);
    const qint64 totalArea = reader.totalArea;
    QStringList skipped = std::move(reader.skipped);
    loadCaliperingMethods(store, calipering_, progress_, skipped);
    progress_.closeWindow();

    result.ok = true;
    result.message = skipped.join(u'\n');
    result.status = QStringLiteral("Обща площ %1 xa, %2 подотдела, %3 отдела за %4")
                        .arg(formatTenths(totalArea))
                        .arg(store.FilterRecCount())
                        .arg(store.files.size())
                        .arg(FormatElapsedSeconds(QDateTime::currentDateTime(), start_));
    store.FilterLoaded = true;
    store.FilterMarkChanged = false;
    return result;
}

LoadDataResult LoadData(TFilterStore &store, const QString &folder, ProgressSink &progress)
{
    FilterLoad load(store, folder, progress);
    return load.finish();
}
