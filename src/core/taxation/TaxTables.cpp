/*
 * Defines the seven global query tables and how each is read from its CSV file. taxationTableFiles
 * pairs each table with a layout built once, in the order loadTaxationTables fills them.
 * loadTaxTable maps the header's columns onto the layout's fields, then checks each data line and
 * keeps only the sound ones. missingTableText finds a table's file by the table's address. A
 * missing file leaves its table with fields but no rows.
 */
#include "core/taxation/TaxTables.h"

#include "core/app/ProgressAndLog.h"
#include "core/util/CsvText.h"
#include "platform/CodePage.h"
#include "platform/FileNames.h"
#include "platform/FileRead.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

TaxTable VolumeTable;
TaxTable BranchHeightTable;
TaxTable BranchAgeTable;
TaxTable GrowthTable;
TaxTable HabitatTypeTable;
TaxTable MechanizationTable;
TaxTable GoRegionTable;

namespace {

// Names from first to last by step, e.g. ("A", 5, 220, 5) gives A5, A10, … A220, 44 names, and
// ("H", 3, 30, 1) gives H3 … H30.
QStringList numberedFields(const QString &prefix, int first, int last, int step)
{
    QStringList names;
    for (int n = first; n <= last; n += step)
        names.append(prefix + QString::number(n));
    return names;
}

TaxTableLayout volumeLayout()
{
    const QStringList heights = numberedFields(QString(), 30, 400, 1);
    const QStringList keys = {u"DV"_s, u"CODE"_s, u"LINK"_s, u"PROIZHOD"_s, u"VID_GORI"_s};
    // The members are in layout order: file name, fields, required, integer, real, title; CODE,
    // VID_GORI and all 371 height columns "30" to "400" must read as whole numbers.
    return {u"volume.csv"_s, keys + heights, keys, QStringList{u"CODE"_s, u"VID_GORI"_s} + heights, {},
            u"таблица на обемите"_s};
}

TaxTableLayout branchLayout(const QString &fileName, const QStringList &percentFields,
                            const QString &title)
{
    const QStringList keys = {u"CODE"_s, u"PR"_s, u"LINK"_s, u"SHORT"_s, u"COUNT"_s};
    return {fileName, keys + percentFields, keys,
            QStringList{u"CODE"_s, u"COUNT"_s} + percentFields, {}, title};
}

TaxTableLayout growthLayout()
{
    const QStringList heights = {u"BMAX"_s, u"B1"_s, u"B2"_s, u"B3"_s, u"B4"_s, u"BMIN"_s};
    const QStringList keys = QStringList{u"DV"_s, u"CODE"_s, u"LINK"_s, u"PROIZHOD"_s, u"AGE"_s}
                             + heights;
    // Every growth field is required; the six class limits must read as real numbers, CODE and AGE
    // as whole ones.
    return {u"growth.csv"_s, keys, keys, {u"CODE"_s, u"AGE"_s}, heights, u"таблица на растежа"_s};
}

TaxTableLayout habitatTypeLayout()
{
    const QStringList fields = {
        u"TMID"_s,      u"OBLAST"_s,    u"PODOBLAST"_s, u"BOGAT1"_s,    u"BOGAT2"_s,
        u"VLAGA1"_s,    u"VLAGA2"_s,    u"EROZIA"_s,    u"DYLBO1"_s,    u"DYLBO2"_s,
        u"RELEF1"_s,    u"RELEF2"_s,    u"PLYTNOST1"_s, u"PLYTNOST2"_s, u"KAMENL1"_s,
        u"KAMENL2"_s,   u"POCHVA1"_s,   u"POCHVA2"_s,   u"SKALA"_s,     u"PODPOYAS1"_s,
        u"PODPOYAS2"_s};
    // Only TMID must be present and numeric; the attribute fields stay free text, since they hold
    // lists read by the site look-ups.
    return {u"habitattype.csv"_s, fields, {u"TMID"_s}, {u"TMID"_s}, {}, u"таблица на месторастенията"_s};
}

TaxTableLayout mechanizationLayout()
{
    return {u"mechanization.csv"_s, {u"PTID"_s, u"MEHAN1"_s, u"MEHAN2"_s}, {u"PTID"_s},
            {u"PTID"_s}, {}, u"таблица на механизацията"_s};
}

TaxTableLayout goRegionLayout()
{
    return {u"goregion.csv"_s, QStringList{u"GOID"_s} + numberedFields(u"PP"_s, 1, 10, 1),
            {u"GOID"_s}, {u"GOID"_s}, {}, u"таблица на лесорастителните области"_s};
}

// Values are trimmed: a blank beside a separator is an accident of hand editing.
QStringList splitCsvFields(const QString &line, const QString &delimiter, bool *unclosed = nullptr)
{
    // Only the first character of the detected delimiter is used to split.
    QStringList fields = SplitCsvLine(line, delimiter.at(0), unclosed);
    for (QString &field : fields)
        field = field.trimmed();
    return fields;
}

QString lineProblem(const QString &what, int line, const QString &path)
{
    return QStringLiteral("%1 в ред %2, файл %3").arg(what).arg(line).arg(path);
}

// Answers the problem of a value that must read as a number, or an empty text.
QString valueProblem(const TaxTableLayout &layout, const QString &field, const QString &value)
{
    // An empty value passes even in a numeric field, where it later reads as 0.
    if (value.isEmpty())
        return QString();
    const bool isInteger = layout.integerFields.contains(field);
    const bool isReal = layout.realFields.contains(field);
    if ((isInteger && !TaxTable::wholeNumber(value)) || (isReal && !TaxTable::realNumber(value)))
        return QStringLiteral("Невалидна стойност \"%1\" за поле %2").arg(quotedLineText(value), field);
    return QString();
}

} // namespace

