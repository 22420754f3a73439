#include "datamanager/CompanionFiles.h"

#include "core/record/CompartmentFile.h"
#include "core/record/CompartmentFiles.h"
#include "platform/FileErrors.h"
#include "platform/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// False with the reason in the system's words when the file cannot be read.
bool readWholeFile(const QString &path, QByteArray &bytes, QString *reason = nullptr)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
        if (file.error() == QFileDevice::NoError)
            return true;
    }
    if (reason)
        *reason = file.errorString();
    return false;
}

// Replaces the file whole and reads it back.
bool writeVerified(const QString &path, const QByteArray &bytes, QString *message)
{
    QString reason;
    if (!replaceFileContents(path, bytes, &reason)) {
        if (message)
            *message = fileWriteFailureText(path, reason);
        return false;
    }
    QByteArray written;
    if (!readWholeFile(path, written) || written != bytes) {
        if (message)
            *message = QStringLiteral("Файл %1 не е записан правилно").arg(path);
        return false;
    }
    return true;
}

} // namespace

QString OtdelKindPath(const QString &projectDir, int otdel, const OtdelFileKind &kind)
{
    return OtdelFilePath(projectDir, otdel, QString::fromLatin1(kind.extension));
}

bool OtdelKindHasRecords(const QString &projectDir, int otdel, const OtdelFileKind &kind, QString *message)
{
    const QString path = OtdelKindPath(projectDir, otdel, kind);
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (message)
            *message = fileOpenFailureText(path, file.errorString());
        return false;
    }
    return file.size() >= kind.recordSize;
}

OtdelCopyResult CopyOtdelKind(const QString &projectDir, int src, int dst, const OtdelFileKind &kind,
                              QString *message, const QString &targetDir)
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
    if (QString reason; !readWholeFile(source, bytes, &reason))
        return fail(fileOpenFailureText(source, reason));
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
    return writeVerified(destination, bytes, message) ? OtdelCopyResult::Copied : OtdelCopyResult::Failed;
}

bool copyFileWhole(const QString &source, const QString &destination, QString *message)
{
    QByteArray bytes;
    if (QString reason; !readWholeFile(source, bytes, &reason)) {
        if (message)
            *message = fileOpenFailureText(source, reason);
        return false;
    }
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
