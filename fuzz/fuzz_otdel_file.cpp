// Compartment data files: the records as read, and what the summary and the storey and
// damage rules make of any bytes in them.
#include "FuzzSupport.h"

#include "core/record/DamageTexts.h"
#include "core/record/CompartmentFiles.h"
#include "core/project/ProjectSummary.h"
#include "core/record/Storeys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::writeInput(QStringLiteral("1.yrd"), data, size);
    QList<TPodotdelRec> records;
    if (!readOtdelRecords(path, records))
        return 0;
    ProjectSummary summary;
    for (const TPodotdelRec &record : std::as_const(records)) {
        summary.addRecord(record);
        const StoreyNumbers storeys = GetStoreyNumbers(record);
        (void)GetStoreyCount(storeys);
        (void)GetStoreyNumbersBytes(record);
        (void)CalcDamageShare(record);
        for (int row = 0; row < 11; ++row) {
            const int64_t value = record.ZS[row];
            (void)GetDamageTypeCode(value);
            (void)DamageCodeMatches(QLatin1Char('a'), value);
        }
    }
    (void)summary.text(QStringLiteral("проект"), QStringLiteral("2026"), [](int) { return QString(); });
    return 0;
}
