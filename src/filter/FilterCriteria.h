#pragma once

#include <QSet>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Look-ups the predicate would otherwise repeat for every record: built once per search.
struct FilterLookups {
    // P3 of each species code ("dv"): 1 conifers, 2 broadleaves.
    std::vector<int16_t> speciesGroup;
    // The subcompartments (compartment, name) that hold the property number sought.
    QSet<std::pair<int, QString>> imotHolders;
};

// The criteria of one search; every field 0 / false / empty means "not set". Coded
// fields are 16 bits wide whatever the record's field, so a code never wraps.
struct TFilterCriteria {
    // Kinds of the comparisons: area, stock, intensity and altitude.
    enum Kind : uint8_t { Maximum = 0, Minimum = 1, Equal = 2, Range = 3, NoKind = 0xFF };

    uint8_t AREA_MODE = 0; // 0 timber-producing, 1 all, 2 forested, 3 forested + dwarf pine, 4 unforested
    uint16_t SK = 0;
    uint16_t VG = 0;
    uint16_t VGG = 0;
    uint16_t SECHN = 0;
    uint16_t SECHN2 = 0;
    uint16_t NASOKA = 0;
    uint16_t PP = 0;
    uint16_t VP = 0;
    uint16_t VN = 0; // 100: no dominant species
    uint16_t SOB = 0; // 100 and 101: the two combined ownership groups
    uint16_t GTU = 0;
    uint16_t ZEM = 0;
    uint16_t OBS = 0;
    uint16_t MESTO = 0;
    uint16_t MESTOOBIT = 0;
    uint16_t FONDOVA = 0;
    uint16_t SKLOP = 0;
    uint16_t KLUP = 0;
    uint16_t NATURA = 0;
    uint16_t ZM = 0;
    uint32_t AREA = 0; // tenths of a hectare
    uint8_t AREA_KIND = 0;
    uint32_t ZAPAS = 0; // m³
    uint8_t ZAPAS_KIND = 0;
    bool LEADING = false;
    uint16_t DRV = 0;
    uint16_t PR = 0;
    uint16_t UCH = 0;
    uint16_t B = 0;
    uint16_t PYL = 0;
    uint16_t POV = 0; // 101 undamaged, 102 damaged
    uint16_t AGE = 0;
    uint8_t AGE_KIND = 0; // 0 below, 1 above, 2 equal
    uint16_t ETAJ = 0; // 1 overstorey, 2 storey 1, 3 storey 2 and lower, 4 single trees
    uint16_t BS_DRV = 0;
    uint16_t BS_UCH = 0;
    uint16_t BS_B = 0;
    std::array<uint16_t, 10> PREDN{};
    uint8_t PREDN_COUNT = 0;
    uint8_t PREDN_MODE = 0; // 0 all purposes, 1 leading, 2 non-leading
    bool PREDN_INVERSE = false;
    std::array<uint16_t, 9> SECH{};
    uint8_t SECH_COUNT = 0;
    uint16_t PRC = 0;
    uint8_t PRC_KIND = 0;
    bool BEZ_POLZV = false;
    uint16_t SYSTOIANIE = 0;
    uint16_t STROEJ = 0;
    uint16_t NELES_FROM = 0;
    uint16_t NELES_TO = 0;
    uint8_t NELES_KIND = NoKind;
    uint16_t NADM_VIS_FROM = 0;
    uint16_t NADM_VIS_TO = 0;
    uint8_t NADM_VIS_KIND = 0;
    uint16_t NAKLON_FROM = 0;
    uint16_t NAKLON_TO = 0;
    uint8_t NAKLON_KIND = NoKind;
    uint16_t IZLOJENIE = 0;
    uint16_t RELEF = 0;
    uint16_t POCHVA = 0;
    uint16_t OSN_SKALA = 0;
    uint16_t OBLAST = 0;
    uint16_t BOGAT = 0;
    uint16_t VLAGA = 0;
    uint16_t DYLBO = 0;
    uint16_t PLYTN = 0;
    uint16_t KAMEN = 0;
    uint16_t MEH_SYS = 0;
    uint16_t PODPOIAS = 0;
    uint16_t PASHA = 0;
    bool MARKED = false;
    bool NOVOUSTOENA = false;
    bool GR_STROEJ = false;
    bool LESFOND = false;
    uint16_t EROZ_ST = 0;
    uint16_t EROZTIP = 0;
    QString IMOT; // property number, at most 255 characters

    // Filled by PrepareFilterLookups; without it the predicate asks the tables itself.
    std::shared_ptr<const FilterLookups> lookups;
};
