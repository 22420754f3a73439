#include "core/taxation/VolumeLookups.h"

#include "core/nomenclature/MainNomenclature.h"
#include "core/record/Rounding.h"
#include "core/taxation/TaxTables.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

const QStringList AkVrbTpSpecies = {u"ак"_s, u"врб"_s, u"тп"_s};

namespace {

// A stored volume is a 16-bit number; a larger result is held at the top instead of
// wrapping round to a small one.
quint16 heldIn16Bits(qint64 value)
{
    return quint16(std::clamp<qint64>(value, 0, 65535));
}

// value x participation x density / divisor, the nearest whole m3 with halves up, worked
// out in integers so that a product such as 31.5 is never taken for 31.4999. A product
// beyond 64 bits is above any stored volume and held at the top.
quint16 exactVolume(qint64 value, qint64 participation, qint64 density, qint64 divisor)
{
    if (value <= 0 || participation <= 0 || density <= 0)
        return 0;
    qint64 product = 0;
    if (__builtin_mul_overflow(value, participation, &product)
        || __builtin_mul_overflow(product, density, &product))
        return 65535;
    return heldIn16Bits(product / divisor + (product % divisor * 2 >= divisor ? 1 : 0));
}

// A real density (0.7, 0.75) as millionths: every density a user can type is a short
// decimal, which this holds exactly.
constexpr qint64 kDensityScale = 1000000;

qint64 densityInMillionths(double density)
{
    if (!(density > 0))
        return 0;
    return std::llround(std::min(density, 1e6) * kDensityScale);
}

// In the volume and growth tables the origin's number may stand anywhere in PROIZHOD.
bool servesOrigin(const TaxTable &table, int row, int origin)
{
    return table.text(row, u"PROIZHOD").contains(QString::number(origin));
}

int firstServing(const TaxTable &table, const QList<int> &rows, int origin)
{
    for (int row : rows) {
        if (servesOrigin(table, row, origin))
            return row;
    }
    return -1;
}

QList<int> rowsWithAge(const QList<int> &rows, int age)
{
    QList<int> found;
    for (int row : rows) {
        if (GrowthTable.integer(row, u"AGE") == age)
            found.append(row);
    }
    return found;
}

// The stock per hectare at full density and participation that the volume table gives
// a species' rows for the origin at the height column.
int volumeTableValue(const QList<int> &speciesRows, int origin, int height)
{
    if (speciesRows.isEmpty())
        return 0;
    int noted = firstServing(VolumeTable, speciesRows, origin);
    if (noted < 0)
        noted = speciesRows.last();
    const int vidGori = VolumeTable.integer(noted, u"VID_GORI");
    const QString link = VolumeTable.text(noted, u"LINK");
    QList<int> rows = speciesRows;
    if (link != u"-"_s) {
        rows = VolumeTable.rowsWithText(u"DV", link);
        if (rows.isEmpty())
            return 0;
    }
    const QString column = QString::number(height);
    const int serving = firstServing(VolumeTable, rows, origin);
    int value = serving >= 0 ? VolumeTable.integer(serving, column) : 0;
    if (value == 0 && vidGori == 2)
        value = VolumeTable.integer(rows.first(), column);
    return value;
}

// The table value for a species text; heights below the table give 0, above it the top.
int speciesVolumeValue(const QString &species, int origin, quint16 height)
{
    if (height < 30)
        return 0;
    return volumeTableValue(VolumeTable.rowsWithText(u"DV", species), origin,
                            std::min<quint16>(height, 400));
}

enum class GrowthRule {
    Band,  // the projection band: a linked origin may be a real number
    Check, // the height check and the table bonitet
};

// The growth-table row whose class limits apply to the species' rows, or -1.
int growthRow(QList<int> rows, int origin, int age, GrowthRule rule)
{
    const TaxTable &table = GrowthTable;
    if (rows.isEmpty())
        return -1;
    if (age == 0)
        age = 1;

    for (int row : rows) {
        const QString link = table.text(row, u"LINK");
        if (link == u"-"_s || !servesOrigin(table, row, origin))
            continue;
        const qsizetype colon = link.indexOf(u':');
        if (colon >= 0) {
            const QStringView after = QStringView(link).mid(colon + 1);
            if (rule == GrowthRule::Band) {
                const std::optional<double> linked = TaxTable::realNumber(after);
                // An origin no table holds matches no row; held to int so a hand-made
                // file cannot overflow the conversion.
                if (linked && *linked > 0)
                    origin = int(std::nearbyint(std::min(*linked, double(INT_MAX))));
            } else {
                const qint64 linked = TaxTable::wholeNumber(after).value_or(0);
                if (linked > 0)
                    origin = int(std::min<qint64>(linked, INT_MAX));
            }
        }
        rows = table.rowsWithText(u"DV", colon >= 0 ? link.left(colon) : link);
        break;
    }

    int maxAge = 0;
    for (int row : rows) {
        if (rule == GrowthRule::Check || servesOrigin(table, row, origin))
            maxAge = std::max(maxAge, table.integer(row, u"AGE"));
    }
    const bool limit = rule == GrowthRule::Band ? maxAge < age : maxAge > 0 && maxAge < age;
    const QList<int> ageRows = rowsWithAge(rows, limit ? maxAge : age);

    const int first = firstServing(table, ageRows, origin);
    if (first < 0)
        return -1;
    const QString species2 = table.text(first, u"DV");
    // A PROIZHOD that is not a number names no origin.
    const qint64 origin2 = TaxTable::wholeNumber(table.text(first, u"PROIZHOD")).value_or(0);
    if (species2.isEmpty() || origin2 == 0)
        return -1;

    QList<int> ownRows;
    int ownMaxAge = 0;
    for (int row : table.rowsWithText(u"DV", species2)) {
        if (table.text(row, u"PROIZHOD") == QString::number(origin2)) {
            ownRows.append(row);
            ownMaxAge = std::max(ownMaxAge, table.integer(row, u"AGE"));
        }
    }
    const QList<int> finalRows = rowsWithAge(ownRows, std::min(age, ownMaxAge));
    return finalRows.isEmpty() ? -1 : finalRows.first();
}

struct ClassLimits {
    double bmax = 0;
    double b[5] = {}; // B1..B4 at 1..4
    double bmin = 0;
    int firstSet = 0; // number of the first of B1..B4 above 0, 0 when none
    int lastSet = 0;  // number of the last of them, 0 when none
};

ClassLimits classLimits(int row)
{
    ClassLimits limits;
    limits.bmax = GrowthTable.real(row, u"BMAX");
    limits.bmin = GrowthTable.real(row, u"BMIN");
    for (int i = 1; i <= 4; ++i) {
        limits.b[i] = GrowthTable.real(row, u"B"_s + QString::number(i));
        if (limits.b[i] > 0) {
            if (limits.firstSet == 0)
                limits.firstSet = i;
            limits.lastSet = i;
        }
    }
    return limits;
}

HeightBand classBand(int row, int bonitetClass)
{
    const ClassLimits limits = classLimits(row);
    const double bounds[6] = {limits.bmax, limits.b[1], limits.b[2], limits.b[3], limits.b[4],
                              limits.bmin};
    HeightBand band;
    if (bonitetClass >= 1 && bonitetClass <= 5) {
        band.upper = bounds[bonitetClass - 1];
        band.lower = bounds[bonitetClass];
    }
    return band;
}

// Outside the table the class is the nearest one the species has, negative when asked.
int tableBonitet(int row, double height, bool negativeOutside)
{
    const ClassLimits limits = classLimits(row);
    const int sign = negativeOutside ? -1 : 1;
    if (height > limits.bmax)
        return sign * limits.firstSet;
    if (height < limits.bmin)
        return sign * (limits.lastSet + 1);

    double lim[5] = {0, limits.b[1], limits.b[2], limits.b[3], limits.b[4]};
    for (int i = 1; i <= 4 && lim[i] == 0; ++i)
        lim[i] = limits.bmax;
    for (int i = 4; i >= 1 && lim[i] == 0; --i)
        lim[i] = limits.bmin;
    int result = 0;
    if (lim[1] <= height && height <= limits.bmax)
        result = 1;
    for (int c = 2; c <= 4; ++c) {
        if (lim[c] <= height && height < lim[c - 1])
            result = c;
    }
    if (limits.bmin <= height && height < lim[4])
        result = 5;
    return std::max(result, std::max(limits.firstSet, 1));
}

// Branch tables: a row serves each origin whose single digit stands in PR.
bool servesBranchOrigin(const TaxTable &table, int row, int origin)
{
    return origin >= 0 && origin <= 9 && table.text(row, u"PR").contains(QChar(u'0' + origin));
}

std::optional<int> branchPercent(const TaxTable &table, quint16 code, int origin,
                                 const QString &column)
{
    QList<int> rows = table.rowsWithInteger(u"CODE", code);
    if (!rows.isEmpty() && table.text(rows.first(), u"PR").isEmpty()) {
        const QString link = table.text(rows.first(), u"LINK");
        if (const std::optional<qint64> count = TaxTable::wholeNumber(link))
            rows = table.rowsWithInteger(u"COUNT", *count);
        else
            rows = table.rowsWithText(u"SHORT", link);
    }
    std::optional<int> row;
    if (rows.size() == 1) {
        row = rows.first();
    } else {
        for (int candidate : rows) {
            if (servesBranchOrigin(table, candidate, origin)) {
                row = candidate;
                break;
            }
        }
    }
    if (!row)
        return std::nullopt;
    return table.integer(*row, column) & 0xFF;
}

quint16 withBranchShare(quint16 value, int percent)
{
    return heldIn16Bits(qint64(value) + qint64(value) * percent / 100);
}

} // namespace

