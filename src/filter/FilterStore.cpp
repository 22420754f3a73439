#include "filter/FilterStore.h"

#include "filter/CaliperingMethods.h"

#include "core/util/AreaText.h"
#include "core/util/ElapsedTime.h"
#include "core/record/CompartmentFiles.h"
#include "core/app/ProgressAndLog.h"
#include "platform/FileReplace.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace {

constexpr size_t kMarkOffset = offsetof(TPodotdelRec, MARK);
constexpr size_t kPodrastOffset = offsetof(TPodotdelRec, PODRAST);
// Any fixed seed: fingerprints are compared within one run only.
constexpr size_t kFingerprintSeed = 0x51a7;

size_t fingerprint(const void *data, size_t size)
{
    return qHashBits(data, size, kFingerprintSeed);
}

QString missingFolderMessage(const QString &folder)
{
    // The "a" of "намеренa" is a Latin letter in the original text.
    return QStringLiteral("Неможе да бъде намеренa директория %1").arg(QDir::toNativeSeparators(folder));
}

QString openFailedMessage(const QString &path, const QString &reason)
{
    return QStringLiteral("Неможе да бъде отворен файл %1. %2").arg(QDir::toNativeSeparators(path), reason);
}

// Built once per file of a run over thousands: put together, not formatted.
QString otdelProgressText(uint16_t otdel)
{
    return QStringLiteral("отдел ") + QString::number(otdel);
}

// Something else under a data or calipering file's name (a FIFO, a device).
QString notRegularSkippedMessage(const QString &path)
{
    return QStringLiteral("Пропуснат е файл %1, който не е обикновен файл.").arg(QDir::toNativeSeparators(path));
}

// One pass of the fill-down: a row with a participation but no value takes the value
// of the nearest row above that has one. Walks until the first row without a species.
template <class Value, class Species, class Share>
void fillDown(Value *values, const Species *species, const Share *shares)
{
    Value last = 0;
    for (int i = 0; i < kCompositionRows && species[i] != 0; ++i) {
        if (values[i] != 0)
            last = values[i];
        else if (shares[i] != 0)
            values[i] = last;
    }
}

enum class FileRead { Read, NotRegular, Failed };

