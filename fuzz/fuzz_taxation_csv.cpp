// Taxation table files: the first byte picks the table, the rest is its CSV file; every
// look-up over the table then runs on numbers taken from the input.
#include "FuzzSupport.h"

#include "core/taxation/SiteLookups.h"
#include "core/taxation/TaxTables.h"
#include "core/taxation/VolumeLookups.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Nine header bytes come first: byte 0 picks the table, bytes 1 to 4 give origin, part,
    // density and class, and bytes 5 and 6 and bytes 7 and 8 give height and age, low byte first.
    if (size < 9)
        return 0;
    const QList<TaxTableFile> files = taxationTableFiles();
    // Byte 7 with three table files picks the second file.
    const TaxTableFile &file = files.at(data[0] % files.size());
    const uint8_t origin = data[1] % 16, part = data[2], density = data[3], cls = data[4] % 8;
    // Bytes 0x34 and 0x12 give 0x1234, that is 4660.
    const quint16 height = quint16(data[5] | data[6] << 8), age = quint16(data[7] | data[8] << 8);
    // The remaining bytes become the table's file under the name its layout expects.
    const QString path = fuzz::writeInput(file.layout->fileName, data + 9, size - 9);
    // Every table is reset to an empty one with its layout's fields, so a table loaded for an
    // earlier input cannot answer this input's look-ups.
    for (const TaxTableFile &other : files)
        *other.table = TaxTable(other.layout->fields);
    loadTaxTable(*file.table, path, *file.layout);
    fuzz::forgetMessages();

    const TaxTable &table = *file.table;
    // Species and code come from the table's first row when it has one, so the look-ups below
    // reach rows the input wrote; an empty table gives an empty species and code 0.
    const QString species = table.rowCount() > 0 ? table.text(0, u"DV") : QString();
    const quint16 code = quint16(table.rowCount() > 0 ? table.integer(0, u"CODE") : 0);
    (void)IsAkVrbTpSpecies(species);
    (void)CalcTableVolume(species, origin, part, height, density);
    (void)CalcTableVolumeReal(species, origin, part, height, density);
    (void)CalcTableVolumeByCode(code, origin, part, height, density / 10.0);
    (void)GetGrowthBandHeights(species, origin, age, cls);
    (void)GetGrowthHeights(species, origin, age, cls);
    (void)CalcGrownTableVolume(species, age, quint16(age + 10), cls, origin, part, density / 10.0, height / 10.0);
    (void)GetTableBonitet(species, origin, age, height / 10.0);
    (void)GetTableBonitetByCode(qint16(code), origin, age, height / 10.0);
    (void)GrowthTableHasCode(qint16(code));
    (void)CalcVolumeWithBranches(code, origin, quint8(height), 1, part, age);
    (void)CalcVolumeWithBranches(code, origin, quint8(height), 2, part, age);
    // The type is read from the first field of the first row, whatever that field is named.
    const quint16 type = quint16(table.rowCount() > 0 ? table.integer(0, table.fields().value(0)) : 0);
    (void)GetHabitatAttrValue(type, QStringLiteral("BOGAT"), part);
    (void)GetHabitatAttrValue2(type, QStringLiteral("VLAGA"), part);
    (void)GetHabitatAttrText(type, QStringLiteral("RELEF"));
    (void)IsHabitatAttrAllowed(type, QStringLiteral("SKALA"), part);
    (void)GetMechanizationValue(type, QStringLiteral("MEHAN"), part);
    (void)GetMechanizationText(type, QStringLiteral("MEHAN"));
    (void)IsMechanizationAllowed(type, QStringLiteral("MEHAN"), part);
    (void)GetGoPPRange(type, cls + 1);
    return 0;
}