bool IsAkVrbTpSpecies(const QString &species)
{
    bool result = AkVrbTpSpecies.contains(species);
    const QList<int> rows = VolumeTable.rowsWithText(u"DV", species);
    if (!rows.isEmpty()) {
        const QString link = VolumeTable.text(rows.first(), u"LINK");
        if (link != u"-"_s && AkVrbTpSpecies.contains(link))
            result = true;
    }
    return result;
}

quint16 CalcTableVolume(const QString &species, quint8 origin, quint8 participation,
                        quint16 height, quint8 density)
{
    return exactVolume(speciesVolumeValue(species, origin, height), participation, density, 100);
}

double CalcTableVolumeReal(const QString &species, quint8 origin, quint8 participation,
                           quint16 height, quint8 density)
{
    const int value = speciesVolumeValue(species, origin, height);
    return density / 10.0 * value * participation / 10.0;
}

quint16 CalcTableVolumeByCode(quint16 code, quint8 origin, quint8 participation,
                              quint16 height, double density)
{
    if (height < 30)
        return 0;
    const int column = RoundToStep(5, std::min<quint16>(height, 400));
    const int value = volumeTableValue(VolumeTable.rowsWithInteger(u"CODE", code), origin, column);
    return exactVolume(value, participation, densityInMillionths(density), 10 * kDensityScale);
}

