#include "core/record/CompartmentFiles.h"

#include "platform/FileErrors.h"
#include "platform/FileNames.h"
#include "platform/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bitset>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace {

QString folderPath(const QString &projectDir, int folder)
{
    return projectDir + QLatin1Char('/') + QString::number(folder);
}

// True for a directory entry that the folder listing takes for a file: anything but a
// folder (a link is followed; a broken one counts as a file, as do FIFOs and devices).
bool listedAsFile(int folderFd, const dirent &entry)
{
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return entry.d_type != DT_DIR;
    struct stat st {};
    if (::fstatat(folderFd, entry.d_name, &st, 0) != 0)
        return true;
    return !S_ISDIR(st.st_mode);
}

// The compartment a folder entry's name stands for, or -1: the number as the path rule
// writes it ("5", never "05", "+5" or "-5"), a dot and the extension, letter case aside.
// Worked on the name's bytes: a project's listing passes thousands of entries, and a
// name with anything but these ASCII characters names no compartment.
int otdelOfName(const char *name, const QByteArray &extension)
{
    const char *dot = std::strrchr(name, '.');
    if (!dot || dot == name || dot - name > 4 || (name[0] == '0' && dot - name > 1))
        return -1;
    int otdel = 0;
    for (const char *c = name; c != dot; ++c) {
        if (*c < '0' || *c > '9')
            return -1;
        otdel = otdel * 10 + (*c - '0');
    }
    return qstricmp(dot + 1, extension.constData()) == 0 ? otdel : -1;
}

// Which of the folder's 40 compartments have a data file, from one listing of the
// folder; the names are matched as the path rule writes them, letter case aside. The
// listing reads the folder's entries and looks at no file but a link's target: a loop
// over a project lists 250 folders of up to 40 files each.
std::bitset<kOtdelsPerFolder> dataFilesInFolder(const QString &projectDir, int folder,
                                                QStringList *names = nullptr,
                                                const QString &extension = QString::fromLatin1(kOtdelYrd.extension))
{
    std::bitset<kOtdelsPerFolder> present;
    const QString path = folderPath(projectDir, folder);
    DIR *dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir)
        return present;
    const QByteArray wantedExtension = extension.toLatin1();
    while (const dirent *entry = ::readdir(dir)) {
        const int otdel = otdelOfName(entry->d_name, wantedExtension);
        if (otdel < 0 || otdel / kOtdelsPerFolder != folder)
            continue;
        if (!listedAsFile(::dirfd(dir), *entry))
            continue;
        present.set(size_t(otdel % kOtdelsPerFolder));
        if (names)
            (*names)[otdel % kOtdelsPerFolder] = path + QLatin1Char('/') + QLatin1String(entry->d_name);
    }
    ::closedir(dir);
    return present;
}

// The file opened as every reader opens a compartment's file and closed again: its size,
// or where and why the readers refuse it. Not blocking: a FIFO or a device under the
// name holds no records and must not stop a scan or a check.
OpenedOtdelFile probeOtdelFile(const QString &path)
{
    OpenedOtdelFile opened = openOtdelFileToRead(path);
    if (opened.fd >= 0)
        ::close(std::exchange(opened.fd, -1));
    return opened;
}

// What the scanners look for: a compartment with records, or, for the bounds of the loops
// over the project, also one whose file is too large to be read, which every loop names.
enum class Wanted { Records, RecordsOrTooLarge };

// Something under a data file's name that the readers refuse (a file larger than any
// data file too) has no records and says why in refused.
bool fileHasRecords(const QString &path, QString *refused = nullptr, Wanted wanted = Wanted::Records)
{
    const OpenedOtdelFile probed = probeOtdelFile(path);
    if (wanted == Wanted::RecordsOrTooLarge && probed.failure == OtdelReadFailure::TooLarge)
        return true;
    if (refused && probed.failure != OtdelReadFailure::None)
        *refused = probed.error;
    return probed.size >= kPodotdelRecSize;
}

QString otdelFileName(int otdel, const QString &extension)
{
    return QString::number(otdel) + QLatin1Char('.') + extension;
}

} // namespace

QString OtdelFilePath(const QString &projectDir, int otdel, const QString &extension)
{
    return findFileNoCase(folderPath(projectDir, otdel / kOtdelsPerFolder), otdelFileName(otdel, extension));
}

QString OtdelKindPath(const QString &projectDir, int otdel, const OtdelFileKind &kind)
{
    return OtdelFilePath(projectDir, otdel, QString::fromLatin1(kind.extension));
}

bool IsValidOtdel(uint16_t number)
{
    return number >= 1 && number <= kMaxOtdel;
}

