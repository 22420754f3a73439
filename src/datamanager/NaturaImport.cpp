/*
 * Loads Natura 2000 zone lines from a semicolon CSV into the staging table, writes the staged
 * zones into the subcompartment records, and lists the zones the records hold. LoadNatura must run
 * first: NaturaIn matches its PODOTD keys, such as "12:а", against a key it builds from each
 * record's compartment number and subcompartment name. NaturaIn walks the records through BatchRun
 * and takes the first staged row of a key. It then marks every staging row it used through MARKER.
 * Codes, screen texts and printed names are converted by the Natura nomenclature functions, and
 * bad lines and unknown codes go to the shared message log.
 */
#include "datamanager/NaturaImport.h"

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/batch/BatchRun.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/record/SubcompartmentNames.h"
#include "core/util/AreaText.h"
#include "core/util/CsvText.h"
#include "datamanager/OtdPodText.h"
#include "datamanager/StagingTextFile.h"
#include "derivations/purposes/PurposeEdits.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cstring>

namespace {

// The key that a header line "ОТДЕЛ;ПОДОТДЕЛ;..." yields; when it fails the subcompartment check,
// the line is skipped without a log line.
const QString kHeaderKey = QStringLiteral("ОТДЕЛ:ПОДОТДЕЛ");

struct Zone {
    QString text;
    QString name;
};

// Both an empty column and "0" mean no zone, but LoadNatura still tells them apart when it orders
// the two zones.
bool isNoZone(const QString &text)
{
    return text.isEmpty() || text == QLatin1String("0");
}

// The zone's screen code and full name; a number is taken as the zones table's code.
Zone resolveZone(const QString &text)
{
    // The text is first tried as a screen code; the printed name stays empty when the text is
    // none.
    Zone zone{text, NaturaEkranToPrint(text)};
    if (zone.name.isEmpty()) {
        bool isNumber = false;
        const double number = text.toDouble(&isNumber);
        // Only a number that fits quint16 is tried as a code, rounded to the nearest: "12.6" is
        // looked up as 13. The caller reports a zone whose name or text is still empty.
        if (isNumber && number >= 0 && number < 65536) {
            const auto code = quint16(qRound(number));
            zone.text = NaturaCodeToEkran(code);
            zone.name = NaturaCodeToPrint(code);
        }
    }
    return zone;
}

// One staging row of a PODOTD key: its record number for the later MARKER update, and its two zone
// texts as loaded.
struct StagedZones {
    int record = 0;
    QString zone1;
    QString zone2;
};

} // namespace

const DbfFieldList &naturaStagingFields()
{
    // Built once, on first use, and shared by every later call.
    static const DbfFieldList fields{
        DbfField::character(QStringLiteral("PODOTD"), 10), DbfField::character(QStringLiteral("ZONE1"), 10),
        DbfField::character(QStringLiteral("NAME1"), 64),  DbfField::character(QStringLiteral("ZONE2"), 10),
        DbfField::character(QStringLiteral("NAME2"), 64),  DbfField::integer(QStringLiteral("MARKER")),
    };
    return fields;
}

