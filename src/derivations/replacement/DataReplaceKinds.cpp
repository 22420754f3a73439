/*
 * Holds the table of the replacement kinds and turns the values a kind offers into item texts and
 * back into codes. Kind numbers are 1-based indexes into kKinds. A kind's values come from a fixed
 * numeric range, the Natura list or the entries of a nomenclature group. dataReplaceCode accepts a
 * chosen text only if that same value list contains it. The field accessors read and write the
 * record's bytes at the kind's offset, low byte first for two-byte fields.
 */
#include "derivations/replacement/DataReplaceKinds.h"

#include "core/nomenclature/MainNomenclature.h"
#include "core/nomenclature/SideNomenclatures.h"

#include <QCollator>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

using Source = DataReplaceKind::Source;

// Supplies the last two members of an entry, the offset and the width, so the width always follows
// the member's declared size.
#define FIELD(name) static_cast<int>(offsetof(TPodotdelRec, name)), static_cast<int>(sizeof(TPodotdelRec::name))

// clang-format off
const DataReplaceKind kKinds[kDataReplaceKindCount] = {
    {"ГТУ",                      Source::Numbers, "гту",        FIELD(GTU)},
    {"Землище",                  Source::Numbers, "землище",    FIELD(ZEM)},
    {"Собственост",              Source::Group,   "sob",        FIELD(SOB)},
    {"Групи гори",               Source::Group,   "vg",         FIELD(VG)},
    {"Вид подотдел",             Source::Group,   "vp",         FIELD(VP)},
    {"Стопански клас",           Source::Group,   "sk",         FIELD(SK)},
    {"Територия",                Source::Group,   "fond",       FIELD(FONDOVA)},
    {"Склопеност",               Source::Numbers, "склопеност", FIELD(SKLOP)},
    {"Сортиментност",            Source::Group,   "sort",       FIELD(SORT)},
    {"Пожарна опасност",         Source::Group,   "pojar",      FIELD(POJAR)},
    {"Подпояс",                  Source::Group,   "pp",         FIELD(PODPOIAS)},
    {"Изложение",                Source::Group,   "iz",         FIELD(IZLOJENIE)},
    {"Релеф",                    Source::Group,   "cr",         FIELD(RELEF)},
    {"Месторастене",             Source::Group,   "tm",         FIELD(MESTO)},
    {"Строеж",                   Source::Group,   "stru",       FIELD(STROEJ)},
    {"Състояние",                Source::Group,   "sys",        FIELD(SYSTOIANIE)},
    {"Почва",                    Source::Group,   "pt",         FIELD(POCHVA)},
    {"Механичен състав",         Source::Group,   "ms",         FIELD(MEH_SYS)},
    {"Каменливост",              Source::Group,   "kam",        FIELD(KAMEN)},
    {"Плътност",                 Source::Group,   "pltn",       FIELD(PLYTN)},
    {"Дълбочина",                Source::Group,   "dlb",        FIELD(DYLBO)},
    {"Влажност",                 Source::Group,   "vlg",        FIELD(VLAGA)},
    {"Ерозия степен",            Source::Group,   "erost",      FIELD(EROZ_ST)},
    {"Основна скала",            Source::Group,   "os",         FIELD(OSN_SKALA)},
    {"Нелесопригодност",         Source::Numbers, "нелес",      FIELD(NELES)},
    {"Богатство",                Source::Group,   "ocb",        FIELD(BOGAT)},
    {"Паша",                     Source::Group,   "pas",        FIELD(PASHA)},
    {"Подобласт",                Source::Group,   "go",         FIELD(OBLAST)},
    {"Надморска височина",       Source::Numbers, "надморска",  FIELD(NADM_VIS)},
    {"Наклон",                   Source::Numbers, "наклон",     FIELD(NAKLON)},
    {"Насока на залесяване",     Source::Group,   "ns",         FIELD(NASOKA)},
    {"Попвоподготовка 1",        Source::Group,   "pcp",        FIELD(PP1)},
    {"Попвоподготовка 2",        Source::Group,   "pcp",        FIELD(PP2)},
    {"Местообитание",            Source::Group,   "mesto",      FIELD(MESTOOBIT)},
    {"Натура (зона 1)",          Source::Natura,  "натура",     FIELD(NATURA1)},
    {"Натура (зона 2)",          Source::Natura,  "натура",     FIELD(NATURA2)},
    {"Вид гори",                 Source::Group,   "vgg",        FIELD(VGG)},
    {"Насока на стопанисване 1", Source::Group,   "vsn",        FIELD(SECHN)},
    {"Насока на стопанисване 2", Source::Group,   "vsn",        FIELD(SECHN2)},
    {"Дървесен вид",             Source::Group,   "dv",         -1, 2},
};
// clang-format on

