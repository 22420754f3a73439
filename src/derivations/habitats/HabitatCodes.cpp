/*
 * Maps habitat codes typed with Cyrillic look-alike letters to their Latin spelling, then finds
 * the matching entry in the "mesto" nomenclature group, with the same mapping applied to both
 * sides of the comparison.
 */
#include "derivations/habitats/HabitatCodes.h"

#include "core/nomenclature/MainNomenclature.h"

namespace {

// Cyrillic capitals and small letters with a Latin twin, and the twins.
const QString kCyrillic = QStringLiteral("АВЕКМНОРСТХаеорсух");
// Each letter of kCyrillic pairs with the letter at the same index here, so the two strings must
// keep the same length and order.
const QString kLatin = QStringLiteral("ABEKMHOPCTXaeopcyx");

} // namespace

QString latinLookalikes(const QString &code)
{
    QString result = code;
    for (QChar &c : result) {
        const qsizetype k = kCyrillic.indexOf(c);
        if (k >= 0)
            c = kLatin.at(k);
    }
    return result;
}

quint16 habitatNameCode(const QString &code)
{
    if (code.isEmpty())
        return 0;
    const QString wanted = latinLookalikes(code);
    const QString group = QStringLiteral("mesto");
    for (const TNameRec &rec : NameRecs) {
        // Entries with code 0 are passed over, since 0 is the result that means no match.
        if (rec.TIP != group || rec.CODE == 0)
            continue;
        if (latinLookalikes(rec.ENT1) == wanted || latinLookalikes(rec.ENT2) == wanted
            || latinLookalikes(rec.EKRAN) == wanted)
            return rec.CODE;
    }
    return 0;
}