QString passedOtdelText(int otdel, const QString &path, const QString &reason)
{
    return QStringLiteral("Пропуснат е отдел %1: файлът %2 не може да бъде прочетен (%3).")
        .arg(otdel)
        .arg(QDir::toNativeSeparators(path), reason);
}

bool OtdelFileHasData(const QString &projectDir, uint16_t otdel, QString *passed)
{
    const QString path = OtdelFilePath(projectDir, otdel);
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return false;
    QString refused;
    const bool hasData = fileHasRecords(path, &refused);
    if (passed && !refused.isEmpty())
        *passed = passedOtdelText(otdel, path, refused);
    return hasData;
}

namespace {

uint16_t adjacentOtdel(const QString &projectDir, uint16_t from, bool ascending, QStringList *passed, Wanted wanted)
{
    const auto hasRecords = [&](int otdel, const QString &path) {
        QString refused;
        if (fileHasRecords(path, passed ? &refused : nullptr, wanted))
            return true;
        if (!refused.isEmpty())
            passed->append(passedOtdelText(otdel, path, refused));
        return false;
    };
    int listedFolder = -1;
    QStringList names(kOtdelsPerFolder);
    std::bitset<kOtdelsPerFolder> present;
    const int step = ascending ? 1 : -1;
    for (int n = from + step; n >= 1 && n <= kMaxOtdel; n += step) {
        const int folder = n / kOtdelsPerFolder;
        const int slot = n % kOtdelsPerFolder;
        const QString exact = folderPath(projectDir, folder) + QLatin1Char('/')
            + otdelFileName(n, QString::fromLatin1(kOtdelYrd.extension));
        if (QFileInfo::exists(exact)) {
            if (hasRecords(n, exact))
                return uint16_t(n);
            continue;
        }
        if (folder != listedFolder) {
            listedFolder = folder;
            names.fill(QString());
            present = dataFilesInFolder(projectDir, folder, &names);
        }
        if (present.none()) {
            // No data file in the folder at all (or no folder): on to the next one.
            n = folder * kOtdelsPerFolder + (ascending ? kOtdelsPerFolder - 1 : 0);
            continue;
        }
        if (present.test(size_t(slot)) && hasRecords(n, names[slot]))
            return uint16_t(n);
    }
    return 0;
}

} // namespace

uint16_t AdjacentOtdelWithData(const QString &projectDir, uint16_t from, bool ascending, QStringList *passed)
{
    return adjacentOtdel(projectDir, from, ascending, passed, Wanted::Records);
}

// A file too large to be read bounds the loops like one with records: a loop that
// stopped before it would pass it over without a word, where one that reaches it names it.
uint16_t GetFirstOtdel(const QString &projectDir)
{
    return adjacentOtdel(projectDir, 0, true, nullptr, Wanted::RecordsOrTooLarge);
}

uint16_t GetLastOtdel(const QString &projectDir)
{
    return adjacentOtdel(projectDir, kMaxOtdel + 1, false, nullptr, Wanted::RecordsOrTooLarge);
}

int CountOtdelFiles(const QString &projectDir)
{
    if (!QFileInfo(projectDir).isDir())
        return 0;
    int count = 0;
    for (int folder = 0; folder <= kMaxOtdelFolder; ++folder)
        count += int(dataFilesInFolder(projectDir, folder).count());
    return count;
}

namespace {

// Every folder of the project listed once; lists[i] takes the files of extensions[i] in
// ascending compartment order. folderListed, when given, is called after each folder.
void listOtdelFilesOf(const QString &projectDir, const QByteArrayList &extensions, QList<OtdelFileEntry> *lists,
                      const std::function<void()> &folderListed = {})
{
    if (!QFileInfo(projectDir).isDir())
        return;
    std::vector<std::array<QString, kOtdelsPerFolder>> names(size_t(extensions.size()));
    for (int folder = 0; folder <= kMaxOtdelFolder; ++folder) {
        const QString path = folderPath(projectDir, folder);
        DIR *dir = ::opendir(QFile::encodeName(path).constData());
        if (!dir)
            continue;
        while (const dirent *entry = ::readdir(dir)) {
            for (qsizetype e = 0; e < extensions.size(); ++e) {
                const int otdel = otdelOfName(entry->d_name, extensions[e]);
                if (otdel < 0 || otdel / kOtdelsPerFolder != folder || !listedAsFile(::dirfd(dir), *entry))
                    continue;
                names[size_t(e)][size_t(otdel % kOtdelsPerFolder)] = path + QLatin1Char('/') + QLatin1String(entry->d_name);
            }
        }
        ::closedir(dir);
        for (qsizetype e = 0; e < extensions.size(); ++e) {
            for (int slot = 0; slot < kOtdelsPerFolder; ++slot) {
                QString &name = names[size_t(e)][size_t(slot)];
                if (!name.isNull())
                    lists[e].append({uint16_t(folder * kOtdelsPerFolder + slot), std::exchange(name, QString())});
            }
        }
        if (folderListed)
            folderListed();
    }
}

} // namespace

