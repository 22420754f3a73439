#include "editor/navigation/OtdelCursor.h"

#include "core/batch/BatchRun.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/RecordEdits.h"
#include "core/record/SubcompartmentNames.h"
#include "platform/DbfTable.h"
#include "platform/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <utility>

namespace {

QByteArray recordBytes(const TPodotdelRec &record)
{
    return QByteArray(reinterpret_cast<const char *>(&record), kPodotdelRecSize);
}

QString fileInUseText(const QString &path)
{
    return QStringLiteral("Не може да бъде отворен файл %1. Вероятно файла е отворен от друг потребител!")
        .arg(QDir::toNativeSeparators(path));
}

// Something that is no data file under its name (a FIFO, a device, a file larger than
// any compartment) is named as such; a file that cannot be opened says why (a link
// loop, a missing permission), not blamed on another user.
QString openFailedText(const QString &path, OtdelReadFailure failure, const QString &reason)
{
    if (failure == OtdelReadFailure::NotRegular || failure == OtdelReadFailure::TooLarge)
        return QStringLiteral("Не може да бъде отворен файл %1: %2.").arg(QDir::toNativeSeparators(path), reason);
    return QStringLiteral("Не може да бъде отворен файл %1 (%2)").arg(QDir::toNativeSeparators(path), reason);
}

QString openFailedText(const OtdelFile &file)
{
    return openFailedText(file.path(), file.failure(), file.errorString());
}

} // namespace

QString OtdelCursor::pathOf(uint16_t otdel) const
{
    return OtdelFilePath(projectDir_, otdel);
}

QString OtdelCursor::FindFirstOtdelFile()
{
    const uint16_t first = AdjacentOtdelWithData(projectDir_, 0, true, &passed_);
    CurrentOtdel = first != 0 ? first : 1;
    FirstOtdel = CurrentOtdel;
    CurrentOtdelPath = pathOf(CurrentOtdel);
    return CurrentOtdelPath;
}

QString OtdelCursor::FindNextOtdelFile()
{
    if (!looseFile_.isEmpty()) {
        CurrentOtdelPath = looseFile_;
        return CurrentOtdelPath;
    }
    if (const uint16_t found = AdjacentOtdelWithData(projectDir_, CurrentOtdel, true, &passed_))
        CurrentOtdel = found;
    CurrentOtdelPath = pathOf(CurrentOtdel);
    return CurrentOtdelPath;
}

QString OtdelCursor::FindPrevOtdelFile()
{
    if (!looseFile_.isEmpty()) {
        CurrentOtdelPath = looseFile_;
        return CurrentOtdelPath;
    }
    if (const uint16_t found = AdjacentOtdelWithData(projectDir_, CurrentOtdel, false, &passed_))
        CurrentOtdel = found;
    CurrentOtdelPath = pathOf(CurrentOtdel);
    return CurrentOtdelPath;
}

OtdelCursor::Opened OtdelCursor::open(const QString &path, QString *error)
{
    close();
    CurrentOtdelPath = path;
    position_ = 0;
    FoundPodotdelIndex = -1;
    const QFileInfo info(path);
    // A link under the name is no absent file, also where it leads nowhere or to itself:
    // the open below then names it with its reason.
    if (!info.exists() && !info.isSymLink()) {
        if (!writable_) {
            // Nothing is created in the viewing configuration: the compartment simply
            // has no subcompartment yet.
            IsNewPodotdel = true;
            return Opened::Empty;
        }
        const QString folder = info.absolutePath();
        if (!QDir().mkpath(folder)) {
            if (error)
                *error = QStringLiteral("Неможе да бъде създадена директория ") + QDir::toNativeSeparators(folder)
                    + QStringLiteral(". Въвеждането на данни неможе да продължи!");
            return Opened::Failed;
        }
        // A file that appeared meanwhile is never emptied.
        QString reason;
        if (!createEmptyFile(path, &reason)) {
            if (error)
                *error = reason.isEmpty() ? fileInUseText(path) : fileWriteFailureText(path, reason);
            return Opened::Failed;
        }
    }
    if (!file_.open(path)) {
        if (error)
            *error = openFailedText(file_);
        return Opened::Failed;
    }
    if (count() == 0) {
        IsNewPodotdel = true;
        return Opened::Empty;
    }
    IsNewPodotdel = false;
    return Opened::Records;
}

void OtdelCursor::close()
{
    file_.close();
}

bool OtdelCursor::recordAt(int index, TPodotdelRec &record)
{
    return file_.readRecord(index, record);
}