HeightBand GetGrowthBandHeights(const QString &species, quint8 origin, quint16 age,
                                quint8 bonitetClass)
{
    const int row = growthRow(GrowthTable.rowsWithText(u"DV", species), origin, age,
                              GrowthRule::Band);
    if (row < 0)
        return {};
    HeightBand band = classBand(row, bonitetClass);
    if (band.upper == 0)
        band.upper = GrowthTable.real(row, u"BMAX");
    if (band.lower == 0)
        band.lower = GrowthTable.real(row, u"BMIN");
    return band;
}

HeightBand GetGrowthHeights(const QString &species, quint8 origin, quint16 age,
                            quint8 bonitetClass)
{
    if (origin < 1 || origin > 4)
        return {};
    const int row = growthRow(GrowthTable.rowsWithText(u"DV", species), origin, age,
                              GrowthRule::Check);
    if (row < 0)
        return {};
    HeightBand band = classBand(row, bonitetClass);
    if (band.lower == 0)
        band.lower = GrowthTable.real(row, u"BMIN");
    return band;
}

quint16 CalcGrownTableVolume(const QString &species, quint16 ageNow, quint16 ageLater,
                             quint8 bonitetClass, quint8 origin, quint8 participation,
                             double density, double heightNow)
{
    const HeightBand now = GetGrowthBandHeights(species, origin, ageNow, bonitetClass);
    const HeightBand later = GetGrowthBandHeights(species, origin, ageLater, bonitetClass);
    if (now.lower == 0 || now.upper == 0 || later.lower == 0 || later.upper == 0)
        return 0;
    const double h = heightNow;
    double grown;
    if (now.lower <= h && h <= now.upper) {
        // The same relative place in the later band; a band of no width has no place
        // within it, so the height keeps to the band's foot.
        grown = now.upper == now.lower
                    ? later.lower
                    : later.upper
                          - (later.upper - later.lower) * (now.upper - h) / (now.upper - now.lower);
    } else if (std::abs(h - now.lower) > std::abs(h - now.upper)) {
        grown = later.upper * h / now.upper;
    } else {
        grown = later.lower * h / now.lower;
    }
    grown = std::max(grown, h);
    // Absurd bands (an infinite or negative limit) give no height to look up.
    if (!std::isfinite(grown) || grown <= 0)
        return 0;
    const quint16 code = NameTextToCode(u"dv"_s, species);
    const double decimetres = std::min(std::nearbyint(grown * 10), 65535.0);
    return CalcTableVolumeByCode(code, origin, participation, quint16(decimetres), density);
}

