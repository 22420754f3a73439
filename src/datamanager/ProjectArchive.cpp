#include "datamanager/ProjectArchive.h"

#include "core/app/Options.h"
#include "core/util/Transliteration.h"
#include "platform/CodePage.h"
#include "platform/FileErrors.h"
#include "platform/IniFile.h"
#include "platform/ZipArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSection = QStringLiteral("Архивиране");

} // namespace

QString LastDirectory(const QString &path)
{
    QString p = path;
    if (p.endsWith(QLatin1Char('\\')) || p.endsWith(QLatin1Char('/')))
        p.chop(1);
    const qsizetype cut = std::max({p.lastIndexOf(QLatin1Char('\\')), p.lastIndexOf(QLatin1Char('/')),
                                    p.lastIndexOf(QLatin1Char(':'))});
    return p.mid(cut + 1);
}

QString ProjectArchiveName(const QString &projectDir, const QString &title, const QString &year,
                           const QDateTime &when)
{
    // The date as Bulgarian users write it, whatever the system's locale.
    const QString moment = when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    return LastDirectory(projectDir) + QLatin1Char('_') + TransliterateText(title + QLatin1Char(' ') + year)
           + QStringLiteral("_(") + TransliterateText(moment) + QStringLiteral(").zip");
}

QString projectArchivesDir(const QString &projectDir)
{
    return QDir(projectDir).filePath(QStringLiteral("archives"));
}

QString archiveTargetRefusal(const QString &projectDir, const QString &zipPath)
{
    // Where the archive would be written: the writer writes through a link.
    const QFileInfo target(zipPath);
    if (!target.exists())
        return {};
    const QString written = target.canonicalFilePath();
    const QString project = QFileInfo(projectDir).canonicalFilePath();
    const QString archives = QFileInfo(projectArchivesDir(projectDir)).canonicalFilePath();
    const auto within = [&written](const QString &folder) {
        return !folder.isEmpty() && written.startsWith(folder + QLatin1Char('/'));
    };
    if (!within(project) || within(archives) || QFileInfo(written).suffix().compare(u"zip", Qt::CaseInsensitive) == 0)
        return {};
    return QStringLiteral("Файлът %1 е част от проекта и не може да бъде заменен с архива му.")
        .arg(QDir::toNativeSeparators(target.absoluteFilePath()));
}

ArchiveOutcome ArchiveProject(const QString &projectDir, const QString &zipPath, const ArchiveProgress &progress)
{
    ArchiveOutcome outcome;
    outcome.message = archiveTargetRefusal(projectDir, zipPath);
    if (!outcome.message.isEmpty())
        return outcome;
    const QDir project(projectDir);
    const QString root = LastDirectory(QDir::cleanPath(projectDir));
    const QString archives = QFileInfo(projectArchivesDir(projectDir)).absoluteFilePath();
    const QString target = QFileInfo(zipPath).absoluteFilePath();
    const QString targetTemporaries = QFileInfo(zipPath).absolutePath() + QStringLiteral("/~") + QFileInfo(zipPath).fileName();

    ZipWriter zip;
    if (!zip.open(zipPath)) {
        outcome.message = zip.errorString();
        return outcome;
    }
    zip.addDirectory(root + QLatin1Char('/'));
    // The iterator never descends through a symbolic link; each entry is looked at
    // itself, not at what a link points to.
    QDirIterator it(projectDir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QFileInfo(it.next()).absoluteFilePath();
        // The archive and the temporary it is written to are no part of the project.
        if (path == target || path.startsWith(targetTemporaries) || path == archives
            || path.startsWith(archives + QLatin1Char('/')))
            continue;
        const QString name = root + QLatin1Char('/') + project.relativeFilePath(path);
        const QString shown = QDir::toNativeSeparators(path);
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
            outcome.failures.append(QStringLiteral("Грешка при архивиране на файл %1 [%2]")
                                        .arg(shown, fileErrorReason(errno)));
            continue;
        }
        // A link could lead out of the project, and a FIFO, socket or device is no
        // data of it (reading a FIFO would wait for ever): only files and folders go in.
        if (S_ISLNK(st.st_mode)) {
            outcome.skipped.append(QStringLiteral("Пропусната символна връзка %1").arg(shown));
            continue;
        }
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
            outcome.skipped.append(QStringLiteral("Пропуснат файл %1, който не е обикновен файл").arg(shown));
            continue;
        }
        if (progress.item)
            progress.item(name);
        if (S_ISDIR(st.st_mode)) {
            zip.addDirectory(name + QLatin1Char('/'));
            continue;
        }
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            outcome.failures.append(QStringLiteral("Грешка при архивиране на файл %1 [%2]")
                                        .arg(shown, fileErrorReason(errno)));
            continue;
        }
        ::close(fd);
        if (!zip.addFile(path, name)) {
            outcome.failures.append(QStringLiteral("Грешка при архивиране на файл %1 [%2]").arg(shown, zip.errorString()));
            continue;
        }
        ++outcome.files;
    }
    if (!outcome.failures.isEmpty()) {
        zip.discard();
        outcome.message = QStringLiteral("%1 файла не могат да бъдат архивирани").arg(outcome.failures.size());
        return outcome;
    }
    if (!zip.close(progress.written)) {
        outcome.message = zip.errorString();
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

void loadArchiveSettings(const QString &settingsPath)
{
    IniFile ini(settingsPath);
    ini.load();
    ArchiveMethod = ini.readInteger(kSection, QStringLiteral("метод"), 1);
    ArchiveDir = ini.readString(kSection, QStringLiteral("директория"));
}

bool saveArchiveSettings(const QString &settingsPath, QString *message)
{
    IniFile ini(settingsPath);
    ini.load();
    ini.writeInteger(kSection, QStringLiteral("метод"), ArchiveMethod);
    // A folder the Windows-1251 file cannot hold would be stored with "?" for its
    // letters: a folder that does not exist, like one that is gone, is not written.
    if (!ArchiveDir.isEmpty() && QFileInfo(ArchiveDir).isDir() && codepage::canEncodeWin1251(ArchiveDir))
        ini.writeString(kSection, QStringLiteral("директория"), ArchiveDir);
    return ini.save(message);
}
