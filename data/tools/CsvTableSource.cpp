/*
 * Turns a semicolon-separated text description of a dBASE table into a checked in-memory table,
 * and that table into a .dbf file. readCsvTableSource skips blank and "#" lines and reads the
 * first remaining line as field specs through parseField. It checks every later row against those
 * fields with checkValue and records each row's source line. writeDbfFromSource expects a table
 * that the reader accepted, writes it into a ".tmp" sibling and moves that over the target with
 * DbfTable::replaceFile. Each failure leaves a message that starts with the prefix from where().
 */
#include "data/tools/CsvTableSource.h"

#include "platform/CodePage.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

namespace {

QString where(const QString &path, int line)
{
    // fileName drops the folder, so a message names only the file itself; callers pass the 1-based
    // line.
    return QStringLiteral("%1, ред %2: ").arg(QFileInfo(path).fileName()).arg(line);
}

// Splits one line at ";", honouring double-quoted fields with doubled inner quotes.
QStringList splitLine(const QString &line)
{
    QStringList fields;
    QString current;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            // Inside quotes a doubled quote gives one literal quote and skips the second, so
            // "a""b" yields a"b.
            if (c == u'"' && i + 1 < line.size() && line.at(i + 1) == u'"') {
                current += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == u'"' && current.isEmpty()) {
            // A quote opens quoting only at the start of a field; after other characters it is
            // kept as is, so ab"c stays ab"c.
            quoted = true;
        } else if (c == u';') {
            fields.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last field is appended even when empty, so "x;" yields two fields and an empty line
    // would yield one empty field.
    fields.append(current);
    return fields;
}

bool parseField(const QString &spec, DbfField &field)
{
    const QStringList parts = spec.split(u':');
    // A name longer than 10 characters is refused, the limit of a dBASE field name.
    if (parts.size() < 2 || parts.at(0).isEmpty() || parts.at(0).size() > 10)
        return false;
    const QString name = parts.at(0);
    const QString type = parts.at(1);
    bool ok = true;
    // A missing width becomes 0, which fails every width test below, so C and N need a width; L
    // and D take no width, since they require exactly two parts.
    const int width = parts.size() > 2 ? parts.at(2).toInt(&ok) : 0;
    if (!ok)
        return false;
    const int decimals = parts.size() > 3 ? parts.at(3).toInt(&ok) : 0;
    if (!ok)
        return false;
    // For example, "NAME:C:30" is a 30-wide character field and "AREA:N:8:2" a numeric one with 2
    // decimals, while "AREA:N:2:2" is refused because decimals must stay below width.
    if (type == u"C" && width >= 1 && width <= 254 && parts.size() == 3)
        field = DbfField::character(name, width);
    else if (type == u"N" && width >= 1 && width <= 19 && decimals >= 0 && decimals < width)
        field = DbfField::numeric(name, width, decimals);
    else if (type == u"L" && parts.size() == 2)
        field = DbfField::logical(name);
    else if (type == u"D" && parts.size() == 2)
        field = DbfField::date(name);
    else
        return false;
    return true;
}

// Checks that a value fits its field, so that no value is cut or refused silently.
QString checkValue(const DbfField &field, const QString &value)
{
    switch (field.type) {
    case 'C':
        // Width is counted in Windows-1251 bytes, so the value must encode first.
        if (!codepage::canEncodeWin1251(value))
            return QStringLiteral("%1: знак извън кодовата таблица").arg(field.name);
        if (codepage::encodeWin1251(value).size() > field.width)
            return QStringLiteral("%1: по-дълго от %2 знака").arg(field.name).arg(field.width);
        return {};
    case 'N': {
        // A blank numeric value is accepted and left empty.
        if (value.trimmed().isEmpty())
            return {};
        bool ok = false;
        const double v = value.trimmed().toDouble(&ok);
        if (!ok)
            return QStringLiteral("%1: не е число").arg(field.name);
        // The number is formatted with the field's decimals: 123.456 in N:6:2 gives "123.46", 6
        // bytes, and fits; 1234.5 gives "1234.50", 7 bytes, and is refused.
        if (QByteArray::number(v, 'f', field.decimals).size() > field.width)
            return QStringLiteral("%1: числото не се побира в %2 знака").arg(field.name).arg(field.width);
        return {};
    }
    case 'L':
        if (!value.isEmpty() && !QStringLiteral("TtFfYyNn").contains(value))
            return QStringLiteral("%1: очаква се T или F").arg(field.name);
        return {};
    case 'D':
        // The value must be a real calendar date, so 20240230 is refused.
        if (!value.isEmpty() && !QDate::fromString(value, QStringLiteral("yyyyMMdd")).isValid())
            return QStringLiteral("%1: очаква се дата ГГГГММДД").arg(field.name);
        return {};
    }
    return QStringLiteral("%1: непознат вид поле").arg(field.name);
}

} // namespace

bool readCsvTableSource(const QString &path, CsvTableSource &table, QString &error)
{
    // The reset keeps rows of an earlier call out of a failed read.
    table = {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Неможе да бъде отворен файл %1").arg(path);
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    bool haveHeader = false;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        // Chopping the trailing CR lets files with CRLF line ends read like LF ones.
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Skipped lines still advance i, so i + 1 stays the true line number in messages.
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList values = splitLine(line);
        if (!haveHeader) {
            for (const QString &spec : values) {
                DbfField field;
                if (!parseField(spec, field)) {
                    error = where(path, i + 1) + QStringLiteral("невярно описание на поле \"%1\"").arg(spec);
                    return false;
                }
                table.fields.append(field);
            }
            haveHeader = true;
            continue;
        }
        if (values.size() != table.fields.size()) {
            error = where(path, i + 1)
                + QStringLiteral("%1 стойности вместо %2").arg(values.size()).arg(table.fields.size());
            return false;
        }
        for (int f = 0; f < values.size(); ++f) {
            const QString problem = checkValue(table.fields.at(f), values.at(f));
            if (!problem.isEmpty()) {
                error = where(path, i + 1) + problem;
                return false;
            }
        }
        // A row is stored only after all its values pass, and lineNumbers stays parallel to rows.
        table.rows.append(values);
        table.lineNumbers.append(i + 1);
    }
    if (!haveHeader) {
        // The reported line is the count of split lines, past the last one.
        error = where(path, lines.size()) + QStringLiteral("липсва ред с полетата");
        return false;
    }
    return true;
}

bool writeDbfFromSource(const QString &sourcePath, const CsvTableSource &table,
                        const QString &dbfPath, QString &error)
{
    const QString temporary = dbfPath + QStringLiteral(".tmp");
    DbfTable dbf;
    if (!dbf.create(temporary, table.fields)) {
        error = dbf.errorString();
        return false;
    }
    for (int r = 0; r < table.rows.size(); ++r) {
        DbfRow row = dbf.newRow();
        const QStringList &values = table.rows.at(r);
        for (int f = 0; f < values.size(); ++f) {
            const QString value = values.at(f);
            // A non-empty logical value T, t, Y or y is stored as true and any other as false;
            // empty logicals and all other types go through setText.
            const bool stored = table.fields.at(f).type == 'L' && !value.isEmpty()
                ? row.setLogical(f, QStringLiteral("TtYy").contains(value))
                : row.setText(f, value);
            if (!stored) {
                error = where(sourcePath, table.lineNumbers.at(r))
                    + QStringLiteral("%1: стойността не може да бъде записана").arg(table.fields.at(f).name);
                dbf.close();
                QFile::remove(temporary);
                return false;
            }
        }
        if (dbf.append(row) < 0) {
            error = dbf.errorString();
            dbf.close();
            QFile::remove(temporary);
            return false;
        }
    }
    // Closing first lets replaceFile move a complete file.
    dbf.close();
    // Synced and renamed over the old table in one step: a sample table is never missing.
    if (!DbfTable::replaceFile(temporary, dbfPath, &error)) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}
