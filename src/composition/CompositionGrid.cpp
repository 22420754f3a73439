/*
 * Builds and drives the composition grid: a panel of line edits, one per column and row, plus the
 * total, percentage and mass-density cells below it. stand() reads every cell and the linked form
 * fields into a Stand; a calculation routine changes that snapshot; showResults writes the
 * worked-out columns, totals and modes back and emits the mode signals. showRecord and collectRows
 * carry the same cells to and from a TPodotdelRec. Row colours follow the storeys that
 * ComputeStoreys finds, and the cached rowStoreys_ is refreshed along the way for the cell-entry
 * handlers. The species cells' context menu inserts, deletes, copies and pastes rows through a
 * file-wide copy buffer that every grid shares.
 */
#include "composition/CompositionGrid.h"

#include "composition/GridCell.h"
#include "composition/CellText.h"
#include "composition/GrowingStock.h"
#include "composition/StandUse.h"
#include "composition/TableBonitet.h"
#include "core/app/BgrColor.h"
#include "composition/ExactRounding.h"
#include "core/record/LetterCodes.h"
#include "core/forms/HeldCode.h"
#include "core/nomenclature/MainNomenclature.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>

#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Where and how a column's cells are built; left and width are pixel positions on the panel, and a
// readOnly column stays read-only in the editing configuration too.
struct ColumnLayout {
    CompositionGrid::Column column;
    QString prefix;
    QString title;
    int left;
    int width;
    int maxLength; // 0: no limit
    bool readOnly;
    int tag;       // the names group of the names help
};

// Grid order (the order a row is saved, moved and cleared); the titles stand over
// the columns as the form shows them. The damage column holds five letters and digits
// ("ж10жш") at the 12-point font of the single-file viewer. The % and use columns move into the place of the
// branch column when that is hidden.
const ColumnLayout kColumnLayout[CompositionGrid::kColumns] = {
    {CompositionGrid::DRV, u"editDRV"_s, u"дърв. вид"_s, 28, 66, 8, false, 25},
    {CompositionGrid::ARE, u"editARE"_s, u"площ"_s, 122, 36, 0, true, 0},
    {CompositionGrid::UCH, u"editUCH"_s, u"у"_s, 95, 26, 2, false, 0},
    {CompositionGrid::ZS, u"editZS"_s, u"зс"_s, 159, 58, 5, false, 33},
    {CompositionGrid::PR, u"editPR"_s, u"пр"_s, 218, 22, 1, false, 44},
    {CompositionGrid::AGE, u"editAGE"_s, u"а"_s, 241, 32, 3, false, 0},
    {CompositionGrid::PYL, u"editPYL"_s, u"п"_s, 274, 26, 2, false, 0},
    {CompositionGrid::H, u"editH"_s, u"h"_s, 301, 38, 5, false, 0},
    {CompositionGrid::B, u"editB"_s, u"b"_s, 340, 22, 1, false, 0},
    {CompositionGrid::D, u"editD"_s, u"D"_s, 363, 34, 3, false, 0},
    {CompositionGrid::VXA, u"editVXA"_s, u"v"_s, 398, 48, 4, false, 0},
    {CompositionGrid::V, u"editV"_s, u"V"_s, 447, 51, 5, false, 0},
    {CompositionGrid::VK, u"editVK"_s, u"Vk"_s, 499, 55, 0, true, 0},
    {CompositionGrid::PRC, u"editPRC"_s, u"%"_s, 555, 43, 0, true, 0},
    {CompositionGrid::POLZ, u"editPOLZ"_s, u"полз"_s, 599, 55, 6, false, 0},
    {CompositionGrid::POLZK, u"editPOLZK"_s, u"полз к"_s, 655, 55, 0, true, 0},
};
// Left edges used when the branch columns are hidden: the percentage cells take the branch-stock
// column's place at 499, and the use cells follow at 499 + 43 + 1 = 543, keeping the one-pixel gap
// the other columns have.
constexpr int kPrcLeftWithoutBranches = 499;
constexpr int kPolzLeftWithoutBranches = 543;

// The copy of the composition: species to diameter per row, and the mass density.
struct CopiedRows {
    std::array<std::array<QString, CompositionGrid::kCopiedColumns>, kCompositionRows> cells;
    QString massDensity;
};
// A single buffer for the whole program, so a composition copied in one grid can be pasted into
// another.
CopiedRows CopiedComposition;
// True only when the last copy found some cell with text.
bool CompositionCopied = false;

const QString kStoreyCaption = u"Копиране на сегашен състав"_s;

} // namespace

// The cells must exist before the row menu is attached to the species cells; the grid starts in
// the viewing configuration.
CompositionGrid::CompositionGrid(QWidget *panel)
    : QObject(panel)
    , panel_(panel)
{
    setObjectName(u"gridSS"_s);
    buildCells();
    buildRowMenu();
    setEditing(false);
    ColorSSRows();
}

QString CompositionGrid::prefix(Column column)
{
    return kColumnLayout[column].prefix;
}

// The panel's own cell of that name, or a new one in the grid's layout.
QLineEdit *CompositionGrid::takeOrCreate(const QString &name, const QRect &place, int tag,
                                         int maxLength, bool *created)
{
    return takeOrCreateCell(panel_, this, name, place, tag, maxLength, created);
}

