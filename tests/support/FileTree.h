#pragma once

#include "support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

// Every file under folder (hidden ones too) by its path relative to it, with its bytes;
// what is no regular file (a FIFO, a link to nothing) by its kind only, never opened.
inline QMap<QString, QByteArray> filesUnder(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        files.insert(QDir(folder).relativeFilePath(info.filePath()),
                     info.isFile() ? TestDir::read(info.filePath()) : QByteArray("<no regular file>"));
    }
    return files;
}

// Copies the folder's files, with their subfolders, into another (existing) folder.
inline void copyTree(const QString &from, const QString &to)
{
    const QMap<QString, QByteArray> files = filesUnder(from);
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        const QString path = QDir(to).filePath(it.key());
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(it.value());
    }
}

// A fresh folder in memory where the system has one (/dev/shm), else in the temporary
// folder: for tests that write and sync many files, where a disk's syncs would cost
// seconds and prove nothing more.
class ScratchDir : public TestDir {
public:
    ScratchDir() : TestDir(folderTemplate()) {}

    // Where such folders are made, for a fixture that holds a TestDir of its own.
    static QString folderTemplate()
    {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        return (shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath()) + QStringLiteral("/qta-scratch-XXXXXX");
    }
};
