/*
 * Refuses a names table in which an entry's EKRAN text is already claimed, within the same TIP
 * group, by an earlier entry with another code. Rows are read in table order, and each row is
 * checked before it adds its own texts, so the first entry to claim a text keeps it.
 */
#include "data/tools/NamesTableCheck.h"

#include <QFileInfo>
#include <QHash>

namespace {

// Linear search by exact field name; -1 when the table has no such field.
int fieldIndex(const CsvTableSource &table, const char *name)
{
    for (int i = 0; i < table.fields.size(); ++i) {
        if (table.fields.at(i).name == QLatin1String(name))
            return i;
    }
    return -1;
}

} // namespace

bool checkNamesScreenTexts(const QString &path, const CsvTableSource &table, QString &error)
{
    const int tip = fieldIndex(table, "TIP");
    const int code = fieldIndex(table, "CODE");
    const int ekran = fieldIndex(table, "EKRAN");
    const int shortTexts[] = {fieldIndex(table, "ENT1"), fieldIndex(table, "ENT2"), ekran};
    // Without TIP, CODE or EKRAN the table passes unchecked; a missing ENT1 or ENT2 is only
    // skipped in the loop below.
    if (tip < 0 || code < 0 || ekran < 0)
        return true;
    // Per group, the code of the first entry that answers for each short text; code 0
    // answers for nothing, as in the look-up.
    QHash<QString, QHash<QString, int>> answers;
    for (int r = 0; r < table.rows.size(); ++r) {
        const QStringList &row = table.rows.at(r);
        // A code that does not parse also reads as 0 and is skipped.
        const int own = row.at(code).trimmed().toInt();
        if (own == 0)
            continue;
        QHash<QString, int> &group = answers[row.at(tip)];
        const QString screen = row.at(ekran);
        const auto earlier = group.constFind(screen);
        // In group "A", a row with code 3 and ENT1 "бк" followed by a row with code 5 and EKRAN
        // "бк" fails, naming codes 5 and 3; a second row with code 3 would pass.
        if (!screen.isEmpty() && earlier != group.constEnd() && *earlier != own) {
            error = QStringLiteral("%1, ред %2: група \"%3\": екранният текст \"%4\" на код %5 "
                                   "е текст на по-ранния код %6")
                        .arg(QFileInfo(path).fileName())
                        .arg(table.lineNumbers.at(r))
                        .arg(row.at(tip), screen)
                        .arg(own)
                        .arg(*earlier);
            return false;
        }
        for (int field : shortTexts) {
            if (field >= 0 && !row.at(field).isEmpty() && !group.contains(row.at(field)))
                group.insert(row.at(field), own);
        }
    }
    return true;
}
