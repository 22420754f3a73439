/*
 * Holds the fixed table of search-form criteria and two ways to reach it. Each CriterionRow ties a
 * widget name to its label, grid column and row, and kind. Rows with a comparison choice add a
 * second widget in kindName. List rows also say where their entries come from (a nomenclature
 * group, a '|'-separated items string, or another ListSource) and how the chosen entry becomes a
 * value. Most rows name the TFilterCriteria member they fill and the text piece used to describe
 * the choice. Table order differs from on-form order.
 */
#include "filter/forms/FilterCriteriaTable.h"

#include <cstring>
#include <type_traits>

namespace {

using K = CriterionKind;
using S = ListSource;
using V = ListValue;
using C = TFilterCriteria;

// The record is packed: the field is copied byte-wise, never read through a typed pointer.
template <auto Member>
uint16_t codeOf(const TPodotdelRec &record)
{
    // record is const, so record.*Member is a const lvalue and decltype yields a const reference.
    // remove_cvref_t strips this to the field's plain type, so value can be written.
    std::remove_cvref_t<decltype(record.*Member)> value;
    // memcpy makes no alignment demand, so a field at an odd offset inside the packed record is
    // read correctly. Exactly sizeof of the field's own type is copied.
    std::memcpy(&value, &(record.*Member), sizeof value);
    // The value is converted to uint16_t on return. A one-byte code widens unchanged, and a field
    // wider than 16 bits would keep only its low bits. Rows pass these instantiations as
    // .presence, and the natura row also as .presence2. Each row thus reads its own record field
    // through a plain function that carries no state.
    return value;
}

// Holds ten decimal steps from 0.1 to 1.0 in the same '|'-separated form as the rows' items
// strings. It matches the density list of cbSKLOP without that list's first entry.
constexpr const char16_t *kTenths = u"0.1|0.2|0.3|0.4|0.5|0.6|0.7|0.8|0.9|1.0";

// clang-format off
const CriterionRow kRows[] = {
    {.kind = K::List, .name = "cbSK", .kindName = nullptr, .label = u"стопански клас", .column = 0, .row = 0,
     .group = u"sk", .source = S::Nomenclature, .value = V::PrintCode, .sort = SortFull | SortNarrowed,
     .field = &C::SK, .piece = u"стопански клас: ", .unique = 1, .presence = codeOf<&TPodotdelRec::SK>},
    {.kind = K::List, .name = "cbVGG", .kindName = nullptr, .label = u"вид гора", .column = 0, .row = 3,
     .group = u"vgg", .source = S::Nomenclature, .value = V::PrintCode,
     .field = &C::VGG, .piece = u"вид гора: ", .unique = 3, .presence = codeOf<&TPodotdelRec::VGG>},
    {.kind = K::List, .name = "cbGTU", .kindName = nullptr, .label = u"гсу", .column = 0, .row = 6,
     .items = u"всички|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|19|20", .value = V::Number,
     .field = &C::GTU, .piece = u"гсу: ", .unique = 5, .presence = codeOf<&TPodotdelRec::GTU>},
    {.kind = K::List, .name = "cbSOB", .kindName = nullptr, .label = u"собственост", .column = 0, .row = 5,
     .group = u"sob", .source = S::Nomenclature, .value = V::PrintCode,
     .field = &C::SOB, .unique = 4, .presence = codeOf<&TPodotdelRec::SOB>},
    {.kind = K::List, .name = "cbVP", .kindName = nullptr, .label = u"вид подотдел", .column = 0, .row = 1,
     .group = u"vp", .source = S::Nomenclature, .value = V::PrintCode, .sort = SortNarrowed,
     .field = &C::VP, .piece = u"вид подотдел: ", .unique = 2, .presence = codeOf<&TPodotdelRec::VP>},
    {.kind = K::List, .name = "cbVG", .kindName = nullptr, .label = u"група гори", .column = 0, .row = 2,
     .group = u"vg", .source = S::Nomenclature, .value = V::PrintCode,
     .field = &C::VG, .piece = u"група гори: ", .unique = 3, .presence = codeOf<&TPodotdelRec::VG>},
    {.kind = K::List, .name = "cbVN", .kindName = nullptr, .label = u"вид насаждение", .column = 0, .row = 4,
     .group = u"vn", .source = S::Nomenclature, .value = V::StandKind,
     .field = &C::VN, .piece = u"вид насаждение: "},
    {.kind = K::List, .name = "cbZEM", .kindName = nullptr, .label = u"землище", .column = 0, .row = 7,
     .source = S::Zem, .value = V::LeadingNumber, .field = &C::ZEM, .piece = u"землище: "},
    {.kind = K::List, .name = "cbOBSHTINA", .kindName = nullptr, .label = u"община", .column = 0, .row = 8,
     .source = S::Obs, .value = V::LeadingNumber, .field = &C::OBS, .piece = u"община: "},
    {.kind = K::Purposes, .name = "editPREDN1", .kindName = nullptr, .label = u"функции", .column = -1, .row = 0},
    {.kind = K::List, .name = "cbMESTORAST", .kindName = nullptr, .label = u"месторастене", .column = 0, .row = 12,
     .group = u"tm", .source = S::Nomenclature, .text = ListText::CodeAndPrint, .value = V::ParenNumber,
     .field = &C::MESTO, .piece = u"месторастене: ", .unique = 6, .presence = codeOf<&TPodotdelRec::MESTO>},
    {.kind = K::List, .name = "cbMESTOOB", .kindName = nullptr, .label = u"местообитание", .column = 0, .row = 13,
     .group = u"mesto", .source = S::Nomenclature, .text = ListText::Ekran, .value = V::TextCode,
     .field = &C::MESTOOBIT, .piece = u"местообитание: ", .unique = 14, .presence = codeOf<&TPodotdelRec::MESTOOBIT>},
    {.kind = K::List, .name = "cbNATURA", .kindName = nullptr, .label = u"зона натура", .column = 0, .row = 10,
     .source = S::Natura, .value = V::NaturaCode, .field = &C::NATURA, .piece = u"зона натура: ", .unique = 7,
     .presence = codeOf<&TPodotdelRec::NATURA1>, .presence2 = codeOf<&TPodotdelRec::NATURA2>},
    {.kind = K::List, .name = "cbFONDOVA", .kindName = nullptr, .label = u"територии", .column = 0, .row = 9,
     .group = u"fond", .source = S::Nomenclature, .value = V::PrintCode,
     .field = &C::FONDOVA, .piece = u"територия: ", .unique = 15, .presence = codeOf<&TPodotdelRec::FONDOVA>},
    {.kind = K::Area, .name = "editAREA", .kindName = "cbAREATYPE", .label = u"площ", .column = 0, .row = 16,
     .items = u"максимална|минимална|равна на", .piece = u"площ", .piece2 = u"площ", .unit = u"ха"},
    {.kind = K::Stock, .name = "editZAPAS", .kindName = "cbZAPASTYPE", .label = u"запас", .column = 0, .row = 17,
     .items = u"максимален|минимален|равен на", .piece = u"запас", .piece2 = u"запас", .unit = u"м.куб"},
    {.kind = K::List, .name = "cbSKLOP", .kindName = nullptr, .label = u"склопеност", .column = 0, .row = 14,
     .items = u"всички|0.1|0.2|0.3|0.4|0.5|0.6|0.7|0.8|0.9|1.0", .field = &C::SKLOP, .piece = u"склопеност: "},
    {.kind = K::List, .name = "cbKLUP", .kindName = nullptr, .label = u"клупиране", .column = 0, .row = 15,
     .items = u"всички|Пълно клупиране|Комбиниран метод|Битерлих|BDq метод|Кръстанов",
     .field = &C::KLUP, .piece = u"клупиране: "},
    {.kind = K::Leading, .name = "chbDV1", .kindName = nullptr, .label = u"водещ", .column = 1, .row = 0,
     .flag = &C::LEADING, .piece = u"преобладаващ състав; "},
    {.kind = K::List, .name = "cbDV", .kindName = nullptr, .label = u"дървесен вид", .column = 1, .row = 1,
     .group = u"dv", .source = S::Nomenclature, .value = V::PrintCode, .sort = SortFull,
     .field = &C::DRV, .piece = u"дървесен вид: "},
    {.kind = K::List, .name = "cbPR", .kindName = nullptr, .label = u"произход", .column = 1, .row = 2,
     .group = u"pro", .source = S::Nomenclature, .text = ListText::Ekran, .items = u"-", .value = V::TextCode,
     .field = &C::PR, .piece = u"произход: "},
    {.kind = K::List, .name = "cbUCH", .kindName = nullptr, .label = u"участие", .column = 1, .row = 3,
     .items = u"-|1|2|3|4|5|6|7|8|9|10", .value = V::Number, .field = &C::UCH, .piece = u"участие: "},
    {.kind = K::List, .name = "cbBON", .kindName = nullptr, .label = u"бонитет", .column = 1, .row = 4,
     .items = u"-|1|2|3|4|5", .value = V::Number, .field = &C::B, .piece = u"бонитет: "},
    {.kind = K::List, .name = "cbPYLN", .kindName = nullptr, .label = u"пълнота", .column = 1, .row = 5,
     .items = u"-|0.1|0.2|0.3|0.4|0.5|0.6|0.7|0.8|0.9|1.0", .field = &C::PYL, .piece = u"пълнота: "},
    {.kind = K::Age, .name = "editAGE", .kindName = "cbAGETYPE", .label = u"възраст", .column = 1, .row = 6,
     .items = u"max|min|=", .piece = u"възраст", .piece2 = u"възраст", .unit = u"г."},
    {.kind = K::List, .name = "cbET", .kindName = nullptr, .label = u"етаж", .column = 1, .row = 7,
     .items = u"всички|надлес|етаж 1|етаж 2|единични", .field = &C::ETAJ, .piece = u"етаж: "},
    {.kind = K::List, .name = "cbPOV", .kindName = nullptr, .label = u"повреди", .column = 1, .row = 8,
     .group = u"pov", .source = S::Nomenclature, .items = u"всички|всички неповредени|всички повредени",
     .value = V::Damage, .field = &C::POV, .piece = u"повреди: "},
    {.kind = K::List, .name = "cbBS_DV", .kindName = nullptr, .label = u"(пс) дървесен вид", .column = 1, .row = 9,
     .group = u"dv", .source = S::Nomenclature, .value = V::PrintCode, .sort = SortFull,
     .field = &C::BS_DRV, .piece = u"пс дървесен вид: "},
    {.kind = K::List, .name = "cbBS_UCH", .kindName = nullptr, .label = u"(пс) участие", .column = 1, .row = 10,
     .items = u"-|1|2|3|4|5|6|7|8|9|10", .value = V::Number, .field = &C::BS_UCH, .piece = u"пс участие: "},
    {.kind = K::List, .name = "cbBS_BON", .kindName = nullptr, .label = u"(пс) бонитет", .column = 1, .row = 11,
     .items = u"-|1|2|3|4|5", .value = V::Number, .field = &C::BS_B, .piece = u"пс бонитет: "},
    {.kind = K::List, .name = "cbZALES", .kindName = nullptr, .label = u"насока на залесяване", .column = 1, .row = 14,
     .group = u"ns", .source = S::Nomenclature, .value = V::PrintCode,
     .field = &C::NASOKA, .piece = u"насока на залесяване: "},
    {.kind = K::List, .name = "cbPP", .kindName = nullptr, .label = u"почвоподготовка", .column = 1, .row = 15,
     .group = u"pcp", .source = S::Nomenclature, .value = V::PrintCode, .field = &C::PP, .piece = u"почвоподготовка: "},
    {.kind = K::List, .name = "cbVSN", .kindName = nullptr, .label = u"сеч насока 1", .column = 1, .row = 12,
     .group = u"vsn", .source = S::Nomenclature, .value = V::PrintCode,
     .field = &C::SECHN, .piece = u"насока на стопанисване: "},
    {.kind = K::List, .name = "cbVSN2", .kindName = nullptr, .label = u"сеч насока 2", .column = 1, .row = 13,
     .group = u"vsn", .source = S::Nomenclature, .value = V::PrintCode,
     .field = &C::SECHN2, .piece = u"втора насока на стопанисване: "},
    {.kind = K::Intensity, .name = "editSECH_PRC", .kindName = "cbSECH_PRC_TYPE", .label = u"сеч %", .column = 1, .row = 16,
     .items = u"max|min|=", .piece = u"сеч интензивност", .piece2 = u"интензивност сеч", .unit = u"%"},
    {.kind = K::Cuttings, .name = "editSECH1", .kindName = nullptr, .label = u"сеч ", .column = -1, .row = 1,
     .piece = u"вид сеч: "},
    {.kind = K::Flag, .name = "chbSECH_BEZ_POLZV", .kindName = nullptr, .label = u"без начислено ползване",
     .column = -1, .row = 1, .flag = &C::BEZ_POLZV, .piece = u"само сечи без начислено ползване; "},
    {.kind = K::List, .name = "cbSYSTOIANIE", .kindName = nullptr, .label = u"състояние", .column = 1, .row = 17,
     .group = u"sys", .source = S::Nomenclature, .value = V::PrintCode, .field = &C::SYSTOIANIE, .piece = u"състояние: "},
    {.kind = K::List, .name = "cbRELEF", .kindName = nullptr, .label = u"релеф", .column = 2, .row = 5,
     .group = u"cr", .source = S::Nomenclature, .value = V::PrintCode, .field = &C::RELEF, .piece = u"релеф: "},
    {.kind = K::List, .name = "cbPLYTNOST", .kindName = nullptr, .label = u"плътност", .column = 2, .row = 12,
     .group = u"pltn", .source = S::Nomenclature, .value = V::PrintCode, .field = &C::PLYTN, .piece = u"плътност: "},
    {.kind = K::List, .name = "cbPODPOYAS", .kindName = nullptr, .label = u"подпояс", .column = 2, .row = 1,
     .group = u"pp", .source = S::Nomenclature, .value = V::PrintCode,
     .field = &C::PODPOIAS, .piece = u"подпояс: ", .unique = 13, .presence = codeOf<&TPodotdelRec::PODPOIAS>},
    {.kind = K::Range, .name = "editNADVIS", .kindName = "cbNADVIS", .label = u"надм. височина", .column = 2, .row = 2,
     .items = u"макс.|мин.|равна|от-до", .field = &C::NADM_VIS_FROM, .field2 = &C::NADM_VIS_TO,
     .kindField = &C::NADM_VIS_KIND, .piece = u"надморска височина", .piece2 = u"максимална|минимална", .unit = u"m"},
    {.kind = K::List, .name = "cbPOCHVA", .kindName = nullptr, .label = u"почва", .column = 2, .row = 6,
     .group = u"pt", .source = S::Nomenclature, .value = V::PrintCode, .sort = SortNarrowed,
     .field = &C::POCHVA, .piece = u"почва: ", .unique = 9, .presence = codeOf<&TPodotdelRec::POCHVA>},
    {.kind = K::List, .name = "cbMEHSYS", .kindName = nullptr, .label = u"механ. състав", .column = 2, .row = 7,
     .group = u"ms", .source = S::Nomenclature, .value = V::PrintCode, .field = &C::MEH_SYS, .piece = u"механичен състав: "},
    {.kind = K::List, .name = "cbIZLOJ", .kindName = nullptr, .label = u"изложение", .column = 2, .row = 3,
     .group = u"iz", .source = S::Nomenclature, .value = V::PrintCode,
     .field = &C::IZLOJENIE, .piece = u"изложение: ", .unique = 8, .presence = codeOf<&TPodotdelRec::IZLOJENIE>},
    {.kind = K::Range, .name = "editNELES", .kindName = "cbNELES", .label = u"лесонепригодн.", .column = 2, .row = 14,
     .items = u"макс.|мин.|равна|от-до", .field = &C::NELES_FROM, .field2 = &C::NELES_TO, .kindField = &C::NELES_KIND,
     .piece = u"лесонепригодност", .piece2 = u"максимална|минимална", .unit = u"%", .cap = 100},
    {.kind = K::List, .name = "cbSKALA", .kindName = nullptr, .label = u"основна скала", .column = 2, .row = 8,
     .group = u"os", .source = S::Nomenclature, .value = V::PrintCode, .sort = SortNarrowed,
     .field = &C::OSN_SKALA, .piece = u"основна скала: ", .unique = 10, .presence = codeOf<&TPodotdelRec::OSN_SKALA>},
    {.kind = K::List, .name = "cbVLAGA", .kindName = nullptr, .label = u"влага", .column = 2, .row = 9,
     .group = u"vlg", .source = S::Nomenclature, .value = V::PrintCode,
     .field = &C::VLAGA, .piece = u"влага: ", .unique = 11, .presence = codeOf<&TPodotdelRec::VLAGA>},
    {.kind = K::List, .name = "cbPASHA", .kindName = nullptr, .label = u"паша", .column = 2, .row = 17,
     .group = u"pas", .items = u"всички|разрешена|забранена", .value = V::Grazing, .field = &C::PASHA, .piece = u"паша: "},
    {.kind = K::Range, .name = "editNAKLON", .kindName = "cbNAKLON", .label = u"наклон", .column = 2, .row = 4,
     .items = u"макс.|мин.|равен|от-до", .field = &C::NAKLON_FROM, .field2 = &C::NAKLON_TO, .kindField = &C::NAKLON_KIND,
     .piece = u"наклон", .piece2 = u"максимален|минимален", .unit = u"°", .cap = 90},
    {.kind = K::List, .name = "cbOBLAST", .kindName = nullptr, .label = u"област", .column = 2, .row = 0,
     .group = u"go", .source = S::Nomenclature, .value = V::PrintCode, .field = &C::OBLAST, .piece = u"област: "},
    {.kind = K::List, .name = "cbKAMENL", .kindName = nullptr, .label = u"каменливост", .column = 2, .row = 13,
     .group = u"kam", .source = S::Nomenclature, .value = V::PrintCode, .field = &C::KAMEN, .piece = u"каменливост: "},
    {.kind = K::Property, .name = "editIMOT", .kindName = nullptr, .label = u"имот номер", .column = 0, .row = 18,
     .piece = u"имот номер: "},
    {.kind = K::List, .name = "cbSTROEJ", .kindName = nullptr, .label = u"строеж", .column = 1, .row = 18,
     .group = u"stru", .source = S::Nomenclature, .value = V::PrintCode, .field = &C::STROEJ, .piece = u"строеж: "},
    {.kind = K::List, .name = "cbBOGAT", .kindName = nullptr, .label = u"богатство", .column = 2, .row = 11,
     .group = u"ocb", .source = S::Nomenclature, .value = V::PrintCode, .field = &C::BOGAT, .piece = u"богатство: "},
    {.kind = K::List, .name = "cbDYLBO", .kindName = nullptr, .label = u"дълбочина", .column = 2, .row = 10,
     .group = u"dlb", .source = S::Nomenclature, .value = V::PrintCode,
     .field = &C::DYLBO, .piece = u"дълбочина: ", .unique = 12, .presence = codeOf<&TPodotdelRec::DYLBO>},
    {.kind = K::List, .name = "cbEROZ_ST", .kindName = nullptr, .label = u"ерозия степен", .column = 2, .row = 15,
     .group = u"erost", .source = S::Nomenclature, .value = V::PrintCode, .field = &C::EROZ_ST},
    {.kind = K::List, .name = "cbEROZTIP", .kindName = nullptr, .label = u"ерозия вид", .column = 2, .row = 16,
     .group = u"ero", .source = S::Nomenclature, .value = V::PrintCode, .field = &C::EROZTIP, .piece = u"ерозия: "},
    {.kind = K::List, .name = "cbZMPZ", .kindName = nullptr, .label = u"защ.мест/пр.заб", .column = 0, .row = 11,
     .source = S::ProSites, .value = V::ProSiteCode, .field = &C::ZM},
    {.kind = K::Flag, .name = "chbNovoustoeni", .kindName = nullptr, .label = u"новоустроени", .column = -1, .row = 2,
     .flag = &C::NOVOUSTOENA, .piece = u"новоустроена гора; "},
    {.kind = K::Flag, .name = "chbGrStroej", .kindName = nullptr, .label = u"групов строеж", .column = -1, .row = 2,
     .flag = &C::GR_STROEJ, .piece = u"групов строеж; "},
    {.kind = K::Flag, .name = "chbLesfond", .kindName = nullptr, .label = u"лесфонд", .column = -1, .row = 2,
     .flag = &C::LESFOND, .piece = u"лесфонд; "},
    {.kind = K::Flag, .name = "chbMarkirani", .kindName = nullptr, .label = u"маркирани", .column = -1, .row = 3,
     .flag = &C::MARKED, .piece = u"маркирани данни; "},
};
// clang-format on

} // namespace

// Returns a view over the whole static table in declaration order. The span owns nothing and
// copies nothing. Rows and pointers taken from it stay valid for the program's lifetime, because
// kRows is a namespace-scope constant.
std::span<const CriterionRow> criterionRows()
{
    // The array converts to a span whose size is the row count, so adding or removing a table row
    // needs no change here.
    return kRows;
}

const CriterionRow *findCriterionRow(QStringView name)
{
    // Rows are tried in table order, so if two rows ever shared a name the earlier one would be
    // returned.
    for (const CriterionRow &row : kRows) {
        // row.name is a plain char string viewed as Latin-1 to compare with the UTF-16
        // QStringView. The comparison is exact and case-sensitive, so "cbsk" does not find "cbSK".
        if (QLatin1StringView(row.name) == name)
            return &row;
    }
    // nullptr tells the caller that no row carries the name, for example a widget without a
    // criterion behind it.
    return nullptr;
}