void OtdelCursor::followReplacedFile()
{
    if (!file_.isOpen() || !file_.replacedUnderItsName())
        return;
    const QString path = file_.path();
    // A name that is gone leaves the file open as it was: there is nothing newer to read.
    if (QFileInfo::exists(path))
        file_.open(path);
}

bool OtdelCursor::current(TPodotdelRec &record)
{
    followReplacedFile();
    return recordAt(position_, record);
}

namespace {

uint16_t podAt(const QByteArray &bytes, int index)
{
    uint16_t pod = 0;
    std::memcpy(&pod, bytes.constData() + qsizetype(index) * kPodotdelRecSize + offsetof(TPodotdelRec, POD),
                sizeof pod);
    return pod;
}

// The index of the shown subcompartment among the whole records of bytes: the preferred
// index while it still holds that name, else the first record of the name; -1 when none.
int indexOfShown(const QByteArray &bytes, uint16_t pod, int preferred)
{
    const int n = int(bytes.size() / kPodotdelRecSize);
    if (preferred >= 0 && preferred < n && podAt(bytes, preferred) == pod)
        return preferred;
    for (int i = 0; i < n; ++i) {
        if (podAt(bytes, i) == pod)
            return i;
    }
    return -1;
}

QString notInFileText(const TPodotdelRec &shown, const QString &path)
{
    return QStringLiteral("Подотдел %1:%2 вече не е във файла %3 - променен е от друга програма. Данните не са "
                          "записани!")
        .arg(shown.OTD)
        .arg(PodotdelCodeToName(shown.POD), QDir::toNativeSeparators(path));
}


// A subcompartment is held once in its compartment's file: another instance or program
// may have written one of the name since this one was started as new. False, with the
// message to show, when the file as read for the write holds the name already.
bool nameFreeInFile(const QByteArray &bytes, const TPodotdelRec &record, const QString &path, QString *error)
{
    if (indexOfShown(bytes, record.POD, -1) < 0)
        return true;
    if (error)
        *error = QStringLiteral("Подотдел %1:%2 вече е записан във файла %3. Данните не са записани!")
                     .arg(record.OTD)
                     .arg(PodotdelCodeToName(record.POD), QDir::toNativeSeparators(path));
    return false;
}

} // namespace

bool OtdelCursor::shownAsInFile(const TPodotdelRec &shown, TPodotdelRec &now)
{
    followReplacedFile();
    TPodotdelRec record;
    if (recordAt(position_, record) && record.POD == shown.POD) {
        now = record;
        return true;
    }
    for (int i = 0; i < count(); ++i) {
        if (recordAt(i, record) && record.POD == shown.POD) {
            position_ = i;
            now = record;
            return true;
        }
    }
    return false;
}

qint64 OtdelCursor::SumOtdelArea()
{
    followReplacedFile();
    qint64 sum = 0;
    TPodotdelRec record;
    for (int i = 0; i < count(); ++i) {
        if (recordAt(i, record))
            sum += int32_t(record.AREA);
    }
    return sum;
}

OtdelCursor::Moved OtdelCursor::MovePodotdel(Direction direction)
{
    const int n = count();
    Moved moved = Moved::Nothing;
    reopened_ = false;
    switch (direction) {
    case First:
    case Last:
        if (n > 0) {
            position_ = direction == First ? 0 : n - 1;
            moved = Moved::Shown;
        }
        break;
    case Next:
        if (position_ < n - 1) {
            ++position_;
            moved = Moved::Shown;
        } else {
            moved = OpenNextOtdel();
        }
        break;
    case Previous:
        if (position_ > 0) {
            // A new subcompartment stands past the last record: this shows the last one.
            position_ = std::min(position_, n) - 1;
            moved = Moved::Shown;
        } else if (CurrentOtdel != FirstOtdel) {
            moved = OpenPrevOtdel();
            if (moved == Moved::Shown)
                position_ = count() - 1;
        }
        break;
    }
    IsNewPodotdel = false;
    return moved;
}

OtdelCursor::Moved OtdelCursor::OpenPrevOtdel()
{
    return openAdjacentOtdel(false);
}

OtdelCursor::Moved OtdelCursor::OpenNextOtdel()
{
    return openAdjacentOtdel(true);
}

bool OtdelCursor::openPassingOver(QString path, bool next, QString *error)
{
    for (;;) {
        const Opened opened = open(path, error);
        if (opened != Opened::Failed)
            return true;
        // A file the scan took for one with records and that still cannot be read.
        if (file_.path() == path && file_.failure() != OtdelReadFailure::None)
            passed_.append(passedOtdelText(CurrentOtdel, path, file_.errorString()));
        const uint16_t failed = CurrentOtdel;
        path = next ? FindNextOtdelFile() : FindPrevOtdelFile();
        if (CurrentOtdel == failed)
            return false;
    }
}

