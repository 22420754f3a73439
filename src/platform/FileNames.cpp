/*
 * Finds an existing file whose name differs only in letter case. The exact path wins; failing
 * that, the first listing entry equal without regard to case, hidden and system entries included;
 * else the exact path.
 */
#include "platform/FileNames.h"

#include <QDir>
#include <QFileInfo>

QString findFileNoCase(const QString &dir, const QString &name)
{
    const QString exact = QDir(dir).filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(dir).filePath(entry);
    }
    return exact;
}

QString findPathNoCase(const QString &path)
{
    const QFileInfo info(path);
    return findFileNoCase(info.path(), info.fileName());
}
