#include "derivations/habitats/HabitatRuns.h"

#include "derivations/report/ChangeReport.h"
#include "derivations/habitats/HabitatCodes.h"
#include "derivations/habitats/HabitatRules.h"
#include "derivations/habitats/HabitatTables.h"

#include "core/nomenclature/MainNomenclature.h"
#include "core/record/SubcompartmentNames.h"

namespace {

HabitatListRow listRow(quint16 otd, const TPodotdelRec &rec, const QString &ekran, const HabitatNames *names)
{
    return {otd, PodotdelCodeToName(rec.POD), rec.MESTOOBIT, ekran,
            names ? names->fullName(rec.MESTOOBIT) : QString(), quint32(rec.AREA > 0 ? rec.AREA : 0)};
}

quint32 entryKey(quint16 otd, quint16 pod)
{
    return quint32(otd) << 16 | pod;
}

} // namespace

bool HabitatRun::apply(quint16 otd, TPodotdelRec &rec)
{
    if (options_.markedOnly && rec.MARK == 0)
        return false;
    const TPodotdelRec before = rec;
    const QString ref = recordLinePrefix(otd, rec);
    if (rec.VG == 0)
        missing_.append(ref + QStringLiteral("не в въведен ВИД ГОРА"));
    if (rec.VP == 0)
        missing_.append(ref + QStringLiteral("не в въведен ВИД ПОДОТДЕЛ"));
    if (options_.markPossible)
        rec.MARK = 0;
    rec.MESTOOBIT = 0;
    if (rec.VP == 1 || rec.VP == 2 || rec.VP == 6) {
        const QString code = GetHabitat(rec, options_.rdgid, options_.gsid, options_.naturaOnly);
        if (!code.isEmpty()) {
            rec.MESTOOBIT = habitatNameCode(code);
            if (rec.MESTOOBIT != 0)
                rows_.append(listRow(otd, rec, code, names_));
        }
        if (options_.markPossible && rec.MESTOOBIT == 0) {
            const QString possible = GetPossibleHabitat(rec, options_.rdgid, options_.naturaOnly);
            if (!possible.isEmpty()) {
                rec.MARK = 1;
                possible_.append(ref + QStringLiteral("Вероятно местообитание %1").arg(possible));
            }
        }
    }
    return rec.MESTOOBIT != before.MESTOOBIT || rec.MARK != before.MARK;
}

QStringList HabitatRun::log() const
{
    QStringList lines = missing_;
    if (!possible_.isEmpty()) {
        lines.append(QStringLiteral("Списък на маркирани подотдели с вероятни природни местообитания:"));
        lines.append(QString());
        lines += possible_;
    }
    return lines;
}

bool storedHabitatRow(quint16 otd, const TPodotdelRec &rec, const HabitatNames *names, HabitatListRow &row)
{
    if (rec.MESTOOBIT == 0)
        return false;
    row = listRow(otd, rec, NameCodeToEkran(QStringLiteral("mesto"), rec.MESTOOBIT), names);
    return true;
}

HabitatImport::HabitatImport(QList<HabitatCsvEntry> entries, const HabitatNames *names)
    : entries_(std::move(entries)), names_(names)
{
    for (int i = 0; i < entries_.size(); ++i) {
        const quint32 key = entryKey(entries_[i].otd, entries_[i].pod);
        if (!firstEntry_.contains(key))
            firstEntry_.insert(key, i);
    }
}

bool HabitatImport::apply(quint16 otd, TPodotdelRec &rec)
{
    const quint16 before = rec.MESTOOBIT;
    rec.MESTOOBIT = 0;
    const auto it = firstEntry_.constFind(entryKey(rec.OTD, rec.POD));
    if (it != firstEntry_.cend()) {
        HabitatCsvEntry &entry = entries_[it.value()];
        rec.MESTOOBIT = entry.code;
        entry.used = true;
    }
    HabitatListRow row;
    if (storedHabitatRow(otd, rec, names_, row))
        rows_.append(row);
    return rec.MESTOOBIT != before;
}

QStringList HabitatImport::unusedLines() const
{
    QStringList lines;
    for (const HabitatCsvEntry &entry : entries_) {
        if (entry.used || entry.otd == 0 || entry.pod == 0)
            continue;
        lines.append(QStringLiteral("%1:%2 - не открит в проекта (%3)")
                         .arg(entry.otd)
                         .arg(PodotdelCodeToName(entry.pod), NameCodeToEkran(QStringLiteral("mesto"), entry.code)));
    }
    return lines;
}
