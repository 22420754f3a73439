/*
 * Drives the future-composition grid of 11 rows in six columns (species, participation, B, area,
 * Z, afforestation) plus one afforestation total cell on a given panel. The constructor adopts
 * cells the panel already holds or creates them; key presses and focus changes in the cells then
 * reach eventFilter, which validates typing, moves the focus and, when a cell is left, normalises
 * it, drops emptied rows, recolours storey groups and recomputes areas. showRecord and collectRows
 * carry values between the cells and a TPodotdelRec. The editing flag set by setEditing gates both
 * the read-only state and all key handling.
 */
#include "composition/FutureCompositionGrid.h"

#include "composition/GridCell.h"
#include "composition/CellText.h"
#include "composition/CompositionGrid.h"
#include "composition/ExactRounding.h"
#include "core/app/AppState.h"
#include "core/app/BgrColor.h"
#include "core/util/CsvText.h"
#include "core/forms/HeldCode.h"
#include "core/forms/TypedText.h"
#include "core/nomenclature/MainNomenclature.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QAbstractButton>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Where one column's cells sit: the object-name prefix that a row number completes, the title over
// the column, its left edge and width, and the length limit handed on for its cells.
struct ColumnLayout {
    FutureCompositionGrid::Column column;
    QString prefix;
    QString title;
    int left;
    int width;
    int maxLength;
};

const ColumnLayout kColumnLayout[FutureCompositionGrid::kColumns] = {
    {FutureCompositionGrid::DRV, u"editBS_DRV"_s, u"дърв. вид"_s, 24, 70, 8},
    {FutureCompositionGrid::UCH, u"editBS_UCH"_s, u"у"_s, 95, 26, 2},
    {FutureCompositionGrid::B, u"editBS_B"_s, u"b"_s, 122, 22, 0},
    {FutureCompositionGrid::ARE, u"editBS_ARE"_s, u"площ"_s, 145, 36, 0},
    {FutureCompositionGrid::Z, u"editBS_Z"_s, u"-"_s, 182, 22, 0},
    {FutureCompositionGrid::ZALES, u"editBS_ZALES"_s, u"залес"_s, 205, 40, 0},
};
// Tag given to each species cell; every other cell gets 0.
constexpr int kSpeciesTag = 25;

} // namespace

FutureCompositionGrid::FutureCompositionGrid(QWidget *panel)
    : QObject(panel)
    , panel_(panel)
{
    setObjectName(u"gridBS"_s);
    // Titles and row numbers are added only when cells were reported created, not when the panel
    // already held them.
    bool createdAny = false;
    for (const ColumnLayout &layout : kColumnLayout) {
        bool created = false;
        for (int row = 1; row <= kCompositionRows; ++row) {
            cells_[layout.column][size_t(row - 1)] = takeOrCreate(
                layout.prefix + QString::number(row),
                QRect(layout.left, gridRowTop(row), layout.width, kGridCellHeight),
                layout.column == DRV ? kSpeciesTag : 0, layout.maxLength, &created);
        }
        if (created)
            addColumnTitle(panel_, layout.title, layout.left, layout.width);
        createdAny = createdAny || created;
    }
    if (createdAny)
        addRowNumbers(panel_, 2, 20);
    for (int row = 1; row <= kCompositionRows; ++row)
        cell(Z, row)->setEnabled(false);
    // The total cell's name has no row suffix; it sits one row below the grid in the afforestation
    // column, with no tag, no length limit and no creation report.
    zalesTotal_ = takeOrCreate(u"editBS_ZALES"_s,
                               QRect(kColumnLayout[ZALES].left, gridRowTop(kCompositionRows + 1),
                                     kColumnLayout[ZALES].width, kGridCellHeight),
                               0, 0, nullptr);
    copyButton_ = panel_->findChild<QAbstractButton *>(u"btnCopySsToBs"_s);
    if (!copyButton_) {
        copyButton_ = new QPushButton(u"копирай от сег.съст."_s, panel_);
        copyButton_->setObjectName(u"btnCopySsToBs"_s);
        copyButton_->setGeometry(24, gridRowTop(kCompositionRows + 1), 147, kGridCellHeight + 2);
    }
    // A speed button: it is clicked, never reached by Tab, so Space in the grid cannot
    // copy the current composition over the future one.
    copyButton_->setFocusPolicy(Qt::NoFocus);
    connect(copyButton_, &QAbstractButton::clicked, this, &FutureCompositionGrid::copyFromCurrent);
    // The grid starts read-only, then takes the colours of its empty cells.
    setEditing(false);
    ColorBSRows();
}