NaturaLoadResult LoadNatura(DbfTable &table, const QString &projectDir, const QString &path)
{
    NaturaLoadResult result;
    // A missing file yields loaded false with an empty message, so the caller has nothing to
    // report.
    if (!QFileInfo::exists(path))
        return result;
    MessageLog &log = messageLog();
    // Emptied first so that the window shown at the end holds only this load's lines.
    log.clear();
    StagingTextFile file;
    ProgressSink &progress = progressSink();
    // Handed to runStagingLoad to fill the re-created staging table; answers false when the lines
    // could not be read or a row could not be appended.
    const auto fill = [&](DbfTable &staging) {
        bool appended = true;
        const bool read = file.forEachLine([&](int number, const QString &raw) {
            progress.processEvents();
            progress.setProgress(number);
            QString line = file.unquoted(raw);
            QString fields[4];
            // takeField consumes the line from the front, so the four columns come out in order
            // and anything after the fourth is ignored.
            for (QString &field : fields)
                field = takeField(line, QLatin1Char(';')).trimmed();
            const QString key = fields[0] + QLatin1Char(':') + fields[1];
            if (!IsValidOtdPod(key)) {
                if (key != kHeaderKey)
                    log.addLine(QStringLiteral("Невалидно име \"%1\" за отдел:подотдел в ред %2, файл %3")
                                    .arg(quotedLineText(key))
                                    .arg(number)
                                    .arg(path));
                return true;
            }
            // A line with no zone in either column adds no row and no log line.
            if (isNoZone(fields[2]) && isNoZone(fields[3]))
                return true;
            Zone zones[2] = {{fields[2], {}}, {fields[3], {}}};
            // An unknown zone is logged, but the line still yields a row when the other zone is
            // known.
            for (Zone &zone : zones) {
                if (isNoZone(zone.text))
                    continue;
                zone = resolveZone(zone.text);
                if (zone.name.isEmpty() || zone.text.isEmpty())
                    log.addLine(QStringLiteral("%1 - Непознат код за зона Натура 2000").arg(quotedLineText(zone.text)));
            }
            // An unknown or empty first zone gives its place to a known second one. An explicit
            // "0" holds the first place instead: "0" followed by a known zone keeps that zone in
            // ZONE2 with ZONE1 empty, while an empty first column moves it into ZONE1.
            if (zones[0].text != QLatin1String("0") && zones[0].name.isEmpty() && !zones[1].name.isEmpty()) {
                zones[0] = zones[1];
                zones[1] = Zone();
            }
            if (zones[0].text == QLatin1String("0"))
                zones[0].text.clear();
            // Only unknown zones are left, so nothing is written for the line.
            if (zones[0].name.isEmpty() && zones[1].name.isEmpty())
                return true;
            DbfRow row = staging.newRow();
            row.setText(u"PODOTD", key);
            row.setText(u"ZONE1", zones[0].text);
            row.setText(u"NAME1", zones[0].name);
            row.setText(u"ZONE2", zones[1].text);
            row.setText(u"NAME2", zones[1].name);
            row.setInteger(u"MARKER", 0);
            // A failed append answers false and, through appended, makes fill report failure.
            if (staging.append(row) < 0)
                return appended = false;
            return true;
        });
        return read && appended;
    };
    result.message = runStagingLoad(table, projectDir, QStringLiteral("natura.dbf"), naturaStagingFields(), path, file, fill,
                                    &result.stopped);
    // An error or a user stop leaves loaded false and does not show the log window.
    if (!result.message.isEmpty() || result.stopped)
        return result;
    result.loaded = true;
    // Counted from the staging table after the load, so skipped lines are not in it.
    result.rows = table.rowCount();
    result.status = QStringLiteral("прочетени %1 записа").arg(result.rows);
    if (log.hasLines())
        log.showWindow();
    return result;
}

int naturaPurposeCode(quint16 natura1, quint16 natura2)
{
    if (natura1 > 0 && natura2 > 0)
        return 129;
    if (natura1 > 0)
        return NaturaCodeToNzn(natura1);
    if (natura2 > 0)
        return NaturaCodeToNzn(natura2);
    return 0;
}

