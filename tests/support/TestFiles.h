#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A fresh folder per test, removed afterwards.
class TestDir {
public:
    TestDir();
    // A fresh folder made from a QTemporaryDir template path.
    explicit TestDir(const QString &templatePath);
    QString path() const { return dir_.path(); }
    QString file(const QString &name) const;
    // Writes bytes to a file of the folder and answers its path.
    QString write(const QString &name, const QByteArray &bytes) const;
    static QByteArray read(const QString &path);

private:
    QTemporaryDir dir_;
};

// Another program's change of an existing file: the bytes written over it at offset
// (the file grows when they reach past its end), in place, the file staying the same
// file; its modification time moves on by seconds, as a change made later than the
// test's own quick writes would leave it.
bool changeFileOutside(const QString &path, qint64 offset, const QByteArray &bytes);

// A file beside the test sources, under the test's data folder.
QString testDataPath(const char *dataDir, const QString &name);
