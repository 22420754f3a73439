#include "core/project/ProjectLeftovers.h"

#include "core/record/CompartmentFiles.h"
#include "platform/FileReplace.h"

#include <QDir>
#include <QFileInfo>

void removeProjectLeftovers(const QString &projectDir)
{
    const QDir project(projectDir);
    if (!project.exists())
        return;
    QStringList kinds;
    for (const OtdelFileKind &kind : kOtdelFileKinds)
        kinds.append(QString::fromLatin1(kind.extension));
    kinds << QStringLiteral("dbf") << QStringLiteral("ini") << QStringLiteral("csv") << QStringLiteral("zip");
    sweepLeftoverTemporaries(projectDir, kinds);
    sweepLeftoverTemporaries(project.filePath(QStringLiteral("archives")), kinds);
    for (int folder = 0; folder <= kMaxOtdelFolder; ++folder) {
        const QString path = project.filePath(QString::number(folder));
        if (QFileInfo(path).isDir())
            sweepLeftoverTemporaries(path, kinds);
    }
}