NaturaInResult NaturaIn(DbfTable &table, const QString &projectDir, bool write, bool addLeadingPurpose)
{
    NaturaInResult result;
    // The rows by their PODOTD text; the first of a subcompartment's rows is used.
    QHash<QString, QList<StagedZones>> staged;
    // order keeps each key once, in table order, for the report of keys that no record took.
    QStringList order;
    table.forEachRow([&](int record, const DbfRow &row) {
        const QString key = row.text(u"PODOTD");
        if (!staged.contains(key))
            order.append(key);
        // Every row of a key is kept so that duplicates can be reported and all of them marked.
        staged[key].append({record, row.text(u"ZONE1"), row.text(u"ZONE2")});
        return true;
    });

    // Records are written back only when write is set; a test run goes through the same matching
    // and logging.
    BatchRun run(projectDir, {.caption = QStringLiteral("Въвеждане на зони Натура 2000"),
                              .progressMessage = QStringLiteral("Въвеждане на зони натура..."),
                              .writeBack = write});
    MessageLog &log = messageLog();
    // The subcompartments that took their zones, as their rows name them, with their
    // number and area: the staging rows marked as used and the status line.
    struct Matched {
        QSet<QString> keys;
        int found = 0;
        qint64 area = 0;
        // Adds another accumulator's keys, count and area to this one.
        void add(const Matched &file)
        {
            keys += file.keys;
            found += file.found;
            area += file.area;
        }
    } matched;
    // Counts the compartments the callback is called for; the status line reports it.
    int otdelsWithRecords = 0;
    result.ran = run.forEachOtdel(matched, [&](int otdel, QList<TPodotdelRec> &records, Matched &file) {
        ++otdelsWithRecords;
        bool changed = false;
        for (TPodotdelRec &r : records) {
            progressSink().processEvents();
            const QString name = PodotdelCodeToName(r.POD);
            // The staged PODOTD text must equal this key exactly for the record to take its zones.
            const QString key = QStringLiteral("%1:%2").arg(otdel).arg(name);
            const auto rows = staged.constFind(key);
            if (rows == staged.constEnd())
                continue;
            // A copy of the record before any change, compared byte by byte at the end to tell
            // whether anything changed.
            const TPodotdelRec before = r;
            // Only the first staged row of a key is used; any others are just reported as
            // duplicates below.
            const StagedZones &zones = rows->first();
            // Pairs each staged text with its record field through a member pointer, so both zones
            // go through the same steps.
            const struct {
                const QString &text;
                uint16_t TPodotdelRec::*field;
            } targets[] = {{zones.zone1, &TPodotdelRec::NATURA1}, {zones.zone2, &TPodotdelRec::NATURA2}};
            for (const auto &target : targets) {
                // "0" is written for a subcompartment outside any zone: it empties the field.
                if (isNoZone(target.text)) {
                    std::memset(&(r.*target.field), 0, sizeof(uint16_t));
                    continue;
                }
                // An unknown text yields code 0: it is logged, and the field keeps its old value.
                const quint16 code = NaturaTextToCode(target.text);
                if (code == 0)
                    log.addLine(QStringLiteral("%1:%2 - %3 - Непознат код за зона Натура 2000")
                                    .arg(otdel)
                                    .arg(name, quotedLineText(target.text)));
                else
                    std::memcpy(&(r.*target.field), &code, sizeof code); // the record is packed
            }
            if (addLeadingPurpose) {
                // Worked out from the fields as just updated, so a zone kept because its text was
                // unknown still counts.
                const int nzn = naturaPurposeCode(r.NATURA1, r.NATURA2);
                if (nzn == 0) {
                    if (r.NATURA1 > 0 || r.NATURA2 > 0)
                        log.addLine(QStringLiteral("%1:%2 - Не може да бъде определен код за предназначение \"защитена "
                                                   "зона\" от списъка за въвеждане на зони натура")
                                        .arg(otdel)
                                        .arg(name));
                } else {
                    // Codes 1, 127, 128 and 129 are deleted before nzn is added, so the record
                    // does not keep the purpose of its earlier zones. The work is done on a copy:
                    // when no slot is free, the record keeps all of its old purposes.
                    TPodotdelRec purposes = r;
                    for (uint16_t code : {uint16_t(1), uint16_t(127), uint16_t(128), uint16_t(129)})
                        deletePurpose(purposes, code);
                    if (addPurpose(purposes, uint16_t(nzn), true) == AddPurposeOutcome::NoFreeSlot)
                        log.addLine(QStringLiteral("%1:%2 - липсва свободна позиция за добавяне на предназначение \"%3\"")
                                        .arg(otdel)
                                        .arg(name, NameCodeToPrint(QStringLiteral("nzn"), quint16(nzn))));
                    else
                        r = purposes;
                }
            }
            // A matched record counts toward the area and the count even when a zone was unknown
            // or nothing changed.
            file.area += r.AREA;
            ++file.found;
            file.keys.insert(key);
            if (rows->size() > 1)
                log.addLine(QStringLiteral("%1:%2 - дублиран запис в списъка за въвеждане на зони натура")
                                .arg(otdel)
                                .arg(name));
            // The whole-record compare catches changes to both zone fields and to the purposes;
            // the result is the compartment's answer to forEachOtdel.
            changed = changed || std::memcmp(&before, &r, sizeof r) != 0;
        }
        return changed;
    });
    // finish runs even when the walk failed, before the result is checked.
    run.finish();
    if (!result.ran)
        return result;

    const int markerField = table.fieldIndex(u"MARKER");
    bool markersWritten = true;
    // Each staged key, in load order; a key that no record took is reported as a missing
    // subcompartment, in test and write runs alike.
    for (const QString &key : order) {
        if (!matched.keys.contains(key)) {
            log.addLine(QStringLiteral("Липсва подотдел %1 за които има въведена зона натура").arg(key));
            continue;
        }
        // Only the write marks the rows it used; the test leaves the staging table alone.
        if (!write)
            continue;
        // Every row of the key is marked, duplicates included, although only the first one gave
        // the zones.
        for (const StagedZones &zones : staged.value(key)) {
            DbfRow row = table.row(zones.record);
            row.setInteger(markerField, 1);
            // After the first failed update, no further update is tried: the error is logged once,
            // and the missing-key report goes on.
            if (markersWritten && !table.update(zones.record, row)) {
                markersWritten = false;
                log.addLine(table.errorString());
            }
        }
    }
    // Counts the matched records and their summed AREA, shown through formatTenths, over all
    // compartments walked.
    result.status = QStringLiteral("Обхваната площ по зони натура %1 xa в %2 подотдела, общо %3 отдела за %4")
                        .arg(formatTenths(matched.area))
                        .arg(matched.found)
                        .arg(otdelsWithRecords)
                        .arg(run.elapsedText());
    if (log.hasLines())
        log.showWindow();
    return result;
}

