/*
 * Builds the whole CSV text in memory: the header, the extra line, then one line per live row. It
 * encodes the text as Windows-1251 and replaces the file in one call to replaceFileContents. It
 * also tells the user of success or failure itself.
 */
#include "core/util/TableCsvExport.h"

#include "core/app/UserMessages.h"
#include "core/util/CsvText.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "platform/FileReplace.h"

#include <QCoreApplication>

namespace {

// Quotes a value only when it holds ";", a double quote, CR or LF: "12,5" stays as it is, "a;b"
// goes through quoteCsvField.
QString csvLineField(const QString &value)
{
    static const QString special = QStringLiteral(";\"\r\n");
    for (QChar c : value) {
        if (special.contains(c))
            return quoteCsvField(value);
    }
    return value;
}

} // namespace

bool ExportTableToCsv(const DbfTable &table, const QString &fileName, const QString &extraLine,
                      bool withHeader)
{
    static const QString lineEnd = QStringLiteral("\r\n");
    QString text;
    if (withHeader) {
        for (const DbfField &field : table.fields())
            text += QStringLiteral("F_%1;").arg(field.name);
        text += lineEnd;
    }
    if (!extraLine.isEmpty())
        text += extraLine + lineEnd;
    int rows = 0;
    const int fieldCount = int(table.fields().size());
    table.forEachRow([&](int, const DbfRow &row) {
        for (int i = 0; i < fieldCount; ++i)
            text += csvLineField(row.text(i)) + QLatin1Char(';');
        text += lineEnd;
        ++rows;
        return true;
    });

    QString reason;
    // On failure the reason from replaceFileContents goes into the error text, and no count
    // message is shown.
    if (!replaceFileContents(fileName, codepage::encodeWin1251(text), &reason)) {
        showError(fileWriteFailureText(fileName, reason), QCoreApplication::applicationName());
        return false;
    }
    showMessage(QStringLiteral("Експортиране на данни в CSV формат: %1 записа бяха записани във файл %2")
                    .arg(rows)
                    .arg(fileName));
    return true;
}
