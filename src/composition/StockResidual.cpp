#include "composition/StockResidual.h"

namespace {

// Takes from the rows 11 up to 1 that the filter admits until the residual is gone.
template <typename Admit>
int takeFromRows(RowStocks &stocks, int residual, Admit admit)
{
    for (int i = kCompositionRows - 1; i >= 0 && residual < 0; --i) {
        int &stock = stocks[size_t(i)];
        if (!hasValue(stock) || !admit(i))
            continue;
        if (stock < -residual) {
            residual += stock;
            stock = 0;
        } else {
            stock += residual;
            residual = 0;
        }
    }
    return residual;
}

// The row that takes a positive residual: the storey-1 row with stock and the largest
// participation above 1 (the first of equals); else row 1 when it stands in a storey,
// else the first row of storey 1, else the first row that has a stock.
int receivingRow(const RowStocks &stocks, const RowParticipations &participations,
                 const StoreyNumbers &storeys)
{
    int best = -1;
    for (int i = 0; i < kCompositionRows; ++i) {
        const int p = participations[size_t(i)];
        if (storeys[size_t(i)] == 1 && hasValue(p) && valueOf(stocks[size_t(i)]) > 0 && p > 1
            && (best < 0 || p > participations[size_t(best)]))
            best = i;
    }
    if (best >= 0)
        return best;
    if (storeys[0] >= 1)
        return 0;
    for (int i = 0; i < kCompositionRows; ++i) {
        if (storeys[size_t(i)] == 1)
            return i;
    }
    for (int i = 0; i < kCompositionRows; ++i) {
        if (hasValue(stocks[size_t(i)]))
            return i;
    }
    return -1;
}

} // namespace

void settleStockResidual(RowStocks &stocks, const RowStocks &perHectare,
                         const RowParticipations &participations, const StoreyNumbers &storeys,
                         int residual)
{
    if (residual < 0 && MaxStorey(storeys) == 1) {
        // One storey: the row of the smallest per-hectare stock that can take it all.
        int best = -1;
        for (int i = 0; i < kCompositionRows; ++i) {
            const int perHa = perHectare[size_t(i)];
            if (storeys[size_t(i)] == 1 && hasValue(participations[size_t(i)]) && hasValue(perHa)
                && perHa >= -residual && valueOf(stocks[size_t(i)]) >= -residual
                && (best < 0 || perHa <= perHectare[size_t(best)]))
                best = i;
        }
        if (best >= 0) {
            stocks[size_t(best)] += residual;
            residual = 0;
        }
    }
    residual = takeFromRows(stocks, residual,
                            [&](int i) { return hasValue(participations[size_t(i)]); });
    residual = takeFromRows(stocks, residual, [](int) { return true; });
    if (residual > 0) {
        const int row = receivingRow(stocks, participations, storeys);
        if (row >= 0)
            stocks[size_t(row)] = valueOf(stocks[size_t(row)]) + residual;
    }
}