// Each cell is named prefix plus row number, "editDRV3" for row 3, and taken from the panel when
// the form already has it. Titles and row numbers are added only for cells built here.
void CompositionGrid::buildCells()
{
    bool createdAny = false;
    for (const ColumnLayout &layout : kColumnLayout) {
        bool created = false;
        for (int row = 1; row <= kCompositionRows; ++row) {
            cells_[layout.column][size_t(row - 1)] = takeOrCreate(
                layout.prefix + QString::number(row),
                QRect(layout.left, gridRowTop(row), layout.width, kGridCellHeight), layout.tag,
                layout.maxLength, &created);
        }
        createdAny = createdAny || created;
        if (created)
            titles_[layout.column] = addColumnTitle(panel_, layout.title, layout.left, layout.width);
    }
    // The titles that move or hide with the branch columns, the form's own when it has them.
    const std::pair<Column, QString> named[] = {
        {VK, u"LabelVK"_s}, {PRC, u"LabelPRC"_s}, {POLZ, u"LabelPOLZ"_s}, {POLZK, u"LabelPOLZVK"_s}};
    for (const auto &[column, name] : named) {
        // A form's own title widget replaces a built one, so hiding and moving the branch columns
        // acts on the form's titles.
        if (QWidget *own = panel_->findChild<QWidget *>(name))
            titles_[column] = own;
        else if (titles_[column])
            titles_[column]->setObjectName(name);
    }
    if (createdAny)
        addRowNumbers(panel_, 4, 22);
    // Totals sit one row below the last grid row, under their own column.
    const auto totalCell = [this](const QString &name, Column column, int maxLength) {
        const ColumnLayout &layout = kColumnLayout[column];
        QLineEdit *edit = takeOrCreate(
            name,
            QRect(layout.left, gridRowTop(kCompositionRows + 1), layout.width, kGridCellHeight),
            0, maxLength, nullptr);
        edit->setReadOnly(true);
        return edit;
    };
    percent_ = totalCell(u"editPRC12"_s, PRC, 4);
    useTotal_ = totalCell(u"editPOLZ12"_s, POLZ, 0);
    branchUseTotal_ = totalCell(u"editPOLZK12"_s, POLZK, 0);

    bool created = false;
    // The mass density cell sits two rows below the grid, with a title only when it is built here.
    massDensity_ = takeOrCreate(u"editMASOVA_PYLNOTA"_s,
                                QRect(95, gridRowTop(kCompositionRows + 2), 40, kGridCellHeight),
                                0, 4, &created);
    if (created) {
        massDensity_->setToolTip(u"масова пълнота"_s);
        auto *massLabel = new QLabel(u"масова п"_s, panel_);
        massLabel->setGeometry(28, gridRowTop(kCompositionRows + 2), 56, kGridCellHeight);
    }
}

// Builds the species cells' row menu; a pair of null pointers marks a separator, and the action
// names are what attachRowMenu binds to.
void CompositionGrid::buildRowMenu()
{
    auto *menu = new QMenu(panel_);
    menu->setObjectName(u"ppmRowsSS"_s);
    const std::pair<const char16_t *, const char16_t *> items[] = {
        {u"N24", u"Вмъкни ред"}, {nullptr, nullptr}, {u"N22", u"Изтрий ред"},
        {u"N27", u"Изтрий всички редове"}, {nullptr, nullptr}, {u"N23", u"Добави ред"},
        {nullptr, nullptr}, {u"N33", u"Копирай сегашен състав"}, {u"N34", u"Постави сегашен състав"},
        {nullptr, nullptr}, {u"N38", u"Копирай сегашен състав като таблица"}};
    for (const auto &[name, caption] : items) {
        if (!name) {
            menu->addSeparator();
            continue;
        }
        menu->addAction(QString::fromUtf16(caption))->setObjectName(QString::fromUtf16(name));
    }
    attachRowMenu(menu);

    for (int row = 1; row <= kCompositionRows; ++row) {
        QLineEdit *edit = cell(DRV, row);
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        // The menu opens only in the editing configuration; menuCell_ records which row's species
        // cell asked for it.
        connect(edit, &QWidget::customContextMenuRequested, this, [this, edit](const QPoint &pos) {
            if (!editing_ || !rowMenu_)
                return;
            menuCell_ = edit;
            rowMenu_->exec(edit->mapToGlobal(pos));
        });
    }
}