OtdelCursor::Moved OtdelCursor::openAdjacentOtdel(bool next)
{
    reopened_ = true;
    const uint16_t shownOtdel = CurrentOtdel;
    const QString shownPath = CurrentOtdelPath;
    const int shownPosition = position_;
    const bool shownNew = IsNewPodotdel;
    close();
    if (openPassingOver(next ? FindNextOtdelFile() : FindPrevOtdelFile(), next))
        return count() > 0 ? Moved::Shown : Moved::Empty;
    // No compartment that way can be read: the one shown stays open where it stood.
    CurrentOtdel = shownOtdel;
    open(shownPath);
    position_ = shownPosition;
    IsNewPodotdel = shownNew;
    return Moved::Nothing;
}

OtdelCursor::Opened OtdelCursor::OpenFirstOtdel(QString *error)
{
    close();
    if (!openPassingOver(FindFirstOtdelFile(), true, error))
        return Opened::Failed;
    // PageUp stops here, not at a compartment passed over before it.
    FirstOtdel = CurrentOtdel;
    return count() > 0 ? Opened::Records : Opened::Empty;
}

QStringList OtdelCursor::takePassedOver()
{
    return std::exchange(passed_, {});
}

int OtdelCursor::FindPodotdelByName(const QString &name)
{
    followReplacedFile();
    const uint16_t code = PodotdelNameToCode(name);
    FoundPodotdelIndex = -1;
    TPodotdelRec record;
    for (int i = 0; i < count(); ++i) {
        if (recordAt(i, record) && record.POD == code) {
            FoundPodotdelIndex = i;
            position_ = i;
            return i;
        }
    }
    position_ = count();
    return -1;
}

QString OtdelCursor::NextFreePodotdelName()
{
    followReplacedFile();
    if (count() == 0)
        return QStringLiteral("а");
    TPodotdelRec last;
    if (!recordAt(count() - 1, last))
        return {};
    int code = last.POD;
    if (code > kPodotdelNameCount - 2)
        return {};
    ++code;
    QString name = PodotdelCodeToName(uint16_t(code));
    // Letters that never name a subcompartment are stepped over, in this order.
    const struct {
        QChar letter;
        int step;
    } skips[] = {{u'й', 1}, {u'ъ', 4}, {u'ы', 3}, {u'ь', 2}, {u'э', 1}};
    for (const auto &skip : skips) {
        if (name.contains(skip.letter)) {
            code += skip.step;
            if (code >= kPodotdelNameCount)
                return {};
            name = PodotdelCodeToName(uint16_t(code));
        }
    }
    return name;
}

// A record that would be added must name its compartment and subcompartment: a blank
// form saved in an empty compartment would otherwise store compartment 0 with no name.
bool OtdelCursor::addable(const TPodotdelRec &record, QString *error) const
{
    QString why;
    if (!IsValidOtdel(record.OTD))
        why = QStringLiteral("Невалиден номер на отдел!");
    else if (record.POD == 0 || record.POD >= kPodotdelNameCount)
        why = QStringLiteral("Невалидно име на подотдел!");
    if (why.isEmpty())
        return true;
    if (error)
        *error = why;
    return false;
}

bool OtdelCursor::rewrite(const std::function<bool(QByteArray &bytes)> &change, QString *error)
{
    const QString path = CurrentOtdelPath;
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!writable_)
        return fail(QStringLiteral("Данните се разглеждат само за четене."));
    // A run holds the project's files until it ends: a save meanwhile would be undone or
    // stop the run.
    if (BatchRun::isBusy())
        return fail(BatchRun::busyText());
    // The change is made on the file as it is. Another program that writes the file before
    // the new one takes its place (the sync alone may take long on a stick or a share)
    // has it made again on the file as it is then, so that its write is kept.
    bool replaced = false;
    for (int attempt = 0; attempt < 5 && !replaced; ++attempt) {
        QByteArray bytes;
        OtdelReadFailure failure = OtdelReadFailure::None;
        QString readError;
        if (!readOtdelBytes(path, bytes, &readError, OtdelFileOpen::ReadOnly, &failure))
            return fail(openFailedText(path, failure, readError));
        bool changed = false;
        const ReplaceCheck unchanged = unchangedSinceRead(path, bytes, &changed);
        if (!change(bytes))
            return false;
        QString reason;
        replaced = replaceFileContents(path, bytes, &reason, unchanged);
        if (!replaced && !changed)
            return fail(fileWriteFailureText(path, reason));
    }
    if (!replaced)
        return fail(DbfTable::changedOutsideText(QDir::toNativeSeparators(path)));
    const int position = position_;
    const bool isNew = IsNewPodotdel;
    // The file was replaced: read on from the new one.
    if (!file_.open(path))
        return fail(openFailedText(file_));
    position_ = position;
    IsNewPodotdel = isNew;
    return true;
}