QLineEdit *FutureCompositionGrid::takeOrCreate(const QString &name, const QRect &place, int tag,
                                               int maxLength, bool *created)
{
    return takeOrCreateCell(panel_, this, name, place, tag, maxLength, created);
}

QLineEdit *FutureCompositionGrid::cell(Column column, int row) const
{
    return cells_[column][size_t(row - 1)];
}

FutureCompositionGrid::CellPlace FutureCompositionGrid::placeOf(const QObject *object) const
{
    const auto [column, row] = findGridCell(cells_, object);
    return {Column(column), row};
}

void FutureCompositionGrid::setEditing(bool editing)
{
    editing_ = editing;
    // Area and Z stay read-only whatever the mode; only the other columns and the total follow the
    // editing flag.
    for (int row = 1; row <= kCompositionRows; ++row) {
        for (Column column : {DRV, UCH, B, ZALES})
            cell(column, row)->setReadOnly(!editing);
        cell(ARE, row)->setReadOnly(true);
        cell(Z, row)->setReadOnly(true);
    }
    zalesTotal_->setReadOnly(!editing);
}

void FutureCompositionGrid::setEditorColors(const StoreyColors &background, const StoreyColors &text)
{
    editorBg_ = background;
    editorText_ = text;
}

void FutureCompositionGrid::showRecord(const TPodotdelRec &record)
{
    for (int n = 1; n <= kCompositionRows; ++n) {
        const int i = n - 1;
        // Zero stored values show as empty cells; area and afforestation are shown with one
        // decimal, and the Z cell is always blanked.
        showHeldCode(cell(DRV, n), NameCodeToEkran(u"dv"_s, record.BS_DRV[i]), record.BS_DRV[i]);
        showCellText(cell(UCH, n), record.BS_UCH[i] ? QString::number(record.BS_UCH[i]) : QString());
        showCellText(cell(B, n), record.BS_B[i] ? QString::number(record.BS_B[i]) : QString());
        showCellText(cell(ARE, n), record.BS_ARE[i] ? scaledText(record.BS_ARE[i], 1) : QString());
        showCellText(cell(Z, n), QString());
        showCellText(cell(ZALES, n), record.BS_ZALES_ROW[i] ? scaledText(record.BS_ZALES_ROW[i], 1) : QString());
    }
    showCellText(zalesTotal_, storedTenthsText(record.BS_ZALES));
    ColorBSRows();
}

void FutureCompositionGrid::collectRows(TPodotdelRec &record) const
{
    qint64 zales = 0;
    for (int n = 1; n <= kCompositionRows; ++n) {
        const int i = n - 1;
        record.BS_DRV[i] = quint16(heldCodeOr(cell(DRV, n), [](const QString &text) { return NameTextToCode(u"dv"_s, text); }));
        record.BS_UCH[i] = quint8(std::clamp(valueOf(cellWhole(cell(UCH, n)->text())), 0, 255));
        record.BS_ARE[i] = heldInWord(valueOf(cellScaled(cell(ARE, n)->text(), 1)));
        record.BS_B[i] = quint8(std::clamp(valueOf(cellWhole(cell(B, n)->text())), 0, 255));
        record.BS_ZALES_ROW[i] = heldInWord(valueOf(cellScaled(cell(ZALES, n)->text(), 1)));
        // Values are clamped into the record's byte and word fields; the stored total adds only
        // rows 1 to 6, as SumBSZales does.
        if (n <= 6)
            zales += record.BS_ZALES_ROW[i];
    }
    record.BS_ZALES = qint32(zales);
}

RowParticipations FutureCompositionGrid::participations() const
{
    return participationsIn(cells_[UCH]);
}

