#include "platform/FileRead.h"

#include "platform/FileErrors.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

bool isRegularFileOfSaneSize(const QString &path, qint64 maxSize)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() <= maxSize;
}

bool readRegularFile(const QString &path, QByteArray &bytes, QString *error, qint64 maxSize)
{
    bytes.clear();
    if (!isRegularFileOfSaneSize(path, maxSize)) {
        if (error)
            *error = QFileInfo::exists(path) ? QStringLiteral("не е обикновен файл с допустим размер")
                                             : QStringLiteral("файлът не съществува");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = fileErrorReason(file.errorString());
        return false;
    }
    // Read no more than the limit even if the file grew after it was looked at.
    bytes = file.read(std::min(file.size(), maxSize));
    if (file.error() != QFileDevice::NoError) {
        bytes.clear();
        if (error)
            *error = fileErrorReason(file.errorString());
        return false;
    }
    return true;
}
