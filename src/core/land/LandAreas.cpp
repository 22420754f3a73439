/*
 * Keeps the project's land-area list, zemname.dbf, as one table for the whole program, opened and
 * created with a schema built once. It looks up rows by ZEMID for a land area's name, EKATTE code
 * and municipality, and builds the choice lists that start with "всички". It checks the list
 * against itself and against the land-area numbers the compartment records use, and writes the
 * codes into those records through passOverZemRecords, which walks the files and drives the
 * progress window that each caller starts and closes. It can also drop incomplete rows and refill
 * every name from the nomenclature.
 */
#include "core/land/LandAreas.h"

#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/land/LandCodePass.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/project/ProjectTables.h"
#include "core/record/SubcompartmentNames.h"
#include "platform/TableRewrite.h"

#include <QDir>

#include <array>
#include <vector>

namespace {

// The highest land-area number counted. Arrays are sized kMaxZemId + 1 so that a number is its own
// index, and slot 0 goes unused.
constexpr int kMaxZemId = 254;

const ProjectTableSchema &schema()
{
    // Built on the first call; opening and creating the table both use it.
    static const ProjectTableSchema s{
        QStringLiteral("zemname.dbf"),
        {DbfField::integer(QStringLiteral("ZEMID")), DbfField::character(QStringLiteral("EKNM"), 5),
         DbfField::character(QStringLiteral("IME"), 30)},
        QStringLiteral("Таблица ЗЕМЛИЩА")};
    return s;
}

// The first row with that ZEMID; invalid when there is none.
DbfRow findZemRow(quint8 number)
{
    const DbfTable &table = zemTable();
    DbfRow found;
    if (!table.isOpen())
        return found;
    // Nothing here stops two rows from sharing a ZEMID, so only the first is answered;
    // ZemIdDuplicationCheck reports the rest.
    const QList<DbfRow> rows = table.rowsWhere(table.fieldIndex(u"ZEMID"), number);
    return rows.isEmpty() ? found : rows.first();
}

} // namespace

DbfTable &zemTable()
{
    // A function-local static: created on first use, then opened and closed by the functions
    // below.
    static DbfTable table;
    return table;
}

bool OpenZemTable(const QString &folder)
{
    return openProjectTable(zemTable(), folder, schema());
}

bool CreateZemTable(const QString &folder)
{
    return createProjectTable(zemTable(), folder, schema());
}

void CloseZemTable()
{
    zemTable().close();
}

QString eknmCodeToText(int code)
{
    // Example: 123 gives "00123". The field width pads and does not cut, so a code longer than
    // five digits stays whole.
    return QStringLiteral("%1").arg(code, 5, 10, QLatin1Char('0'));
}

int eknmTextToCode(const QString &eknm)
{
    bool ok = false;
    // Spaces around the text are ignored, so " 0123 " gives 123. An empty or non-numeric text
    // gives 0, the same as code 0.
    const int code = eknm.trimmed().toInt(&ok);
    return ok ? code : 0;
}

bool HasZemRow(quint8 number)
{
    return findZemRow(number).isValid();
}

QString GetZemName(quint8 number)
{
    const DbfRow row = findZemRow(number);
    // A missing row falls back to the number as text: 7 gives "7".
    return row.isValid() ? row.text(u"IME") : QString::number(number);
}

QString GetZemEknm(quint8 number)
{
    const DbfRow row = findZemRow(number);
    return row.isValid() ? row.text(u"EKNM") : QString();
}

int GetZemEknmCode(quint8 number)
{
    return eknmTextToCode(GetZemEknm(number));
}

QString GetZemObsName(quint8 number)
{
    const DbfRow row = findZemRow(number);
    if (!row.isValid())
        return {};
    // EknmToObs answering 0 means no municipality was found, and that is answered as an empty
    // name.
    const int obs = EknmToObs(eknmTextToCode(row.text(u"EKNM")));
    return obs == 0 ? QString() : ObsToName(obs);
}