StoreyNumbers FutureCompositionGrid::ComputeFutureStoreys() const
{
    return ComputeStoreys(participations());
}

bool FutureCompositionGrid::CheckBSUchastie() const
{
    return StoreysComplete(participations());
}

bool FutureCompositionGrid::BSEntered() const
{
    return CompositionEntered(participations(), anyCellText(cells_[DRV]));
}

void FutureCompositionGrid::ColorBSRows()
{
    // The total cell always takes the base colours.
    const QColor base = colorFromBgr(BgColors[1]);
    const QColor baseText = colorFromBgr(TextColors[1]);
    setCellColors(zalesTotal_, heldTotalColours_, base, &baseText);
    // A row of a group takes its group's colours at once, not the base colours first.
    std::array<int, kCompositionRows> groups{};
    // Groups are computed only when row 1 has a species; otherwise every row is group 0 and gets
    // the base colours.
    if (!cell(DRV, 1)->text().isEmpty())
        groups = FutureColorGroups(participations());
    for (int row = 1; row <= kCompositionRows; ++row) {
        const int group = groups[size_t(row - 1)];
        if (group == 0) {
            for (int c = 0; c < kColumns; ++c)
                setCellColors(cell(Column(c), row), heldColours_[size_t(c)][size_t(row - 1)], base, nullptr);
            continue;
        }
        // Group g takes editor colour slot g + 1, so group 1 uses slot 2; a broken run (-1) or a
        // group past the last slot shows red with black text.
        const bool valid = group > 0 && group + 1 < kStoreyColorCount;
        const QColor background = valid ? colorFromBgr(editorBg_[size_t(group + 1)]) : QColor(Qt::red);
        const QColor text = valid ? colorFromBgr(editorText_[size_t(group + 1)]) : QColor(Qt::black);
        for (int c = 0; c < kColumns; ++c)
            setCellColors(cell(Column(c), row), heldColours_[size_t(c)][size_t(row - 1)], background, &text);
    }
}

QList<QLineEdit *> FutureCompositionGrid::recordEdits() const
{
    QList<QLineEdit *> edits;
    // Order: the six columns' cells, column by column, then the total cell.
    for (const GridColumnCells &column : cells_)
        edits.append(QList<QLineEdit *>(column.begin(), column.end()));
    edits.append(zalesTotal_);
    return edits;
}

void FutureCompositionGrid::CalcBSAreas()
{
    showAreaSplit(area_, cells_[DRV], cells_[UCH], cells_[ARE]);
}

void FutureCompositionGrid::ClearBSRow(int row)
{
    // Only species, participation and B are cleared; the row's area and afforestation stay.
    for (Column column : {DRV, UCH, B})
        cell(column, row)->clear();
}

void FutureCompositionGrid::shiftRowsUp(int row)
{
    // Each row from the given one down takes the next row's species, participation and B, and row
    // 11 is then cleared; deleting row 3 moves rows 4 to 11 into 3 to 10.
    for (int r = row; r < kCompositionRows; ++r) {
        for (Column column : {DRV, UCH, B})
            takeHeldCode(cell(column, r), cell(column, r + 1));
    }
    ClearBSRow(kCompositionRows);
}

void FutureCompositionGrid::DeleteBSRow(int row)
{
    shiftRowsUp(row);
    ColorBSRows();
}

void FutureCompositionGrid::RemoveEmptyBSRows()
{
    const GridColumnCells *const moved[] = {&cells_[DRV], &cells_[UCH], &cells_[B]};
    // Colours are redone only when the helper reports that it moved rows.
    if (removeRowsWithoutSpecies(cells_[DRV], moved, [this](int row) { shiftRowsUp(row); }))
        ColorBSRows();
}

bool FutureCompositionGrid::CloseUpEmptyRows()
{
    // Returns false without touching colours or areas when nothing was closed up.
    if (!closeUpRowsWithoutSpecies(cells_[DRV], [this](int row) { shiftRowsUp(row); }))
        return false;
    ColorBSRows();
    CalcBSAreas();
    return true;
}

