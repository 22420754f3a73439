/*
 * Converts between a stored subcompartment record and the Stand that the calculations work on.
 * standFromRecord reads each composition row, turning stored zeros into empty cells, then sums the
 * rows into the totals. storeStandInRecord writes back only the calculated fields, writing empty
 * cells as 0 and holding each value to its field's width. Species and cut texts go through a
 * NameTextCache when one is given.
 */
#include "composition/Stand.h"

#include "composition/ExactRounding.h"
#include "core/app/Options.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/record/CutStoreys.h"

using namespace Qt::StringLiterals;

namespace {

// Zero and negative stored values both read as empty. A 0 that storeStandInRecord wrote for an
// empty cell therefore shows as empty again.
int cell(qint64 stored)
{
    return stored > 0 ? int(stored) : kEmpty;
}

QString lookUp(NameTextCache *names, const QString &tip, quint16 code)
{
    if (names)
        return names->text(tip, code);
    return NameCodeToEkran(tip, code);
}

} // namespace

QString NameTextCache::text(const QString &tip, quint16 code)
{
    // operator[] creates an empty group for a new tip. Each code is converted once, on its first
    // miss, and is then served from the group.
    QHash<quint16, QString> &group = texts_[tip];
    auto it = group.constFind(code);
    if (it == group.constEnd())
        it = group.insert(code, NameCodeToEkran(tip, code));
    return *it;
}

Stand standFromRecord(const TPodotdelRec &record, NameTextCache *names)
{
    Stand stand;
    for (int i = 0; i < kCompositionRows; ++i) {
        StandRow &row = stand.rows[size_t(i)];
        const quint16 code = record.DRV[i];
        row.speciesCode = code;
        row.species = lookUp(names, u"dv"_s, code);
        row.participation = cell(record.UCH[i]);
        row.area = cell(record.ARE[i]);
        row.origin = cell(record.PR[i]);
        row.age = cell(record.AGE[i]);
        row.density = cell(record.PYL[i]);
        row.height = cell(record.H[i]);
        row.bonitet = cell(record.B[i]);
        row.diameter = cell(record.D[i]);
        row.vxa = cell(record.VXA[i]);
        row.v = cell(record.V[i]);
        row.vk = cell(record.VK[i]);
        // A stored use above kUseLimit reads as no use, not as a volume.
        row.polz = record.POLZ[i] > kUseLimit ? kEmpty : cell(record.POLZ[i]);
        row.polzk = cell(record.POLZK[i]);
    }
    // The totals are summed after every row is filled, from the rows just read, and never taken
    // from stored totals.
    stand.totals = rowTotals(stand);
    stand.area = cell(record.AREA);
    stand.usePercent = cell(record.PRC);
    stand.prcStorey2 = prcStorey2FromCuts(record);
    stand.returnPeriod = cell(record.SECHG);
    stand.massDensity = cell(record.MASOVA_PYLNOTA);
    stand.standKind = record.VP;
    stand.cutWithoutYield = hasCutWithoutYield(record, names);
    stand.stockMode = record.ZAPAS_MODE;
    stand.useMode = record.POLZV_MODE;
    stand.bonitetMode = record.BON_MODE;
    stand.branchMode = KloniMode;
    return stand;
}

StandTotals rowTotals(const Stand &stand)
{
    qint64 v = 0, vxa = 0, vk = 0, polz = 0, polzk = 0;
    for (const StandRow &row : stand.rows) {
        v += valueOf(row.v);
        vxa += valueOf(row.vxa);
        vk += valueOf(row.vk);
        polz += valueOf(row.polz);
        polzk += valueOf(row.polzk);
    }
    return {heldInWord(v), heldInWord(vxa), heldInWord(vk), heldInWord(polz), heldInWord(polzk)};
}

void storeStandInRecord(const Stand &stand, TPodotdelRec &record)
{
    for (int i = 0; i < kCompositionRows; ++i) {
        const StandRow &row = stand.rows[size_t(i)];
        record.ARE[i] = heldInWord(valueOf(row.area));
        // The bonitet field holds one byte, so values above 255 are held at 255. An empty bonitet
        // is written as 0.
        record.B[i] = quint8(std::min(valueOf(row.bonitet), 255));
        record.VXA[i] = heldInWord(valueOf(row.vxa));
        record.V[i] = heldInWord(valueOf(row.v));
        record.VK[i] = heldInWord(valueOf(row.vk));
        record.POLZ[i] = heldInWord(valueOf(row.polz));
        record.POLZK[i] = heldInWord(valueOf(row.polzk));
    }
    record.MASOVA_PYLNOTA = heldInWord(valueOf(stand.massDensity));
    // The modes are clamped into a byte, so a negative mode is stored as 0.
    record.ZAPAS_MODE = quint8(std::clamp(stand.stockMode, 0, 255));
    record.POLZV_MODE = quint8(std::clamp(stand.useMode, 0, 255));
    record.BON_MODE = quint8(std::clamp(stand.bonitetMode, 0, 255));
}

int prcStorey2FromCuts(const TPodotdelRec &record)
{
    return storey2UsePercent(recordCutPositions(record), Storey2PercentRule::Shown);
}

bool hasCutWithoutYield(const TPodotdelRec &record, NameTextCache *names)
{
    for (int j = 0; j < kCutPositions; ++j) {
        // Code 0 marks an empty cut position and is not looked up.
        if (record.SECH[j] != 0 && lookUp(names, u"vs"_s, record.SECH[j]) == u"бмд"_s)
            return true;
    }
    return false;
}