QList<OtdelFileEntry> listOtdelFiles(const QString &projectDir, const QString &extension)
{
    QList<OtdelFileEntry> entries;
    listOtdelFilesOf(projectDir, {extension.toLatin1()}, &entries);
    return entries;
}

OtdelFileLists listOtdelAndCaliperingFiles(const QString &projectDir,
                                           const std::function<void(const QList<OtdelFileEntry> &)> &dataListed)
{
    QList<OtdelFileEntry> lists[2];
    const auto folderListed = [&] { dataListed(lists[0]); };
    listOtdelFilesOf(projectDir, {QByteArray(kOtdelYrd.extension), QByteArray(kOtdelYrdz.extension)}, lists,
                     dataListed ? std::function<void()>(folderListed) : std::function<void()>());
    return {lists[0], lists[1]};
}

namespace {

QString notRegularFileText()
{
    return notRegularFileReason();
}

QString tooLargeFileText()
{
    return QStringLiteral("файлът е по-голям от %1 MB").arg(kMaxOtdelFileSize / (1024 * 1024));
}

} // namespace

OpenedOtdelFile openOtdelFileToRead(const QString &path, OtdelFileOpen mode)
{
    OpenedOtdelFile opened;
    const auto fail = [&](OtdelReadFailure stage, const QString &reason) {
        if (opened.fd >= 0)
            ::close(std::exchange(opened.fd, -1));
        opened.failure = stage;
        opened.error = reason;
        return opened;
    };
    // Not blocking: a FIFO under a data file's name is opened only to be refused below.
    const int flags = (mode == OtdelFileOpen::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK;
    opened.fd = ::open(QFile::encodeName(path).constData(), flags);
    if (opened.fd < 0) {
        const int code = errno;
        // A FIFO without a writer refuses an open for writing without waiting.
        if (code == ENXIO)
            return fail(OtdelReadFailure::NotRegular, notRegularFileText());
        opened.missing = code == ENOENT || code == ENOTDIR;
        return opened.missing ? opened : fail(OtdelReadFailure::Open, fileErrorReason(code));
    }
    struct stat st {};
    if (::fstat(opened.fd, &st) != 0)
        return fail(OtdelReadFailure::Read, fileErrorReason(errno));
    // A FIFO or a device would block or never end.
    if (!S_ISREG(st.st_mode))
        return fail(OtdelReadFailure::NotRegular, notRegularFileText());
    if (st.st_size > kMaxOtdelFileSize)
        return fail(OtdelReadFailure::TooLarge, tooLargeFileText());
    opened.size = st.st_size;
    return opened;
}

QString skippedOtdelFileText(const QString &path, OtdelReadFailure failure)
{
    const QString shown = QDir::toNativeSeparators(path);
    switch (failure) {
    case OtdelReadFailure::NotRegular:
        return QStringLiteral("Пропуснат е файл %1, който не е обикновен файл.").arg(shown);
    case OtdelReadFailure::TooLarge:
        return QStringLiteral("Пропуснат е файл %1, който е по-голям от %2 MB.").arg(shown).arg(kMaxOtdelFileSize / (1024 * 1024));
    default:
        return {};
    }
}

QString otdelFileReadFailureText(const QString &path, OtdelReadFailure failure, const QString &reason)
{
    if (const QString skipped = skippedOtdelFileText(path, failure); !skipped.isEmpty())
        return skipped;
    return (failure == OtdelReadFailure::Open ? QStringLiteral("Не може да бъде отворен файл %1 (%2)")
                                              : QStringLiteral("Не може да бъде прочетен файл %1 (%2)"))
        .arg(QDir::toNativeSeparators(path), reason);
}

QString otdelFileStopReason(const QString &path, OtdelReadFailure failure, const QString &reason)
{
    return (failure == OtdelReadFailure::Open ? QStringLiteral("не може да бъде отворен файл %1 (%2)")
                                              : QStringLiteral("не може да бъде прочетен файл %1 (%2)"))
        .arg(path, reason);
}

QString otdelKindReadFailureText(const QString &path, OtdelReadFailure failure, const QString &reason)
{
    return otdelFileReadFailureText(path, failure == OtdelReadFailure::Read ? failure : OtdelReadFailure::Open,
                                    reason);
}

namespace {

// One open, one fstat, one read and one close: a loop over a project reads thousands of
// small files, and a plain read is what it is measured against. storage(size) gives room
// for size bytes; got is how many were read (fewer when the file shrank meanwhile).
template <class Storage>
bool readWholeDataFile(const QString &path, OtdelFileOpen mode, const Storage &storage, qint64 &got,
                       QString *error, OtdelReadFailure *failure)
{
    got = 0;
    const auto fail = [&](OtdelReadFailure stage, const QString &reason) {
        if (error)
            *error = reason;
        if (failure)
            *failure = stage;
        return false;
    };
    if (failure)
        *failure = OtdelReadFailure::None;
    OpenedOtdelFile opened = openOtdelFileToRead(path, mode);
    if (opened.fd < 0)
        return opened.missing ? true : fail(opened.failure, opened.error);
    const int fd = opened.fd;
    const qint64 size = opened.size;
    char *target = storage(size);
    while (got < size) {
        const ssize_t n = ::read(fd, target + got, size_t(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int code = errno;
            ::close(fd);
            return fail(OtdelReadFailure::Read, fileErrorReason(code));
        }
        if (n == 0)
            break; // the file shrank since its size was taken: what was read stays
        got += n;
    }
    ::close(fd);
    return true;
}

} // namespace

bool readOtdelFile(const QString &path, OtdelFileContents &contents, QString *error, OtdelFileOpen open,
                   OtdelReadFailure *failure)
{
    contents = {};
    qint64 got = 0;
    // The records and the bytes after the last whole one go at once into the records'
    // own storage, with room for one more record.
    const auto storage = [&contents](qint64 size) {
        contents.records.resize(size / kPodotdelRecSize + (size % kPodotdelRecSize ? 1 : 0));
        return reinterpret_cast<char *>(contents.records.data());
    };
    if (!readWholeDataFile(path, open, storage, got, error, failure)) {
        contents = {};
        return false;
    }
    contents.read = QByteArray(reinterpret_cast<const char *>(contents.records.constData()), got);
    const qint64 part = got % kPodotdelRecSize;
    contents.tail = QByteArray(reinterpret_cast<const char *>(contents.records.constData()) + got - part, part);
    contents.records.resize(got / kPodotdelRecSize);
    return true;
}

bool readOtdelBytes(const QString &path, QByteArray &bytes, QString *error, OtdelFileOpen open,
                    OtdelReadFailure *failure)
{
    bytes.clear();
    qint64 got = 0;
    const auto storage = [&bytes](qint64 size) {
        bytes.resize(size);
        return bytes.data();
    };
    if (!readWholeDataFile(path, open, storage, got, error, failure)) {
        bytes.clear();
        return false;
    }
    bytes.resize(got);
    return true;
}

bool writeOtdelFile(const QString &path, const OtdelFileContents &contents, QString *error)
{
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Не може да бъде създадена директория %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    const QByteArray bytes = QByteArray(reinterpret_cast<const char *>(contents.records.constData()),
                                        qsizetype(contents.records.size()) * kPodotdelRecSize)
        + contents.tail;
    QString reason;
    // Asked after the new file is synced, right before it replaces the old one: however
    // long the caller worked on the records or the disk took, a change made since the
    // read is seen.
    const ReplaceCheck check = contents.read ? unchangedSinceRead(path, *contents.read) : ReplaceCheck{};
    if (replaceFileContents(path, bytes, &reason, check))
        return true;
    if (error)
        *error = fileWriteFailureText(path, reason);
    return false;
}

bool readOtdelRecords(const QString &path, QList<TPodotdelRec> &records, QString *error)
{
    OtdelFileContents contents;
    const bool read = readOtdelFile(path, contents, error);
    records = std::move(contents.records);
    return read;
}

bool writeOtdelRecords(const QString &path, const QList<TPodotdelRec> &records, QString *error)
{
    return writeOtdelFile(path, {records, {}}, error);
}

bool OtdelKindHasRecords(const QString &projectDir, int otdel, const OtdelFileKind &kind, QString *message)
{
    message->clear();
    const QString path = OtdelKindPath(projectDir, otdel, kind);
    const OpenedOtdelFile probed = probeOtdelFile(path);
    if (probed.failure != OtdelReadFailure::None) {
        *message = otdelKindReadFailureText(path, probed.failure, probed.error);
        return false;
    }
    return probed.size >= kind.recordSize;
}

bool readOtdelKindFile(const QString &path, QByteArray &bytes, QString *message)
{
    QString reason;
    OtdelReadFailure failure = OtdelReadFailure::None;
    if (readOtdelBytes(path, bytes, &reason, OtdelFileOpen::ReadOnly, &failure))
        return true;
    if (message)
        *message = otdelKindReadFailureText(path, failure, reason);
    return false;
}

bool DeleteOtdelKind(const QString &projectDir, int otdel, const OtdelFileKind &kind)
{
    const QString path = OtdelKindPath(projectDir, otdel, kind);
    if (!QFileInfo::exists(path))
        return true;
    return QFile::remove(path);
}