QList<TaxTableFile> taxationTableFiles()
{
    // Static layouts keep the handed-out pointers valid for the whole run, and each call returns
    // the same addresses.
    static const TaxTableLayout volume = volumeLayout();
    static const TaxTableLayout branchHeight = branchLayout(
        u"branchheight.csv"_s, numberedFields(u"H"_s, 3, 30, 1), u"таблица на клоните по височина"_s);
    static const TaxTableLayout branchAge = branchLayout(
        u"branchage.csv"_s, numberedFields(u"A"_s, 5, 220, 5), u"таблица на клоните по възраст"_s);
    static const TaxTableLayout growth = growthLayout();
    static const TaxTableLayout habitatType = habitatTypeLayout();
    static const TaxTableLayout mechanization = mechanizationLayout();
    static const TaxTableLayout goRegion = goRegionLayout();
    return {{&VolumeTable, &volume},           {&BranchHeightTable, &branchHeight},
            {&BranchAgeTable, &branchAge},     {&GrowthTable, &growth},
            {&HabitatTypeTable, &habitatType}, {&MechanizationTable, &mechanization},
            {&GoRegionTable, &goRegion}};
}

QString missingTableText(const TaxTable &table)
{
    // Matched by address, so only these globals are found; any other table gives empty text.
    for (const TaxTableFile &file : taxationTableFiles()) {
        if (file.table == &table)
            return QStringLiteral("Липсва %1 (%2) в папката на програмата!")
                .arg(file.layout->title, file.layout->fileName);
    }
    return QString();
}

