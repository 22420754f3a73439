/*
 * Answers site look-ups from three loaded tables: a habitat-type row keyed by TMID, a soil row
 * keyed by PTID and a region row keyed by GOID. Each attribute maps to one or two text fields of
 * its row, and the joined text lists the admissible numbers that admits tests a value against. The
 * Value functions keep the caller's present value when the matching Allowed check admits it, and
 * otherwise fall back to the single number the row proposes. GetGoPPRange packs a sub-belt's
 * altitude range into one 32-bit number.
 */
#include "core/taxation/SiteLookups.h"

#include "core/taxation/TaxTables.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Pairs an attribute name with the one or two table fields that hold its admissible values;
// several names differ from their fields, e.g. PLYTN reads PLYTNOST1 and PLYTNOST2.
struct AttributeFields {
    QString attribute;
    QString first;
    QString second; // empty for an attribute of one field
};

const QList<AttributeFields> &habitatAttributes()
{
    static const QList<AttributeFields> attributes = {
        {u"OBLAST"_s, u"OBLAST"_s, {}},
        {u"PODOBLAST"_s, u"PODOBLAST"_s, {}},
        {u"BOGAT"_s, u"BOGAT1"_s, u"BOGAT2"_s},
        {u"VLAGA"_s, u"VLAGA1"_s, u"VLAGA2"_s},
        {u"EROZIA"_s, u"EROZIA"_s, {}},
        {u"DYLBO"_s, u"DYLBO1"_s, u"DYLBO2"_s},
        {u"RELEF"_s, u"RELEF1"_s, u"RELEF2"_s},
        {u"PLYTN"_s, u"PLYTNOST1"_s, u"PLYTNOST2"_s},
        {u"KAMENL"_s, u"KAMENL1"_s, u"KAMENL2"_s},
        {u"POCHVA"_s, u"POCHVA1"_s, u"POCHVA2"_s},
        {u"OSN_SKALA"_s, u"SKALA"_s, {}},
        {u"PODPOIAS"_s, u"PODPOYAS1"_s, u"PODPOYAS2"_s},
    };
    return attributes;
}

// A linear search of the twelve entries that returns a pointer into the static list; null for an
// unlisted attribute, which callers treat as nothing proposed and nothing admitted.
const AttributeFields *habitatFields(const QString &attribute)
{
    for (const AttributeFields &fields : habitatAttributes()) {
        if (fields.attribute == attribute)
            return &fields;
    }
    return nullptr;
}

const AttributeFields &mechanizationFields()
{
    static const AttributeFields fields = {u"MEHAN"_s, u"MEHAN1"_s, u"MEHAN2"_s};
    return fields;
}

// Only the first matching row counts when a key repeats; -1 when none matches, which includes a
// table that lacks the key field.
int firstRow(const TaxTable &table, const QString &keyField, quint16 code)
{
    const QList<int> rows = table.rowsWithInteger(keyField, code);
    return rows.isEmpty() ? -1 : rows.first();
}

// Joins both fields with a comma so admits reads them as one list, e.g. "3" and "5" give "3,5"; an
// empty first field gives the second alone.
QString admissibleText(const TaxTable &table, int row, const AttributeFields &fields)
{
    const QString first = table.text(row, fields.first);
    if (fields.second.isEmpty())
        return first;
    const QString second = table.text(row, fields.second);
    return first.isEmpty() ? second : first + u',' + second;
}

// A field proposes its value only when it holds exactly one whole number.
quint16 proposedValue(const QString &text)
{
    // Text such as "2,3" or "" is no whole number and so proposes 0.
    return quint16(TaxTable::wholeNumber(text).value_or(0));
}

std::optional<qint64> listItemNumber(QStringView item)
{
    // Leading blanks are skipped so that " 4" in "3, 4" still reads as 4.
    while (item.startsWith(u' '))
        item = item.mid(1);
    return TaxTable::wholeNumber(item);
}

bool admits(const QString &text, quint16 value)
{
    // The order of the tests matters: a text holding "всички" admits every value even if it also
    // holds "не", "не" anywhere then refuses all, and an empty text admits nothing.
    if (text.contains(u"всички"))
        return true;
    if (text.contains(u"не"))
        return false;
    if (text.isEmpty())
        return false;
    // Each comma-separated item is compared as a number, so "1,3" admits 3 but not 2.
    for (QStringView item : QStringView(text).split(u',')) {
        if (listItemNumber(item) == qint64(value))
            return true;
    }
    return false;
}

