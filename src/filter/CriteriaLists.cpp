/*
 * Builds the texts and code sets that the search form's criteria lists show. Nomenclature entries
 * of a group become display texts in one of three styles, either all of a group in table order or
 * one code at a time. presentCodes and presentCodesOfLists walk the records through a
 * PresentCodeMarks, which sets one bit per code in each list and then reads the bits back in
 * ascending order. sortListItems orders the finished texts by Bulgarian collation.
 */
#include "filter/CriteriaLists.h"

#include "core/nomenclature/MainNomenclature.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <bitset>

namespace {

// Any value the switch does not return for, Print included, falls through to PRINT.
QString entryText(const TNameRec &rec, ListText text)
{
    switch (text) {
    case ListText::Ekran:
        return rec.EKRAN;
    case ListText::CodeAndPrint:
        return QStringLiteral("(%1) %2").arg(rec.CODE).arg(rec.PRINT);
    case ListText::Print:
        break;
    }
    return rec.PRINT;
}

} // namespace

QStringList nomenclatureListItems(const QString &group, ListText text, bool (*accept)(const TNameRec &))
{
    QStringList items;
    // Entries come out in NameRecs order; code 0 is left out whatever accept says.
    for (const TNameRec &rec : NameRecs) {
        if (rec.TIP == group && rec.CODE != 0 && (!accept || accept(rec)))
            items.append(entryText(rec, text));
    }
    return items;
}

QString nomenclatureItemText(const QString &group, uint16_t code, ListText text)
{
    switch (text) {
    case ListText::Ekran:
        return NameCodeToEkran(group, code);
    case ListText::CodeAndPrint:
        return QStringLiteral("(%1) %2").arg(code).arg(NameCodeToPrint(group, code));
    case ListText::Print:
        break;
    }
    return NameCodeToPrint(group, code);
}

QList<uint16_t> presentCodes(std::span<const TPodotdelRec> records, std::initializer_list<CodeField> fields)
{
    // The fields are copied into one vector, so the single list's result is the only element of
    // the answer.
    return presentCodesOfLists(records, {std::vector<CodeField>(fields)}).front();
}

std::vector<QList<uint16_t>> presentCodesOfLists(std::span<const TPodotdelRec> records,
                                                 const std::vector<std::vector<CodeField>> &lists)
{
    // One bitset of 65536 bits per list covers every uint16_t code, so marking never needs a
    // bounds check.
    PresentCodeMarks marks(lists);
    for (const TPodotdelRec &record : records)
        marks.mark(record);
    return marks.codes();
}

PresentCodeMarks::PresentCodeMarks(std::vector<std::vector<CodeField>> lists)
    : lists_(std::move(lists)), present_(lists_.size())
{
}

std::vector<QList<uint16_t>> PresentCodeMarks::codes() const
{
    std::vector<QList<uint16_t>> codes(lists_.size());
    for (size_t list = 0; list < lists_.size(); ++list) {
        // Starting at 1 drops code 0, the unset value, even though mark sets bit 0 for every empty
        // field; fields holding 0, 5, 5 and 3 give [3, 5].
        for (size_t code = 1; code < present_[list].size(); ++code) {
            if (present_[list].test(code))
                codes[list].append(uint16_t(code));
        }
    }
    return codes;
}

void sortListItems(QStringList &items)
{
    // stable_sort keeps texts that the collator ranks equal in the order they came in.
    QCollator collator(QLocale(QLocale::Bulgarian, QLocale::Bulgaria));
    std::stable_sort(items.begin(), items.end(),
                     [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
}
