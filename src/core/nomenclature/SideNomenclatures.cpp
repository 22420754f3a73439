/*
 * Loads the side nomenclature tables into process-wide lists and answers look-ups by walking those
 * lists in table order, so the first matching row wins. Each loader reads a whole table through
 * readRows and replaces its list only after every row has been read. LoadNaturaZones and
 * LoadProSites empty their list on failure, while LoadEkatte keeps the old lists of any table it
 * did not finish. Every loader also sets NamesDir, which OpenPashaskTable reads, so the pashask
 * table follows whichever folder was loaded last. The pashask ages live in a private list with a
 * flag that GetMatureAge checks and ClosePashaskTable clears.
 */
#include "core/nomenclature/SideNomenclatures.h"

#include "core/app/UserMessages.h"
#include "core/nomenclature/MainNomenclature.h"
#include "platform/DbfTable.h"

#include <QDir>

QList<TNaturaZone> NaturaZonesTable;
QList<TObsRow> ObsTable;
QList<TNasRow> NasTable;
QList<TProSites> ProSites;

// Index 0 stays empty so that P1 values 1 and 2 index the texts directly; a P1 of 0 gives an empty
// text.
const std::array<QString, 3> ProSiteKindTexts = {
    QString(),
    QStringLiteral("защ.местн."),
    QStringLiteral("прир.забел."),
};

namespace {

// A pashask row reduced to the two fields GetMatureAge needs.
struct PashaskRow {
    quint16 code = 0;
    int age = 0; // an empty AGE reads as 0
};

QList<PashaskRow> pashaskRows;
// Set only after a full successful read, so GetMatureAge never works on half a table.
bool pashaskOpen = false;

// Reads every live row of a table opened read-only; false when a row cannot be read.
template <class Copy>
bool readRows(const QString &path, Copy &&copy)
{
    DbfTable table;
    if (!openNomenclatureTable(table, path))
        return false;
    const int records = table.recordCount();
    for (int r = 0; r < records; ++r) {
        const DbfRow row = table.row(r);
        // A row that cannot be read stops the whole read after its message, so the caller gets
        // false and keeps none of the rows; deleted rows are skipped without a message.
        if (!row.isValid()) {
            showUnusableTable(table, unreadableRecordReason(r));
            return false;
        }
        if (!row.isDeleted())
            copy(row);
    }
    return true;
}

// A linear search in list order, so the first match wins. The pointer points into the list and is
// used at once by each caller, before the list can be replaced.
template <class Row, class Pred>
const Row *firstRow(const QList<Row> &rows, Pred &&pred)
{
    for (const Row &row : rows) {
        if (pred(row))
            return &row;
    }
    return nullptr;
}

const TNaturaZone *naturaByCode(quint16 code)
{
    return firstRow(NaturaZonesTable, [code](const TNaturaZone &z) { return z.CODE == code; });
}

const TProSites *proSiteByCode(quint16 code)
{
    return firstRow(ProSites, [code](const TProSites &s) { return s.CODE == code; });
}

const TNasRow *settlement(const QString &eknm)
{
    return firstRow(NasTable, [&eknm](const TNasRow &n) { return n.EKNM == eknm; });
}

bool openPashask(const QString &path)
{
    // Closing first means that a failed open leaves no table open, rather than the previous one.
    ClosePashaskTable();
    QList<PashaskRow> rows;
    const bool ok = readRows(path, [&rows](const DbfRow &row) {
        rows.append({quint16(row.integer(u"CODE")), int(row.integer(u"AGE"))});
    });
    if (!ok)
        return false;
    pashaskRows = rows;
    pashaskOpen = true;
    return true;
}

} // namespace

bool LoadNaturaZones(const QString &folder)
{
    // NamesDir changes even when the read then fails.
    NamesDir = tablesDirOrProgram(folder);
    QList<TNaturaZone> rows;
    const bool ok = readRows(NamesDir + QStringLiteral("naturazones.dbf"), [&rows](const DbfRow &row) {
        rows.append({quint16(row.integer(u"CODE")), row.text(u"ENT1"), row.text(u"ENT2"),
                     row.text(u"EKRAN"), row.text(u"PRINT"), int(row.integer(u"NZN"))});
    });
    // On failure the list is emptied, not kept, so the Natura look-ups answer 0 or an empty text.
    NaturaZonesTable = ok ? rows : QList<TNaturaZone>();
    return ok;
}