bool OtdelCursor::InsertPodotdelSorted(const TPodotdelRec &record, QString *error)
{
    if (!addable(record, error))
        return false;
    const uint16_t key = PodotdelCodeToSortKey(record.POD);
    int index = 0;
    // The place and the limit are taken from the file as it is at the write: records
    // another party added or removed meanwhile count.
    const bool written = rewrite(
        [&](QByteArray &bytes) {
            const int n = int(bytes.size() / kPodotdelRecSize);
            if (n >= kMaxPodotdelsPerOtdel) {
                if (error)
                    *error = QStringLiteral("Отдел %1 съдържа %2 подотдела. Нов подотдел неможе да бъде добавен!")
                                 .arg(CurrentOtdel)
                                 .arg(n);
                return false;
            }
            if (!nameFreeInFile(bytes, record, CurrentOtdelPath, error))
                return false;
            index = n;
            for (int i = 0; i < n; ++i) {
                if (PodotdelCodeToSortKey(podAt(bytes, i)) >= key) {
                    index = i;
                    break;
                }
            }
            bytes.insert(qsizetype(index) * kPodotdelRecSize, recordBytes(record));
            return true;
        },
        error);
    if (!written)
        return false;
    position_ = index;
    IsNewPodotdel = false;
    return true;
}

bool OtdelCursor::UpdatePodotdel(const TPodotdelRec &shown, const TPodotdelRec &edited, QString *error,
                                 std::optional<uint8_t> gtuForAll, TPodotdelRec *written)
{
    // A new subcompartment stands past the last record of the file as it was shown: it
    // is added, not merged. A shown record that others moved or removed is looked up.
    const bool append = position_ >= count();
    followReplacedFile();
    if (append && !addable(edited, error))
        return false;
    int index = 0;
    TPodotdelRec record = edited;
    const bool rewritten = rewrite(
        [&](QByteArray &bytes) {
            const int n = int(bytes.size() / kPodotdelRecSize);
            if (append) {
                if (!nameFreeInFile(bytes, record, CurrentOtdelPath, error))
                    return false;
                index = n;
                bytes.insert(qsizetype(index) * kPodotdelRecSize, recordBytes(record));
            } else {
                index = indexOfShown(bytes, shown.POD, position_);
                if (index < 0) {
                    if (error)
                        *error = notInFileText(shown, CurrentOtdelPath);
                    return false;
                }
                const qsizetype offset = qsizetype(index) * kPodotdelRecSize;
                TPodotdelRec now;
                std::memcpy(&now, bytes.constData() + offset, kPodotdelRecSize);
                record = mergeRecordEdits(shown, edited, now);
                bytes.replace(offset, kPodotdelRecSize, recordBytes(record));
            }
            // Whole records only: bytes past the last one are carried as they are.
            for (qsizetype at = 0; gtuForAll && at + kPodotdelRecSize <= bytes.size(); at += kPodotdelRecSize)
                bytes[at + qsizetype(offsetof(TPodotdelRec, GTU))] = char(*gtuForAll);
            if (gtuForAll)
                record.GTU = *gtuForAll;
            return true;
        },
        error);
    if (!rewritten)
        return false;
    position_ = index;
    IsNewPodotdel = false;
    if (written)
        *written = record;
    return true;
}

bool OtdelCursor::DeletePodotdel(const TPodotdelRec &shown, QString *error)
{
    // Found by its name in the file as it is at the write, so that a record another party
    // put in front of it or took away stays; and removed only as it was shown, so that
    // nothing the user has not seen goes with it.
    int r = 0;
    const bool written = rewrite(
        [&](QByteArray &bytes) {
            r = indexOfShown(bytes, shown.POD, position_);
            if (r < 0) {
                if (error)
                    *error = notInFileText(shown, CurrentOtdelPath);
                return false;
            }
            const qsizetype offset = qsizetype(r) * kPodotdelRecSize;
            if (bytes.mid(offset, kPodotdelRecSize) != recordBytes(shown)) {
                if (error)
                    *error = DbfTable::changedOutsideText(QDir::toNativeSeparators(CurrentOtdelPath));
                return false;
            }
            bytes.remove(offset, kPodotdelRecSize);
            return true;
        },
        error);
    if (!written)
        return false;
    const int n = count();
    position_ = r < n ? r : std::max(n - 1, 0);
    return true;
}
