#include "core/app/ReplaceQuestion.h"

#include "core/app/UserMessages.h"
#include "platform/FileErrors.h"
#include "platform/FileReplace.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A name the writer would refuse whatever the answer (a folder, a FIFO) is said at once,
// before the user is asked whether to replace it: false then.
bool noneIsAFolderOrOther(const QStringList &files, const QString &caption)
{
    for (const QString &file : files) {
        const QFileInfo info(file);
        if (info.exists() && !info.isFile()) {
            showError(fileWriteFailureText(info.absoluteFilePath(), notRegularFileReason()), caption);
            return false;
        }
    }
    return true;
}

} // namespace

bool mayReplaceFiles(const QStringList &files, const QString &caption)
{
    if (!noneIsAFolderOrOther(files, caption))
        return false;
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
