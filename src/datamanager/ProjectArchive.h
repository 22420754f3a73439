#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// The last folder name of a path: one trailing separator is dropped, then the part after
// the last "\", "/" or ":" is answered.
QString LastDirectory(const QString &path);

// "<folder name>_<title year>_(<date and time>).zip", the texts transliterated so that
// the name is safe on every file system.
QString ProjectArchiveName(const QString &projectDir, const QString &title, const QString &year,
                           const QDateTime &when);

// The project's own folder of archives.
QString projectArchivesDir(const QString &projectDir);

struct ArchiveProgress {
    std::function<void(const QString &name)> item; // an entry is being added
    std::function<void(double done)> written;      // 0..1 while the archive is written
};

struct ArchiveOutcome {
    bool ok = false;
    int files = 0;
    // One line per file that could not be archived, as the message window shows them.
    QStringList failures;
    // One line per entry left out: symbolic links, FIFOs, sockets and devices.
    QStringList skipped;
    QString message; // why the archive was not written
};

// Why zipPath cannot take the project's archive: it is (or a link leads to) one of the
// files the archive is made of, a table or data file of the project, which the archive
// would replace. A ZIP archive in the project, or one in its folder of archives, may be
// replaced. Empty when it can.
QString archiveTargetRefusal(const QString &projectDir, const QString &zipPath);

// Archives the project folder into zipPath, the entries under the folder's own name.
// The archive itself and the project's folder of archives are left out, and so is
// everything that is neither a regular file nor a folder (listed in skipped). Any
// failure leaves no archive file behind; a target refused as above is not written.
ArchiveOutcome ArchiveProject(const QString &projectDir, const QString &zipPath, const ArchiveProgress &progress = {});

// The archive settings of "settings.ini" ("Архивиране": "метод", "директория") into
// and out of ArchiveMethod and ArchiveDir.
void loadArchiveSettings(const QString &settingsPath);
bool saveArchiveSettings(const QString &settingsPath, QString *message = nullptr);
