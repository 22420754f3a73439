/*
 * Builds what the names help lists for a description field and where its cursor starts.
 * namesHelpQuery turns a field name and its nomenclature group into a source, a group type and a
 * code filter. Natura and protected-site groups read their own tables. Site fields are narrowed by
 * the habitat attributes of the site type, and the mechanisation field by the soil. namesHelpRows
 * applies that query to the name records. namesHelpCurrentRow then picks the starting row from
 * those rows and the field's current text.
 */
#include "editor/names/NamesHelp.h"

#include "core/nomenclature/SideNomenclatures.h"
#include "core/record/DamageTexts.h"
#include "core/taxation/SiteLookups.h"

namespace {

// Group numbers that change the behaviour below; all other groups take the generic path.
constexpr int kGroupDamages = 33;
constexpr int kGroupOrigins = 44;
constexpr int kGroupNatura = 40;
constexpr int kGroupProSites = 41;

// The site fields whose list follows the habitat type of the site type, and the
// attribute each asks for.
struct SiteAttribute {
    const char16_t *field;
    const char16_t *attribute;
};
// Field and attribute pairs; a listed field takes its codes from this attribute of the site type's
// habitat.
const SiteAttribute kSiteAttributes[] = {
    {u"editOBLAST", u"PODOBLAST"}, {u"editBOGAT", u"BOGAT"},   {u"editVLAGA", u"VLAGA"},
    {u"editEROZTIP1", u"EROZIA"},  {u"editDYLBO", u"DYLBO"},   {u"editRELEF", u"RELEF"},
    {u"editPLYTN", u"PLYTN"},      {u"editKAMEN", u"KAMENL"},  {u"editPOCHVA", u"POCHVA"},
    {u"editPODPOIAS", u"PODPOIAS"},
};

constexpr quint16 kSoilWithBedrockList = 24;

} // namespace

// The Natura and protected-site groups return at once with only the source set. Everything else
// uses the Names source with a type taken from NameGroups.
NamesHelpQuery namesHelpQuery(const QString &fieldName, int group, const QString &siteTypeText,
                              const QString &soilText)
{
    NamesHelpQuery query;
    query.group = group;
    if (group == kGroupNatura) {
        query.source = NamesHelpQuery::Source::NaturaZones;
        return query;
    }
    if (group == kGroupProSites) {
        query.source = NamesHelpQuery::Source::ProSites;
        return query;
    }
    // A group outside 1..kNameGroupCount leaves the type empty, so namesHelpRows returns no rows.
    if (group >= 1 && group <= kNameGroupCount)
        query.tip = NameGroups[size_t(group)].TIP;
    if (query.tip == u"vs")
        query.codeAbove = 100;

    const auto siteAttributeList = [&](const QString &attribute) {
        return BuildCodeFilter(GetHabitatAttrText(NameTextToCode(QStringLiteral("tm"), siteTypeText), attribute));
    };
    // The site-attribute cases apply only once a site type is filled in; the first matching field
    // wins and returns.
    if (!siteTypeText.isEmpty()) {
        for (const SiteAttribute &site : kSiteAttributes) {
            if (fieldName == site.field) {
                query.codes = siteAttributeList(QString::fromUtf16(site.attribute));
                return query;
            }
        }
        // The second erosion field always lists code 8 alone, whatever the site type.
        if (fieldName == u"editEROZTIP2") {
            query.codes.kind = CodeFilter::Kind::Listed;
            query.codes.codes = {8};
            return query;
        }
        // The bedrock field is narrowed only for one soil code; for other soils it falls through
        // to the unfiltered group.
        if (fieldName == u"editOSN_SKALA" && NameTextToCode(QStringLiteral("pt"), soilText) == kSoilWithBedrockList) {
            query.codes = siteAttributeList(QStringLiteral("OSN_SKALA"));
            return query;
        }
    }
    // Not tied to the site type: with any soil text, the mechanisation field lists what that
    // soil's MEHAN entry allows.
    if (fieldName == u"editMEH_SYS" && !soilText.isEmpty()) {
        query.codes = BuildCodeFilter(
            GetMechanizationText(NameTextToCode(QStringLiteral("pt"), soilText), QStringLiteral("MEHAN")));
    }
    return query;
}

QList<NamesHelpRow> namesHelpRows(const NamesHelpQuery &query)
{
    QList<NamesHelpRow> rows;
    switch (query.source) {
    case NamesHelpQuery::Source::NaturaZones:
        for (const TNaturaZone &zone : NaturaZonesTable)
            rows.append({zone.CODE, zone.ENT1, zone.ENT2, zone.EKRAN, zone.PRINT});
        return rows;
    case NamesHelpQuery::Source::ProSites:
        for (const TProSites &site : ProSites)
            rows.append({site.CODE, site.ENT1, site.ENT2, site.EKRAN, site.PRINT});
        return rows;
    case NamesHelpQuery::Source::Names:
        break;
    }
    // A Names query without a type yields an empty list.
    if (query.tip.isEmpty())
        return rows;
    for (const TNameRec &rec : NameRecs) {
        // With the default codeAbove of 0, only positive codes pass; for the "vs" type, only codes
        // over 100 pass.
        if (rec.TIP == query.tip && rec.CODE > query.codeAbove && query.codes.accepts(rec.CODE))
            rows.append({rec.CODE, rec.ENT1, rec.ENT2, rec.EKRAN, rec.PRINT});
    }
    return rows;
}

int namesHelpCurrentRow(const QList<NamesHelpRow> &rows, int group, const QString &text)
{
    if (text.isEmpty())
        return 0;
    const auto firstRow = [&rows](auto matches) -> int {
        for (int i = 0; i < rows.size(); ++i) {
            if (matches(rows[i]))
                return i;
        }
        return -1;
    };
    // The screen-text match is the default; when nothing matches, qMax turns -1 into row 0.
    int current = qMax(0, firstRow([&text](const NamesHelpRow &row) { return row.ekran == text; }));
    // For damages, the text is mapped to its damage type code and then to that kind's ent2; the
    // first row of that kind overrides the screen-text match.
    if (group == kGroupDamages) {
        const QString kind = NameCodeToEnt2(QStringLiteral("pov"), GetDamageTypeCodeFromText(text));
        const int found = firstRow([&kind](const NamesHelpRow &row) { return row.ent2 == kind; });
        if (found >= 0)
            current = found;
    } else if (group == kGroupOrigins) {
        const int found = firstRow([&text](const NamesHelpRow &row) { return row.ent1 == text; });
        if (found >= 0)
            current = found;
    }
    return current;
}