quint16 habitatValue(quint16 habitatType, const QString &attribute, quint16 present,
                     bool secondWhenFirstEmpty)
{
    const int row = firstRow(HabitatTypeTable, u"TMID"_s, habitatType);
    if (row < 0)
        return 0;
    // The proposed value comes from the first field alone unless secondWhenFirstEmpty lets an
    // empty first field fall through to the second.
    quint16 proposed = 0;
    if (const AttributeFields *fields = habitatFields(attribute)) {
        QString text = HabitatTypeTable.text(row, fields->first);
        if (secondWhenFirstEmpty && text.isEmpty())
            text = HabitatTypeTable.text(row, fields->second);
        proposed = proposedValue(text);
    }
    // A present 0 is passed over, so 0 always asks the row: for a row whose field holds "2" and a
    // present 4 that is not admitted, the answer is 2.
    if (present != 0 && IsHabitatAttrAllowed(habitatType, attribute, present))
        return present;
    return proposed;
}

} // namespace

bool HabitatTypeKnown(quint16 habitatType)
{
    return firstRow(HabitatTypeTable, u"TMID"_s, habitatType) >= 0;
}

bool MechanizationSoilKnown(quint16 soilType)
{
    return firstRow(MechanizationTable, u"PTID"_s, soilType) >= 0;
}

quint16 GetHabitatAttrValue(quint16 habitatType, const QString &attribute, quint16 present)
{
    return habitatValue(habitatType, attribute, present, false);
}

quint16 GetHabitatAttrValue2(quint16 habitatType, const QString &attribute, quint16 present)
{
    const bool secondWhenFirstEmpty = attribute == u"RELEF"_s || attribute == u"POCHVA"_s
                                      || attribute == u"PODPOIAS"_s;
    return habitatValue(habitatType, attribute, present, secondWhenFirstEmpty);
}

QString GetHabitatAttrText(quint16 habitatType, const QString &attribute)
{
    const int row = firstRow(HabitatTypeTable, u"TMID"_s, habitatType);
    const AttributeFields *fields = habitatFields(attribute);
    if (row < 0 || !fields)
        return QString();
    return admissibleText(HabitatTypeTable, row, *fields);
}

bool IsHabitatAttrAllowed(quint16 habitatType, const QString &attribute, quint16 value)
{
    return admits(GetHabitatAttrText(habitatType, attribute), value);
}

quint16 GetMechanizationValue(quint16 soilType, const QString &attribute, quint16 present)
{
    quint16 proposed = 0;
    const int row = firstRow(MechanizationTable, u"PTID"_s, soilType);
    // Only the MEHAN attribute proposes anything; any other name proposes 0 and is admitted
    // nowhere.
    if (row >= 0 && attribute == mechanizationFields().attribute)
        proposed = proposedValue(MechanizationTable.text(row, mechanizationFields().first));
    // Unlike the habitat look-up, an admissible 0 is an answer of its own.
    if (IsMechanizationAllowed(soilType, attribute, present))
        return present;
    return proposed;
}

QString GetMechanizationText(quint16 soilType, const QString &attribute)
{
    const int row = firstRow(MechanizationTable, u"PTID"_s, soilType);
    if (row < 0 || attribute != mechanizationFields().attribute)
        return QString();
    return admissibleText(MechanizationTable, row, mechanizationFields());
}

bool IsMechanizationAllowed(quint16 soilType, const QString &attribute, quint16 value)
{
    return admits(GetMechanizationText(soilType, attribute), value);
}

quint32 GetGoPPRange(quint16 region, int subBelt)
{
    // Upper 8000 with lower 0, i.e. 8000 × 65536 = 524288000, is the answer for a sub-belt outside
    // 1..10 or a region without a row.
    constexpr quint32 kNoLimit = 8000u * 65536u;
    if (subBelt <= 0 || subBelt > 10)
        return kNoLimit;
    const int row = firstRow(GoRegionTable, u"GOID"_s, region);
    if (row < 0)
        return kNoLimit;
    const QString range = GoRegionTable.text(row, u"PP"_s + QString::number(subBelt));
    // An empty field answers 0, which is kept apart from the no-limit answer above.
    if (range.isEmpty())
        return 0;
    // Text before the dash is the lower altitude and text after it the upper, e.g. "300-900" gives
    // 900 × 65536 + 300 = 58982700; without a dash "300" gets 8000 as its upper, and an unreadable
    // part reads as 0 below or 8000 above.
    const qsizetype dash = range.indexOf(u'-');
    const QStringView before = QStringView(range).left(dash < 0 ? range.size() : dash);
    const quint32 lower = quint32(TaxTable::wholeNumber(before).value_or(0));
    quint32 upper = 8000;
    if (dash >= 0)
        upper = quint32(TaxTable::wholeNumber(QStringView(range).mid(dash + 1)).value_or(8000));
    return upper * 65536u + lower;
}
