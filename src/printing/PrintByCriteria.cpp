/*
 * Picks out, for printing by criteria, the subcompartments of a project whose records meet every
 * given criterion. matches rejects a record as soon as one nonzero criterion differs.
 * FindPodotdeliByCriteria reads each compartment file in list order and collects every matching
 * record as its compartment number and subcompartment name. A file that cannot be read makes the
 * result false, but the search still goes on over the rest.
 */
#include "printing/PrintByCriteria.h"

#include "core/app/ProgressAndLog.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"

bool PrintCriteria::any() const
{
    // Only nonzero criteria count: minShare or leadingPurpose alone leave this false.
    return species || gtu || zem || sk || vg || vp || sob || purpose;
}

bool PrintCriteria::matches(const TPodotdelRec &rec) const
{
    // The section and the land area are single bytes: a larger number matches nothing.
    if (gtu && rec.GTU != gtu)
        return false;
    if (zem && rec.ZEM != zem)
        return false;
    if (sk && rec.SK != sk)
        return false;
    if (vg && rec.VG != vg)
        return false;
    if (vp && rec.VP != vp)
        return false;
    if (sob && rec.SOB != sob)
        return false;
    if (purpose) {
        bool found = false;
        // With leadingPurpose only PREDN[0] is checked, otherwise the first seven slots.
        const int slots = leadingPurpose ? 1 : 7;
        for (int i = 0; i < slots && !found; ++i)
            found = rec.PREDN[i] == purpose;
        if (!found)
            return false;
    }
    if (species) {
        bool found = false;
        for (int i = 0; i < 11 && !found; ++i)
            found = rec.DRV[i] == species && (minShare == 0 || rec.UCH[i] >= minShare);
        if (!found)
            return false;
    }
    return true;
}

bool FindPodotdeliByCriteria(const QString &dir, const PrintCriteria &criteria, QList<FoundPodotdel> &found,
                             QStringList *refused)
{
    // Clearing first keeps results of an earlier call from carrying over.
    found.clear();
    if (refused)
        refused->clear();
    ProgressSink &progress = progressSink();
    progress.start(QStringLiteral("Зареждане на данни..."), QString(), kMaxOtdel);
    progress.showWindow();
    bool ok = true;
    for (const OtdelFileEntry &entry : listOtdelFiles(dir)) {
        OtdelFileContents contents;
        QString reason;
        OtdelReadFailure failure = OtdelReadFailure::None;
        // A file that cannot be read is named, and the search goes on over the others: the
        // list holds every subcompartment that can be printed.
        if (!readOtdelFile(entry.path, contents, &reason, OtdelFileOpen::ReadOnly, &failure)) {
            if (refused)
                refused->append(otdelFileReadFailureText(entry.path, failure, reason));
            ok = false;
        }
        for (const TPodotdelRec &rec : std::as_const(contents.records))
            if (criteria.matches(rec))
                found.append({entry.otdel, PodotdelCodeToName(rec.POD)});
        if (!contents.records.isEmpty())
            progress.setProgressText(QStringLiteral("отдел %1").arg(entry.otdel));
        // The gauge moves to the compartment number against the maximum of kMaxOtdel.
        progress.setProgress(entry.otdel);
        progress.processEvents();
    }
    progress.closeWindow();
    return ok;
}
