#include "derivations/grazing/PashaRun.h"

PashaRun::PashaRun(GrazingTables tables, bool onlyWhereMissing)
    : tables_(std::move(tables)), onlyWhereMissing_(onlyWhereMissing)
{
}

bool PashaRun::visit(uint16_t, TPodotdelRec &record)
{
    if (onlyWhereMissing_ && record.PASHA != 0)
        return false;
    const uint8_t decision = GetPasha(record, tables_);
    (decision == kGrazingAllowed ? allowed_ : forbidden_) += record.AREA;
    const bool changed = record.PASHA != decision;
    record.PASHA = decision;
    return changed;
}

QString PashaRun::progressMessage()
{
    return QStringLiteral("Определяне на забрана за ПАША...");
}

QString PashaRun::confirmationCaption(const QString &projectTitle, const QString &projectYear)
{
    return QStringLiteral("Определяне забрана за паша - %1 %2").arg(projectTitle, projectYear);
}

QStringList PashaRun::memo(const QString &projectTitle, const QString &projectYear) const
{
    return grazingReportLines(projectTitle, projectYear, allowed_, forbidden_);
}