QStringList GetZemList()
{
    QStringList list{QStringLiteral("всички")};
    const DbfTable &table = zemTable();
    if (!table.isOpen())
        return list;
    table.forEachRow([&](int, const DbfRow &row) {
        // Rows whose ZEMID reads as 0 or less are left out. Example: ZEMID 3, IME "X", EKNM
        // "00123" gives "3 - X (00123)".
        if (row.integer(u"ZEMID") > 0)
            list.append(QStringLiteral("%1 - %2 (%3)").arg(row.integer(u"ZEMID")).arg(row.text(u"IME"), row.text(u"EKNM")));
        return true;
    });
    return list;
}

QStringList GetObsList()
{
    QStringList list{QStringLiteral("всички")};
    const DbfTable &table = zemTable();
    if (!table.isOpen())
        return list;
    table.forEachRow([&](int, const DbfRow &row) {
        if (row.integer(u"ZEMID") <= 0)
            return true;
        // Only the low 16 bits of the municipality code are kept. A land area with no municipality
        // is listed under code 00000 with its EKNM.
        const int obs = EknmToObs(eknmTextToCode(row.text(u"EKNM"))) & 0xFFFF;
        const QString item = obs != 0
                                 ? QStringLiteral("%1 - %2").arg(eknmCodeToText(obs), ObsToName(obs))
                                 : QStringLiteral("%1 - не е намерена община за ЕКНМ %2").arg(eknmCodeToText(0), row.text(u"EKNM"));
        // Land areas of the same municipality make identical items, so each municipality is listed
        // once; the comparison ignores case.
        if (!list.contains(item, Qt::CaseInsensitive))
            list.append(item);
        return true;
    });
    return list;
}

void ZemIdDuplicationCheck(const QString &folder, quint16 lastOtdel)
{
    // Counters indexed straight by ZEMID and by EKNM code (1..99999). One pass counts the rows and
    // a second pass over the counters finds every value seen twice or more.
    std::array<int, kMaxZemId + 1> idCount{};
    std::vector<int> eknmCount(100000, 0);
    QStringList duplicates, rowFaults, missing;

    // Rows are numbered from 1 in the order of the walk, and the messages name them by that
    // number.
    int rowNumber = 0;
    zemTable().forEachRow([&](int, const DbfRow &row) {
        ++rowNumber;
        if (row.isBlank(u"ZEMID")) {
            rowFaults.append(QStringLiteral("Не е въведен код за землище в ред %1").arg(rowNumber));
        } else {
            const qint64 id = row.integer(u"ZEMID");
            // Numbers outside 1..kMaxZemId are not counted, so they never show up as duplicates.
            if (id >= 1 && id <= kMaxZemId)
                ++idCount[id];
        }
        const QString eknm = row.text(u"EKNM");
        if (eknm.isEmpty()) {
            rowFaults.append(QStringLiteral("Не е въведен код за ЕКНМ в ред %1").arg(rowNumber));
        } else if (EknmExists(eknm)) {
            const int code = eknmTextToCode(eknm);
            if (code >= 1 && code <= 99999)
                ++eknmCount[code];
        } else {
            rowFaults.append(QStringLiteral("Некоректен код (%1) за ЕКНМ в ред %2").arg(eknm, QString::number(rowNumber)));
        }
        if (row.text(u"IME").isEmpty())
            rowFaults.append(QStringLiteral("Не е въведено име на населено място за землище в ред %1").arg(rowNumber));
        return true;
    });
    for (int id = 1; id <= kMaxZemId; ++id) {
        if (idCount[id] > 1)
            duplicates.append(QStringLiteral("Дублиран код за землище %1").arg(id));
    }
    for (int code = 1; code <= 99999; ++code) {
        if (eknmCount[code] > 1)
            duplicates.append(QStringLiteral("Дублиран код за ЕКНМ %1 ").arg(eknmCodeToText(code)));
    }

    std::array<bool, kMaxZemId + 1> used{};
    ProgressSink &progress = progressSink();
    progress.reset();
    progress.start(QStringLiteral("Моля изчакайте..."), QString(), lastOtdel);
    progress.showWindow();
    // Rewrite is off and the visitor answers false, so the files are only read. The visitor marks
    // each land area that a record names.
    passOverZemRecords(folder, lastOtdel, false, [&](quint16, TPodotdelRec &record) {
        if (record.ZEM >= 1 && record.ZEM <= kMaxZemId)
            used[record.ZEM] = true;
        return false;
    });
    progress.closeWindow();
    for (int id = 1; id <= kMaxZemId; ++id) {
        // A land area used by records with no row in the list, or whose EKNM reads as 0, is
        // reported.
        if (used[id] && GetZemEknmCode(quint8(id)) == 0)
            missing.append(QStringLiteral("Липсва ЕКНМ за номер на землище %1 в списък ЗЕМЛИЩА!").arg(id));
    }

    // Faults are listed in this order: duplicates, row faults, then land areas without a code.
    const QStringList faults = duplicates + rowFaults + missing;
    if (faults.isEmpty()) {
        showMessage(QStringLiteral("Данните са коректни!"));
        return;
    }
    MessageLog &log = messageLog();
    log.clear();
    for (const QString &line : faults)
        log.addLine(line);
    log.showWindow();
}

