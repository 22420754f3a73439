// The editing configuration's cell handlers of the current composition: what each cell
// takes, where Enter goes, and what leaving a cell recalculates.

#include "composition/CompositionGrid.h"

#include "composition/CellText.h"
#include "composition/GridCell.h"
#include "composition/GrowingStock.h"
#include "composition/StandUse.h"
#include "composition/StockCellEntry.h"
#include "composition/TableBonitet.h"
#include "core/app/AppState.h"
#include "core/forms/TypedText.h"
#include "core/util/CsvText.h"
#include "core/nomenclature/MainNomenclature.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace {

// True for both the main Return key and the keypad Enter key.
bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

bool isBackspace(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Backspace;
}

// Only a key whose text is exactly one character counts as typed; an empty or longer text gives a
// null QChar, which the checks below treat as typing nothing.
QChar typed(const QKeyEvent *key)
{
    return key->text().size() == 1 ? key->text().at(0) : QChar();
}

// A key that types nothing (arrows, Delete, Tab) is left to the cell.
bool typesNothing(const QKeyEvent *key)
{
    // Backspace carries a non-printable text but still counts as typing, so the column rules below
    // see it and mostly let it through.
    const QChar c = typed(key);
    return c.isNull() || (!c.isPrint() && !isBackspace(key));
}

// Digits; no text starting with '0' when noLeadingZero; only '0' as the second digit
// when secondDigitZero. The text judged is the one the digit gives, over a selection.
bool digitAccepted(const QLineEdit *edit, const QKeyEvent *key, bool noLeadingZero,
                   bool secondDigitZero)
{
    if (isBackspace(key))
        return true;
    const QChar c = typed(key);
    // The range check keeps out digits of other scripts, which isDigit also accepts.
    if (!c.isDigit() || c.unicode() > 127)
        return false;
    // With both flags set, as for participation: 5 into an empty cell gives "5" and passes, 0
    // gives "0" and is refused, 3 after "1" gives "13" and is refused, 0 after "1" gives "10" and
    // passes.
    const QString after = textWithKey(edit, c);
    if (noLeadingZero && after.startsWith(u'0'))
        return false;
    if (secondDigitZero && after.size() > 1 && after.at(1) != u'0')
        return false;
    return true;
}

} // namespace

