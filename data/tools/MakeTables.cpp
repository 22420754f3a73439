// qta-mktables: turns the readable CSV sources of the sample program tables into the
// dBASE files of the program folder.
//   qta-mktables <program folder> <source.csv>... [--copy <table.csv>...]
//   qta-mktables <program folder> --settings <defaults file>
// Each source a.csv becomes a.dbf in the folder (a names table whose screen text another
// code answers for is refused); the tables after --copy, which the
// programs read as CSV (the taxation tables), are copied as they are. The folder's
// "sample-tables.txt" keeps the checksum of every table written here: a table whose file
// no longer matches it was put there by the user (the real tables of the product) and is
// never overwritten. With --settings it writes the shipped "settings.ini" into the
// defaults file, and into the program folder only when that has none.

#include "data/tools/CsvTableSource.h"
#include "data/tools/DefaultSettings.h"
#include "data/tools/NamesTableCheck.h"
#include "platform/FileReplace.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <cstdio>

namespace {

const QString kManifest = QStringLiteral("sample-tables.txt");

QByteArray checksum(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

QMap<QString, QByteArray> readManifest(const QDir &dir)
{
    QMap<QString, QByteArray> sums;
    QFile file(dir.filePath(kManifest));
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(' ');
            if (parts.size() == 2)
                sums.insert(QString::fromUtf8(parts.at(1)), parts.at(0));
        }
    }
    return sums;
}

bool writeManifest(const QDir &dir, const QMap<QString, QByteArray> &sums)
{
    QByteArray text;
    for (auto it = sums.begin(); it != sums.end(); ++it)
        text += it.value() + ' ' + it.key().toUtf8() + '\n';
    return replaceFileContents(dir.filePath(kManifest), text);
}

bool convertTable(const QString &source, const QString &target, QString &error)
{
    CsvTableSource table;
    if (!readCsvTableSource(source, table, error))
        return false;
    if (QFileInfo(source).completeBaseName() == QLatin1String("names")
        && !checkNamesScreenTexts(source, table, error))
        return false;
    return writeDbfFromSource(source, table, target, error);
}

bool copyTable(const QString &source, const QString &target, QString &error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1").arg(source);
        return false;
    }
    QString reason;
    if (!replaceFileContents(target, in.readAll(), &reason)) {
        error = fileWriteFailureText(target, reason);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const char *usage = "usage: qta-mktables <program folder> <source.csv>... [--copy <table.csv>...]\n"
                        "       qta-mktables <program folder> --settings <defaults file>\n";
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (args.size() < 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    const QDir out(args.first());
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "qta-mktables: cannot create %s\n", qPrintable(out.path()));
        return 1;
    }
    if (args.at(1) == QLatin1String("--settings")) {
        QString error;
        if (args.size() == 3 && shipDefaultSettings(args.at(2), out.path(), error))
            return 0;
        std::fprintf(stderr, "qta-mktables: %s\n", args.size() == 3 ? error.toUtf8().constData() : "--settings <file>");
        return args.size() == 3 ? 1 : 2;
    }
    QMap<QString, QByteArray> sums = readManifest(out);
    int status = 0;
    bool copying = false;
    for (const QString &source : args.mid(1)) {
        if (source == QLatin1String("--copy")) {
            copying = true;
            continue;
        }
        const QString name = copying ? QFileInfo(source).fileName()
                                     : QFileInfo(source).completeBaseName() + QStringLiteral(".dbf");
        const QString target = out.filePath(name);
        // A table the manifest does not know yet was written before the manifest existed.
        if (QFileInfo::exists(target) && sums.contains(name) && checksum(target) != sums.value(name)) {
            std::fprintf(stderr, "qta-mktables: %s is not a sample table; left as it is\n", qPrintable(target));
            continue;
        }
        QString error;
        const bool written = copying ? copyTable(source, target, error) : convertTable(source, target, error);
        if (!written) {
            std::fprintf(stderr, "qta-mktables: %s\n", error.toUtf8().constData());
            status = 1;
            continue;
        }
        sums.insert(name, checksum(target));
    }
    if (!writeManifest(out, sums)) {
        std::fprintf(stderr, "qta-mktables: cannot write %s\n", qPrintable(out.filePath(kManifest)));
        return 1;
    }
    return status;
}
