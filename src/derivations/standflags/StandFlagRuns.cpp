#include "derivations/standflags/StandFlagRuns.h"

#include "derivations/standflags/StandFlags.h"

bool RemovePylnotaRun::visit(uint16_t, TPodotdelRec &record)
{
    return removeDensityWithoutParticipation(record);
}

QString RemovePylnotaRun::progressMessage()
{
    return QStringLiteral("Премахване на пълноти без участие...");
}

bool RemoveManualPolzvRun::visit(uint16_t, TPodotdelRec &record)
{
    if (!removeManualUseModeWithoutUse(record))
        return false;
    ++count;
    return true;
}

QString RemoveManualPolzvRun::progressMessage()
{
    return QStringLiteral("Премахване на флагове за модификация/преразпределение на ползване...");
}

QString RemoveManualPolzvRun::caption(const QString &projectTitle, const QString &projectYear)
{
    return QStringLiteral("Премахване на флаг за ръчна модификация / преразпределение в подотдели без ползване - %1 %2").arg(projectTitle, projectYear);
}

QString RemoveManualPolzvRun::resultText() const
{
    return QStringLiteral("Данните бяха обработени успешно! Премахнати флагове за ръчна модификация / преразпределение в %1 подотделa без ползване.").arg(count);
}
