#include "support/TestFiles.h"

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
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

QByteArray TestDir::read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString testDataPath(const char *dataDir, const QString &name)
{
    return QDir(QString::fromUtf8(dataDir)).filePath(name);
}
