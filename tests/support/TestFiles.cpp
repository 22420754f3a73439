/*
 * Helpers give each test a temporary folder it writes and reads by name, and imitate another
 * program's later change of a file by writing over it in place and moving its modification time
 * forward.
 */
#include "support/TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

TestDir::TestDir() : TestDir(QDir::tempPath() + QStringLiteral("/qta-test-XXXXXX")) {}

TestDir::TestDir(const QString &templatePath) : dir_(templatePath) {}

QString TestDir::file(const QString &name) const
{
    return QDir(dir_.path()).filePath(name);
}

QString TestDir::write(const QString &name, const QByteArray &bytes) const
{
    const QString path = file(name);
    // Parent folders are made first so names with subfolders work; a file that cannot be opened
    // stays unwritten, yet its path is answered.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

QByteArray TestDir::read(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool changeFileOutside(const QString &path, qint64 offset, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(offset) || f.write(bytes) != bytes.size())
        return false;
    const QDateTime modified = f.fileTime(QFileDevice::FileModificationTime);
    // Three seconds on, so the stamp differs even where file times come in one- or two-second
    // units.
    return f.setFileTime(modified.addSecs(3), QFileDevice::FileModificationTime);
}

QString testDataPath(const char *dataDir, const QString &name)
{
    return QDir(QString::fromUtf8(dataDir)).filePath(name);
}