// Live in the viewing configuration too: the copy shows on screen and reaches the record
// in memory (copiedFromCurrent), and nothing saves it there.
void FutureCompositionGrid::copyFromCurrent()
{
    // Every column but Z is cleared first, so the future grid is emptied even with no current grid
    // attached.
    for (int row = 1; row <= kCompositionRows; ++row) {
        for (Column column : {DRV, UCH, ARE, B, ZALES})
            cell(column, row)->clear();
    }
    if (current_) {
        const StoreyNumbers storeys = current_->ComputeStoreys();
        const RowParticipations p = current_->participations();
        int n = 0;
        bool seenStorey1 = false;
        for (int k = 1; k <= kCompositionRows; ++k) {
            // Rows above the first participation (-1) count as 0; the copy stops at the first row
            // of storey 2 or higher.
            const int storey = std::max(storeys[size_t(k - 1)], 0);
            if (storey > 1)
                break;
            // The species as the record would hold it: its code's screen text.
            const QString species = NameCodeToEkran(
                u"dv"_s, NameTextToCode(u"dv"_s, current_->cell(CompositionGrid::DRV, k)->text()));
            // A species wider than its cell shows its beginning, as a shown record does.
            const auto showSpecies = [&](int row) {
                cell(DRV, row)->setText(species);
                cell(DRV, row)->setCursorPosition(0);
            };
            // Storey-1 rows are packed from row 1 down. Example storeys -1, 1, 1, 0, 2: rows 2 and
            // 3 go to rows 1 and 2, row 4 follows as a species without participation only when
            // CopyStandKeepsRows is 0, and row 5 ends the copy.
            if (storey == 1) {
                ++n;
                showSpecies(n);
                // Participation is copied only when positive.
                if (valueOf(p[size_t(k - 1)]) > 0)
                    cell(UCH, n)->setText(QString::number(p[size_t(k - 1)]));
                seenStorey1 = true;
            } else if (CopyStandKeepsRows == 0 && seenStorey1) {
                ++n;
                showSpecies(n);
            }
        }
        ColorBSRows();
        CalcBSAreas();
        // Focus goes to B of row 1 only when a row was copied.
        if (n > 0)
            cell(B, 1)->setFocus();
    }
    // Both signals are sent even when nothing was copied.
    Q_EMIT modified();
    Q_EMIT copiedFromCurrent();
}

void FutureCompositionGrid::focusNamed(const QString &name)
{
    focusInWindow(panel_, name);
}

bool FutureCompositionGrid::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    // Non-edit objects, a grid not in editing and the application's read-only mode go to the
    // default handling.
    if (!edit || !editing_ || appState().ReadOnlyMode)
        return QObject::eventFilter(watched, event);
    const CellPlace place = placeOf(edit);
    // Edits not found among the grid's cells (row 0) pass unfiltered.
    if (place.row == 0)
        return false;
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A key is swallowed when the typing limit is reached or keyPressed consumes it.
        return typingLimitReached(edit, key) || keyPressed(place, edit, key);
    }
    // Each visit of the focus to a cell is left once, whatever box or window takes the
    // focus for a while.
    if (event->type() == QEvent::FocusIn) {
        // Another cell whose visit is still open is handled as left before this visit starts.
        if (auto *unfinished = qobject_cast<QLineEdit *>(visits_.unfinishedOther(edit)))
            cellLeft(placeOf(unfinished), unfinished);
        // A visit begins only when this edit really holds the focus.
        if (edit->hasFocus())
            visits_.begin(edit, static_cast<QFocusEvent *>(event)->reason());
    } else if (event->type() == QEvent::FocusOut
               && visits_.end(edit, static_cast<QFocusEvent *>(event)->reason())) {
        // cellLeft runs only when the visit tracker says this focus-out ends the visit.
        cellLeft(place, edit);
    }
    return false;
}