bool LoadEkatte(const QString &folder)
{
    NamesDir = tablesDirOrProgram(folder);
    QList<TObsRow> obs;
    if (!readRows(NamesDir + QStringLiteral("nom_obs.dbf"), [&obs](const DbfRow &row) {
            obs.append({row.text(u"OBS"), row.text(u"IME")});
        }))
        return false;
    // ObsTable is already replaced here, so a failure of nom_nas.dbf leaves the new municipalities
    // with the old settlements.
    ObsTable = obs;
    QList<TNasRow> nas;
    if (!readRows(NamesDir + QStringLiteral("nom_nas.dbf"), [&nas](const DbfRow &row) {
            nas.append({row.text(u"EKNM"), row.text(u"IME"), row.text(u"GRS"), row.text(u"OBS")});
        }))
        return false;
    NasTable = nas;
    return true;
}

bool LoadProSites(const QString &folder)
{
    NamesDir = tablesDirOrProgram(folder);
    QList<TProSites> sites;
    const bool ok = readRows(NamesDir + QStringLiteral("prosites.dbf"), [&sites](const DbfRow &row) {
        // Entry and screen texts are cut to their widths here, unlike naturazones rows, which stay
        // as the table holds them. P1 is narrowed to a byte.
        sites.append({quint16(row.integer(u"CODE")), row.text(u"ENT1").left(kEntWidth),
                      row.text(u"ENT2").left(kEntWidth), row.text(u"EKRAN").left(kEkranWidth),
                      row.text(u"PRINT"), quint8(row.integer(u"P1"))});
    });
    ProSites = ok ? sites : QList<TProSites>();
    return ok;
}

quint16 NaturaTextToCode(const QString &text)
{
    // The screen text is tried first, cut to 16 characters. A match whose CODE is 0 falls through
    // to the PRINT match, cut to 128. Example: a 20-character text is compared as its first 16
    // characters with EKRAN, then whole with PRINT.
    const QString ekran = text.left(kEkranWidth);
    const TNaturaZone *zone = firstRow(NaturaZonesTable, [&ekran](const TNaturaZone &z) { return z.EKRAN == ekran; });
    if (zone && zone->CODE != 0)
        return zone->CODE;
    const QString print = text.left(kPrintWidth);
    zone = firstRow(NaturaZonesTable, [&print](const TNaturaZone &z) { return z.PRINT == print; });
    return zone ? zone->CODE : 0;
}

int NaturaCodeToNzn(quint16 code)
{
    const TNaturaZone *zone = naturaByCode(code);
    return zone ? zone->NZN : 0;
}

QString NaturaCodeToEkran(quint16 code)
{
    const TNaturaZone *zone = naturaByCode(code);
    return zone ? zone->EKRAN : QString();
}

QString NaturaCodeToEkran2(quint16 code)
{
    return NaturaCodeToEkran(code);
}

QString NaturaCodeToPrint(quint16 code)
{
    const TNaturaZone *zone = naturaByCode(code);
    return zone ? zone->PRINT : QString();
}

QString NaturaEntryToEkran(const QString &text)
{
    // Empty text answers empty at once, so rows with empty entry fields are never matched by it.
    if (text.isEmpty())
        return {};
    // The short entry fields are 8 characters wide; the screen text is compared whole.
    const QString entry = text.left(kEntWidth);
    // Example: "ABCDEFGHIJ" is compared as "ABCDEFGH" with ENT1 and ENT2, but whole with EKRAN.
    const TNaturaZone *zone = firstRow(NaturaZonesTable, [&](const TNaturaZone &z) {
        return z.ENT1 == entry || z.ENT2 == entry || z.EKRAN == text;
    });
    return zone ? zone->EKRAN : QString();
}

QString NaturaEkranToPrint(const QString &text)
{
    if (text.isEmpty())
        return {};
    const TNaturaZone *zone = firstRow(NaturaZonesTable, [&text](const TNaturaZone &z) { return z.EKRAN == text; });
    return zone ? zone->PRINT : QString();
}