void UpdateEknmData(const QString &folder, quint16 lastOtdel)
{
    if (!QDir(folder).exists()) {
        showError(QStringLiteral("Неможе да бъде намеренa директория %1").arg(QDir::toNativeSeparators(folder)),
                  QStringLiteral("Филтър"));
        return;
    }
    // Every land area's codes are read once before the walk, so each record needs only an array
    // lookup.
    std::array<qint32, kMaxZemId + 1> eknmOf{};
    std::array<quint16, kMaxZemId + 1> obsOf{};
    for (int id = 1; id <= kMaxZemId; ++id) {
        eknmOf[id] = GetZemEknmCode(quint8(id));
        obsOf[id] = quint16(EknmToObs(eknmOf[id]));
    }

    MessageLog &log = messageLog();
    log.clear();
    ProgressSink &progress = progressSink();
    progress.reset();
    progress.start(QStringLiteral("Обновяване на данни, моля изчакайте..."), QString(), lastOtdel);
    progress.showWindow();
    const bool written = passOverZemRecords(folder, lastOtdel, true, [&](quint16, TPodotdelRec &record) {
        const quint16 otd = record.OTD;
        const QString name = PodotdelCodeToName(record.POD);
        // A record without a land area is reported and left as it is. It answers false, so it
        // never causes a rewrite on its own.
        if (record.ZEM == 0) {
            log.addLine(QStringLiteral("Липсва номер на землище в подотдел %1:%2").arg(otd).arg(name));
            return false;
        }
        const int zem = record.ZEM;
        // A number above kMaxZemId counts as having no code.
        const qint32 eknm = zem <= kMaxZemId ? eknmOf[zem] : 0;
        if (eknm == 0) {
            // Writing 0 would wipe codes the record may have from elsewhere.
            log.addLine(QStringLiteral("Липсва ЕКНМ за номер на землище %1 в подотдел %2:%3").arg(zem).arg(otd).arg(name));
            return false;
        }
        record.EKNM = eknm;
        record.OBS = obsOf[zem];
        // Answering true marks the record changed, so its file is rewritten.
        return true;
    });
    progress.closeWindow();
    // When the walk stops early, the log is not shown.
    if (written && log.hasLines())
        log.showWindow();
}

int DropIncompleteZemRows(QString *error)
{
    // With the table closed, nothing is dropped and 0 is answered.
    if (!zemTable().isOpen())
        return 0;
    return removeRowsWhole(
        zemTable(), [](const DbfRow &row) { return row.isBlank(u"ZEMID") || row.text(u"EKNM").isEmpty(); }, error);
}

bool CorrectAllZemNames()
{
    DbfTable &table = zemTable();
    bool stored = true;
    // Every live row is rewritten, even when its name does not change. The update comes first in
    // the && so it always runs; a failed update makes the answer false but the loop goes on.
    for (int record : table.liveRecords()) {
        DbfRow row = table.row(record);
        row.setText(u"IME", EknmToSettlementName(row.text(u"EKNM")));
        stored = table.update(record, row) && stored;
    }
    return stored;
}
