/*
 * Copies a compartment's files within a project or to another one. CopyOtdelKind reads the source,
 * stamps the destination's number into every record with otdelKindCopyBytes, makes the folder, and
 * lets ReplacedOtdelFiles keep any old destination. It then writes through writeVerified, which
 * replaces the file whole and compares a fresh read with the bytes meant. The rest are small
 * queries on folders, a first record and typed numbers.
 */
#include "datamanager/CompanionFiles.h"

#include "core/record/CompartmentFile.h"
#include "core/record/CompartmentFiles.h"
#include "datamanager/ReplacedOtdelFiles.h"
#include "platform/FileReplace.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace {

// Replaces the file whole and reads it back.
bool writeVerified(const QString &path, const QByteArray &bytes, QString *message, bool keptByName = false)
{
    FileReplacement file(path);
    // The second name is the transfer's own copy of the old file, which is to keep the
    // old contents.
    if (keptByName)
        file.allowOtherNames();
    // A failure in any of begin, write or commit reports the replacement's own error text.
    if (!(file.begin() && file.write(bytes) && file.commit())) {
        if (message)
            *message = fileWriteFailureText(path, file.errorString());
        return false;
    }
    QByteArray written;
    // The file is read back with the same reader as the source and compared byte for byte, so a
    // short or changed file fails.
    if (!readOtdelKindFile(path, written, nullptr) || written != bytes) {
        if (message)
            *message = QStringLiteral("Файл %1 не е записан правилно").arg(path);
        return false;
    }
    return true;
}

} // namespace

QByteArray otdelKindCopyBytes(QByteArray bytes, const OtdelFileKind &kind, int dst)
{
    // A trailing part shorter than a record is dropped: 250 bytes with records of 100 keep 200.
    bytes.truncate(bytes.size() - bytes.size() % kind.recordSize);
    // The number goes in as two bytes, low byte first, at otdOffset of each record: dst 300
    // (0x12C) gives 0x2C, then 0x01. The at + 1 test keeps both bytes inside the data.
    for (qsizetype at = kind.otdOffset; at + 1 < bytes.size(); at += kind.recordSize) {
        bytes[at] = char(dst & 0xFF);
        bytes[at + 1] = char((dst >> 8) & 0xFF);
    }
    return bytes;
}

OtdelCopyResult CopyOtdelKind(const QString &projectDir, int src, int dst, const OtdelFileKind &kind,
                              QString *message, const QString &targetDir, ReplacedOtdelFiles *replaced)
{
    const auto fail = [message](const QString &text) {
        if (message)
            *message = text;
        return OtdelCopyResult::Failed;
    };
    if (src < 1 || src > kMaxOtdel)
        return OtdelCopyResult::NothingToCopy;
    const QString source = OtdelKindPath(projectDir, src, kind);
    if (!QFileInfo::exists(source))
        return OtdelCopyResult::NothingToCopy;

    QByteArray bytes;
    if (!readOtdelKindFile(source, bytes, message))
        return OtdelCopyResult::Failed;
    bytes = otdelKindCopyBytes(std::move(bytes), kind, dst);

    const QString destination = OtdelKindPath(targetDir.isEmpty() ? projectDir : targetDir, dst, kind);
    const QString folder = QFileInfo(destination).path();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("Не може да бъде създадена директория %1").arg(folder));
    // The old destination is kept before anything is written over it; when keeping fails, nothing
    // is written.
    if (replaced && !replaced->keep(destination, message))
        return OtdelCopyResult::Failed;
    return writeVerified(destination, bytes, message, replaced != nullptr) ? OtdelCopyResult::Copied
                                                                           : OtdelCopyResult::Failed;
}

bool copyFileWhole(const QString &source, const QString &destination, QString *message)
{
    QByteArray bytes;
    if (!readOtdelKindFile(source, bytes, message))
        return false;
    return writeVerified(destination, bytes, message);
}

bool DirectoryIsEmpty(const QString &path)
{
    // Hidden and system entries count, so a folder holding only hidden files is not empty.
    return QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

quint8 GetGtuByOtdel(const QString &projectDir, int otdel)
{
    OtdelFile file;
    TPodotdelRec first;
    return file.open(OtdelFilePath(projectDir, otdel)) && file.readRecord(0, first) ? first.GTU : 0;
}

int otdelNumber(const QString &text)
{
    bool ok = false;
    // Surrounding spaces are ignored: " 05 " gives 5, "5a" gives 0.
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}