bool loadTaxTable(TaxTable &table, const QString &path, const TaxTableLayout &layout)
{
    // Reset first, so a file that cannot be opened or lacks a required field leaves an empty table
    // whose fields are still known.
    table = TaxTable(layout.fields);
    QByteArray bytes;
    if (!readRegularFile(path, bytes)) {
        messageLog().addLine(u"Неможе да бъде отворен файл "_s + path);
        return false;
    }
    const QStringList lines = codepage::decodeTextFile(bytes).split(u'\n');
    // Lines starting with "#" before the field names are notes (a sample table says so).
    int headerLine = 0;
    // The last line is always kept as the header candidate, so a file of notes only still has a
    // header to test.
    while (headerLine + 1 < lines.size() && lines[headerLine].startsWith(u'#'))
        ++headerLine;
    const QString header = lines.isEmpty() ? QString() : QString(lines[headerLine]).remove(u'\r');
    const QString delimiter = DetectCsvDelimiter(header);
    if (delimiter.isEmpty()) {
        messageLog().addLine(QStringLiteral("Невалиден CSV файл \"%1\".").arg(path));
        return false;
    }

    bool sound = true;
    // Records a problem and marks the load as unsound without stopping the read.
    auto report = [&](const QString &what, int line) {
        messageLog().addLine(lineProblem(what, line, path));
        sound = false;
    };

    // Each file column names its table field; a column the table does not know is ignored.
    QStringList columnFields;
    for (const QString &name : splitCsvFields(header, delimiter)) {
        const int index = table.fieldIndex(name);
        // The layout's spelling is stored because fieldIndex matched without case, and the index
        // fits layout.fields since the table was built from them. An unknown or repeated column
        // maps to an empty field, which the row loop skips.
        QString field = index >= 0 ? layout.fields[index] : QString();
        if (index < 0)
            report(QStringLiteral("Непознато поле \"%1\"").arg(quotedLineText(name)), headerLine + 1);
        else if (columnFields.contains(field)) {
            report(QStringLiteral("Повторено поле \"%1\"").arg(quotedLineText(name)), headerLine + 1);
            field.clear();
        }
        columnFields.append(field);
    }
    bool complete = true;
    // Every missing required field is reported before the file is given up.
    for (const QString &field : layout.requiredFields) {
        if (!columnFields.contains(field)) {
            report(QStringLiteral("Липсва поле %1").arg(field), headerLine + 1);
            complete = false;
        }
    }
    if (!complete)
        return false;

    for (int i = headerLine + 1; i < lines.size(); ++i) {
        // One-based, for the messages.
        const int lineNumber = i + 1;
        const QString line = QString(lines[i]).remove(u'\r');
        if (line.trimmed().isEmpty())
            continue;
        bool unclosed = false;
        const QStringList values = splitCsvFields(line, delimiter, &unclosed);
        if (unclosed) {
            messageLog().addLine(unclosedQuoteLine(lineNumber, path));
            sound = false;
            continue;
        }
        bool extra = false;
        // Empty values past the header's columns, e.g. from a trailing delimiter, are tolerated;
        // only a non-empty one rejects the line.
        for (int c = columnFields.size(); c < values.size(); ++c)
            extra = extra || !values[c].isEmpty();
        if (extra) {
            report(u"Повече стойности от полетата"_s, lineNumber);
            continue;
        }
        // Sized to the layout's fields, so fields without a column and values a short line lacks
        // stay empty.
        QStringList row(layout.fields.size());
        QString problem;
        // The loop stops at the first bad value, and the line is then reported and left out.
        for (int c = 0; c < columnFields.size() && c < values.size() && problem.isEmpty(); ++c) {
            if (columnFields[c].isEmpty())
                continue;
            problem = valueProblem(layout, columnFields[c], values[c]);
            // Each value goes to its field's table column, not its file column.
            row[table.fieldIndex(columnFields[c])] = values[c];
        }
        if (!problem.isEmpty()) {
            report(problem, lineNumber);
            continue;
        }
        table.appendRow(row);
    }
    return sound;
}

void loadTaxationTables(const QString &programDir)
{
    bool sound = true;
    for (const TaxTableFile &entry : taxationTableFiles()) {
        const QString path = findFileNoCase(programDir, entry.layout->fileName);
        // A missing file is silent; the table keeps its fields and no rows, so its look-ups answer
        // "not found".
        if (!QFileInfo::exists(path)) {
            *entry.table = TaxTable(entry.layout->fields);
            continue;
        }
        // loadTaxTable stands before the && so that a failed earlier file does not skip loading
        // the later ones.
        sound = loadTaxTable(*entry.table, path, *entry.layout) && sound;
    }
    // The message window is shown once, after every file has been tried.
    if (!sound)
        messageLog().showWindow();
}