// Replaces the row menu, deleting the previous one only when the panel owns it; the row is read
// from menuCell_ when an action fires, and 0 means no row, so row actions do nothing.
void CompositionGrid::attachRowMenu(QMenu *menu)
{
    if (rowMenu_ && rowMenu_ != menu && rowMenu_->parent() == panel_)
        rowMenu_->deleteLater();
    rowMenu_ = menu;
    const auto menuRow = [this] { return menuCell_ ? placeOf(menuCell_).row : 0; };
    const auto bind = [this, menu](const QString &name, auto slot) {
        // Every action whose object name matches is connected.
        for (QAction *action : menu->actions()) {
            if (action->objectName() == name)
                connect(action, &QAction::triggered, this, slot);
        }
    };
    bind(u"N24"_s, [this, menuRow] {
        if (const int row = menuRow())
            InsertCompositionRow(row);
    });
    bind(u"N22"_s, [this, menuRow] {
        if (const int row = menuRow()) {
            DeleteCompositionRow(row);
            ColorSSRows();
        }
    });
    bind(u"N27"_s, [this] {
        const auto answer = QMessageBox::question(
            panel_, u"Изтриване на данни"_s,
            u"Действително ли желаете да изтриете всичко въведено в сегашния състав?"_s,
            QMessageBox::Ok | QMessageBox::Cancel);
        if (answer == QMessageBox::Ok)
            clearAllRows();
    });
    bind(u"N23"_s, [this, menuRow] {
        if (const int row = menuRow())
            AddCompositionRowAfter(row);
    });
    bind(u"N33"_s, [this] { copyComposition(); });
    bind(u"N34"_s, [this] { pasteComposition(); });
    bind(u"N38"_s, [this] { copyCompositionAsTable(); });
}

// Rows are 1-based; the caller keeps the row within the grid, as focusCell checks before calling
// it.
QLineEdit *CompositionGrid::cell(Column column, int row) const
{
    return cells_[column][size_t(row - 1)];
}

CompositionGrid::CellPlace CompositionGrid::placeOf(const QObject *object) const
{
    // Callers treat row 0 as an object outside the grid.
    const auto [column, row] = findGridCell(cells_, object);
    return {Column(column), row};
}

void CompositionGrid::setEditing(bool editing)
{
    // editing_ is set first, because SetPolzReadOnly below reads it.
    editing_ = editing;
    for (const ColumnLayout &layout : kColumnLayout) {
        for (int row = 1; row <= kCompositionRows; ++row)
            cell(layout.column, row)->setReadOnly(!editing || layout.readOnly);
    }
    massDensity_->setReadOnly(!editing);
    // Use cells are typed only in use modes above 1.
    SetPolzReadOnly(useMode_ <= 1);
}

void CompositionGrid::setEditorColors(const StoreyColors &background, const StoreyColors &text)
{
    editorBg_ = background;
    editorText_ = text;
}

void CompositionGrid::setStockMode(int mode)
{
    stockMode_ = mode;
    // The signal is emitted even when the mode does not change.
    Q_EMIT stockModeChanged(mode);
}

void CompositionGrid::setBonitetMode(int mode)
{
    bonitetMode_ = mode;
    Q_EMIT bonitetModeChanged(mode);
}

// Shows a stored record: codes are held in the species and damage cells, so an untouched cell
// saves the code it was shown with; damage 0 or less shows empty. Use mode is kept only as 2, 3 or
// 5, anything else becomes 1. Editing is applied again so the use cells follow that mode, and
// visits restart so the shown texts do not count as edits.
void CompositionGrid::showRecord(const TPodotdelRec &record)
{
    const Stand s = standFromRecord(record);
    for (int n = 1; n <= kCompositionRows; ++n) {
        const StandRow &row = s.row(n);
        const qint64 damage = record.ZS[n - 1];
        showHeldCode(cell(DRV, n), row.species, record.DRV[n - 1]);
        showCellText(cell(ARE, n), scaledText(row.area, 1));
        showCellText(cell(UCH, n), wholeText(row.participation));
        showHeldCode(cell(ZS, n), damage > 0 ? ZSValueToText(damage) : QString(), record.ZS[n - 1]);
        showCellText(cell(PR, n), wholeText(row.origin));
        showCellText(cell(AGE, n), wholeText(row.age));
        showCellText(cell(PYL, n), wholeText(row.density));
        showCellText(cell(H, n), heightText(valueOf(row.height)));
        showCellText(cell(B, n), wholeText(row.bonitet));
        showCellText(cell(D, n), wholeText(row.diameter));
        showCellText(cell(VXA, n), wholeText(row.vxa));
        showCellText(cell(V, n), wholeText(row.v));
        showCellText(cell(VK, n), wholeText(row.vk));
        showCellText(cell(PRC, n), QString());
        showCellText(cell(POLZ, n), wholeText(row.polz));
        showCellText(cell(POLZK, n), wholeText(row.polzk));
    }
    showCellText(useTotal_, totalText(s.totals.polz));
    showCellText(branchUseTotal_, totalText(s.totals.polzK));
    showCellText(percent_, hasValue(s.usePercent) ? QString::number(s.usePercent) + u'%' : QString());
    showCellText(massDensity_, scaledText(s.massDensity, 2));
    stockMode_ = s.stockMode;
    bonitetMode_ = s.bonitetMode;
    useMode_ = s.useMode == 2 || s.useMode == 3 || s.useMode == 5 ? s.useMode : 1;
    prcStorey2_ = s.prcStorey2;
    cutWithoutYield_ = s.cutWithoutYield;
    if (form_.stockTotal) {
        showCellText(form_.stockTotal, totalText(s.totals.zapas));
        showCellText(form_.stockPerHectare, totalText(s.totals.zapasXa));
        showCellText(form_.stockWithBranches, totalText(s.totals.zapasK));
    }
    setEditing(editing_);
    ColorSSRows();
    visits_.restart();
    speciesClearedRow_ = 0;
}