bool CompositionGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Only line edits are handled; any other watched object goes to the base filter.
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (!edit)
        return QObject::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    // Each visit of the focus to a cell is entered and left once, whatever box or window
    // takes the focus for a while.
    if (type == QEvent::FocusIn) {
        // A visit whose focus-out was never seen is closed first; if closing it moved the focus
        // off this cell, no new visit starts here.
        if (auto *unfinished = qobject_cast<QLineEdit *>(visits_.unfinishedOther(edit))) {
            editLeft(unfinished);
            if (!edit->hasFocus())
                return false;
        }
        // When visits_ declines to begin a visit for this focus reason, the event is passed on
        // with no entry handling.
        if (!visits_.begin(edit, static_cast<QFocusEvent *>(event)->reason()))
            return false;
    } else if (type == QEvent::FocusOut) {
        // Focus-out is never consumed; the leave handling runs only when visits_ reports that a
        // visit ended.
        if (visits_.end(edit, static_cast<QFocusEvent *>(event)->reason()))
            editLeft(edit);
        return false;
    }

    // The viewing configuration keeps only the origin cells' enter handler, whatever
    // the grid was set to: nothing on screen may change from what is stored.
    const bool editing = editing_ && !appState().ReadOnlyMode;
    if (edit == massDensity_) {
        if (!editing || type != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter works the stock out from the tables for an empty cell and from the mass density
        // otherwise, and is eaten so the line edit never sees it.
        if (isEnter(key)) {
            edit->text().isEmpty() ? CalcZapasTabular() : CalcZapasMassDensity();
            return true;
        }
        // Returning true swallows the key: keys that type nothing pass, the others are swallowed
        // when the cell is full or the format check refuses them.
        return !typesNothing(key) && (typingLimitReached(edit, key) || !massDensityKeyAccepted(key));
    }

    if (edit == percent_) {
        if (type == QEvent::FocusIn) {
            // Entering the cell shows the bare number, so "35%" becomes "35".
            const qsizetype mark = edit->text().indexOf(u'%');
            if (mark >= 0)
                edit->setText(edit->text().left(mark));
            // Taking the "%" off is the cell's own doing: the visit starts from the number.
            visits_.restart();
        } else if (editing && type == QEvent::KeyPress) {
            return percentKey(static_cast<QKeyEvent *>(event));
        }
        return false;
    }

    // placeOf gives row 0 for an edit that is not a grid cell, such as a form field; those are
    // left alone.
    const CellPlace place = placeOf(edit);
    if (place.row == 0)
        return false;
    // Entering an origin cell first sends the focus to a storey whose participation is incomplete
    // and refreshes rowStoreys_, which the Enter handlers below read.
    if (type == QEvent::FocusIn && place.column == PR)
        cellEntered(place);
    if (!editing || type != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // The length limit is checked before the column rules, so a full cell refuses every typing
    // key.
    return typingLimitReached(edit, key) || keyPressed(place, edit, key);
}

void CompositionGrid::editLeft(QLineEdit *edit)
{
    // Nothing is recalculated or tidied in the viewing configuration or in read-only mode.
    if (!editing_ || appState().ReadOnlyMode)
        return;
    // A cell only passed through, or given the focus by the save check, works nothing out
    // again and tidies nothing: the stored stock, use and bonitet stay, also where a table
    // they were worked out with is not in the program folder. The percentage cell takes
    // its "%" back whatever the visit did, and keeps a stored percentage over 100.
    const CellPlace place = placeOf(edit);
    // The participation cell of the row whose species was just cleared is handled even when
    // unchanged, so that cellLeft deletes that row.
    const bool clearedRowParticipation =
        place.row != 0 && place.column == UCH && place.row == speciesClearedRow_;
    if (!visits_.changedInVisit(edit) && !clearedRowParticipation) {
        if (edit == percent_ && !edit->text().isEmpty() && !edit->text().contains(u'%'))
            edit->setText(edit->text() + u'%');
        return;
    }
    // An edited mass density picks the stock method the same way Enter does.
    if (edit == massDensity_) {
        edit->text().isEmpty() ? CalcZapasTabular() : CalcZapasMassDensity();
        Q_EMIT modified();
    } else if (edit == percent_) {
        percentLeft();
    } else if (place.row != 0) {
        cellLeft(place, edit);
    }
}

void CompositionGrid::cellEntered(CellPlace place)
{
    Q_UNUSED(place);
    // Moving the focus comes before the refresh; the storeys are then computed from the
    // participations as they stand.
    FocusIncompleteStorey();
    rowStoreys_ = ComputeStoreys();
}

bool CompositionGrid::rowValid(int row) const
{
    // Reads the cached rowStoreys_, so it is only as current as the last refresh; a row is valid
    // with both species and participation, or when its storey number is -1.
    return (!cell(DRV, row)->text().isEmpty() && !cell(UCH, row)->text().isEmpty())
           || rowStoreys_[size_t(row - 1)] == -1;
}

int CompositionGrid::refreshedStoreyCount()
{
    rowStoreys_ = ComputeStoreys();
    return ::StoreyCount(rowStoreys_);
}

int CompositionGrid::firstRowOf(int storey) const
{
    return FirstRowOfStorey(storey, rowStoreys_);
}

// Enter in a column filled storey by storey: it goes down the column while the next row is in the
// same storey, then to the next column at that storey's first row. With rows 1-3 in storey 1 and
// rows 4-5 in storey 2, Enter on a filled row 3 goes to the next column at row 1. True means the
// walk counted the cell as filled, or EnterRowNoTextCheck forced it on.
bool CompositionGrid::storeyWalk(Column column, Column next, int row, bool filled)
{
    const int s = rowStoreys_[size_t(row - 1)];
    // The last row is handled first, because the next-row test below would read past the end of
    // rowStoreys_.
    if (row == kCompositionRows) {
        focusCell(next, firstRowOf(s));
        return false;
    }
    // A row in storey 0 sends the focus to the next column at the first row of the last storey,
    // counted afresh.
    if (s == 0) {
        focusCell(next, firstRowOf(refreshedStoreyCount()));
        return false;
    }
    if (filled || EnterRowNoTextCheck == 1) {
        if (rowStoreys_[size_t(row)] == s)
            focusCell(column, row + 1);
        else
            focusCell(next, firstRowOf(s));
        return true;
    }
    focusCell(next, firstRowOf(s));
    return false;
}

void CompositionGrid::stockStep()
{
    // Stock is worked out by recalcStock, which does nothing in stock mode 5.
    recalcStock();
}

void CompositionGrid::storeyBonitet(int row)
{
    // Bonitet is worked out only in bonitet mode 0; a typed bonitet switches the mode to 1, after
    // which these calls leave the typed values alone.
    if (bonitetMode_ != 0)
        return;
    Stand s = stand();
    CalcStoreyBonitet(s, row);
    showResults(s);
}

// Returns true to swallow the key. Enter is eaten in almost every column after it has moved the
// focus; in the species column every other key reaches the cell, and the stock columns have their
// own handler.
bool CompositionGrid::keyPressed(CellPlace place, QLineEdit *edit, QKeyEvent *key)
{
    const int r = place.row;
    const bool enter = isEnter(key);
    if (!enter && typesNothing(key))
        return false;
    const QChar c = typed(key);
    const bool species = !cell(DRV, r)->text().isEmpty();
    const bool empty = edit->text().isEmpty();

    // Typing '0' into an empty origin, age or diameter cell moves down a row instead.
    const auto quickSkip = [&] {
        // Typing 0 into an empty age cell of row 4 moves the focus to the age cell of row 5; on
        // the last row the focus stays and the 0 is still swallowed.
        if (!enter && c == u'0' && empty && (place.column == PR || place.column == AGE || place.column == D)) {
            if (r < kCompositionRows)
                focusCell(place.column, r + 1);
            return true;
        }
        return false;
    };

    switch (place.column) {
    case DRV:
        if (c == u'*' && r == 1) {
            focusNamed(u"editPR1"_s);
            return true;
        }
        if (enter) {
            const QString text = edit->text();
            // An empty or "0" species is cleared and Enter goes on to the participation of the
            // same row.
            if (text.isEmpty() || text == u"0"_s) {
                edit->clear();
                focusCell(UCH, r);
                return true;
            }
            // The entry is normalised through the "dv" nomenclature; an empty result means no
            // match, so the cell is cleared and the focus stays.
            const QString normal = NormalizeNameEntry(u"dv"_s, text);
            if (normal.isEmpty()) {
                edit->clear();
                return true;
            }
            edit->setText(normal);
            focusCell(UCH, r);
            // The row's bonitet is worked out only when the row has a participation, lies in a
            // storey above 0 and bonitet mode is 0.
            if (!cell(UCH, r)->text().isEmpty() && rowStoreys_[size_t(r - 1)] > 0 && bonitetMode_ == 0) {
                Stand s = stand();
                CalcRowBonitet(s, r);
                showResults(s);
            }
        }
        // Keys other than Enter reach the cell unfiltered here.
        return enter;
    case UCH:
        if (enter) {
            // Without a species, or on the last row, Enter leaves the grid for the first damage or
            // origin cell, as EnterZsAfterLastRow chooses.
            if (!species || r == kCompositionRows) {
                if (!species)
                    edit->clear();
                focusNamed(EnterZsAfterLastRow == 1 ? u"editZS1"_s : u"editPR1"_s);
                return true;
            }
            focusCell(DRV, r + 1);
            // The stock is worked out again once each filled participation is confirmed.
            stockStep();
            return true;
        }
        // Participation takes no key on a row without species; otherwise a digit from 1 to 9, or a
        // two-digit text whose second digit is 0.
        return !species || !digitAccepted(edit, key, true, true);
    case ZS:
        if (enter) {
            // With EnterZsEachRow set, an empty damage cell below the first row also ends the
            // column.
            if (r == kCompositionRows || !species || (EnterZsEachRow == 1 && r > 1 && empty))
                focusNamed(u"editPR1"_s);
            else
                focusCell(ZS, r + 1);
            return true;
        }
        // Damage takes only backspace and the characters listed, and nothing on a row without
        // species.
        return !species
               || !(isBackspace(key) || QStringView(u"!#/0123456789?абвгдежзийклмнопрстуфхцчшъюя").contains(c));
    case PR:
        if (quickSkip())
            return true;
        if (c == u'*' && r == 1) {
            focusNamed(u"editSECH1"_s);
            return true;
        }
        if (enter) {
            // On an invalid row the entry is cleared and Enter jumps to the age column at the
            // first row of that row's storey.
            if (!rowValid(r)) {
                edit->clear();
                focusCell(AGE, firstRowOf(rowStoreys_[size_t(r - 1)]));
                return true;
            }
            // storeyWalk can return true for an empty cell when EnterRowNoTextCheck is set, so the
            // text is checked again before anything is recalculated.
            if (storeyWalk(PR, AGE, r, !empty) && !empty) {
                stockStep();
                storeyBonitet(r);
            }
            return true;
        }
        if (!rowValid(r)) {
            edit->clear();
            return true;
        }
        // Origin takes only 1 to 4.
        return !(isBackspace(key) || (c >= u'1' && c <= u'4'));
    case AGE:
        if (quickSkip())
            return true;
        if (enter) {
            if (!rowValid(r)) {
                edit->clear();
                focusCell(PYL, firstRowOf(rowStoreys_[size_t(r - 1)]));
                return true;
            }
            storeyWalk(AGE, PYL, r, !empty);
            return true;
        }
        if (!rowValid(r)) {
            edit->clear();
            return true;
        }
        return !digitAccepted(edit, key, true, false);
    case PYL:
        if (enter) {
            if (!rowValid(r)) {
                edit->clear();
                focusCell(H, firstRowOf(rowStoreys_[size_t(r - 1)]));
                return true;
            }
            // An empty density always ends the column.
            if (storeyWalk(PYL, H, r, !empty) && !empty)
                stockStep();
            return true;
        }
        if (!rowValid(r)) {
            edit->clear();
            return true;
        }
        // Backspace is passed as character 8, so the density check sees it whatever text the key
        // carries.
        return !oneToTenKeyAccepted(edit, isBackspace(key) ? QChar(8) : c);
    case H:
        if (enter) {
            const int s = rowStoreys_[size_t(r - 1)];
            if (r == kCompositionRows) {
                focusCell(D, firstRowOf(s));
            } else if (s == 0) {
                focusCell(D, firstRowOf(refreshedStoreyCount()));
            } else if (edit->text() == u"0"_s) {
                edit->clear();
                focusCell(H, r + 1);
            } else {
                storeyWalk(H, D, r, !empty);
            }
            return true;
        }
        return !heightKeyAccepted(edit, key);
    case B:
        if (enter) {
            const int s = rowStoreys_[size_t(r - 1)];
            // A bonitet on a row without species or participation is cleared, and Enter goes to
            // the diameter column.
            if (!species || cell(UCH, r)->text().isEmpty()) {
                edit->clear();
                focusCell(D, firstRowOf(s));
            } else if (s == -1) {
                // swallowed
            } else if (r == kCompositionRows) {
                focusCell(D, firstRowOf(s));
            } else if (s == 0) {
                focusCell(D, firstRowOf(refreshedStoreyCount()));
            } else if (!empty) {
                if (rowStoreys_[size_t(r)] == s)
                    focusCell(B, r + 1);
                else
                    focusCell(D, firstRowOf(s));
                // A filled bonitet switches bonitet mode to 1, so bonitets typed by hand are not
                // worked out over again.
                setBonitetMode(1);
            } else {
                focusCell(D, firstRowOf(s));
            }
            return true;
        }
        // Bonitet takes only 1 to 5, and nothing on a row without species.
        return !species || !(isBackspace(key) || (c >= u'1' && c <= u'5'));
    case D:
        if (quickSkip())
            return true;
        if (enter) {
            diameterEnter(r, !empty);
            return true;
        }
        return !species || !digitAccepted(edit, key, true, false);
    case VXA:
    case V:
        return stockKeyPressed(place, edit, key);
    case POLZ:
    case POLZK:
        if (enter) {
            if (place.column == POLZK) {
                // Branch use is kept only on a storey-1 row that has a use; otherwise Enter clears
                // it.
                if (rowStoreys_[size_t(r - 1)] != 1 || cell(POLZ, r)->text().isEmpty())
                    edit->clear();
                else
                    ShowPolzKTotal();
            }
            const int s = rowStoreys_[size_t(r - 1)];
            // The end of the storey, a row outside any storey or the last row leaves the grid for
            // the first standing-trees species cell.
            if (r == kCompositionRows || s == 0 || rowStoreys_[size_t(r)] != s)
                focusNamed(u"editBS_DRV1"_s);
            else
                focusCell(place.column, r + 1);
            return true;
        }
        return !species || !digitAccepted(edit, key, true, false);
    default:
        return false;
    }
}

void CompositionGrid::diameterEnter(int r, bool filled)
{
    // The storey count is refreshed first, as the choice of the next storey below depends on it.
    const int n = refreshedStoreyCount();
    const int s = rowStoreys_[size_t(r - 1)];
    // Example with storey 1 on rows 1-3 and storey 2 on rows 4-5: a filled diameter on row 3 goes
    // to the origin of row 4, one on row 5 leaves the grid. Only the filled branch recalculates
    // the stock.
    if (r == kCompositionRows || s == 0) {
        focusNamed(u"editBS_DRV1"_s);
        return;
    }
    if (filled || EnterRowNoTextCheck == 1) {
        if (rowStoreys_[size_t(r)] == s)
            focusCell(D, r + 1);
        else if (s == n)
            focusNamed(u"editBS_DRV1"_s);
        else if (s == -1 && n > 0)
            focusCell(PR, firstRowOf(1));
        else if (s < n)
            focusCell(PR, firstRowOf(s + 1));
        stockStep();
        return;
    }
    if (s == n)
        focusNamed(u"editBS_DRV1"_s);
    else if (s < n)
        focusCell(PR, firstRowOf(s == -1 ? 1 : s + 1));
}

// True lets the key reach the cell; false either refuses it or means the text has already been
// written here.
bool CompositionGrid::heightKeyAccepted(QLineEdit *edit, const QKeyEvent *key)
{
    const int r = placeOf(edit).row;
    // No height may be typed on a row without species.
    if (cell(DRV, r)->text().isEmpty())
        return false;
    const QChar separator = systemDecimalSeparator();
    const QChar c = typed(key);
    const bool backspace = isBackspace(key);
    if (!(backspace || (c.isDigit() && c.unicode() < 128) || c == separator))
        return false;
    const QString text = edit->text();
    if (c == separator && text.contains(separator))
        return false;
    // A text starting with "0" takes only the separator or backspace next, so "0,5" can be typed
    // but "05" cannot.
    if (text.startsWith(u'0') && (text.size() < 2 || text.at(1) != separator)
        && !(backspace || c == separator))
        return false;
    const qsizetype at = text.indexOf(separator);
    // Only one digit may follow the separator, wherever the caret is: "12,3" refuses any further
    // digit.
    if (at >= 0 && text.size() > at + 1 && !backspace)
        return false;
    // With "7," typed 3 becomes "7,5"; with "17," the 3 stays.
    QChar put = c;
    // Heights written with a leading 3 to 9 take only the half metre.
    if (at >= 0 && !backspace && !text.isEmpty() && !QStringView(u"012").contains(text.at(0)))
        put = u'5';

    QString after = text;
    int caret = edit->cursorPosition();
    // The selection is removed from the edit itself, so the length check and the insert below work
    // on the text that remains.
    if (edit->hasSelectedText()) {
        caret = edit->selectionStart();
        after.remove(caret, edit->selectedText().size());
        edit->setText(after);
        edit->setCursorPosition(caret);
    }
    // Checked only once two or more characters are present: "11" with 8 typed gives "118", over
    // 1150 at one decimal, so the cell becomes "115".
    if (!backspace && after.size() > 1) {
        const QString result = edit->hasSelectedText() || caret < after.size()
                                   ? QString(after).insert(caret, put)
                                   : after + put;
        if (cellScaled(result, 1) > 1150) {
            edit->setText(u"115"_s);
            edit->setCursorPosition(3);
            return false;
        }
    }
    // The substituted "5" is inserted directly and the typed key is refused.
    if (put != c) {
        edit->insert(QString(put));
        return false;
    }
    return true;
}

// Accepts a mass density of the form d,dd: a first digit of 0 to 2, then the separator, then up to
// two decimals. "1,2" takes a 5 and becomes "1,25"; after that only backspace passes.
bool CompositionGrid::massDensityKeyAccepted(const QKeyEvent *key) const
{
    const QChar separator = systemDecimalSeparator();
    const QChar c = typed(key);
    const bool backspace = isBackspace(key);
    if (!(backspace || (c.isDigit() && c.unicode() < 128) || c == separator))
        return false;
    // Typed over a selection, the key is judged by the text it leaves and where it goes.
    const auto [text, caret] = textBeforeKey(massDensity_);
    // The caret position decides which character may come next.
    if (caret == 0 && !(backspace || (c >= u'0' && c <= u'2')))
        return false;
    if (caret == 1 && !(backspace || c == separator))
        return false;
    if (c == separator && text.contains(separator))
        return false;
    if (text.startsWith(u'0') && (text.size() < 2 || text.at(1) != separator)
        && !(backspace || c == separator))
        return false;
    const qsizetype at = text.indexOf(separator);
    return backspace || at < 0 || text.size() - at - 1 < 2;
}

// The column's work after an edited cell is left; invalid rows in the origin, age, density and
// height columns are cleared without emitting modified.
void CompositionGrid::cellLeft(CellPlace place, QLineEdit *edit)
{
    const int r = place.row;
    const bool empty = edit->text().isEmpty();
    switch (place.column) {
    case DRV:
        if (empty) {
            // The whole row is cleared but stays in place; speciesClearedRow_ makes leaving that
            // row's participation delete it.
            ClearCompositionRow(r);
            speciesClearedRow_ = r;
        } else {
            const QString normal = NormalizeNameEntry(u"dv"_s, edit->text());
            if (normal.isEmpty()) {
                edit->clear();
                edit->setFocus();
            } else {
                edit->setText(normal);
                // Stock mode 5 gets a beep instead of a recalculation; modes above 5 get neither.
                if (stockMode_ == 5)
                    QApplication::beep();
                else if (stockMode_ < 5)
                    stockStep();
            }
            // Branch use is worked out again even when the entry was not found and cleared.
            runOnStand(CalcPolzK);
        }
        Q_EMIT modified();
        break;
    case UCH:
        if (r == speciesClearedRow_)
            speciesClearedRow_ = 0;
        // Participation left on a row without species deletes the row, and the rows below move up
        // before areas and stock are split again.
        if (cell(DRV, r)->text().isEmpty()) {
            edit->clear();
            DeleteCompositionRow(r);
        }
        SplitAreaAndStock();
        Q_EMIT modified();
        break;
    case PR:
        if (!rowValid(r)) {
            edit->clear();
            break;
        }
        if (!empty) {
            stockStep();
            storeyBonitet(r);
        }
        Q_EMIT modified();
        break;
    case AGE:
        if (!rowValid(r)) {
            edit->clear();
            break;
        }
        storeyBonitet(r);
        Q_EMIT modified();
        break;
    case PYL:
        if (!rowValid(r)) {
            edit->clear();
            break;
        }
        // Only a filled density on a row whose storey number is not -1 recalculates the stock, and
        // bonitet is worked out from the tables only in bonitet mode 0.
        if (!empty && rowStoreys_[size_t(r - 1)] != -1) {
            stockStep();
            if (bonitetMode_ == 0)
                CalcBonitetTabular();
        }
        Q_EMIT modified();
        break;
    case H:
        if (!rowValid(r)) {
            edit->clear();
            break;
        }
        stockStep();
        storeyBonitet(r);
        Q_EMIT modified();
        break;
    case B:
        // A bonitet needs both a species and a participation on its row.
        if (cell(DRV, r)->text().isEmpty() || cell(UCH, r)->text().isEmpty())
            edit->clear();
        Q_EMIT modified();
        break;
    case VXA:
    case V:
        stockLeft(place, edit);
        break;
    case POLZ:
        useLeft(r, edit);
        break;
    default:
        Q_EMIT modified();
        break;
    }
}

void CompositionGrid::moveOnFromStock(Column column, int r)
{
    // The last row is checked first, so the next-row lookup stays inside rowStoreys_.
    const int s = rowStoreys_[size_t(r - 1)];
    if (r == kCompositionRows || s == 0 || rowStoreys_[size_t(r)] != s)
        focusNamed(u"editBS_DRV1"_s);
    else
        focusCell(column, r + 1);
}

void CompositionGrid::areaMissing()
{
    QMessageBox::warning(panel_, QApplication::applicationName(), u"Не е въведена площ!"_s);
}

// Returns true to swallow the key; VXA takes stock per hectare and V the whole stock, and each
// works the other out through the typed-stock routines.
bool CompositionGrid::stockKeyPressed(CellPlace place, QLineEdit *edit, QKeyEvent *key)
{
    const int r = place.row;
    const int s = rowStoreys_[size_t(r - 1)];
    const bool whole = place.column == V;
    const TypedStock kind = whole ? TypedStock::Whole : TypedStock::PerHectare;
    const bool species = !cell(DRV, r)->text().isEmpty();
    if (isEnter(key)) {
        // Enter in the per-hectare column of a row with storey number -1 does nothing.
        if (!whole && s == -1)
            return true;
        // An emptied stock also clears the other stock column, the branch stock and both use cells
        // of the row before moving on.
        if (edit->text().isEmpty()) {
            for (Column column : {whole ? VXA : V, VK, POLZ, POLZK})
                cell(column, r)->clear();
            moveOnFromStock(place.column, r);
            ShowStockTotals();
            return true;
        }
        Stand st = stand();
        // A row outside the stock frame is worked out alone; failure means no area, so the warning
        // shows, the typed value goes and the focus stays.
        if (isRowOutsideStockFrame(st, r, kind)) {
            if (!CalcTypedRowStock(st, r, kind)) {
                areaMissing();
                edit->clear();
            }
            showResults(st);
            return true;
        }
        // A typed stock on a storey-1 row recomputes the whole stand by the kind typed.
        if (s == 1)
            runOnStand(whole ? ::CalcZapasManualV : ::CalcZapasManualVxa);
        ColorZapasColumns(stockMode_);
        moveOnFromStock(place.column, r);
        return true;
    }
    if (!species || (!whole && s == -1))
        return true;
    // The whole stock cannot be typed while the subcompartment area is empty and the row has a
    // participation.
    if (whole && (!form_.area || form_.area->text().isEmpty()) && !cell(UCH, r)->text().isEmpty())
        return true;
    if (isBackspace(key))
        return false;
    const QChar c = typed(key);
    if (!c.isDigit() || c.unicode() > 127)
        return true;
    // A lone "0" may be typed; no other text starts with it.
    const QString after = textWithKey(edit, c);
    // So a 0 typed before "5" is swallowed, as it would make "05".
    return c == u'0' && after.size() > 1 && after.startsWith(u'0');
}

void CompositionGrid::stockLeft(CellPlace place, QLineEdit *edit)
{
    const QString text = edit->text();
    // Leading zeros are dropped on leaving, "007" becoming "7".
    if (text.size() > 1 && text.startsWith(u'0'))
        edit->setText(wholeText(cellWhole(text)));
    // The storey is computed afresh here instead of read from rowStoreys_.
    const bool above = ComputeStoreys()[size_t(place.row - 1)] == -1;
    if (place.column == VXA && above)
        edit->clear();
    if (place.column == V && above) {
        ShowStockTotals();
        runOnStand(CalcStockWithBranches);
    }
    Q_EMIT modified();
}

// Use is checked on leaving: it needs the row's whole stock and a percentage other than a bare
// "%", or it is cleared.
void CompositionGrid::useLeft(int r, QLineEdit *edit)
{
    const QString percent = percent_->text();
    if (cell(V, r)->text().isEmpty() || percent.isEmpty() || percent == u"%"_s) {
        edit->clear();
        return;
    }
    const int s = rowStoreys_[size_t(r - 1)];
    // A species without participation outside any storey gets its use worked out alone, which
    // needs the subcompartment area; the two use totals are refreshed either way.
    if (s == 0) {
        if (!cell(DRV, r)->text().isEmpty() && cell(UCH, r)->text().isEmpty() && !edit->text().isEmpty()) {
            Stand st = stand();
            if (!hasValue(st.area)) {
                areaMissing();
                for (Column column : {V, VK, POLZ, POLZK})
                    cell(column, r)->clear();
            } else {
                CalcTypedRowUse(st, r);
                showResults(st);
            }
            Stand totals = stand();
            useTotal_->setText(totalText(SumPolz(totals)));
            branchUseTotal_->setText(totalText(SumPolzK(totals)));
        } else {
            Q_EMIT modified();
        }
        return;
    }
    if (edit->text().isEmpty() || edit->text() == u"0"_s) {
        // In modes 2, 3 and 5 an empty or "0" use also clears the row's branch use.
        if (useMode_ == 2 || useMode_ == 3 || useMode_ == 5) {
            edit->clear();
            cell(POLZK, r)->clear();
        }
    }
    Stand st = stand();
    if (useMode_ == 2) {
        // With a stored total of 120, rows adding to 130 ask to remove 10 and rows adding to 110
        // ask to add 10; only an exact match works out the branch use.
        const int d = SumPolz(st) - valueOf(cellWhole(useTotal_->text()));
        if (d > 0)
            Q_EMIT statusMessage(u"Грешно разпределение на ползването! Премахнете %1 куб."_s.arg(d), 1);
        else if (d < 0)
            Q_EMIT statusMessage(u"Грешно разпределение на ползването! Добавате %1 куб."_s.arg(-d), 1);
        else
            runOnStand(CalcPolzK);
    } else if (useMode_ == 3 || useMode_ == 5) {
        // In modes 3 and 5 the totals follow the rows; only mode 3 also checks the use against the
        // stock.
        useTotal_->setText(totalText(SumPolz(st)));
        branchUseTotal_->setText(totalText(SumPolzK(st)));
        runOnStand(CalcPolzK);
        if (useMode_ == 3) {
            if (UseAboveStock(stand())) {
                Q_EMIT statusMessage(u"Ползване, по-голямо от запаса!"_s, 1);
                focusCell(POLZ, FirstRowOfStorey(1, ComputeStoreys()));
            } else {
                Q_EMIT statusMessage(QString(), 0);
            }
        }
    }
    Q_EMIT modified();
}

bool CompositionGrid::percentKey(QKeyEvent *key)
{
    if (isEnter(key)) {
        // A percentage of "0" counts as empty; Enter goes on to the first use cell of storey 1.
        if (percent_->text().isEmpty() || percent_->text() == u"0"_s)
            percent_->clear();
        focusCell(POLZ, FirstRowOfStorey(1, ComputeStoreys()));
        return true;
    }
    return !typesNothing(key) && !digitAccepted(percent_, key, true, false);
}

void CompositionGrid::percentLeft()
{
    const QString text = percent_->text();
    // An empty or "0" percentage clears it and every row's use and branch use.
    if (text.isEmpty() || text == u"0"_s) {
        percent_->clear();
        for (int row = 1; row <= kCompositionRows; ++row) {
            cell(POLZ, row)->clear();
            cell(POLZK, row)->clear();
        }
        return;
    }
    const int percent = cellWhole(text);
    // The percentage is capped at 100 and gets its mark back: "150" becomes "100%", "35" becomes
    // "35%".
    percent_->setText(QString::number(std::min(valueOf(percent), 100)) + u'%');
}
