// qta-mktables: turns the readable CSV sources of the sample program tables into the
// dBASE files of the program folder.
//   qta-mktables <program folder> <source.csv>...
// Each source a.csv becomes a.dbf in the folder.

#include "data/tools/CsvTableSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: qta-mktables <program folder> <source.csv>...\n");
        return 2;
    }
    const QDir out(args.first());
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "qta-mktables: cannot create %s\n", qPrintable(out.path()));
        return 1;
    }
    for (const QString &source : args.mid(1)) {
        CsvTableSource table;
        QString error;
        const QString target = out.filePath(QFileInfo(source).completeBaseName() + QStringLiteral(".dbf"));
        if (!readCsvTableSource(source, table, error) || !writeDbfFromSource(source, table, target, error)) {
            std::fprintf(stderr, "qta-mktables: %s\n", error.toUtf8().constData());
            return 1;
        }
    }
    return 0;
}
