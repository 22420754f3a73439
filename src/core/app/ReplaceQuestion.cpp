#include "core/app/ReplaceQuestion.h"

#include "core/app/UserMessages.h"

#include <QDir>
#include <QFileInfo>

bool mayReplaceFiles(const QStringList &files, const QString &caption)
{
    QStringList existing;
    for (const QString &file : files) {
        // A link is replaced too, wherever it points.
        const QFileInfo info(file);
        if (info.exists() || info.isSymLink())
            existing.append(QDir::toNativeSeparators(info.absoluteFilePath()));
    }
    if (existing.isEmpty())
        return true;
    return askYesNo(existing.size() == 1
                        ? QStringLiteral("Файлът %1 вече съществува.\nЖелаете ли да го замените?").arg(existing.first())
                        : QStringLiteral("Файловете %1 вече съществуват.\nЖелаете ли да ги замените?")
                              .arg(existing.join(QStringLiteral(", "))),
                    caption, UserMessages::Icon::Warning);
}
