/*
 * Maps the automatic-input kinds 1..10 to their site-type attribute and record field, works out
 * the value a kind writes into one record, reads a site type's allowed sub-belts, and looks up the
 * growth-table bonitet of each composition row. autoInputValue reads the field through the kind's
 * member pointer and asks the site-type table by the record's MESTO. tableBonitets carries origin,
 * age and height down the rows before each look-up.
 */
#include "derivations/sitetables/SiteTableValues.h"

#include "core/taxation/SiteLookups.h"
#include "core/taxation/VolumeLookups.h"

#include <QStringList>

namespace {

// clang-format off
const AutoInputKind kKinds[kAutoInputKindCount] = {
    {"Подобласт",        "PODOBLAST", "go",   &TPodotdelRec::OBLAST},
    {"Подпояс",          "PODPOIAS",  "pp",   &TPodotdelRec::PODPOIAS},
    {"Механичен състав", "MEHAN",     "ms",   &TPodotdelRec::MEH_SYS},
    {"Плътност",         "PLYTN",     "pltn", &TPodotdelRec::PLYTN},
    {"Каменливост",      "KAMEN",     "kam",  &TPodotdelRec::KAMEN},
    {"Дълбочина",        "DYLBO",     "dlb",  &TPodotdelRec::DYLBO},
    {"Влажност",         "VLAGA",     "vlg",  &TPodotdelRec::VLAGA},
    {"Богатство",        "BOGAT",     "ocb",  &TPodotdelRec::BOGAT},
    {"Релеф",            "RELEF",     "cr",   &TPodotdelRec::RELEF},
    {"Почва",            "POCHVA",    "pt",   &TPodotdelRec::POCHVA},
};
// clang-format on

} // namespace

const AutoInputKind *autoInputKind(int kind)
{
    // Kinds are numbered from 1 as the combo lists them, so kind 1 is kKinds[0]; 0 or 11 gives
    // nullptr.
    return kind >= 1 && kind <= kAutoInputKindCount ? &kKinds[kind - 1] : nullptr;
}

std::optional<quint8> autoInputValue(const TPodotdelRec &rec, const AutoInputKind &kind, bool onlyMissing,
                                     bool overwrite)
{
    const quint8 present = rec.*kind.field;
    if (rec.MESTO == 0 || (onlyMissing && present != 0))
        return std::nullopt;
    const QString attribute = QString::fromLatin1(kind.attribute);
    // Without onlyMissing the value starts at 0, so only the overwrite branch can produce one;
    // with neither option set the answer is always nothing.
    quint16 value = onlyMissing ? GetHabitatAttrValue2(rec.MESTO, attribute, 0) : 0;
    if (overwrite && present != 0) {
        const quint16 table = GetHabitatAttrValue2(rec.MESTO, attribute, 0);
        // A table answer of 0 keeps the present value, which then equals present and yields
        // nothing below: present 3 and table 5 gives 5, while table 0 gives 3 and so no change.
        value = table != 0 ? table : present;
    }
    if (value == 0 || value == present)
        return std::nullopt;
    return quint8(value);
}

SubBeltChoice subBeltChoice(const QString &allowed)
{
    SubBeltChoice choice;
    if (allowed.isEmpty())
        return choice;
    // Items that are not whole numbers, empty ones included, are not counted: "2, 3,x" gives count
    // 2 and value 3.
    for (const QString &item : allowed.split(QLatin1Char(','))) {
        bool ok = false;
        const int number = item.trimmed().toInt(&ok);
        if (ok) {
            ++choice.count;
            choice.value = number;
        }
    }
    return choice;
}

QList<TableBonitet> tableBonitets(const TPodotdelRec &rec, bool onlyMissing)
{
    QList<TableBonitet> rows;
    quint8 origin = 0;
    quint16 age = 0;
    double height = 0;
    // Origin, age and height live across iterations, so a row without its own takes the last
    // non-zero one above; they are updated before the skip test, so even a skipped row passes them
    // on.
    for (int r = 0; r < kCompositionRows; ++r) {
        if (rec.PR[r] > 0)
            origin = rec.PR[r];
        if (rec.AGE[r] > 0)
            age = rec.AGE[r];
        // H is held in tenths of a metre: 215 gives 21.5.
        if (rec.H[r] > 0)
            height = rec.H[r] / 10.0;
        const quint16 species = rec.DRV[r];
        if (species == 0 || rec.UCH[r] == 0 || origin == 0 || age == 0 || height <= 0)
            continue;
        if (!GrowthTableHasCode(qint16(species)) || (onlyMissing && rec.B[r] != 0))
            continue;
        const int bonitet = GetTableBonitetByCode(qint16(species), origin, age, height);
        // Rows are numbered from 1, and a table answer of 0 or below is stored as 0.
        rows.append({r + 1, species, rec.UCH[r], origin, age, height, quint8(bonitet > 0 ? bonitet : 0)});
    }
    return rows;
}
