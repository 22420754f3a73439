#include "datamanager/CompanionFiles.h"

#include "core/record/CompartmentFile.h"
#include "core/record/CompartmentFiles.h"
#include "datamanager/ReplacedOtdelFiles.h"
#include "platform/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

// The whole file, opened as every data file is: a FIFO or a device under its name is
// refused, not waited on. A missing file reads as empty.
bool readKindFile(const QString &path, QByteArray &bytes, QString *message)
{
    QString reason;
    OtdelReadFailure failure = OtdelReadFailure::None;
    if (readOtdelBytes(path, bytes, &reason, OtdelFileOpen::ReadOnly, &failure))
        return true;
    if (message)
        *message = otdelKindReadFailureText(path, failure, reason);
    return false;
}

// Replaces the file whole and reads it back.
bool writeVerified(const QString &path, const QByteArray &bytes, QString *message, bool keptByName = false)
{
    FileReplacement file(path);
    // The second name is the transfer's own copy of the old file, which is to keep the
    // old contents.
    if (keptByName)
        file.allowOtherNames();
    if (!(file.begin() && file.write(bytes) && file.commit())) {
        if (message)
            *message = fileWriteFailureText(path, file.errorString());
        return false;
    }
    QByteArray written;
    if (!readKindFile(path, written, nullptr) || written != bytes) {
        if (message)
            *message = QStringLiteral("Файл %1 не е записан правилно").arg(path);
        return false;
    }
    return true;
}

} // namespace

QString otdelKindReadFailureText(const QString &path, OtdelReadFailure failure, const QString &reason)
{
    return otdelFileReadFailureText(path, failure == OtdelReadFailure::Read ? failure : OtdelReadFailure::Open,
                                    reason);
}

QString OtdelKindPath(const QString &projectDir, int otdel, const OtdelFileKind &kind)
{
    return OtdelFilePath(projectDir, otdel, QString::fromLatin1(kind.extension));
}

bool OtdelKindHasRecords(const QString &projectDir, int otdel, const OtdelFileKind &kind, QString *message)
{
    message->clear();
    const QString path = OtdelKindPath(projectDir, otdel, kind);
    const OpenedOtdelFile opened = openOtdelFileToRead(path);
    if (opened.fd < 0) {
        if (!opened.missing)
            *message = otdelKindReadFailureText(path, opened.failure, opened.error);
        return false;
    }
    ::close(opened.fd);
    return opened.size >= kind.recordSize;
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
    if (!readKindFile(source, bytes, message))
        return OtdelCopyResult::Failed;
    // Whole records only, each carrying its new compartment number.
    bytes.truncate(bytes.size() - bytes.size() % kind.recordSize);
    for (qsizetype at = kind.otdOffset; at + 1 < bytes.size(); at += kind.recordSize) {
        bytes[at] = char(dst & 0xFF);
        bytes[at + 1] = char((dst >> 8) & 0xFF);
    }

    const QString destination = OtdelKindPath(targetDir.isEmpty() ? projectDir : targetDir, dst, kind);
    const QString folder = QFileInfo(destination).path();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("Не може да бъде създадена директория %1").arg(folder));
    if (replaced && !replaced->keep(destination, message))
        return OtdelCopyResult::Failed;
    return writeVerified(destination, bytes, message, replaced != nullptr) ? OtdelCopyResult::Copied
                                                                           : OtdelCopyResult::Failed;
}

bool copyFileWhole(const QString &source, const QString &destination, QString *message)
{
    QByteArray bytes;
    if (!readKindFile(source, bytes, message))
        return false;
    return writeVerified(destination, bytes, message);
}

bool DeleteOtdelKind(const QString &projectDir, int otdel, const OtdelFileKind &kind)
{
    const QString path = OtdelKindPath(projectDir, otdel, kind);
    if (!QFileInfo::exists(path))
        return true;
    return QFile::remove(path);
}

bool DirectoryIsEmpty(const QString &path)
{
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
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}
