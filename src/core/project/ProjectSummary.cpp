/*
 * Builds the project summary. scanProjectSummary lists the compartment data files and reads each
 * one read-only, up to the last compartment with data. Every record goes to addRecord, which adds
 * its area to the area totals and, for forested kinds, adds its row volumes to stock and use. text
 * then lays the totals out as lines joined by CRLF. Files that are not regular or are too large
 * are named in skipped and left out; any other read failure stops the scan.
 */
#include "core/project/ProjectSummary.h"

#include "core/app/ProgressAndLog.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentRecord.h"
#include "core/util/AreaText.h"

#include <QStringList>

QString ProjectSummary::text(const QString &title, const QString &year,
                             const std::function<QString(int)> &groupName) const
{
    QStringList lines;
    lines << title + QLatin1Char(' ') + year << QString();
    lines << QStringLiteral("Дървопроизводителна площ: %1 ха").arg(formatTenths(timberArea));
    lines << QStringLiteral("Залесена площ: %1 ха").arg(formatTenths(forestedArea));
    lines << QStringLiteral("Незалесена площ: %1 ха").arg(formatTenths(unforestedArea));
    lines << QStringLiteral("Клек: %1 ха").arg(formatTenths(dwarfPineArea)) << QString();
    lines << QStringLiteral("Обща площ: %1 ха").arg(formatTenths(totalArea));
    // Only groups 1..7 are printed, matching the codes addRecord counts. A group with no area gets
    // no line, and groupName is called only for the groups that are printed.
    for (int group = 1; group <= 7; ++group) {
        if (groupArea[group] != 0)
            lines << groupName(group) + QStringLiteral(": ") + formatTenths(groupArea[group]) + QStringLiteral(" ха");
    }
    lines << QString();
    lines << QStringLiteral("Запас: %1 куб.м").arg(stock);
    lines << QStringLiteral("Ползване: %1 куб.м").arg(use) << QString();
    lines << QStringLiteral("Запас с клони: %1 куб.м").arg(stockWithBranches);
    lines << QStringLiteral("Ползване с клони: %1 куб.м").arg(useWithBranches) << QString();
    lines << QStringLiteral("Запас надлесни: %1 куб.м").arg(overstoreyStock);
    lines << QStringLiteral("Запас надлесни с клони: %1 куб.м").arg(overstoreyStockWithBranches);
    return lines.join(QStringLiteral("\r\n"));
}

void ProjectSummary::addRecord(const TPodotdelRec &record)
{
    const qint64 area = record.AREA;
    const int vp = record.VP;
    const int vg = record.VG;
    totalArea += area;
    // vp below 10 counts as timber-producing area, vp up to 6 as forested and anything above as
    // unforested, and vp 6 counts as dwarf pine too; for example, vp 6 with AREA 25 adds 25 to the
    // total, timber, forested and dwarf-pine areas.
    if (vp < 10)
        timberArea += area;
    if (vp <= 6)
        forestedArea += area;
    else
        unforestedArea += area;
    if (vp == 6)
        dwarfPineArea += area;
    if (vg >= 1 && vg <= 7)
        groupArea[vg] += area;
    // Volumes come only from the records counted in forestedArea (vp up to 6); an unforested
    // record adds area alone.
    if (vp > 6)
        return;
    for (int row = 0; row < 11; ++row) {
        // A row with any of ETAJ, UCH, PYL or B above zero counts in the stand's stock and use;
        // any other row's volumes go to the overstorey totals and its use is not counted.
        const bool inStand = record.ETAJ[row] > 0 || record.UCH[row] > 0 || record.PYL[row] > 0 || record.B[row] > 0;
        const qint64 v = record.V[row];
        const qint64 vk = record.VK[row];
        if (inStand) {
            stock += v;
            stockWithBranches += vk;
            use += record.POLZ[row];
            useWithBranches += record.POLZK[row];
        } else {
            overstoreyStock += v;
            overstoreyStockWithBranches += vk;
        }
    }
}

bool scanProjectSummary(const QString &projectDir, ProjectSummary &summary, QString *failedPath, QString *failedReason)
{
    const int last = GetLastOtdel(projectDir);
    ProgressSink &progress = progressSink();
    progress.reset();
    // The bar runs from 0 to the last compartment with data, and each file sets it to its own
    // compartment number.
    progress.start(QStringLiteral("Информация за проекта..."), QString(), last);
    progress.showWindow();
    QList<TPodotdelRec> records;
    for (const OtdelFileEntry &file : listOtdelFiles(projectDir)) {
        // The list is in ascending compartment order, so the first file past the last compartment
        // with data ends the loop.
        if (file.otdel > last)
            break;
        QString error;
        OtdelFileContents contents;
        OtdelReadFailure failure = OtdelReadFailure::None;
        if (!readOtdelFile(file.path, contents, &error, OtdelFileOpen::ReadOnly, &failure)) {
            // Only failures that skippedOtdelFileText has a sentence for (not a regular file, too
            // large) are passed over, and the progress still moves to this compartment.
            if (const QString skipped = skippedOtdelFileText(file.path, failure); !skipped.isEmpty()) {
                summary.skipped.append(skipped);
                progress.setProgress(file.otdel);
                progress.processEvents();
                continue;
            }
            if (failedPath)
                *failedPath = file.path;
            if (failedReason)
                *failedReason = error;
            progress.closeWindow();
            return false;
        }
        records = std::move(contents.records);
        if (!records.isEmpty())
            progress.setProgressText(QStringLiteral("отдел %1").arg(file.otdel));
        for (const TPodotdelRec &record : std::as_const(records)) {
            summary.addRecord(record);
            progress.processEvents();
        }
        progress.setProgress(file.otdel);
        progress.processEvents();
    }
    progress.closeWindow();
    return true;
}