QStringList GetNaturaEkranList()
{
    QStringList list;
    list.reserve(NaturaZonesTable.size());
    for (const TNaturaZone &zone : NaturaZonesTable)
        list.append(zone.EKRAN);
    return list;
}

QString EknmToSettlementName(const QString &eknm)
{
    const TNasRow *row = settlement(eknm);
    // An unknown code gives the error text, not an empty string, so callers cannot detect it by
    // emptiness.
    return row ? row->GRS + u' ' + row->IME : QStringLiteral("Грешен EKATTE код!");
}

QString SettlementNameToEknm(const QString &name)
{
    // Names are held in capitals, so the input is upper-cased before the exact comparison. The
    // scan stops at the second match with "2".
    const QString upper = name.toUpper();
    const TNasRow *found = nullptr;
    for (const TNasRow &row : NasTable) {
        if (row.IME != upper)
            continue;
        if (found)
            return QStringLiteral("2");
        found = &row;
    }
    return found ? found->EKNM : QStringLiteral("0");
}

bool EknmExists(const QString &eknm)
{
    return settlement(eknm) != nullptr;
}

int EknmToObs(qint32 eknm)
{
    // The number is zero-padded to match the 5-digit EKNM text, so 123 looks up "00123". The row's
    // OBS is parsed after trimming; a missing row or unparsable text gives 0.
    const TNasRow *row = settlement(QString::asprintf("%.5d", eknm));
    if (!row)
        return 0;
    bool ok = false;
    const int obs = row->OBS.trimmed().toInt(&ok);
    return ok ? obs : 0;
}

QString ObsToName(int obs)
{
    // Padded to 4 digits like the OBS column, so 12 becomes "0012".
    const QString key = QString::asprintf("%.4d", obs);
    const TObsRow *row = firstRow(ObsTable, [&key](const TObsRow &o) { return o.OBS == key; });
    return row ? row->IME : QStringLiteral("невалиден код");
}

QString ProSiteCodeToPrint(quint16 code)
{
    // Code 0 means none and answers empty without a search; the other ProSite look-ups search even
    // for 0.
    if (code == 0)
        return {};
    const TProSites *site = proSiteByCode(code);
    return site ? site->PRINT : QString();
}

QString ProSiteCodeToEkran(quint16 code)
{
    const TProSites *site = proSiteByCode(code);
    return site ? site->EKRAN : QString();
}

quint8 GetProSiteParam(quint16 code)
{
    const TProSites *site = proSiteByCode(code);
    return site ? site->P1 : 0;
}

quint16 ProSitePrintToCode(const QString &text)
{
    const TProSites *site = firstRow(ProSites, [&text](const TProSites &s) { return s.PRINT == text; });
    return site ? site->CODE : 0;
}

quint16 ProSiteEkranToCode(const QString &text)
{
    const TProSites *site = firstRow(ProSites, [&text](const TProSites &s) { return s.EKRAN == text; });
    return site ? site->CODE : 0;
}

QString ProSiteEntryToEkran(const QString &text)
{
    const TProSites *site = firstRow(ProSites, [&text](const TProSites &s) {
        return s.ENT1 == text || s.ENT2 == text || s.EKRAN == text;
    });
    return site ? site->EKRAN : QString();
}

quint16 GetLastProSiteCode()
{
    // The code of the last row in table order, which is the largest code only if the table is
    // sorted by CODE.
    return ProSites.isEmpty() ? 0 : ProSites.last().CODE;
}

bool OpenPashaskTable()
{
    // Uses NamesDir as the most recent loader set it.
    return openPashask(NamesDir + QStringLiteral("pashask.dbf"));
}

bool OpenProjectPashaskTable(const QString &folder)
{
    return openPashask(tablesDirOrProgram(folder) + QStringLiteral("pashask.dbf"));
}

int GetMatureAge(quint16 economicClass)
{
    // Answers 0 alike for economic class 0, for a table that is not open and for a class with no
    // row.
    if (economicClass == 0 || !pashaskOpen)
        return 0;
    const PashaskRow *row = firstRow(pashaskRows, [economicClass](const PashaskRow &r) { return r.code == economicClass; });
    return row ? row->age : 0;
}

void ClosePashaskTable()
{
    pashaskRows.clear();
    pashaskOpen = false;
}
