#include "core/nomenclature/AssortmentPercents.h"

#include "core/app/UserMessages.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/record/Rounding.h"
#include "platform/DbfTable.h"

#include <QDir>

#include <algorithm>
#include <numeric>

QList<TSortRec> SortRecs;

namespace {

// amount × percent / 100 to the nearest integer, an exact half to the even neighbour.
qint64 shareOf(qint64 amount, qint64 percent)
{
    const qint64 x = amount * percent;
    qint64 q = x / 100;
    const qint64 r = x % 100;
    const qint64 twice = 2 * (r < 0 ? -r : r);
    if (twice > 100 || (twice == 100 && (q % 2 != 0)))
        q += r < 0 ? -1 : 1;
    return q;
}

// The class with the largest share among those that pass; the first of equal ones, or
// -1 when none passes.
template <class Pred>
int largestShare(const SortPercents &shares, Pred &&passes)
{
    int best = -1;
    for (int k = 0; k < 6; ++k) {
        if (passes(k) && (best < 0 || shares[k] > shares[best]))
            best = k;
    }
    return best;
}

int largestPercent(const SortPercents &percents, const SortPercents &shares, bool zeroSharesOnly)
{
    int best = -1;
    for (int k = 0; k < 6; ++k) {
        if (percents[k] <= 0 || (zeroSharesOnly && shares[k] != 0))
            continue;
        if (best < 0 || percents[k] > percents[best])
            best = k;
    }
    return best < 0 ? 0 : best;
}

} // namespace

bool LoadSortTable(const QString &folder)
{
    SortRecs.clear();
    DbfTable table;
    if (!openNomenclatureTable(table, tablesDirOrProgram(folder) + QStringLiteral("sort.dbf")))
        return false;
    const int vs = table.fieldIndex(u"VS");
    const int dv = table.fieldIndex(u"DV");
    const int vg = table.fieldIndex(u"VG");
    std::array<int, 6> s{};
    for (int k = 0; k < 6; ++k)
        s[k] = table.fieldIndex(QStringLiteral("S%1").arg(k + 1));
    // A row that cannot be read fails the load: percentages missing from a damaged
    // table would print wrong assortments without a word.
    const int records = table.recordCount();
    for (int r = 0; r < records; ++r) {
        const DbfRow row = table.row(r);
        if (!row.isValid()) {
            SortRecs.clear();
            showUnusableTable(table, unreadableRecordReason(r));
            return false;
        }
        if (row.isDeleted())
            continue;
        TSortRec rec;
        rec.VS = quint8(row.integer(vs));
        rec.DV = quint16(row.integer(dv));
        for (const QString &part : row.text(vg).split(u',')) {
            // Leading blanks are allowed ("1, 3"); a blank after the number, anything
            // else that is not a whole number, or a group outside 1..7 sets no flag.
            qsizetype start = 0;
            while (start < part.size() && part.at(start).isSpace())
                ++start;
            const QStringView digits = QStringView(part).mid(start);
            bool ok = false;
            const int group = digits.toInt(&ok);
            const bool blankAfter = std::any_of(digits.begin(), digits.end(), [](QChar c) { return c.isSpace(); });
            if (ok && !blankAfter && group >= 1 && group <= 7)
                rec.VG[group] = 1;
        }
        for (int k = 0; k < 6; ++k)
            rec.S[k] = qint32(row.integer(s[k]));
        SortRecs.append(rec);
    }
    return true;
}

void FreeSortTable()
{
    SortRecs.clear();
}

SortPercents GetSortPercents(quint8 vs, quint16 dv, quint8 forestGroup)
{
    if (forestGroup < 1 || forestGroup > 7)
        return {};
    for (const TSortRec &rec : SortRecs) {
        if (rec.VS == vs && rec.DV == dv && rec.VG[forestGroup] == 1)
            return rec.S;
    }
    return {};
}

SortPercents DistributeBySortPercents(quint16 amount, const SortPercents &percents)
{
    SortPercents shares{};
    const qint64 percentSum = std::accumulate(percents.begin(), percents.end(), qint64(0));
    if (percentSum == 0 || amount == 0)
        return shares;

    for (int k = 0; k < 6; ++k)
        shares[k] = RoundTo5(int(shareOf(amount, percents[k])));
    const qint64 total = std::accumulate(shares.begin(), shares.end(), qint64(0));

    // Steps of 5 towards the amount, as the stored printouts were made. The passes
    // cover as much of the difference as whole steps allow (at most 5).
    qint64 diff = qint64(amount) - total;
    const int step = diff > 0 ? 5 : -5;
    for (int pass = 0; pass < 5 && (diff >= 5 || diff <= -5); ++pass) {
        diff -= step;
        bool zero = false;
        for (int k = 0; k < 6; ++k)
            zero = zero || (shares[k] == 0 && percents[k] > 0);
        if (total <= 0)
            continue;
        if (!zero) {
            const int c = largestShare(shares, [&](int k) { return percents[k] > 0; });
            if (c < 0)
                continue;
            if (step > 0)
                shares[c] += 5;
            else
                shares[c] = shares[c] < 5 ? 0 : shares[c] - 5;
        } else if (step > 0) {
            shares[largestPercent(percents, shares, true)] += 5;
        } else {
            int c = largestShare(shares, [&](int k) { return shares[k] > 0 && percents[k] > 0; });
            if (c < 0)
                c = 0;
            shares[c] -= 5;
        }
    }

    if (std::all_of(shares.begin(), shares.end(), [](qint32 s) { return s == 0; })) {
        shares[largestPercent(percents, shares, false)] = amount;
        return shares;
    }

    // Whatever whole steps could not place (a remainder below 5, more than five steps,
    // or a share that could not give its 5) goes to the largest shares, so that the
    // six always add up to the amount.
    qint64 rest = qint64(amount) - std::accumulate(shares.begin(), shares.end(), qint64(0));
    while (rest != 0) {
        const int c = largestShare(shares, [&](int k) { return rest > 0 ? percents[k] > 0 : shares[k] > 0; });
        const int target = c >= 0 ? c : largestPercent(percents, shares, false);
        const qint64 change = rest > 0 ? rest : -qMin<qint64>(-rest, shares[target]);
        shares[target] += qint32(change);
        rest -= change;
    }
    return shares;
}
