#include "filter/FilterStore.h"

#include "core/batch/BatchRun.h"
#include "core/batch/RefusedFiles.h"
#include "core/record/CompartmentFiles.h"
#include "core/app/ProgressAndLog.h"
#include "platform/FileReplace.h"

#include <QDir>
#include <QHash>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

constexpr size_t kMarkOffset = offsetof(TPodotdelRec, MARK);
constexpr size_t kPodrastOffset = offsetof(TPodotdelRec, PODRAST);
// Any fixed seed: fingerprints are compared within one run only.
constexpr size_t kFingerprintSeed = 0x51a7;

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

} // namespace

size_t filterFileFingerprint(const void *data, size_t size)
{
    return qHashBits(data, size, kFingerprintSeed);
}

QString otdelProgressText(uint16_t otdel)
{
    // Built once per file of a run over thousands: put together, not formatted.
    return QStringLiteral("отдел ") + QString::number(otdel);
}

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
    // A run holds the project's files until it ends: the markers wait for it.
    if (BatchRun::isBusy()) {
        result.messages.append(BatchRun::busyText());
        return result;
    }
    progress.reset();
    progress.start(QStringLiteral("Обновяване на данни, маркиране..."), QString(), int(store.files.size()));
    progress.showWindow();
    // The files are replaced whole, in groups made durable together: a full disk or a
    // kill leaves each file with its old markers or all its new ones.
    FileReplaceGroup group;
    // As in the batch runs, a data file with other names is replaced: the other names,
    // as a snapshot backup makes them, keep the contents they had.
    group.allowOtherNames();
    // After a failed write the rest is only counted, for the one message that says it.
    int notWritten = 0;
    const auto writeFailed = [&] { return group.failedIndex() >= 0; };
    // A file that cannot be opened for writing is asked about once, at the first; the
    // others are listed with it in the message window at the end.
    RefusedFiles refused(QStringLiteral("Филтър") + projectCaptionSuffix(),
                         QStringLiteral("Неможе да бъде отворен файл %1. Вероятно файла е отворен от друг потребител!"));
    // After the user chose to stop, the files that would have been asked about or written
    // are only counted, so that the count names no file whose markers stay as they are.
    const auto refuseOrCount = [&refused](const QString &path, const QString &reason) {
        if (refused.stoppedByUser())
            refused.addNotReached(1);
        else
            refused.refuse(path, reason);
    };
    int position = 0;
    for (const FilterFileEntry &entry : store.files) {
        progress.setProgressText(otdelProgressText(entry.otdel));
        progress.setProgress(++position);
        progress.processEvents();
        const QString shownPath = QDir::toNativeSeparators(entry.path);
        const QString changedText =
            QStringLiteral("Файл %1 е променен след зареждането на данните. Маркерите в него не са записани!").arg(shownPath);
        // Read only: a file whose markers stay as they are is neither written nor asked
        // about, whoever may write it. The reader takes only a regular file, never
        // waiting on a FIFO put in its place.
        QByteArray bytes;
        QString reason;
        OtdelReadFailure failure = OtdelReadFailure::None;
        if (!readOtdelBytes(entry.path, bytes, &reason, OtdelFileOpen::ReadOnly, &failure)) {
            if (failure != OtdelReadFailure::Open)
                refused.leaveAlone(changedText);
            else
                refuseOrCount(entry.path, reason);
            continue;
        }
        if (bytes.size() != entry.size
            || filterFileFingerprint(bytes.constData(), size_t(entry.count) * kPodotdelRecSize) != entry.fingerprint) {
            refused.leaveAlone(changedText);
            continue;
        }
        const QByteArray read = bytes;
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
        if (refused.stoppedByUser()) {
            refused.addNotReached(1);
            continue;
        }
        // Opened for writing, as the old program opened every file it wrote, so that a file
        // that cannot take the markers is said with its reason before anything is written.
        const OpenedOtdelFile writable = openOtdelFileToRead(entry.path, OtdelFileOpen::ReadWrite);
        if (writable.fd >= 0)
            ::close(writable.fd);
        else if (writable.failure == OtdelReadFailure::Open) {
            refuseOrCount(entry.path, writable.error);
            continue;
        } else {
            // Removed or replaced by something else since it was read.
            refused.leaveAlone(changedText);
            continue;
        }
        // Another program's write after this reading, up to the moment the file is
        // replaced, is kept: the file's write fails with the reason.
        if (writeFailed())
            ++notWritten;
        else
            group.add(entry.path, bytes, unchangedSinceRead(entry.path, read));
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
    result.leftAlone = refused.count();
    refused.report(QStringLiteral("Обновяване на данни, маркиране") + projectCaptionSuffix(),
                   QStringLiteral("Маркерите не са записани в %1 файла с данни."));
    return result;
}