#undef FIELD

// Describes the values first, first+step, … (count of them), each zero-padded to digits.
struct NumberList {
    const char *name;
    int first, step, count, digits;
};

// For example, "надморска" gives 0000, 0050, … 2950 (60 values), and "нелес" gives 005 … 100.
const NumberList kNumberLists[] = {
    {"гту", 1, 1, 10, 2},    {"склопеност", 1, 1, 10, 2}, {"землище", 1, 1, 99, 2},
    {"нелес", 5, 5, 20, 3},  {"надморска", 0, 50, 60, 4}, {"наклон", 0, 1, 91, 2},
};

// Keeps nomenclature order and drops entries with code 0 or a PRINT shorter than two characters.
// Site types get their code in front, for example code 7 becomes "(  7) " + PRINT, so siteTypeCode
// can read the code back from the chosen text.
QStringList groupValues(const QString &group)
{
    QStringList values;
    const bool siteTypes = group == u"tm";
    for (const TNameRec &rec : NameRecs) {
        if (rec.TIP != group || rec.CODE == 0 || rec.PRINT.size() < 2)
            continue;
        values.append(siteTypes ? QString::asprintf("(%3d) ", rec.CODE) + rec.PRINT : rec.PRINT);
    }
    return values;
}

// The code in the parentheses of a site-type item: the text before the first ")"
// without its first character.
bool siteTypeCode(const QString &text, uint16_t &code)
{
    // A close of -1 (no ")") or 0 leaves no digits to read. For "(  7) x", close is 4 and mid(1,
    // 3) is "  7", which gives 7.
    const int close = text.indexOf(u')');
    if (close < 1)
        return false;
    bool ok = false;
    const int value = text.mid(1, close - 1).trimmed().toInt(&ok);
    // The range check keeps the value within uint16.
    if (!ok || value < 0 || value > 0xFFFF)
        return false;
    code = uint16_t(value);
    return true;
}

// Called here only after the kind was found valid.
QString upperCaption(int kind)
{
    return QString::fromUtf8(dataReplaceKind(kind)->caption).toUpper();
}

const QString kCaption = QStringLiteral("Промяна на данни");

} // namespace

const DataReplaceKind *dataReplaceKind(int kind)
{
    // For example, kind 40 gives kKinds[39], and 0 or 41 gives nullptr.
    return kind >= 1 && kind <= kDataReplaceKindCount ? &kKinds[kind - 1] : nullptr;
}

QStringList dataReplaceKindItems()
{
    // The leading "-" makes a combo index equal to the kind number.
    QStringList items{QStringLiteral("-")};
    for (const DataReplaceKind &k : kKinds)
        items.append(QString::fromUtf8(k.caption));
    return items;
}

QString dataReplaceSource(int kind)
{
    const DataReplaceKind *k = dataReplaceKind(kind);
    return k ? QString::fromUtf8(k->sourceName) : QString();
}

QStringList DataReplace_Values(const QString &source)
{
    // A name of a numeric list is generated, "натура" comes from the Natura list, and any other
    // name is taken as a group. A group without entries gives an empty list.
    for (const NumberList &list : kNumberLists) {
        if (source != QString::fromUtf8(list.name))
            continue;
        QStringList values;
        for (int i = 0; i < list.count; ++i)
            values.append(QStringLiteral("%1").arg(list.first + i * list.step, list.digits, 10, QLatin1Char('0')));
        return values;
    }
    if (source == u"натура")
        return GetNaturaEkranList();
    return groupValues(source);
}