bool NaturaList(const QString &projectDir)
{
    // A read-only walk: writeBack is off, and the callback answers false for every compartment.
    BatchRun run(projectDir, {.caption = QStringLiteral("Списък на зоните по Натура 2000"),
                              .progressMessage = QStringLiteral("Списък на зоните по Натура 2000..."),
                              .writeBack = false});
    QStringList zones;
    int otdelsWithRecords = 0;
    int withZones = 0;
    qint64 area = 0;
    const bool ran = run.forEachOtdel([&](int, QList<TPodotdelRec> &records) {
        ++otdelsWithRecords;
        for (const TPodotdelRec &r : records) {
            const quint16 codes[] = {r.NATURA1, r.NATURA2};
            // Each nonzero code adds one line of screen code and printed name, kept once in the
            // order first met.
            for (quint16 code : codes) {
                if (code == 0)
                    continue;
                const QString line = QStringLiteral("%1 - %2").arg(NaturaCodeToEkran(code), NaturaCodeToPrint(code));
                if (!zones.contains(line))
                    zones.append(line);
            }
            // A record with either zone counts once toward withZones and the area, even when it
            // has two zones.
            if (r.NATURA1 != 0 || r.NATURA2 != 0) {
                ++withZones;
                area += r.AREA;
            }
        }
        return false;
    });
    run.finish();
    if (!ran)
        return false;
    // Lines are appended without clearing the log first, and the window is shown even when no zone
    // was found.
    MessageLog &log = messageLog();
    log.addLine(QStringLiteral("Списък на зоните по Натура 2000"));
    log.addLine(QStringLiteral("%1 %2г.").arg(appState().ProjectTitle, appState().ProjectYear));
    log.addLine(QString());
    if (zones.isEmpty()) {
        log.addLine(QStringLiteral("Няма въведени данни в проекта за зони по Натура 2000!"));
    } else {
        for (const QString &line : zones)
            log.addLine(line);
        log.addLine(QString());
        log.addLine(QStringLiteral("Обхваната площ по зони Натура %1 xa в %2 подотдела, общо %3 отдела за %4")
                        .arg(formatTenths(area))
                        .arg(withZones)
                        .arg(otdelsWithRecords)
                        .arg(run.elapsedText()));
    }
    log.showWindow();
    return true;
}
