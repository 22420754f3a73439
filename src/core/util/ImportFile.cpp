/*
 * Decides whether a file handed to an import may be read, then reads it. importFileRefusal judges
 * the file's kind and size before any byte is read, and importTextRefusal judges the bytes
 * afterwards; readImportTextFile runs the two around readRegularFile, which is held to
 * kMaxImportFileSize too.
 */
#include "core/util/ImportFile.h"

#include "platform/FileRead.h"

#include <QFileInfo>

QString importFileRefusal(const QString &path)
{
    const QFileInfo info(path);
    // A missing file is not refused here; reporting it is left to the read.
    if (!info.exists())
        return {};
    if (!info.isFile())
        return QStringLiteral("Файлът \"%1\" не е обикновен файл и не може да бъде зареден.").arg(path);
    if (info.size() > kMaxImportFileSize)
        return QStringLiteral("Файлът \"%1\" е по-голям от %2 MB и не може да бъде зареден.")
            .arg(path)
            .arg(kMaxImportFileSize / (1024 * 1024));
    return {};
}

QString importTextRefusal(const QString &path, QByteArrayView bytes)
{
    if (bytes.contains('\0'))
        return QStringLiteral("Файлът \"%1\" не е текстов файл и не може да бъде зареден.").arg(path);
    return {};
}

bool readImportTextFile(const QString &path, QByteArray &bytes, QString *refusal, QString *readError)
{
    bytes.clear();
    QString why = importFileRefusal(path);
    if (why.isEmpty()) {
        if (!readRegularFile(path, bytes, readError, kMaxImportFileSize))
            return false;
        why = importTextRefusal(path, bytes);
    }
    if (why.isEmpty())
        return true;
    // A refused file leaves bytes empty, so no caller keeps part of it.
    bytes.clear();
    if (refusal)
        *refusal = why;
    return false;
}
