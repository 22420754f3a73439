#include "platform/FileRead.h"

#include "platform/FileErrors.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

bool isRegularFileOfSaneSize(const QString &path, qint64 maxSize)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() <= maxSize;
}

QString regularFileRefusal(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        const int code = errno;
        struct stat link {};
        if (code == ENOENT && ::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode))
            return brokenLinkReason();
        return fileErrorReason(code);
    }
    return S_ISREG(st.st_mode) ? QString() : notRegularFileReason();
}

bool readRegularFile(const QString &path, QByteArray &bytes, QString *error, qint64 maxSize)
{
    bytes.clear();
    if (!isRegularFileOfSaneSize(path, maxSize)) {
        if (error) {
            *error = regularFileRefusal(path);
            if (error->isEmpty())
                *error = QStringLiteral("не е обикновен файл с допустим размер");
        }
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
