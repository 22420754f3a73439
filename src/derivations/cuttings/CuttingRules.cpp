/*
 * Manages the project's table of cutting replacement rules. It builds the table's path and fields,
 * creates the table empty, opens it for editing, describes and checks its rows against the "vs"
 * nomenclature, and appends a fixed list of rules. Rows are read through their integer fields,
 * where 0 means no code.
 */
#include "derivations/cuttings/CuttingRules.h"

#include "core/nomenclature/MainNomenclature.h"
#include "platform/FileErrors.h"
#include "platform/TableRewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// clang-format off
const std::array<CuttingRule, 39> kOldCuttingRules = {{
    {5, 8, 101},  {5, 9, 102},  {5, 10, 103}, {11, 0, 104}, {12, 0, 105}, {13, 0, 106},
    {90, 0, 107}, {33, 0, 108}, {14, 53, 109}, {14, 54, 110}, {14, 17, 111}, {38, 0, 121},
    {39, 0, 122}, {40, 0, 123}, {46, 0, 124}, {50, 0, 125}, {91, 0, 126}, {58, 0, 127},
    {34, 0, 131}, {14, 21, 141}, {14, 67, 142}, {14, 20, 143}, {14, 70, 144}, {14, 65, 145},
    {14, 71, 147}, {56, 0, 207}, {14, 84, 149}, {55, 0, 161}, {87, 0, 209}, {88, 0, 210},
    {60, 0, 211}, {61, 0, 212}, {62, 0, 213}, {23, 0, 214}, {52, 0, 218}, {85, 0, 219},
    {75, 0, 220}, {36, 0, 209}, {37, 0, 210},
}};
// clang-format on

namespace {

const QString kVs = QStringLiteral("vs");

// A linear scan of every nomenclature record, made for each code above 0 in each row checked.
bool hasVsEntry(qint64 code)
{
    for (const TNameRec &rec : NameRecs) {
        if (rec.TIP == kVs && rec.CODE == code)
            return true;
    }
    return false;
}

} // namespace

QString cuttingRulesPath(const QString &projectDir)
{
    return QDir(projectDir).filePath(QString::fromUtf8(kCuttingRulesFile));
}

DbfFieldList cuttingRulesFields()
{
    return {DbfField::integer(QStringLiteral("OLD_VS1")), DbfField::integer(QStringLiteral("OLD_VS2")),
            DbfField::integer(QStringLiteral("NEW_VS1"))};
}

bool CreateSechReplaceMapTable(const QString &projectDir, QString &error)
{
    const QString path = cuttingRulesPath(projectDir);
    // The empty table takes the old one's place in one step, so a failure leaves the
    // old rules as they were.
    DbfTable table;
    if (!table.create(path, cuttingRulesFields())) {
        error = QStringLiteral("Не може да бъде създаден файл %1!").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

bool OpenSechReplaceMapTable(DbfTable &table, const QString &projectDir, QString &error)
{
    // Closed first, so a failed open does not leave an earlier file open in the table.
    table.close();
    const QString path = cuttingRulesPath(projectDir);
    // Checked apart from the open, so a missing file gets its own message instead of the open
    // failure text.
    if (!QFileInfo::exists(path)) {
        error = QStringLiteral("Не може да бъде открит файл %1!").arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (!table.open(path, DbfTable::Mode::ReadWrite)) {
        error = fileOpenFailureText(path, table.errorReason());
        return false;
    }
    return true;
}

QString SechReplaceInfo(const DbfRow &row)
{
    // A code that NameCodeToPrint shows as "-" is left out of the caption. Example: old codes A
    // and "-" with new code B give "A -> B".
    const QString t1 = NameCodeToPrint(kVs, quint16(row.integer(u"OLD_VS1")));
    const QString t2 = NameCodeToPrint(kVs, quint16(row.integer(u"OLD_VS2")));
    const qint64 newCode = row.integer(u"NEW_VS1");
    const QString t3 = newCode == 0 ? QStringLiteral("изтриване") : NameCodeToPrint(kVs, quint16(newCode));
    const QString dash = QStringLiteral("-");
    QString caption;
    if (t1 != dash)
        caption = t1;
    if (t2 != dash) {
        if (!caption.isEmpty())
            caption += QStringLiteral(", ");
        caption += t2;
    }
    // With no old code the caption stays empty even when a new code is set. A new code shown as
    // "-" adds no arrow.
    if (!caption.isEmpty() && t3 != dash)
        caption += QStringLiteral(" -> ") + t3;
    return caption;
}

QStringList CheckSechReplaceMapTable(const DbfTable &table)
{
    QStringList findings;
    // Counts every row the iteration visits, giving the 1-based row numbers used in the findings.
    int number = 0;
    table.forEachRow([&](int, const DbfRow &row) {
        ++number;
        for (const char16_t *field : {u"OLD_VS1", u"OLD_VS2", u"NEW_VS1"}) {
            const qint64 code = row.integer(field);
            // Only codes above 0 are looked up in the "vs" group.
            if (code > 0 && !hasVsEntry(code))
                findings.append(QStringLiteral("ред %1: невалиден код %2 за вид сеч").arg(number).arg(code));
        }
        // A row with both old fields 0 can never match a slot, so it is reported.
        if (row.integer(u"OLD_VS1") == 0 && row.integer(u"OLD_VS2") == 0)
            findings.append(QStringLiteral("ред %1: липсва код за стар вид сеч").arg(number));
        return true;
    });
    return findings;
}

bool appendOldCuttingRules(DbfTable &table, const QList<QByteArray> *replacing, QString &error)
{
    QList<DbfRow> rows;
    for (const CuttingRule &rule : kOldCuttingRules) {
        DbfRow row = table.newRow();
        row.setInteger(u"OLD_VS1", rule.oldVs1);
        // Left unset for single-code rules, so that field stays blank.
        if (rule.oldVs2 != 0)
            row.setInteger(u"OLD_VS2", rule.oldVs2);
        row.setInteger(u"NEW_VS1", rule.newVs1);
        rows.append(row);
    }
    // Written whole: a failure keeps the old list, never a part of the new one.
    return appendRowsWhole(table, rows, replacing, &error);
}
