/*
 * Reads back the first sheet of an .xls file with Python's xlrd instead of the program's own code.
 * readXlsWithXlrd runs an embedded script under /usr/bin/python3; the script prints every cell as
 * a JSON triple of xlrd cell type, value and number-format string, and the function turns those
 * triples into XlsReadBack rows. If Python does not finish, crashes or exits nonzero, error is
 * filled and opened stays false.
 */
#include "support/XlsReadBack.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace {

const char *const kReader = R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
rows = []
for r in range(sheet.nrows):
    row = []
    for c in range(sheet.ncols):
        cell = sheet.cell(r, c)
        key = book.xf_list[cell.xf_index].format_key
        row.append([cell.ctype, cell.value, book.format_map[key].format_str])
    rows.append(row)
json.dump(rows, sys.stdout)
)";

} // namespace

XlsReadBack readXlsWithXlrd(const QString &path)
{
    XlsReadBack result;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kReader), path});
    // Waits up to 120000 ms (two minutes) before giving up on the process.
    if (!python.waitForFinished(120000)) {
        result.error = QStringLiteral("python3 did not finish: ") + python.errorString();
        return result;
    }
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        result.error = QString::fromUtf8(python.readAllStandardError());
        return result;
    }
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    for (const QJsonValue &row : rows) {
        QList<XlsCell> cells;
        for (const QJsonValue &cell : row.toArray()) {
            const QJsonArray parts = cell.toArray();
            // Reads the triple by position, in the order the script appends it: ctype, value,
            // format_str.
            cells.append({parts[0].toInt(), parts[1].toVariant(), parts[2].toString()});
        }
        result.rows.append(cells);
    }
    result.opened = true;
    return result;
}
