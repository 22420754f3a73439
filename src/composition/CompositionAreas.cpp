/*
 * Splits a stand's area among its composition rows as whole amounts. SplitAreaByParticipation
 * gives each row its participation in tenths of the area, rounded, and settleShares pulls the
 * rounded shares back to the total. SplitAreaByStock first divides the area among storeys in
 * proportion to their stock, then among each storey's rows. Rows that get no area stay kEmpty.
 */
#include "composition/CompositionAreas.h"

#include "composition/ExactRounding.h"

#include <QList>

namespace {

struct Share {
    int row = 0; // 1..11
    int participation = 0;
    int area = 0;
};

// After this many passes the shares are left as they are, even if their sum still differs from the
// total.
constexpr int kCorrectionPasses = 6;

void settleShares(QList<Share> &shares, int total)
{
    const auto sum = [&shares] {
        int s = 0;
        for (const Share &share : shares)
            s += share.area;
        return s;
    };
    bool allEqual = true;
    for (const Share &share : shares)
        allEqual = allEqual && share.area == shares.first().area;

    int s = sum();
    for (int pass = 0; pass < kCorrectionPasses && s != total; ++pass) {
        if (s > total) {
            int d = s - total;
            // An excess is taken one unit at a time from the last share backwards, skipping shares
            // already at 0.
            for (qsizetype i = shares.size() - 1; i >= 0 && d > 0; --i) {
                if (shares[i].area > 0) {
                    --shares[i].area;
                    --d;
                }
            }
        } else {
            int d = total - s;
            const int first = shares.first().area;
            for (qsizetype i = 0; i < shares.size() && d > 0; ++i) {
                // A shortfall gives one unit to each share below the first share's area, or to
                // each share in turn when all started equal; five shares of 2 on area 7 round to 1
                // each, and the first two get the missing 2.
                if (allEqual || shares[i].area < first) {
                    ++shares[i].area;
                    --d;
                }
            }
        }
        s = sum();
    }
}

} // namespace

RowAreas SplitAreaByParticipation(const RowParticipations &participations, bool firstRowHasSpecies,
                                  int area)
{
    RowAreas areas;
    areas.fill(kEmpty);
    if (!firstRowHasSpecies || !hasValue(area))
        return areas;

    QList<Share> shares;
    int sum = 0;
    // Rows are taken until their participations sum to exactly 10, and later rows are ignored; a
    // sum that never reaches 10 gives no areas.
    for (int r = 1; r <= kCompositionRows && sum != 10; ++r) {
        const int p = participations[size_t(r - 1)];
        if (!hasValue(p))
            continue;
        shares.append({r, p, 0});
        sum += p;
    }
    if (sum != 10)
        return areas;
    // Two shares keep their row order; three and more go largest first, equal ones
    // in row order.
    if (shares.size() >= 3) {
        std::stable_sort(shares.begin(), shares.end(), [](const Share &a, const Share &b) {
            return a.participation > b.participation;
        });
    }
    // An area of 1 cannot be split, so it goes whole to the first share, which is the largest
    // after sorting.
    if (area == 1) {
        areas[size_t(shares.first().row - 1)] = 1;
        return areas;
    }
    for (Share &share : shares)
        share.area = int(roundHalfUp(qint64(share.participation) * area, 10));
    settleShares(shares, area);
    for (const Share &share : shares) {
        if (share.area > 0)
            areas[size_t(share.row - 1)] = share.area;
    }
    return areas;
}

RowAreas SplitAreaByStock(const Stand &stand)
{
    RowAreas areas;
    areas.fill(kEmpty);
    if (!stand.row(1).hasSpecies() || !hasValue(stand.area))
        return areas;
    const RowParticipations participations = participationsOf(stand);
    const StoreyNumbers storeys = ComputeStoreys(participations);
    const int k = StoreyCount(storeys);
    if (k == 0)
        return areas;
    if (k == 1)
        return SplitAreaByParticipation(participations, true, stand.area);

    std::array<qint64, kCompositionRows + 1> storeyStock{};
    qint64 totalStock = 0;
    for (int i = 0; i < kCompositionRows; ++i) {
        const int s = storeys[size_t(i)];
        if (s > 0 && hasValue(participations[size_t(i)])) {
            storeyStock[size_t(s)] += valueOf(stand.rows[size_t(i)].v);
            totalStock += valueOf(stand.rows[size_t(i)].v);
        }
    }
    std::array<qint64, kCompositionRows + 1> storeyArea{};
    qint64 given = 0;
    // Storey areas are rounded by stock share; with no stock at all each is 0, and the whole area
    // falls to storey 1 below.
    for (int s = 1; s <= k; ++s) {
        storeyArea[size_t(s)] = totalStock == 0
                                    ? 0
                                    : roundHalfEven(qint64(stand.area) * storeyStock[size_t(s)],
                                                    totalStock);
        given += storeyArea[size_t(s)];
    }
    // Whatever the rounding left over goes to storey 1.
    storeyArea[1] += stand.area - given;

    std::array<qint64, kCompositionRows> rowArea{};
    std::array<qint64, kCompositionRows + 1> storeyGiven{};
    for (int i = 0; i < kCompositionRows; ++i) {
        const int s = storeys[size_t(i)];
        const int p = valueOf(participations[size_t(i)]);
        if (s > 0 && p > 0 && valueOf(stand.rows[size_t(i)].v) > 0) {
            // A row's participation is taken of its storey's area: area 100 with storey stocks 300
            // and 100 gives storeys 75 and 25, and rows with participation 6 and 2 in storey 1 get
            // 45 and 15.
            rowArea[size_t(i)] = roundHalfEven(qint64(p) * storeyArea[size_t(s)], 10);
            storeyGiven[size_t(s)] += rowArea[size_t(i)];
        }
    }
    for (int s = 1; s <= k; ++s) {
        const qint64 left = storeyArea[size_t(s)] - storeyGiven[size_t(s)];
        // What the rows of a storey leave of its area goes to that storey's last row, so the 15
        // left of storey 1 above goes there.
        if (left != 0)
            rowArea[size_t(LastRowOfStorey(s, storeys) - 1)] += left;
    }
    // Only rows with a positive area are written.
    for (int i = 0; i < kCompositionRows; ++i) {
        if (rowArea[size_t(i)] > 0)
            areas[size_t(i)] = int(rowArea[size_t(i)]);
    }
    return areas;
}