// Writes the grid into the record: storeys below 0 are stored as 0, byte fields are clamped to
// 0-255, and damage text that cannot be read is stored as 0.
void CompositionGrid::collectRows(TPodotdelRec &record) const
{
    const Stand s = stand();
    const StoreyNumbers storeys = ComputeStoreys();
    for (int n = 1; n <= kCompositionRows; ++n) {
        const StandRow &row = s.row(n);
        const int i = n - 1;
        record.DRV[i] = quint16(heldCodeOr(cell(DRV, n), [](const QString &text) { return NameTextToCode(u"dv"_s, text); }));
        record.ETAJ[i] = quint8(std::max(storeys[size_t(i)], 0));
        record.UCH[i] = quint8(std::clamp(valueOf(row.participation), 0, 255));
        record.ZS[i] = heldCodeOr(cell(ZS, n), [](const QString &damage) -> qint64 {
            return damage.isEmpty() ? 0 : ZSTextToValue(damage).value_or(0);
        });
        record.PR[i] = quint8(std::clamp(valueOf(row.origin), 0, 255));
        record.AGE[i] = heldInWord(valueOf(row.age));
        record.PYL[i] = quint8(std::clamp(valueOf(row.density), 0, 255));
        record.H[i] = heldInWord(valueOf(row.height));
        record.D[i] = heldInWord(valueOf(row.diameter));
    }
    storeStandInRecord(s, record);
}

// Snapshot of the grid and the linked form fields; form fields that are absent are skipped. The
// percentage reads empty as kEmpty, a bare "%" as 0, and "35%" or "35" as 35.
Stand CompositionGrid::stand() const
{
    Stand s;
    for (int n = 1; n <= kCompositionRows; ++n) {
        StandRow &row = s.row(n);
        row.species = cell(DRV, n)->text();
        row.speciesCode = row.species.isEmpty() ? 0 : FindNameCode(u"dv"_s, row.species);
        row.participation = cellWhole(cell(UCH, n)->text());
        row.area = cellScaled(cell(ARE, n)->text(), 1);
        row.origin = cellWhole(cell(PR, n)->text());
        row.age = cellWhole(cell(AGE, n)->text());
        row.density = cellWhole(cell(PYL, n)->text());
        row.height = cellScaled(cell(H, n)->text(), 1);
        row.bonitet = cellWhole(cell(B, n)->text());
        row.diameter = cellWhole(cell(D, n)->text());
        row.vxa = cellWhole(cell(VXA, n)->text());
        row.v = cellWhole(cell(V, n)->text());
        row.vk = cellWhole(cell(VK, n)->text());
        row.polz = cellWhole(cell(POLZ, n)->text());
        row.polzk = cellWhole(cell(POLZK, n)->text());
    }
    const QString percent = percent_->text();
    const qsizetype mark = percent.indexOf(u'%');
    s.usePercent = percent.isEmpty() ? kEmpty
                   : mark == 0       ? 0
                                     : cellWhole(mark > 0 ? percent.left(mark) : percent);
    s.prcStorey2 = prcStorey2_;
    s.massDensity = cellScaled(massDensity_->text(), 2);
    s.cutWithoutYield = cutWithoutYield_;
    s.stockMode = stockMode_;
    s.useMode = useMode_;
    s.bonitetMode = bonitetMode_;
    s.branchMode = KloniMode;
    if (form_.area)
        s.area = storedAreaTenths(form_.area->text());
    if (form_.standKind)
        s.standKind = NameTextToCode(u"vp"_s, form_.standKind->text());
    if (form_.returnPeriod)
        s.returnPeriod = cellWhole(form_.returnPeriod->text());
    // The stock total comes with its per-hectare and branch totals, which are read along with it.
    if (form_.stockTotal) {
        s.totals.zapas = valueOf(cellWhole(form_.stockTotal->text()));
        s.totals.zapasXa = valueOf(cellWhole(form_.stockPerHectare->text()));
        s.totals.zapasK = valueOf(cellWhole(form_.stockWithBranches->text()));
    }
    s.totals.polz = valueOf(cellWhole(useTotal_->text()));
    s.totals.polzK = valueOf(cellWhole(branchUseTotal_->text()));
    return s;
}

// Writes back only the worked-out columns and totals; a bonitet outside the table turns red. Modes
// go through their setters only when they differ, so their signals fire only on a change.
void CompositionGrid::showResults(const Stand &s)
{
    for (int n = 1; n <= kCompositionRows; ++n) {
        const StandRow &row = s.row(n);
        showCellText(cell(B, n), wholeText(row.bonitet));
        showCellText(cell(VXA, n), wholeText(row.vxa));
        showCellText(cell(V, n), wholeText(row.v));
        showCellText(cell(VK, n), wholeText(row.vk));
        showCellText(cell(POLZ, n), wholeText(row.polz));
        showCellText(cell(POLZK, n), wholeText(row.polzk));
        if (row.bonitetOutsideTable)
            setCellTextColor(cell(B, n), heldColours_[B][size_t(n - 1)], Qt::red);
    }
    if (form_.stockTotal) {
        showCellText(form_.stockTotal, totalText(s.totals.zapas));
        showCellText(form_.stockPerHectare, totalText(s.totals.zapasXa));
        showCellText(form_.stockWithBranches, totalText(s.totals.zapasK));
    }
    showCellText(useTotal_, totalText(s.totals.polz));
    showCellText(branchUseTotal_, totalText(s.totals.polzK));
    showCellText(massDensity_, scaledText(s.massDensity, 2));
    if (s.stockMode != stockMode_)
        setStockMode(s.stockMode);
    if (s.bonitetMode != bonitetMode_)
        setBonitetMode(s.bonitetMode);
    if (s.useMode != useMode_)
        setUseMode(s.useMode);
    // A missing table is reported, and the current stock mode is sent again so a refused mode
    // command leaves its tick where it was.
    if (!s.missingTable.isEmpty()) {
        Q_EMIT statusMessage(s.missingTable, 1);
        // A mode command whose calculation was refused leaves the mode, and its tick, as they were.
        Q_EMIT stockModeChanged(stockMode_);
    }
}

