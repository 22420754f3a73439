/*
 * Checks for an unfinished compartment-transfer journal and sweeps the temporaries of interrupted
 * writes from the project folder, its "archives" folder and each numbered compartment folder that
 * exists. The extensions swept are those of every compartment file kind plus dbf, ini, csv and
 * zip.
 */
#include "core/project/ProjectLeftovers.h"

#include "core/record/CompartmentFiles.h"
#include "platform/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

bool otdelTransferJournalPresent(const QString &projectDir)
{
    struct stat st {};
    // lstat does not follow a link, so a dangling link still succeeds, and any failure, not only
    // ENOENT, reads as absent.
    return ::lstat(QFile::encodeName(QDir(projectDir).filePath(kOtdelTransferJournal)).constData(), &st) == 0;
}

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
