// The current and future composition grids: eleven rows of cells named by column
// prefix and row number, under their column titles.

#include "editor/forms/TfrmEdit.h"

#include "editor/forms/FormControls.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int kRows = 11;
constexpr int kTitleTop = 2;
constexpr int kFirstRowTop = 17;
constexpr int kRowPitch = 19;
constexpr int kCellHeight = 18;

struct GridColumn {
    const char *prefix;
    const char *title;
    int width;
    int tag;
    int maxLength;
    bool readOnly;
    bool disabled;
};

// clang-format off
// In screen order, left to right.
const GridColumn kCurrentColumns[] = {
    {"editDRV",   "дърв. вид", 70, 25, 8, false, false},
    {"editUCH",   "у",         24,  0, 2, false, false},
    {"editARE",   "площ",      44,  0, 0, true,  false},
    {"editZS",    "зс",        64, 33, 5, false, false},
    {"editPR",    "пр",        22, 44, 1, false, false},
    {"editAGE",   "а",         34,  0, 3, false, false},
    {"editPYL",   "п",         26,  0, 2, false, false},
    {"editH",     "h",         40,  0, 5, false, false},
    {"editB",     "b",         20,  0, 1, false, false},
    {"editD",     "D",         34,  0, 3, false, false},
    {"editVXA",   "v",         42,  0, 4, false, false},
    {"editV",     "V",         50,  0, 5, false, false},
    {"editVK",    "Vk",        50,  0, 0, true,  false},
    {"editPRC",   "%",         34,  0, 0, true,  false},
    {"editPOLZ",  "полз",      56,  0, 6, false, false},
    {"editPOLZK", "полз к",    56,  0, 0, true,  false},
};

const GridColumn kFutureColumns[] = {
    {"editBS_DRV",   "дърв. вид", 70, 25, 8, false, false},
    {"editBS_UCH",   "у",         24,  0, 2, false, false},
    {"editBS_B",     "b",         20,  0, 0, false, false},
    {"editBS_ARE",   "площ",      44,  0, 0, true,  false},
    {"editBS_Z",     "-",         24,  0, 0, true,  true},
    {"editBS_ZALES", "залес",     50,  0, 0, false, false},
};

// The totals under the current grid: cell name, column it stands under, max length.
struct TotalCell {
    const char *name;
    const char *column;
    int maxLength;
};
const TotalCell kCurrentTotals[] = {
    {"editPRC12",   "editPRC",   4},
    {"editPOLZ12",  "editPOLZ",  0},
    {"editPOLZK12", "editPOLZK", 0},
};
// clang-format on

} // namespace

namespace {

// Lays out one grid's titles and cells; answers the left edge of each column by prefix.
template <size_t N>
QHash<QString, int> buildCellGrid(QFrame *panel, const QString &titlePrefix, const GridColumn (&columns)[N])
{
    QHash<QString, int> left;
    int x = 4;
    for (const GridColumn &column : columns) {
        const QString prefix = QString::fromUtf8(column.prefix);
        auto *title = new QLabel(QString::fromUtf8(column.title), panel);
        title->setObjectName(titlePrefix + prefix.mid(4));
        title->setGeometry(x, kTitleTop, column.width, 14);
        title->setAlignment(Qt::AlignCenter);
        for (int row = 1; row <= kRows; ++row) {
            QLineEdit *cell = newFormEdit(panel, prefix + QString::number(row),
                                          QRect(x, kFirstRowTop + (row - 1) * kRowPitch, column.width, kCellHeight),
                                          column.tag, column.maxLength);
            cell->setReadOnly(column.readOnly);
            cell->setEnabled(!column.disabled);
        }
        left.insert(prefix, x);
        x += column.width + 1;
    }
    return left;
}

int columnWidth(const char *prefix)
{
    for (const GridColumn &column : kCurrentColumns) {
        if (qstrcmp(column.prefix, prefix) == 0)
            return column.width;
    }
    return 0;
}

} // namespace

void TfrmEdit::createCompositionGrids()
{
    const int totalsTop = kFirstRowTop + kRows * kRowPitch + 1;

    const QHash<QString, int> current = buildCellGrid(PanelSS, QStringLiteral("LabelSS"), kCurrentColumns);
    for (const TotalCell &total : kCurrentTotals) {
        const QRect place(current.value(QString::fromUtf8(total.column)), totalsTop, columnWidth(total.column),
                          kCellHeight);
        newFormEdit(PanelSS, QString::fromUtf8(total.name), place, 0, total.maxLength)->setReadOnly(true);
    }

    const QHash<QString, int> future = buildCellGrid(PanelBS, QStringLiteral("LabelBS"), kFutureColumns);
    // The future afforestation total, under its column.
    newFormEdit(PanelBS, QStringLiteral("editBS_ZALES"),
                QRect(future.value(QStringLiteral("editBS_ZALES")), totalsTop, 50, kCellHeight), 0, 0);
}