RowParticipations CompositionGrid::participations() const
{
    return participationsIn(cells_[UCH]);
}

StoreyNumbers CompositionGrid::ComputeStoreys() const
{
    // Under the viewer rules a row counts as stocked only with both a species and a whole stock.
    if (!viewerRules_)
        return ::ComputeStoreys(participations());
    std::array<bool, kCompositionRows> stocked{};
    for (int n = 1; n <= kCompositionRows; ++n)
        stocked[size_t(n - 1)] = !cell(DRV, n)->text().isEmpty() && !cell(V, n)->text().isEmpty();
    return ComputeStoreysViewer(participations(), stocked);
}

int CompositionGrid::StoreyCount() const
{
    return ::StoreyCount(ComputeStoreys());
}

bool CompositionGrid::CheckSSUchastie() const
{
    return StoreysComplete(participations());
}

bool CompositionGrid::SSEntered() const
{
    return CompositionEntered(participations(), anyCellText(cells_[DRV]));
}

void CompositionGrid::FocusIncompleteStorey()
{
    // Nothing moves when every storey is complete, as the row is then 0.
    if (const int row = IncompleteStoreyRow(participations()))
        focusCell(UCH, row);
}

void CompositionGrid::setRowColors(int row, const QColor &background, const QColor *text)
{
    for (int c = 0; c < kColumns; ++c)
        setCellColors(cell(Column(c), row), heldColours_[size_t(c)][size_t(row - 1)], background, text);
}

// Colours rows by storey: storey s takes the editor colours at index s + 1, and a storey whose
// participations add up to a multiple of 10 keeps them, so 6 + 4 passes while 6 + 3 turns red with
// black text. Rows outside any storey keep the base colours; rowStoreys_ is refreshed only when
// some species is present.
void CompositionGrid::ColorSSRows()
{
    const QColor base = colorFromBgr(BgColors[1]);
    const QColor baseText = colorFromBgr(TextColors[1]);
    // Each row's colours are worked out first and set once, so that a row of a storey
    // does not pass through the base colours on every record shown.
    std::array<QColor, kCompositionRows> backgrounds;
    backgrounds.fill(base);
    std::array<std::optional<QColor>, kCompositionRows> texts;
    if (anyCellText(cells_[DRV])) {
        rowStoreys_ = ComputeStoreys();
        const RowParticipations p = participations();
        const int n = ::StoreyCount(rowStoreys_);
        for (int s = 1; s <= n; ++s) {
            const bool valid = StoreySum(s, rowStoreys_, p) % 10 == 0;
            const QColor background = valid ? colorFromBgr(editorBg_[size_t(s + 1)]) : QColor(Qt::red);
            const QColor text = valid ? colorFromBgr(editorText_[size_t(s + 1)]) : QColor(Qt::black);
            for (int row = 1; row <= kCompositionRows; ++row) {
                if (rowStoreys_[size_t(row - 1)] == s) {
                    backgrounds[size_t(row - 1)] = background;
                    texts[size_t(row - 1)] = text;
                }
            }
        }
    }
    for (int row = 1; row <= kCompositionRows; ++row) {
        const std::optional<QColor> &text = texts[size_t(row - 1)];
        setRowColors(row, backgrounds[size_t(row - 1)], text ? &*text : nullptr);
    }
    // The order matches heldTotalColours_, and ColorZapasColumns uses index 0 for the mass
    // density.
    const std::array<QLineEdit *, 4> totals{massDensity_, percent_, useTotal_, branchUseTotal_};
    for (size_t i = 0; i < totals.size(); ++i)
        setCellColors(totals[i], heldTotalColours_[i], base, &baseText);
    ColorZapasColumns(stockMode_);
}

QList<QLineEdit *> CompositionGrid::recordEdits() const
{
    QList<QLineEdit *> edits;
    // All grid cells, then the totals and any form stock fields that exist.
    for (const GridColumnCells &column : cells_)
        edits.append(QList<QLineEdit *>(column.begin(), column.end()));
    for (QLineEdit *edit : {useTotal_, branchUseTotal_, percent_, massDensity_, form_.stockTotal,
                            form_.stockPerHectare, form_.stockWithBranches}) {
        if (edit)
            edits.append(edit);
    }
    return edits;
}