int GetTableBonitet(const QString &species, quint8 origin, quint16 age, double height)
{
    if (origin < 1 || origin > 4)
        return 0;
    const int row = growthRow(GrowthTable.rowsWithText(u"DV", species), origin, age,
                              GrowthRule::Check);
    return row < 0 ? 0 : tableBonitet(row, height, true);
}

int GetTableBonitetByCode(qint16 code, quint8 origin, quint16 age, double height)
{
    if (origin < 1 || origin > 4)
        return 0;
    const int row = growthRow(GrowthTable.rowsWithInteger(u"CODE", code), origin, age,
                              GrowthRule::Check);
    return row < 0 ? 0 : tableBonitet(row, height, false);
}

bool GrowthTableHasCode(qint16 code)
{
    return !GrowthTable.rowsWithInteger(u"CODE", code).isEmpty();
}

quint16 CalcVolumeWithBranches(quint16 code, quint8 origin, quint8 height, quint8 kind,
                               quint16 value, quint16 age)
{
    if (kind == 1)
        return CalcBranchVolumeByHeight(code, origin, height, value);
    if (kind == 2)
        return CalcBranchVolumeByAge(code, origin, age, value);
    return value;
}

quint16 CalcBranchVolumeByHeight(quint16 code, quint8 origin, quint8 height, quint16 value)
{
    const int h = std::clamp<int>(height, 3, 30);
    const std::optional<int> percent = branchPercent(BranchHeightTable, code, origin,
                                                     u"H"_s + QString::number(h));
    return percent ? withBranchShare(value, *percent) : value;
}

quint8 GetBranchPercentByAge(quint16 code, quint8 origin, quint16 age)
{
    const int a = std::clamp(RoundToStep(5, age), 5, 220);
    return quint8(branchPercent(BranchAgeTable, code, origin, u"A"_s + QString::number(a))
                      .value_or(1));
}

quint16 CalcBranchVolumeByAge(quint16 code, quint8 origin, quint16 age, quint16 value)
{
    return withBranchShare(value, GetBranchPercentByAge(code, origin, age));
}
