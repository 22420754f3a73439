#include "derivations/cuttings/CuttingRuns.h"

#include "core/nomenclature/MainNomenclature.h"
#include "derivations/cuttings/CuttingEdits.h"
#include "derivations/report/ChangeReport.h"

#include <cstring>

bool SechDeleteRun::visit(uint16_t otdel, TPodotdelRec &record)
{
    if (record.MARK == 0)
        return false;
    ++marked_;
    if (hasCuttings(record)) {
        ++withCuttings_;
        lines_.append(recordLinePrefix(otdel, record) + QStringLiteral("Изтрита сеч: ") + GetSechText(record));
    }
    const TPodotdelRec before = record;
    deleteCuttings(record);
    return std::memcmp(&before, &record, sizeof record) != 0;
}

QString SechDeleteRun::progressMessage()
{
    return QStringLiteral("Изтриване на сечи...");
}

QStringList SechDeleteRun::log(const QString &projectTitle, const QString &projectYear, const QString &elapsed) const
{
    QStringList log{QStringLiteral("Изтриване на сечи"), QStringLiteral("%1 %2г.").arg(projectTitle, projectYear),
                    QString()};
    log += lines_;
    log += {QStringLiteral("---"), QStringLiteral("Маркирани подотдели: %1").arg(marked_),
            QStringLiteral("Брой подотдели с изтрити сечи: %1").arg(withCuttings_),
            QStringLiteral("Време: %1").arg(elapsed)};
    return log;
}

NasokaSechRun::NasokaSechRun(bool onlyWhenMissing, bool markedOnly)
    : onlyWhenMissing_(onlyWhenMissing), markedOnly_(markedOnly)
{
}

bool NasokaSechRun::visit(uint16_t otdel, TPodotdelRec &record)
{
    if (markedOnly_ && record.MARK == 0)
        return false;
    const TPodotdelRec before = record;
    const CuttingDirectionResult result = deriveCuttingDirection(record, onlyWhenMissing_);
    if (result.passedOver)
        return false;
    if (result.derived)
        ++count_;
    if (result.noDirection) {
        if (record.PRC > 0)
            errors_.append(recordLinePrefix(otdel, record) + QStringLiteral("Не може да бъде определенa насока на сеч"));
        else if (result.cutting > 0)
            withoutDirection_.append(recordLinePrefix(otdel, record)
                                     + QStringLiteral("Сеч \"%1\" бeз насока").arg(NameCodeToPrint(QStringLiteral("vs"), result.cutting)));
    }
    return std::memcmp(&before, &record, sizeof record) != 0;
}

QString NasokaSechRun::progressMessage()
{
    return QStringLiteral("Определяне насока на сеч...");
}

QStringList NasokaSechRun::memo(const QString &projectTitle, const QString &projectYear, const QString &elapsed) const
{
    QStringList memo{QStringLiteral("%1 %2").arg(projectTitle, projectYear), QStringLiteral("Определяне насока на сеч"),
                     QString(), QStringLiteral("Брой подотдели: %1 за %2").arg(QString::number(count_), elapsed)};
    if (!errors_.isEmpty())
        memo += QStringList{QString(), QStringLiteral("Грешки:")} + errors_;
    if (!withoutDirection_.isEmpty())
        memo += QStringList{QString(), QStringLiteral("Сечи без насока:")} + withoutDirection_;
    return memo;
}