// Marks which stock columns drive the calculation: mass density for mode 2, per hectare for 3,
// whole stock for 4, both in magenta for 5 outside the viewer rules, black otherwise.
void CompositionGrid::ColorZapasColumns(int mode)
{
    QColor vxa = Qt::black;
    QColor v = Qt::black;
    QColor mass = Qt::black;
    if (mode == 2)
        mass = Qt::blue;
    else if (mode == 3)
        vxa = Qt::blue;
    else if (mode == 4)
        v = Qt::blue;
    else if (mode == 5 && !viewerRules_)
        vxa = v = Qt::magenta;
    for (int row = 1; row <= kCompositionRows; ++row) {
        setCellTextColor(cell(VXA, row), heldColours_[VXA][size_t(row - 1)], vxa);
        setCellTextColor(cell(V, row), heldColours_[V][size_t(row - 1)], v);
    }
    setCellTextColor(massDensity_, heldTotalColours_[0], mass);
}

void CompositionGrid::ShowBranchColumns(bool visible)
{
    for (int row = 1; row <= kCompositionRows; ++row) {
        cell(VK, row)->setVisible(visible);
        cell(POLZK, row)->setVisible(visible);
    }
    branchUseTotal_->setVisible(visible);
    for (Column column : {VK, POLZK}) {
        if (titles_[column])
            titles_[column]->setVisible(visible);
    }
    const int prcLeft = visible ? kColumnLayout[PRC].left : kPrcLeftWithoutBranches;
    const int polzLeft = visible ? kColumnLayout[POLZ].left : kPolzLeftWithoutBranches;
    // The extra pass moves the total cells below the grid too.
    for (int row = 1; row <= kCompositionRows + 1; ++row) {
        QLineEdit *prc = row <= kCompositionRows ? cell(PRC, row) : percent_;
        QLineEdit *polz = row <= kCompositionRows ? cell(POLZ, row) : useTotal_;
        QLineEdit *polzk = row <= kCompositionRows ? cell(POLZK, row) : branchUseTotal_;
        prc->move(prcLeft, prc->y());
        polz->move(polzLeft, polz->y());
        // The branch-use column follows the use column, whatever widths the form gave.
        polzk->move(polzLeft + polz->width(), polzk->y());
    }
    if (titles_[PRC])
        titles_[PRC]->move(prcLeft, titles_[PRC]->y());
    if (titles_[POLZ])
        titles_[POLZ]->move(polzLeft, titles_[POLZ]->y());
    if (titles_[POLZK])
        titles_[POLZK]->move(polzLeft + cell(POLZ, 1)->width(), titles_[POLZK]->y());
}

void CompositionGrid::CalcSSAreas()
{
    showAreaSplit(form_.area, cells_[DRV], cells_[UCH], cells_[ARE]);
}

void CompositionGrid::ShowStockTotals()
{
    // Only the form's three stock totals are written back; the row cells stay as they are.
    Stand s = stand();
    ::ShowStockTotals(s);
    if (form_.stockTotal) {
        showCellText(form_.stockTotal, totalText(s.totals.zapas));
        showCellText(form_.stockPerHectare, totalText(s.totals.zapasXa));
        showCellText(form_.stockWithBranches, totalText(s.totals.zapasK));
    }
}

void CompositionGrid::ShowPolzTotal()
{
    Stand s = stand();
    s.totals.polz = SumPolz(s);
    useTotal_->setText(totalText(s.totals.polz));
    // In modes 2, 3 and 5 a use above the stock is reported and the focus goes to the first use
    // cell of storey 1.
    if (useMode_ == 2 || useMode_ == 3 || useMode_ == 5) {
        if (UseAboveStock(s)) {
            Q_EMIT statusMessage(u"Ползване, по-голямо от запаса!"_s, 1);
            focusCell(POLZ, FirstRowOfStorey(1, ComputeStoreys()));
        } else {
            Q_EMIT statusMessage(QString(), 0);
        }
    }
    CalcPolzK(s);
    showResults(s);
}

void CompositionGrid::ShowPolzKTotal()
{
    branchUseTotal_->setText(totalText(SumPolzK(stand())));
}

void CompositionGrid::runOnStand(void (*routine)(Stand &))
{
    // Read, calculate and show: the routine changes only the snapshot, and showResults puts its
    // result on screen.
    Stand s = stand();
    routine(s);
    showResults(s);
}

void CompositionGrid::recalcStock()
{
    // In mode 5 the stock values stay as entered.
    if (stockMode_ == 5)
        return;
    runOnStand(RecalcStock);
    ColorZapasColumns(stockMode_);
}

void CompositionGrid::CalcZapasTabular()
{
    runOnStand(::CalcZapasTabular);
    ColorZapasColumns(stockMode_);
}

void CompositionGrid::CalcZapasMassDensity()
{
    runOnStand(::CalcZapasMassDensity);
    ColorZapasColumns(stockMode_);
}

void CompositionGrid::CalcBonitetTabular()
{
    Stand s = stand();
    ::CalcBonitetTabular(s);
    // Every bonitet cell is coloured here, so a bonitet back inside the table loses the red that
    // showResults only ever sets.
    for (int n = 1; n <= kCompositionRows; ++n)
        setCellTextColor(cell(B, n), heldColours_[B][size_t(n - 1)], s.row(n).bonitetOutsideTable ? QColor(Qt::red)
                                                              : panel_->palette().color(QPalette::WindowText));
    showResults(s);
}

