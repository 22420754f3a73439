#pragma once

#include "filter/CriteriaLists.h"
#include "filter/FilterCriteria.h"

#include <span>

// One criterion of the search form: its control, where it sits, what its list holds,
// how the chosen item becomes the criterion and how the description names it. The
// rows are in the order in which the criteria are read and described.
enum class CriterionKind : uint8_t {
    List,       // a drop-down list
    Purposes,   // editPREDN1..10 with their mode
    Area,       // editAREA + cbAREATYPE
    Stock,      // editZAPAS + cbZAPASTYPE
    Leading,    // chbDV1
    Age,        // editAGE + cbAGETYPE
    Intensity,  // editSECH_PRC + cbSECH_PRC_TYPE
    Cuttings,   // editSECH1..9
    Range,      // altitude, unfit for forest, slope: edit + kind list
    Property,   // editIMOT
    Flag,       // a check box
};

// Where the items of a list come from.
enum class ListSource : uint8_t {
    Fixed,        // the items of the row
    Nomenclature, // "всички", then the group's entries
    Natura,       // "всички", then the zones
    Zem,          // the project's land areas
    Obs,          // their municipalities
    ProSites,     // the protected sites present in the project
};

// How a chosen item (never item 0) becomes the criterion's value.
enum class ListValue : uint8_t {
    ItemIndex,     // the item's index
    PrintCode,     // NamePrintToCode of the group
    TextCode,      // NameTextToCode of the group
    Number,        // the text read as a number
    LeadingNumber, // the number before the first blank
    ParenNumber,   // the number between "(" and ")"
    NaturaCode,
    ProSiteCode,
    StandKind,     // "без преобладание" is 100
    Damage,        // items 1 and 2 are 101 and 102
    Grazing,       // the nomenclature's code, else the item's index
};

// Sorting of a list: of the full list, of the list narrowed to the project's codes.
enum ListSort : uint8_t { Unsorted = 0, SortFull = 1, SortNarrowed = 2 };

struct CriterionRow {
    CriterionKind kind;
    const char *name;     // the list, edit or check box
    const char *kindName; // the kind list beside an edit
    const char16_t *label;
    // Where it sits in the criteria grid; column -1: in a row of its own.
    int column;
    int row;
    // Lists: the group, where the items come from and how they read.
    const char16_t *group = nullptr;
    ListSource source = ListSource::Fixed;
    ListText text = ListText::Print;
    // Fixed items (after them the group's entries), or the kinds of an edit; "|" apart.
    const char16_t *items = nullptr;
    ListValue value = ListValue::ItemIndex;
    uint8_t sort = Unsorted;
    // The criterion; edits with a second value or a kind field use the next two.
    uint16_t TFilterCriteria::*field = nullptr;
    uint16_t TFilterCriteria::*field2 = nullptr;
    uint8_t TFilterCriteria::*kindField = nullptr;
    bool TFilterCriteria::*flag = nullptr;
    // The description: the piece before the text (null: the text alone); for an edit
    // with kinds, the words before and after the kind and the unit after the value.
    const char16_t *piece = nullptr;
    const char16_t *piece2 = nullptr;
    const char16_t *unit = nullptr;
    // Narrowing to the project's codes: the FilterUnique flag (0 never) and the fields.
    int unique = 0;
    CodeField presence = nullptr;
    CodeField presence2 = nullptr;
    // The highest value an edit takes; 0 none.
    int cap = 0;
};

std::span<const CriterionRow> criterionRows();
const CriterionRow *findCriterionRow(QStringView name);