bool FutureCompositionGrid::keyPressed(CellPlace place, QLineEdit *edit, QKeyEvent *key)
{
    const int r = place.row;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool backspace = key->key() == Qt::Key_Backspace;
    const QChar c = key->text().size() == 1 ? key->text().at(0) : QChar();
    // Only Enter, a single printable character or Backspace are examined; other keys pass through.
    if (!enter && (c.isNull() || (!c.isPrint() && !backspace)))
        return false;
    // Only ASCII digits count, not other Unicode digits.
    const bool digit = c.isDigit() && c.unicode() < 128;
    switch (place.column) {
    case DRV:
        // '*' in the first species cell jumps out of the grid.
        if (c == u'*' && r == 1) {
            focusNamed(u"editNASOKA"_s);
            return true;
        }
        if (enter) {
            const QString text = edit->text();
            // An empty or '0' species is cleared and the cursor moves on to participation.
            if (text.isEmpty() || text == u"0"_s) {
                edit->clear();
                cell(UCH, r)->setFocus();
                return true;
            }
            const QString normal = NormalizeNameEntry(u"dv"_s, text);
            edit->setText(normal);
            // An entry that normalises to nothing is cleared and the focus stays.
            if (!normal.isEmpty())
                cell(UCH, r)->setFocus();
            return true;
        }
        return false;
    case UCH: {
        if (enter) {
            if (!cell(DRV, r)->text().isEmpty()) {
                // From row 11 the focus stays on row 11's species.
                cell(DRV, std::min(r + 1, kCompositionRows))->setFocus();
            } else {
                edit->clear();
                // With no species the participation is dropped; the cursor goes to B of row 1 once
                // every storey sums to 10, else back to participation of row 1.
                cell(CheckBSUchastie() ? B : UCH, 1)->setFocus();
            }
            return true;
        }
        if (backspace)
            return false;
        if (!digit)
            return true;
        // Judged by the text the digit gives: typed over a selection it replaces it.
        const QString after = textWithKey(edit, c);
        // True blocks the digit. A lone 1 to 9 passes, and a second digit only when it is 0: 5
        // then 0 gives 50 and is kept, 1 then 5 gives 15 and is refused; a leading 0 is always
        // refused.
        return after.startsWith(u'0') || (after.size() > 1 && after.at(1) != u'0');
    }
    case B:
        if (enter) {
            // From row 10 on, or on an empty B, Enter leaves the grid for editNELES; otherwise it
            // goes down one row.
            if (r >= 10 || edit->text().isEmpty())
                focusNamed(u"editNELES"_s);
            else
                cell(B, r + 1)->setFocus();
            return true;
        }
        // Only Backspace and the digits 1 to 5 are let through.
        return !(backspace || (c >= u'1' && c <= u'5'));
    case ZALES:
        if (enter) {
            afforestationEnter(r, edit);
            return true;
        }
        if (c == u'.' || c == u',') {
            // Both '.' and ',' become the system separator, inserted once only; a second one is
            // swallowed.
            if (textBeforeKey(edit).text.contains(systemDecimalSeparator()))
                return true;
            edit->insert(QString(systemDecimalSeparator()));
            return true;
        }
        if (backspace)
            return false;
        if (!digit)
            return true;
        {
            // Typed over a selection, the digit is judged by the text it leaves.
            const QString text = textBeforeKey(edit).text;
            const qsizetype at = text.indexOf(systemDecimalSeparator());
            // A leading 0 allows only a separator next: 0 then 5 is refused, while 0,5 is taken.
            if (text.startsWith(u'0') && at != 1)
                return true;
            // A digit is refused once a decimal follows the separator: after 12,3 no digit is
            // taken, while before a separator digits pass this check.
            return at >= 0 && text.size() - at - 1 >= 1;
        }
    default:
        return false;
    }
}

void FutureCompositionGrid::cellLeft(CellPlace place, QLineEdit *edit)
{
    const int r = place.row;
    switch (place.column) {
    case DRV:
        // A species that normalises to nothing takes the focus back for another try.
        if (!edit->text().isEmpty()) {
            const QString normal = NormalizeNameEntry(u"dv"_s, edit->text());
            edit->setText(normal);
            if (normal.isEmpty())
                edit->setFocus();
        }
        Q_EMIT modified();
        break;
    case UCH:
        // Participation without a species is cleared and the row removed, shifting the rows below
        // up.
        if (cell(DRV, r)->text().isEmpty()) {
            edit->clear();
            DeleteBSRow(r);
        }
        ColorBSRows();
        CalcBSAreas();
        Q_EMIT modified();
        break;
    case ZALES:
        afforestationLeft(r, edit);
        break;
    default:
        Q_EMIT modified();
        break;
    }
}