void CompositionGrid::CalcPolzvane()
{
    runOnStand(::CalcPolzvane);
}

// A moved row takes its codes along: an untouched species stays the code it was shown with.
void CompositionGrid::moveRowTexts(int from, int to)
{
    // Rows move, so the remembered cleared row no longer points at the same species.
    speciesClearedRow_ = 0;
    for (int c = 0; c < kColumns; ++c)
        takeHeldCode(cell(Column(c), to), cell(Column(c), from));
}

void CompositionGrid::ClearCompositionRow(int row)
{
    for (int c = 0; c < kColumns; ++c)
        cell(Column(c), row)->clear();
}

void CompositionGrid::shiftRowsUp(int row)
{
    // Deleting row 3 moves row 4 into 3 and so on, and the last row is cleared.
    for (int r = row; r < kCompositionRows; ++r)
        moveRowTexts(r + 1, r);
    ClearCompositionRow(kCompositionRows);
}

void CompositionGrid::showRowsAgain()
{
    ColorSSRows();
    ShowStockTotals();
    ShowPolzTotal();
    ShowPolzKTotal();
}

void CompositionGrid::DeleteCompositionRow(int row)
{
    shiftRowsUp(row);
    showRowsAgain();
}

void CompositionGrid::RemoveEmptySSRows()
{
    std::vector<const GridColumnCells *> columns;
    for (const GridColumnCells &column : cells_)
        columns.push_back(&column);
    // The rows are redrawn only when some row was removed.
    if (removeRowsWithoutSpecies(cells_[DRV], columns, [this](int row) { shiftRowsUp(row); }))
        showRowsAgain();
}

bool CompositionGrid::CloseUpEmptyRows()
{
    // Returns whether any row moved; only then are areas, stock and colours refreshed.
    if (!closeUpRowsWithoutSpecies(cells_[DRV], [this](int row) { shiftRowsUp(row); }))
        return false;
    SplitAreaAndStock();
    showRowsAgain();
    return true;
}

void CompositionGrid::SplitAreaAndStock()
{
    // Colouring first also refreshes the cached storeys.
    ColorSSRows();
    // A selection cut whose stock and use both come from calipering keeps its row areas.
    if (!(form_.economicClass && form_.economicClass->text() == u"изб"_s && stockMode_ == 5 && useMode_ == 5))
        CalcSSAreas();
    stockStep();
}

bool CompositionGrid::rowInsertAllowed(int row) const
{
    // Only rows 1 to 9 with a species, followed by another row with a species, and only while some
    // row has no species, so the last row's content has a place to go.
    if (row < 1 || row > 9 || cell(DRV, row)->text().isEmpty()
        || cell(DRV, row + 1)->text().isEmpty())
        return false;
    int withSpecies = 0;
    for (int r = 1; r <= kCompositionRows; ++r)
        withSpecies += cell(DRV, r)->text().isEmpty() ? 0 : 1;
    return withSpecies < kCompositionRows;
}

void CompositionGrid::InsertCompositionRow(int row)
{
    insertEmptyRow(row, row);
}

void CompositionGrid::AddCompositionRowAfter(int row)
{
    insertEmptyRow(row, row + 1);
}

// The guard looks at the grid before anything moves; the empty row then takes its
// place in the closed-up grid.
void CompositionGrid::insertEmptyRow(int guardRow, int emptyRow)
{
    if (!rowInsertAllowed(guardRow))
        return;
    RemoveEmptySSRows();
    // AddCompositionRowAfter(3): the rows from the end down to 5 take the text of the row above,
    // and row 4 is left empty.
    for (int r = kCompositionRows; r > emptyRow; --r)
        moveRowTexts(r - 1, r);
    ClearCompositionRow(emptyRow);
    ColorSSRows();
}

void CompositionGrid::clearAllRows()
{
    for (int row = 1; row <= kCompositionRows; ++row)
        ClearCompositionRow(row);
    ColorSSRows();
    ShowStockTotals();
    ShowPolzTotal();
    ShowPolzKTotal();
    focusCell(DRV, 1);
}

void CompositionGrid::copyComposition()
{
    // The buffer counts as copied only when some copied cell has text; columns past kCopiedColumns
    // are not kept.
    CompositionCopied = false;
    for (int row = 1; row <= kCompositionRows; ++row) {
        for (int c = 0; c < kCopiedColumns; ++c) {
            const QString text = cell(Column(c), row)->text();
            CopiedComposition.cells[size_t(row - 1)][size_t(c)] = text;
            CompositionCopied = CompositionCopied || !text.isEmpty();
        }
    }
    CopiedComposition.massDensity = massDensity_->text();
    if (!CompositionCopied)
        QMessageBox::warning(panel_, kStoreyCaption,
                             u"Не бяха открити копирани данни за сегашен състав!"_s);
}