// Reads one data file whole onto the end of the store and notes it in the file list.
// Plain system calls: the store is loaded from thousands of small files each time the
// form opens.
FileRead appendOtdelFile(TFilterStore &store, const OtdelFileEntry &data, QString &error)
{
    // Not blocking, so that a FIFO under a data file's name cannot hold the load; the
    // type is checked on the open file, which costs no second look-up per file.
    const int fd = ::open(QFile::encodeName(data.path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return FileRead::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileRead::NotRegular;
    }
    const qint64 size = st.st_size;
    const qint64 wanted = size / kPodotdelRecSize * kPodotdelRecSize;
    const size_t first = store.FilterRecs.size();
    store.FilterRecs.resize(first + size_t(wanted / kPodotdelRecSize));
    char *target = reinterpret_cast<char *>(store.FilterRecs.data() + first);
    qint64 got = 0;
    while (got < wanted) {
        const ssize_t n = ::read(fd, target + got, size_t(wanted - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            store.FilterRecs.resize(first);
            return FileRead::Failed;
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    // A file that shrank meanwhile keeps the whole records read; its size no longer
    // matches, so its markers are not written back.
    const qint64 whole = got / kPodotdelRecSize;
    store.FilterRecs.resize(first + size_t(whole));
    if (whole > 0)
        store.files.push_back({data.otdel, data.path, int(first), int(whole), size,
                               fingerprint(target, size_t(whole) * kPodotdelRecSize)});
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
        // that is no file at all is said, as a data file is, also past the last
        // compartment with data, whose calipering files are not read.
        if (file.otdel > store.FilterLastOtdel || !readCaliperingMethods(file.path, methods)) {
            const QFileInfo info(file.path);
            if (info.exists() && !info.isFile())
                skipped.append(notRegularSkippedMessage(file.path));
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

void *allocateLargePages(size_t bytes)
{
    constexpr size_t kLargePage = size_t(2) << 20;
    if (bytes < kLargePage)
        return std::malloc(std::max<size_t>(bytes, 1));
    const size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void *p = std::aligned_alloc(kLargePage, rounded);
    if (p)
        ::madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}

void TFilterStore::clearRecords()
{
    FilterRecs.clear();
    FilterRecs.shrink_to_fit();
    files.clear();
}

TFilterStore &filterStore()
{
    static TFilterStore store;
    return store;
}

void FillDownComposition(TPodotdelRec &r)
{
    if (r.DRV[0] == 0)
        return;
    // Packed members are copied out, filled and copied back.
    uint16_t drv[kCompositionRows], bsDrv[kCompositionRows], age[kCompositionRows];
    uint8_t uch[kCompositionRows], bsUch[kCompositionRows], pyl[kCompositionRows], b[kCompositionRows],
        bsB[kCompositionRows], pr[kCompositionRows];
    int64_t zs[kCompositionRows];
    std::memcpy(drv, r.DRV, sizeof drv);
    std::memcpy(bsDrv, r.BS_DRV, sizeof bsDrv);
    std::memcpy(age, r.AGE, sizeof age);
    std::memcpy(uch, r.UCH, sizeof uch);
    std::memcpy(bsUch, r.BS_UCH, sizeof bsUch);
    std::memcpy(pyl, r.PYL, sizeof pyl);
    std::memcpy(b, r.B, sizeof b);
    std::memcpy(bsB, r.BS_B, sizeof bsB);
    std::memcpy(pr, r.PR, sizeof pr);
    std::memcpy(zs, r.ZS, sizeof zs);

    fillDown(pyl, drv, uch);
    fillDown(b, drv, uch);
    fillDown(bsB, bsDrv, bsUch);
    fillDown(age, drv, uch);
    fillDown(pr, drv, uch);
    int64_t damageSum = 0;
    for (int64_t value : zs)
        damageSum += value;
    // Only a positive value is a damage, so a negative one neither starts nor is filled.
    if (damageSum > 0) {
        int64_t last = 0;
        for (int i = 0; i < kCompositionRows && drv[i] != 0; ++i) {
            if (zs[i] > 0)
                last = zs[i];
            else if (uch[i] != 0 && zs[i] == 0)
                zs[i] = last;
        }
    }

    std::memcpy(r.PYL, pyl, sizeof pyl);
    std::memcpy(r.B, b, sizeof b);
    std::memcpy(r.BS_B, bsB, sizeof bsB);
    std::memcpy(r.AGE, age, sizeof age);
    std::memcpy(r.PR, pr, sizeof pr);
    std::memcpy(r.ZS, zs, sizeof zs);
}


LoadDataResult LoadData(TFilterStore &store, const QString &folder, ProgressSink &progress)
{
    LoadDataResult result;
    store.FilterLoaded = false;
    store.clearRecords();
    store.FilterKlups.clear();
    if (!QFileInfo(folder).isDir()) {
        result.message = missingFolderMessage(folder);
        return result;
    }
    const OtdelFileLists listed = listOtdelAndCaliperingFiles(folder);
    const QList<OtdelFileEntry> &dataFiles = listed.data;
    store.FilterFileCount = uint16_t(dataFiles.size());
    progress.reset();
    progress.start(QStringLiteral("Зареждане на данни..."), QString(), store.FilterFileCount);
    progress.showWindow();
    const QDateTime start = QDateTime::currentDateTime();

    // Room for a usual project at once, so that the store is seldom copied as it grows.
    store.FilterRecs.reserve(size_t(dataFiles.size()) * 8);
    // Every file with records is read: the last compartment with data is known after.
    int position = 0;
    QStringList skipped;
    for (const OtdelFileEntry &data : dataFiles) {
        const size_t first = store.FilterRecs.size();
        QString error;
        const FileRead read = appendOtdelFile(store, data, error);
        // Something else under a data file's name (a FIFO, a device) is said and passed.
        if (read == FileRead::NotRegular)
            skipped.append(notRegularSkippedMessage(data.path));
        if (read == FileRead::Failed) {
            progress.closeWindow();
            store.clearRecords();
            result.message = openFailedMessage(data.path, error);
            return result;
        }
        if (store.FilterRecs.size() > first)
            progress.setProgressText(otdelProgressText(data.otdel));
        for (size_t i = first; i < store.FilterRecs.size(); ++i)
            FillDownComposition(store.FilterRecs[i]);
        progress.setProgress(++position);
        progress.processEvents();
    }

    store.FilterLastOtdel = 0;
    for (const FilterFileEntry &file : store.files)
        store.FilterLastOtdel = std::max(store.FilterLastOtdel, file.otdel);
    store.FilterKlups.resize(store.FilterRecs.size());
    qint64 totalArea = 0;
    for (size_t i = 0; i < store.FilterRecs.size(); ++i) {
        const TPodotdelRec &record = store.FilterRecs[i];
        store.FilterKlups[i] = {record.OTD, record.POD, 0, 0};
        totalArea += record.AREA;
    }
    loadCaliperingMethods(store, listed.calipering, progress, skipped);
    progress.closeWindow();

    result.ok = true;
    result.message = skipped.join(u'\n');
    result.status = QStringLiteral("Обща площ %1 xa, %2 подотдела, %3 отдела за %4")
                        .arg(formatTenths(totalArea))
                        .arg(store.FilterRecCount())
                        .arg(store.files.size())
                        .arg(FormatElapsedSeconds(QDateTime::currentDateTime(), start));
    store.FilterLoaded = true;
    store.FilterMarkChanged = false;
    return result;
}

uint16_t GetMarkerValue(const TFilterStore &store, uint16_t otd, uint16_t pod)
{
    for (const TPodotdelRec &record : store.FilterRecs) {
        if (record.OTD == otd && record.POD == pod)
            return uint16_t(record.PODRAST << 8 | record.MARK);
    }
    return 0;
}

UpdateMarkersResult UpdateMarkerData(const TFilterStore &store, ProgressSink &progress)
{
    UpdateMarkersResult result;
    progress.reset();
    progress.start(QStringLiteral("Обновяване на данни, маркиране..."), QString(), int(store.files.size()));
    progress.showWindow();
    // The files are replaced whole, in groups made durable together: a full disk or a
    // kill leaves each file with its old markers or all its new ones.
    FileReplaceGroup group;
    // After a failed write the rest is only counted, for the one message that says it.
    int notWritten = 0;
    const auto writeFailed = [&] { return group.failedIndex() >= 0; };
    int position = 0;
    for (const FilterFileEntry &entry : store.files) {
        progress.setProgressText(otdelProgressText(entry.otdel));
        progress.setProgress(++position);
        progress.processEvents();
        const QString shownPath = QDir::toNativeSeparators(entry.path);
        const QString changedText =
            QStringLiteral("Файл %1 е променен след зареждането на данните. Маркерите в него не са записани!").arg(shownPath);
        // Opened for writing as well, so that a file another program holds is said as such;
        // the reader takes only a regular file, never waiting on a FIFO put in its place.
        QByteArray bytes;
        OtdelReadFailure failure = OtdelReadFailure::None;
        if (!readOtdelBytes(entry.path, bytes, nullptr, OtdelFileOpen::ReadWrite, &failure)) {
            result.messages.append(failure == OtdelReadFailure::Open
                                       ? QStringLiteral("Неможе да бъде отворен файл %1. Вероятно файла е отворен от друг потребител!")
                                             .arg(shownPath)
                                       : changedText);
            continue;
        }
        if (bytes.size() != entry.size
            || fingerprint(bytes.constData(), size_t(entry.count) * kPodotdelRecSize) != entry.fingerprint) {
            result.messages.append(changedText);
            continue;
        }
        bool changed = false;
        for (int r = 0; r < entry.count; ++r) {
            const TPodotdelRec &record = store.FilterRecs[size_t(entry.first + r)];
            const qsizetype at = qsizetype(r) * kPodotdelRecSize;
            for (const auto &[offset, value] : {std::pair{kMarkOffset, record.MARK}, std::pair{kPodrastOffset, record.PODRAST}}) {
                char &byte = bytes[at + qsizetype(offset)];
                changed = changed || uint8_t(byte) != value;
                byte = char(value);
            }
        }
        if (!changed)
            continue;
        if (writeFailed())
            ++notWritten;
        else
            group.add(entry.path, bytes);
    }
    group.commit();
    result.filesWritten = group.committed();
    if (writeFailed()) {
        notWritten += group.added() - group.committed();
        result.messages.append(QStringLiteral("Грешка при запис във файл %1: %2.\nМаркерите не са записани в %3 файла с данни.")
                                   .arg(QDir::toNativeSeparators(group.failedPath()), group.errorString())
                                   .arg(notWritten));
    }
    progress.closeWindow();
    return result;
}
