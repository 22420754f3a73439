/*
 * Builds the subcompartment lists and the compartment grid for the navigation views.
 * ListOtdelRecords reads through a cursor the caller has already opened. ScanMarkedPodotdeli and
 * FillOtdeliGrid instead walk compartment numbers 0 up to GetLastOtdel themselves, check each one
 * with OtdelFileHasData, and append any refusal text to the caller's passed list. Areas are summed
 * in tenths of a hectare and formatted by PodotdelListStatus.
 */
#include "editor/navigation/PodotdelLists.h"

#include "core/record/CompartmentFile.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "core/util/CsvText.h"
#include "editor/navigation/OtdelCursor.h"

#include <QFileInfo>

namespace {

PodotdelListRow rowOf(const TPodotdelRec &record)
{
    // AREA is read as a signed 32-bit number and widened, so totals can go negative;
    // PodotdelListStatus prints that sign.
    return {record.OTD, PodotdelCodeToName(record.POD), int32_t(record.AREA)};
}

} // namespace

PodotdelList ListOtdelRecords(OtdelCursor &cursor)
{
    PodotdelList list;
    TPodotdelRec record;
    for (int i = 0; i < cursor.count(); ++i) {
        // A record that cannot be read is left out of both the rows and the total.
        if (!cursor.recordAt(i, record))
            continue;
        list.rows += rowOf(record);
        list.totalArea += list.rows.constLast().area;
    }
    return list;
}

PodotdelList ScanMarkedPodotdeli(const QString &projectDir, const std::function<void(int, int)> &progress,
                                 QStringList *passed)
{
    PodotdelList list;
    const int last = GetLastOtdel(projectDir);
    for (int otdel = 0; otdel <= last; ++otdel) {
        const QString path = OtdelFilePath(projectDir, otdel);
        OtdelFile file;
        QString refused;
        // A compartment without data is skipped silently unless OtdelFileHasData gave a reason; a
        // file that has data but fails to open is named with its own error.
        if (!OtdelFileHasData(projectDir, uint16_t(otdel), &refused)) {
            if (passed && !refused.isEmpty())
                passed->append(refused);
        } else if (!file.open(path)) {
            if (passed)
                passed->append(passedOtdelText(otdel, path, file.errorString()));
        } else {
            TPodotdelRec record;
            for (int i = 0; i < file.recordCount(); ++i) {
                if (file.readRecord(i, record) && record.MARK != 0) {
                    list.rows += rowOf(record);
                    list.totalArea += list.rows.constLast().area;
                }
            }
        }
        // Called for skipped compartments too, so the caller sees every number up to last.
        if (progress)
            progress(otdel, last);
    }
    return list;
}

OtdeliGrid FillOtdeliGrid(const QString &projectDir, int openOtdel, const std::function<void(int)> &progress,
                          QStringList *passed)
{
    OtdeliGrid grid;
    const int last = GetLastOtdel(projectDir);
    std::array<QString, 4> row;
    int column = 0;
    int rowOfBlock = 0;
    for (int n = 0; n <= last; ++n) {
        QString refused;
        // The open compartment counts as having data once its file exists, and OtdelFileHasData is
        // then not called, so refused stays empty; compartment 0 is always checked.
        const bool hasData = (n == openOtdel && n != 0 && QFileInfo::exists(OtdelFilePath(projectDir, n)))
            || OtdelFileHasData(projectDir, uint16_t(n), &refused);
        if (passed && !refused.isEmpty())
            passed->append(refused);
        row[column] = hasData ? QString::number(n) : QStringLiteral("-");
        if (hasData)
            ++grid.count;
        // With last = 41, numbers 0..39 fill ten rows followed by a blank row, since 39 < 41.
        // Numbers 40 and 41 go into a partial row that is added after the loop. The n < last test
        // keeps a blank row off the end when the last block closes exactly.
        if (++column == 4) {
            grid.rows += row;
            row = {};
            column = 0;
            if (++rowOfBlock == 10) {
                rowOfBlock = 0;
                if (n < last)
                    grid.rows += std::array<QString, 4>{};
            }
        }
        if (progress)
            progress(n);
    }
    if (column > 0)
        grid.rows += row;
    return grid;
}

QString PodotdelListStatus(const PodotdelList &list)
{
    // The sign is printed apart from the digits of the absolute value: -25 gives "-2.5" with a
    // point separator, where -25 / 10 and -25 % 10 would print "-2.-5".
    const qint64 area = qAbs(list.totalArea);
    return QStringLiteral("подотд.: %1, площ: %2%3%4%5")
        .arg(list.rows.size())
        .arg(list.totalArea < 0 ? QStringLiteral("-") : QString())
        .arg(area / 10)
        .arg(systemDecimalSeparator())
        .arg(area % 10);
}
