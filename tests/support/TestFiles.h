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

// A file beside the test sources, under the test's data folder.
QString testDataPath(const char *dataDir, const QString &name);