void CompositionGrid::pasteComposition()
{
    if (!CompositionCopied)
        return;
    // Every row is cleared first, so the stock and use columns start empty and are worked out
    // below.
    for (int row = 1; row <= kCompositionRows; ++row) {
        ClearCompositionRow(row);
        for (int c = 0; c < kCopiedColumns; ++c)
            cell(Column(c), row)->setText(CopiedComposition.cells[size_t(row - 1)][size_t(c)]);
    }
    massDensity_->setText(CopiedComposition.massDensity);
    if (!massDensity_->text().isEmpty())
        CalcZapasMassDensity();
    else
        CalcZapasTabular();
    // Pasting puts the use back to the standard percentage before bonitets, areas and totals are
    // worked out again.
    useStandardPercentage();
    CalcBonitetTabular();
    ColorSSRows();
    CalcSSAreas();
    ShowStockTotals();
    ShowPolzTotal();
    ShowPolzKTotal();
    focusCell(DRV, 1);
    Q_EMIT modified();
}

// Tab-separated text with CRLF line ends and a header line; rows without species are left out, and
// each cell is followed by a tab.
QString CompositionGrid::compositionTableText() const
{
    static const Column order[] = {DRV, UCH, ARE, ZS, PR, AGE, PYL, H, B, D, VXA, V, VK, POLZ, POLZK};
    QString text = u"Дървесен вид\tУчастие\tПлощ\tПовреди\tПроизход\tВъзраст\tПълнота\tВисочина"
                   u"\tБонитет\tДиаметър\tVxa\tV\tV клони\tПолзване\tПолзване клони\r\n"_s;
    for (int row = 1; row <= kCompositionRows; ++row) {
        if (cell(DRV, row)->text().isEmpty())
            continue;
        for (Column column : order)
            text += cell(column, row)->text() + u'\t';
        text += u"\r\n"_s;
    }
    return text;
}

void CompositionGrid::copyCompositionAsTable()
{
    QApplication::clipboard()->setText(compositionTableText());
}

bool CompositionGrid::compositionCopied()
{
    return CompositionCopied;
}

void CompositionGrid::forgetCopiedComposition()
{
    CompositionCopied = false;
}

void CompositionGrid::focusCell(Column column, int row)
{
    // Rows outside the grid are ignored, so callers may pass r + 1 or a first row of 0.
    if (row >= 1 && row <= kCompositionRows)
        cell(column, row)->setFocus();
}

void CompositionGrid::focusNamed(const QString &name)
{
    focusInWindow(panel_, name);
}

void CompositionGrid::setUseMode(int mode)
{
    useMode_ = mode;
    Q_EMIT useModeChanged(mode);
}

void CompositionGrid::CalcZapasManualVxa()
{
    runOnStand(::CalcZapasManualVxa);
    ColorZapasColumns(stockMode_);
}

void CompositionGrid::CalcZapasManualV()
{
    runOnStand(::CalcZapasManualV);
    ColorZapasColumns(stockMode_);
}

void CompositionGrid::toggleStockFromCalipering()
{
    // Switches between modes 1 and 5; any other mode goes to 5.
    setStockMode(stockMode_ == 5 ? 1 : 5);
    ColorZapasColumns(stockMode_);
}

// Locking clears every row's stock and use and makes them read-only; unlocking works the stock out
// from the tables again.
void CompositionGrid::LockZapasFields(bool lock)
{
    for (int row = 1; row <= kCompositionRows; ++row) {
        if (lock) {
            for (Column column : {VXA, V, VK, POLZ, POLZK})
                cell(column, row)->clear();
        }
        cell(VXA, row)->setReadOnly(lock || !editing_);
        cell(V, row)->setReadOnly(lock || !editing_);
        cell(POLZ, row)->setReadOnly(lock || !editing_ || useMode_ <= 1);
    }
    if (!lock)
        CalcZapasTabular();
}

int CompositionGrid::FirstParticipationRow() const
{
    for (int row = 1; row <= kCompositionRows; ++row) {
        if (!cell(UCH, row)->text().isEmpty())
            return row;
    }
    // 0 when no row has a participation.
    return 0;
}

void CompositionGrid::SetPolzReadOnly(bool readOnly)
{
    for (int row = 1; row <= kCompositionRows; ++row)
        cell(POLZ, row)->setReadOnly(readOnly || !editing_);
}

void CompositionGrid::useStandardPercentage()
{
    setUseMode(1);
    SetPolzReadOnly(true);
    // The use is worked out only once some participation exists; otherwise the focus goes back to
    // the first species.
    if (FirstParticipationRow() != 0) {
        CalcPolzvane();
        focusNamed(u"editSECHP1"_s);
    } else {
        focusCell(DRV, 1);
    }
}

void CompositionGrid::useRedistribution()
{
    setUseMode(2);
    SetPolzReadOnly(false);
    if (const int row = FirstParticipationRow()) {
        CalcPolzvane();
        focusCell(POLZ, row);
    } else {
        focusCell(DRV, 1);
    }
}

// Manual use opens the use cells without working anything out.
void CompositionGrid::useManual()
{
    setUseMode(3);
    SetPolzReadOnly(false);
    const int row = FirstParticipationRow();
    focusCell(row ? POLZ : DRV, row ? row : 1);
}

void CompositionGrid::useFromCalipering()
{
    // Only the mode changes; the use cells keep their read-only state.
    setUseMode(5);
}
