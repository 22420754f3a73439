#include "datamanager/StagingTextFile.h"

#include "core/app/ProgressAndLog.h"
#include "core/project/ProjectTables.h"
#include "datamanager/CsvImportFile.h"
#include "datamanager/TableRewrite.h"

#include <QFile>
#include <QFileInfo>

bool StagingTextFile::read(const QString &path)
{
    quoted = false;
    // Double quotes do not group lines here: a quoted line is unquoted on its own.
    if (!readCsvTextRecords(path, lines, false))
        return false;
    quoted = !lines.isEmpty() && lines.last().startsWith(QLatin1Char('"'));
    return true;
}

QString StagingTextFile::line(int index, bool unquote) const
{
    const QString &raw = lines.at(index);
    if (!unquote || !quoted || !raw.startsWith(QLatin1Char('"')))
        return raw;
    QString text;
    for (qsizetype i = 1; i < raw.size(); ++i) {
        if (raw.at(i) == QLatin1Char('"')) {
            if (i + 1 < raw.size() && raw.at(i + 1) == QLatin1Char('"')) {
                text += QLatin1Char('"');
                ++i;
                continue;
            }
            break;
        }
        text += raw.at(i);
    }
    return text;
}

QString takeField(QString &line, QChar delimiter)
{
    if (delimiter == QLatin1Char(' ')) {
        qsizetype from = 0;
        while (from < line.size() && line.at(from) == QLatin1Char(' '))
            ++from;
        line.remove(0, from);
    }
    const qsizetype at = line.indexOf(delimiter);
    const QString field = at < 0 ? line : line.left(at);
    line.remove(0, at < 0 ? line.size() : at + 1);
    return field;
}

QString runStagingLoad(DbfTable &table, const QString &folder, const QString &fileName, const DbfFieldList &fields,
                       const QString &path, StagingTextFile &file, const std::function<bool(DbfTable &fresh)> &fill)
{
    if (!file.read(path))
        return QStringLiteral("Не може да бъде отворен файл %1").arg(path);
    ProgressSink &progress = progressSink();
    progress.reset();
    progress.start(QStringLiteral("Зареждане на данни от файл..."), QString(), int(file.lines.size()));
    progress.showWindow();
    const QString target = projectFilePath(folder, fileName);
    bool filled = false;
    QString error;
    const bool built = buildTable(target, fields, [&](DbfTable &fresh) {
        filled = true;
        return fill(fresh);
    }, &error);
    progress.closeWindow();
    if (!built)
        return filled ? error : QStringLiteral("Не може да бъде отворена база %1.\n%2").arg(fileName, error);
    const QString index = projectFilePath(folder, QFileInfo(fileName).completeBaseName() + QStringLiteral(".mdx"));
    if (QFileInfo::exists(index))
        QFile::remove(index);
    if (!table.open(target))
        return QStringLiteral("Не може да бъде отворена база %1.\n%2").arg(fileName, table.errorString());
    return {};
}

bool parseTenths(const QString &input, QChar decimalSeparator, qint64 &tenths)
{
    const QString text = input.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        negative = text.at(i++) == QLatin1Char('-');
    qint64 whole = 0;
    int digits = 0;
    for (; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i, ++digits) {
        if (whole > qint64(1) << 50)
            return false;
        whole = whole * 10 + text.at(i).digitValue();
    }
    qint64 tenthDigit = 0;
    bool beyondHalf = false; // digits after the hundredths that are not all zero
    int hundredths = 0;
    if (i < text.size() && text.at(i) == decimalSeparator) {
        ++i;
        for (int place = 0; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i, ++place) {
            ++digits;
            const int d = text.at(i).digitValue();
            if (place == 0)
                tenthDigit = d;
            else if (place == 1)
                hundredths = d;
            else if (d != 0)
                beyondHalf = true;
        }
    }
    if (digits == 0 || i != text.size())
        return false;
    qint64 value = whole * 10 + tenthDigit;
    // What is left below a tenth decides: above half up, below down, exactly half to even.
    if (hundredths > 5 || (hundredths == 5 && (beyondHalf || value % 2 != 0)))
        ++value;
    tenths = negative ? -value : value;
    return true;
}