QLineEdit *FutureCompositionGrid::formEdit(const QString &name) const
{
    // Looked up anywhere in the panel's window; null when the form has no such field.
    return panel_->window()->findChild<QLineEdit *>(name);
}

int FutureCompositionGrid::SumPPArea() const
{
    int sum = 0;
    // Both soil-preparation areas in tenths; a missing field adds nothing.
    for (const QString &name : {u"editPP_AREA1"_s, u"editPP_AREA2"_s}) {
        if (const QLineEdit *edit = formEdit(name))
            sum += valueOf(cellScaled(edit->text(), 1));
    }
    return sum;
}

int FutureCompositionGrid::SumBSZales() const
{
    int sum = 0;
    // Only rows 1 to 6 count, as in the stored total.
    for (int row = 1; row <= 6; ++row)
        sum += valueOf(cellScaled(cell(ZALES, row)->text(), 1));
    return sum;
}

bool FutureCompositionGrid::CheckZalesAreas(QLineEdit *entered)
{
    // Without an area field the area is 0, so any positive total fails the second check.
    const int area = area_ ? valueOf(storedAreaTenths(area_->text())) : 0;
    const int total = valueOf(cellScaled(zalesTotal_->text(), 1));
    // Soil preparation of 2.5 and 1.0 ha is 35 tenths, so afforestation rows 1 to 6 must also add
    // to 35. Unequal sums clear the entered cell; the area check below clears nothing.
    if (SumPPArea() != SumBSZales()) {
        entered->clear();
        Q_EMIT statusMessage(u"Площа за залесяване е различна от площа за почвоподготовка!"_s, 1);
        cell(ZALES, 1)->setFocus();
        return false;
    }
    if (area < total) {
        Q_EMIT statusMessage(u"Площ за залесяване по-голяма от лесопригодна площ!"_s, 1);
        cell(ZALES, 1)->setFocus();
        return false;
    }
    // Success clears the status line.
    Q_EMIT statusMessage(QString(), 0);
    return true;
}

void FutureCompositionGrid::afforestationEnter(int row, QLineEdit *edit)
{
    const int next = std::min(row + 1, kCompositionRows);
    // Without soil preparation no afforestation is taken, and the focus goes to its field.
    if (SumPPArea() == 0) {
        edit->clear();
        Q_EMIT statusMessage(u"Не е въведена площ за почвоподготовка"_s, 1);
        focusNamed(u"editPP1"_s);
        return;
    }
    // Enter from row 10 on, or from an empty cell whose next row has no species, leaves the grid
    // and then checks the areas; a failed check pulls the focus back to row 1.
    if (next == kCompositionRows
        || (edit->text().isEmpty() && cell(DRV, next)->text().isEmpty())) {
        focusNamed(u"editSMESVANE"_s);
        CheckZalesAreas(edit);
        return;
    }
    cell(ZALES, next)->setFocus();
}

void FutureCompositionGrid::afforestationLeft(int row, QLineEdit *edit)
{
    const QString area = area_ ? area_->text() : QString();
    // A missing or non-positive plot area refuses the entry and sends the focus to the area field.
    if (area.isEmpty() || storedAreaTenths(area) <= 0) {
        Q_EMIT statusMessage(u"Не е въведена площ на подотдела"_s, 1);
        edit->clear();
        if (area_)
            area_->setFocus();
        Q_EMIT modified();
        return;
    }
    if (cell(DRV, row)->text().isEmpty())
        edit->clear();
    qint64 sum = 0;
    // The shown total adds all 11 rows and is left empty when it is 0.
    for (int r = 1; r <= kCompositionRows; ++r)
        sum += valueOf(cellScaled(cell(ZALES, r)->text(), 1));
    zalesTotal_->setText(sum > 0 ? scaledText(int(sum), 1) : QString());
    // A value equal to 0 is cleared rather than kept.
    if (cellScaled(edit->text(), 1) == 0)
        edit->clear();
    Q_EMIT modified();
}