QStringList dataReplaceValueItems(int kind, bool oldList)
{
    QStringList values = DataReplace_Values(dataReplaceSource(kind));
    // The sort compares without regard to case, and stable_sort keeps texts that compare equal in
    // source order. "-" and the empty value are added after sorting, so they stay at indices 0 and
    // 1, which dataReplaceCode relies on.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(values.begin(), values.end(),
                     [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    QStringList items{QStringLiteral("-"), QString::fromUtf8(oldList ? kEmptyOldValue : kEmptyNewValue)};
    items.append(values);
    return items;
}

bool dataReplaceCode(int kind, const DataReplaceChoice &choice, uint16_t &code, QString &error)
{
    // Reset first, so any failure hands back 0.
    code = 0;
    const DataReplaceKind *k = dataReplaceKind(kind);
    // Index 0 is "-", meaning nothing chosen.
    if (!k || choice.index <= 0) {
        error = QStringLiteral("Не е избрана стойност!");
        return false;
    }
    // Index 1 is the empty value: code 0 and success.
    if (choice.index == 1)
        return true;
    const QString source = QString::fromUtf8(k->sourceName);
    // The check uses the unsorted source list, so the items' order does not matter. A text the
    // kind does not offer fails here instead of becoming code 0.
    bool found = DataReplace_Values(source).contains(choice.text);
    if (found) {
        switch (k->source) {
        case Source::Numbers:
            // The text is the number itself, and toInt drops the padding ("0050" gives 50). found
            // follows toInt's success.
            code = uint16_t(choice.text.toInt(&found));
            break;
        case Source::Natura:
            code = NaturaTextToCode(choice.text);
            // A Natura text that converts to 0 counts as not found.
            found = code != 0;
            break;
        case Source::Group:
            // Site-type texts carry their code in the "(nnn)" prefix. Other group texts are looked
            // up by their PRINT.
            if (kind == kKindSiteType)
                found = siteTypeCode(choice.text, code);
            else
                code = NamePrintToCode(source, choice.text);
            // In both group cases a code of 0 counts as not found.
            found = found && code != 0;
            break;
        }
    }
    if (!found) {
        error = QStringLiteral("Не е открит код за стойност \"%1\" (%2)!").arg(choice.text, upperCaption(kind));
        // Cleared again so a code set before the failure does not leak to the caller.
        code = 0;
        return false;
    }
    return true;
}

QString checkDataReplace(int kind, const DataReplaceChoice &oldChoice, const DataReplaceChoice &newChoice)
{
    const DataReplaceKind *k = dataReplaceKind(kind);
    if (!k)
        return QStringLiteral("Не е избран вид данни!");
    if (oldChoice.index <= 0)
        return QStringLiteral("Не е избранa стара стойност!");
    if (newChoice.index <= 0)
        return QStringLiteral("Не е избранa нова стойност!");
    // Both lists hold the same values at the same indices, with item 1 the empty value in each, so
    // equal indices mean the same value.
    if (oldChoice.index == newChoice.index)
        return QStringLiteral("Изберете различни стойности за промяна!");
    // The old choice is converted first, and the first failure's message is the one returned.
    for (const DataReplaceChoice *choice : {&oldChoice, &newChoice}) {
        uint16_t code = 0;
        QString error;
        if (!dataReplaceCode(kind, *choice, code, error))
            return error;
        // For example, a value with code 300 is refused for a one-byte field.
        if (k->width == 1 && code > 0xFF)
            return QStringLiteral("Стойността \"%1\" има код %2, който не може да бъде записан в данните за %3 "
                                  "(допустими са кодове до 255)!")
                .arg(choice->text, QString::number(code), upperCaption(kind));
    }
    return {};
}

QString dataReplaceValueLabel(int kind, const DataReplaceChoice &choice, bool oldList)
{
    const QString plain = oldList ? QStringLiteral("Стара стойност") : QStringLiteral("Нова стойност");
    const DataReplaceKind *k = dataReplaceKind(kind);
    // Numeric and Natura kinds, as well as items 0 and 1, get the plain label. For a group value
    // the lookup error is ignored, and the code shows 0 if the lookup fails.
    if (!k || k->source != Source::Group || choice.index <= 1)
        return plain;
    uint16_t code = 0;
    QString error;
    dataReplaceCode(kind, choice, code, error);
    return plain + QStringLiteral(": код %1").arg(code);
}

uint16_t dataReplaceFieldValue(const TPodotdelRec &record, int kind)
{
    const DataReplaceKind *k = dataReplaceKind(kind);
    if (!k || k->offset < 0)
        return 0;
    // Two-byte fields are read low byte first.
    const auto *bytes = reinterpret_cast<const unsigned char *>(&record) + k->offset;
    return k->width == 1 ? uint16_t(bytes[0]) : uint16_t(bytes[0] | (bytes[1] << 8));
}

void setDataReplaceFieldValue(TPodotdelRec &record, int kind, uint16_t code)
{
    const DataReplaceKind *k = dataReplaceKind(kind);
    if (!k || k->offset < 0)
        return;
    auto *bytes = reinterpret_cast<unsigned char *>(&record) + k->offset;
    // One-byte fields take only the low byte. Both callers shown refuse codes above 255 for such
    // fields before writing.
    bytes[0] = uint8_t(code & 0xFF);
    if (k->width == 2)
        bytes[1] = uint8_t(code >> 8);
}
