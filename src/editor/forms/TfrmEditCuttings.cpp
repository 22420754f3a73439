// The designed cuttings in the editing configuration: nine positions of cut kind and
// percentage tied to the two storeys, the use percentages they give, their packing,
// the cut check, the cut without yield, the return period and the management directions.

#include "editor/forms/TfrmEdit.h"

#include "composition/CompositionGrid.h"
#include "composition/PeriodUse.h"
#include "core/app/AppState.h"
#include "core/app/UserMessages.h"
#include "core/forms/HeldCode.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/record/CutStoreys.h"
#include "editor/forms/FieldEntryHandlers.h"
#include "editor/forms/FieldHandlers.h"
#include "editor/forms/FormControls.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPositions = kCutPositions;
constexpr int kStorey1PercentPositions = 4;
constexpr int kStorey1CutsOfAKind = 2;
constexpr int kStorey2PercentPositions = 1;
constexpr int kTechnicalCut = 7;
const QString kCaption = u"Сечи"_s;
const QString kWithoutYield = u"бмд"_s;

// A kind code of 0 (an empty or unknown position) reads as parameter 0 without a nomenclature
// lookup, so such a position counts as a cut with yield wherever parameter 2 is compared with 0.
int param(quint16 code, int n)
{
    return code ? GetNameParam(u"vs"_s, code, n) : 0;
}

QString upperPrint(quint16 code)
{
    return NameCodeToPrint(u"vs"_s, code).toUpper();
}

QLineEdit *kindField(const TfrmEdit &form, int position)
{
    return form.field(u"editSECH%1"_s.arg(position));
}

QLineEdit *percentField(const TfrmEdit &form, int position)
{
    return form.field(u"editSECHP%1"_s.arg(position));
}

quint16 kindCode(const TfrmEdit &form, int position)
{
    return NameTextToCode(u"vs"_s, kindField(form, position)->text());
}

// An empty or non-numeric percentage reads as 0, so sums can take every position without checking
// it is filled.
int percentOf(const TfrmEdit &form, int position)
{
    return percentField(form, position)->text().toInt();
}

CutCodes typedCodes(const TfrmEdit &form)
{
    CutCodes codes{};
    for (int i = 1; i <= kPositions; ++i)
        codes[size_t(i - 1)] = kindCode(form, i);
    return codes;
}

// The position of the cut that opens the second storey; 0 when there is none.
int storey2Start(const TfrmEdit &form)
{
    return storey2CutsStartPosition(typedCodes(form));
}

} // namespace

// The position is the last character of the object name, so "editSECH3" and "editSECHP3" both give
// 3; this holds only for the single-digit positions 1 to 9.
int TfrmEdit::cutPosition(const QLineEdit *edit) const
{
    const QString name = edit->objectName();
    return name.right(1).toInt();
}

// The Enter handlers compare a position with this count to decide whether a further position is
// open or the focus should leave the cuts. The count grows as each entered kind enables the next
// position and shrinks when packing disables those past the first free one.
int TfrmEdit::enabledCutKinds() const
{
    int count = 0;
    for (int i = 1; i <= kPositions; ++i) {
        if (kindField(*this, i)->isEnabled())
            ++count;
    }
    return count;
}

// Callers pass parameter 8 of the position's kind: 1 shows the percentage in blue, 2 in grey, and
// any other value in the form's normal text colour.
void TfrmEdit::setCutPercentLook(int position, int look)
{
    const QColor colour = look == 1   ? QColor(Qt::blue)
                          : look == 2 ? colorFromBgr(0xC0C0C0)
                                      : colorFromBgr(FieldTextColor);
    setFieldTextColour(percentField(*this, position), colour);
}

std::array<quint8, 9> TfrmEdit::CutStoreys() const
{
    return cutPositionStoreys(typedCodes(*this));
}

// The match is on the exact screen text of a kind field, not on its code.
bool TfrmEdit::HasCutWithoutYield() const
{
    for (int i = 1; i <= kPositions; ++i) {
        if (kindField(*this, i)->text() == kWithoutYield)
            return true;
    }
    return false;
}

// Parameter 10 of a cut kind holds a code in the "vsn" nomenclature of management directions. A
// value of 0 or less gives an empty name, so no direction is proposed.
QString TfrmEdit::LinkedCutName(const QString &cutKind) const
{
    const int linked = param(NameTextToCode(u"vs"_s, cutKind), 10);
    return linked > 0 ? NameCodeToEkran(u"vsn"_s, quint16(linked)) : QString();
}

// True only when the code stands at two or more positions, so a kind entered once is not a
// duplicate. Code 0 never counts.
bool TfrmEdit::ExistsSECH(quint16 code) const
{
    if (code == 0)
        return false;
    int found = 0;
    for (int i = 1; i <= kPositions; ++i) {
        if (kindCode(*this, i) == code)
            ++found;
    }
    return found > 1;
}

void TfrmEdit::ArangeSECH()
{
    // The filled positions in order; each moves to a place at or before its own, so a
    // position is read before anything is written over it. A kind moves with the code it
    // was shown with.
    QList<int> filled;
    for (int i = 1; i <= kPositions; ++i) {
        if (!kindField(*this, i)->text().isEmpty())
            filled.append(i);
    }
    // Example: with kinds at positions 2 and 5, n is 2. Position 1 takes from 2 and position 2
    // takes from 5, and positions 3 to 9 are cleared. The palette is copied with the text so the
    // percentage keeps its look.
    const int n = int(filled.size());
    for (int i = 1; i <= kPositions; ++i) {
        if (i <= n) {
            const int from = filled[i - 1];
            if (from == i)
                continue;
            takeHeldCode(kindField(*this, i), kindField(*this, from));
            percentField(*this, i)->setText(percentField(*this, from)->text());
            percentField(*this, i)->setPalette(percentField(*this, from)->palette());
        } else {
            kindField(*this, i)->clear();
            percentField(*this, i)->clear();
        }
    }
    // Position n+1 stays enabled as the place for the next entry. With eight or nine filled
    // positions there is no position beyond it to disable.
    if (n >= 8)
        return;
    for (int i = n + 2; i <= kPositions; ++i) {
        for (QLineEdit *edit : {kindField(*this, i), percentField(*this, i)}) {
            edit->setEnabled(false);
            setFieldBackground(edit, PanelColor);
        }
    }
}

void TfrmEdit::SumPercentSECH()
{
    // The sum runs through the position that opens the second storey, that position included, or
    // through all nine when there is none. Only kinds with parameter 2 equal to 0 and a filled
    // percentage add to it.
    const int start2 = storey2Start(*this);
    const int last = start2 ? start2 : kPositions;
    int sum = 0;
    for (int i = 1; i <= last; ++i) {
        if (!percentField(*this, i)->text().isEmpty() && param(kindCode(*this, i), 2) == 0)
            sum += percentOf(*this, i);
    }
    // Only the positions of a second storey give it a percentage: without the storey cut
    // the last position belongs to the first storey and counts there alone.
    CutPositions positions{};
    for (int i = 1; i <= kPositions; ++i) {
        const QLineEdit *percent = percentField(*this, i);
        positions[size_t(i - 1)] = {kindCode(*this, i), !percent->text().isEmpty(), percentOf(*this, i)};
    }
    // The second-storey percentage is worked out from every position, whatever the first-storey
    // sum is. It is passed to the current composition grid before the sum is capped.
    PrcStorey2 = quint8(storey2UsePercent(positions, Storey2PercentRule::Typed,
                                          [](quint16 code) { return param(code, 2) == 0; }));
    gridSS->setPrcStorey2(PrcStorey2);
    // The warning is shown before the cap, so the total field never shows more than 100%. A sum of
    // 0 leaves that field empty.
    if (sum > 100) {
        showMessage(u"Процента на сечта надвишава 100%!"_s);
        sum = 100;
    }
    field(u"editPRC12"_s)->setText(sum ? QString::number(sum) + u'%' : QString());
}

// Mode 1 comes from leaving a kind and mode 2 from leaving a percentage; only mode 2 reports kinds
// that lack a percentage. Offending positions may be emptied while the check runs, and they stay
// empty even when false is returned.
bool TfrmEdit::ValidateCuts(int mode)
{
    std::array<quint16, kPositions> codes{};
    std::array<int, kPositions> percents{};
    for (int i = 1; i <= kPositions; ++i) {
        codes[size_t(i - 1)] = kindCode(*this, i);
        percents[size_t(i - 1)] = percentOf(*this, i);
        if (codes[size_t(i - 1)] == kStorey2CutsStart)
            HasStorey2Cut = true;
    }
    // The storeys are refreshed from the typed kinds first, so the storey lambda below reads the
    // current positions and not the ones last stored.
    CutPositionStoreys = CutStoreys();
    const auto code = [&codes](int i) { return codes[size_t(i - 1)]; };
    const auto percent = [&percents](int i) { return percents[size_t(i - 1)]; };
    const auto storey = [this](int i) { return CutPositionStoreys[size_t(i - 1)]; };
    QString messages;
    // Messages are gathered with CRLF separators and shown together in one error at the end. The
    // exceptions are the two limit checks on percentage counts, which stop at once.
    const auto add = [&messages](const QString &message) { messages += message + u"\r\n"_s; };
    const auto emptyPosition = [this](int i) {
        kindField(*this, i)->clear();
        percentField(*this, i)->clear();
    };

    // The first-storey limits apply only when CutsLimitStorey1 is 1. More than four first-storey
    // positions with a percentage stops the check before anything is emptied.
    if (CutsLimitStorey1 == 1) {
        int withPercent = 0;
        for (int i = 1; i <= kPositions; ++i) {
            if (storey(i) == 1 && percent(i) > 0)
                ++withPercent;
        }
        if (withPercent > kStorey1PercentPositions) {
            showError(u"Достигнат е максималния брой позиции (%1) за въвеждане на проценти за сечи в етаж 1!"_s.arg(
                          kStorey1PercentPositions),
                      kCaption);
            return false;
        }
        int withoutYield = 0;
        int withYield = 0;
        int firstYield = 0;
        int technical = 0;
        // Parameter 2 sorts the first-storey kinds: 2 or 3 means without yield, with at most two
        // allowed; 0 means with yield, with at most two allowed; any other value is skipped. The
        // first yield kind that has a percentage is the main cut. A yield kind without a
        // percentage leaves that place open for the next one.
        for (int i = 1; i <= kPositions; ++i) {
            if (storey(i) != 1 || !code(i))
                continue;
            const int p2 = param(code(i), 2);
            if (p2 == 2 || p2 == 3) {
                if (++withoutYield > kStorey1CutsOfAKind)
                    add(u"Достигнат е максималния брой позиции (%1) за въвеждане на сечи без материален добив в етаж 1!"_s
                            .arg(kStorey1CutsOfAKind));
                continue;
            }
            if (p2 != 0)
                continue;
            if (++withYield > kStorey1CutsOfAKind)
                add(u"Достигнат е максималния брой позиции (%1) за въвеждане на сечи с материален добив в етаж 1!"_s.arg(
                    kStorey1CutsOfAKind));
            // After the main cut, the first further yield kind must be technical (parameter 6
            // equal to 7), or it is reported and emptied. Once a technical cut is found, later
            // yield kinds meet neither branch and only count toward the limit. For example, main,
            // technical, main gives a third yield kind and the limit message.
            if (!firstYield) {
                if (percent(i) > 0)
                    firstYield = i;
                else if (mode == 2)
                    add(u"Липсва процент сеч за \"%1\" в позиция %2!."_s.arg(upperPrint(code(i))).arg(i));
            } else if (!technical) {
                if (param(code(i), 6) == kTechnicalCut) {
                    technical = i;
                    if (percent(i) == 0 && mode == 2)
                        add(u"Липсва процент техническа сеч за \"%1\" в позиция %2!"_s.arg(upperPrint(code(i))).arg(i));
                } else {
                    add(u"Некоректна сеч \"%1 %2%\" в позиция %3. Втори вид сеч с материален добив в етаж 1 се допуска "
                        u"само техническa сеч!"_s.arg(upperPrint(code(i)))
                            .arg(percent(i))
                            .arg(i));
                    emptyPosition(i);
                }
            }
        }
    }

    // Kinds whose parameter 8 is 2 do not count here. With two or more counted positions, the last
    // one is emptied and everything gathered so far is shown at once.
    int lastWithPercent = 0;
    int storey2Percents = 0;
    for (int i = 1; i <= kPositions; ++i) {
        if (storey(i) == 2 && percent(i) > 0 && code(i) && param(code(i), 8) != 2) {
            ++storey2Percents;
            lastWithPercent = i;
        }
    }
    if (storey2Percents > kStorey2PercentPositions) {
        add(u"Достигнат е максималния брой позиции (%1) за въвеждане на проценти за сечи в етаж 2!"_s.arg(
            kStorey2PercentPositions));
        showError(messages, kCaption);
        emptyPosition(lastWithPercent);
        return false;
    }
    // The first second-storey yield kind that has a percentage becomes the storey's cut. A kind
    // whose parameter 8 is 1 also takes that role, even after one is set. Any later yield kind is
    // reported and emptied.
    int storey2Yield = 0;
    for (int i = 1; i <= kPositions; ++i) {
        if (storey(i) != 2 || !code(i))
            continue;
        const int p2 = param(code(i), 2);
        if (!storey2Yield && p2 == 0) {
            if (percent(i) > 0)
                storey2Yield = i;
            else if (mode == 2)
                add(u"Липсва процент сеч за \"%1\" в позиция %2!"_s.arg(upperPrint(code(i))).arg(i));
        } else if (param(code(i), 8) == 1) {
            storey2Yield = i;
        } else if (storey2Yield && p2 == 0) {
            add(u"Некоректна сеч \"%1 %2%\" в позиция %3. Не се допуска втори вид сеч в етаж 2!"_s
                    .arg(upperPrint(code(i)))
                    .arg(percent(i))
                    .arg(i));
            emptyPosition(i);
        }
    }
    if (!messages.isEmpty()) {
        showError(messages, kCaption);
        return false;
    }
    return true;
}

// A cut without yield removes the use columns and both use totals, fixes the use to the standard
// mode and locks it, and turns off the other two use modes.
void TfrmEdit::ClearUseForCutWithoutYield()
{
    const bool withoutYield = HasCutWithoutYield();
    gridSS->setCutWithoutYield(withoutYield);
    if (withoutYield) {
        for (int row = 1; row <= kCompositionRows; ++row) {
            gridSS->cell(CompositionGrid::POLZ, row)->clear();
            gridSS->cell(CompositionGrid::POLZK, row)->clear();
        }
        gridSS->useTotalEdit()->clear();
        gridSS->branchUseTotalEdit()->clear();
        gridSS->setUseMode(1);
        findChild<QLabel *>(u"LabelPolzvMode"_s)->hide();
        gridSS->SetPolzReadOnly(true);
        NPOLZ1->setChecked(true);
        NPOLZ2->setEnabled(false);
        NPOLZ3->setEnabled(false);
        return;
    }
    // When no cut without yield is present, use kept by hand (mode 3) is left as it stands;
    // otherwise the standard use is worked out again and the other modes return.
    if (gridSS->useMode() == 3)
        return;
    gridSS->CalcPolzvane();
    NPOLZ2->setEnabled(true);
    NPOLZ3->setEnabled(true);
}

// After a cut or percentage changed: the use over the return period when one is
// entered, else the standard use, unless the user keeps the use by hand.
void TfrmEdit::useAfterCutChange(int useMode)
{
    gridSS->setCutWithoutYield(HasCutWithoutYield());
    if (!NPOLZ3->isChecked() && !field(u"editSECHG"_s)->text().isEmpty()) {
        // The use over the period is worked out on a copy of the grid's stand, and the results are
        // then shown back in the grid.
        Stand stand = gridSS->stand();
        CalcPolzvByPeriod(stand);
        gridSS->showResults(stand);
        return;
    }
    // A use mode of 3 or more keeps what the grid shows.
    if (useMode >= 3)
        return;
    // The standard use is worked out again, so the mode says so too.
    gridSS->setUseMode(1);
    NPOLZ1->setChecked(true);
    findChild<QLabel *>(u"LabelPolzvMode"_s)->hide();
    gridSS->SetPolzReadOnly(true);
    gridSS->CalcPolzvane();
}

void TfrmEdit::OnKeyPressSECH(QLineEdit *edit, QChar &key)
{
    const int c = cutPosition(edit);
    // A '*' in the first position is swallowed and jumps to the future composition.
    if (key == u'*' && c == 1) {
        key = QChar();
        focusField(u"editBS_DRV1"_s);
        return;
    }
    if (key != u'\r')
        return;
    // The next position is capped at 9, so Enter in the last position works on that position
    // again.
    const int next = qMin(c + 1, kPositions);
    CutsChanged = true;
    const QString text = edit->text();
    // An empty entry moves on while a further position is enabled. Otherwise the focus leaves for
    // the return period and the cuts are packed.
    if (isEmptyEntry(text)) {
        edit->clear();
        if (c < enabledCutKinds()) {
            kindField(*this, next)->setFocus(Qt::OtherFocusReason);
        } else {
            focusField(u"editSECHG"_s);
            ArangeSECH();
        }
        return;
    }
    const quint16 code = NameTextToCode(u"vs"_s, text);
    // A kind not found in the nomenclature is cleared and the focus stays on it.
    if (!code) {
        edit->clear();
        return;
    }
    showFieldText(edit, NormalizeNameEntry(u"vs"_s, text));
    // A known kind opens the next position. Kinds whose parameter 2 is 1 take no percentage:
    // theirs is cleared and the focus skips to the next kind. All other kinds move to their own
    // percentage.
    for (QLineEdit *opened : {kindField(*this, next), percentField(*this, next)}) {
        opened->setEnabled(true);
        setFieldBackground(opened, FieldColor);
    }
    if (param(code, 8) == 2) {
        percentField(*this, c)->setFocus(Qt::OtherFocusReason);
    } else if (param(code, 2) == 1) {
        percentField(*this, c)->clear();
        kindField(*this, next)->setFocus(Qt::OtherFocusReason);
    } else {
        percentField(*this, c)->setFocus(Qt::OtherFocusReason);
    }
}

bool TfrmEdit::cutsEditedSinceShown(const QLineEdit *edit)
{
    // The flag stays true once any cut field was changed during a visit. From then on every exit
    // runs the checks, even from a field left unchanged.
    cutsEdited_ = cutsEdited_ || fieldChangedInVisit(edit);
    return cutsEdited_;
}

void TfrmEdit::OnExitSECH(QLineEdit *edit)
{
    const int c = cutPosition(edit);
    const QString text = edit->text();
    const bool edited = cutsEditedSinceShown(edit);
    // Leaving an unknown kind returns the focus to it before any sum or use is touched.
    if (!text.isEmpty() && !NameTextToCode(u"vs"_s, text)) {
        edit->setFocus(Qt::OtherFocusReason);
        showError(u"Невалиден код за вид сеч в позиция %1"_s.arg(c), kCaption);
        CheckModified();
        return;
    }
    if (text.isEmpty()) {
        percentField(*this, c)->clear();
        if (edited) {
            SumPercentSECH();
            useAfterCutChange(gridSS->useMode());
        }
        // The use modes a cut without yield held back come back with its removal.
        if (!NPOLZ2->isEnabled() && !HasCutWithoutYield())
            ClearUseForCutWithoutYield();
        CheckModified();
        return;
    }
    // Cuts only passed through are not checked again: stored cuts the check would refuse
    // keep their positions until the user changes a cut.
    if (edited)
        ValidateCuts(1);
    // Whenever a cut without yield is present, the use is cleared and locked again, and the rest
    // of the exit is skipped.
    if (HasCutWithoutYield()) {
        ClearUseForCutWithoutYield();
        return;
    }
    // The use modes held back by a removed cut without yield are given back here as well.
    if (!NPOLZ2->isEnabled())
        ClearUseForCutWithoutYield();
    CutsChanged = true;
    setCutPercentLook(c, param(NameTextToCode(u"vs"_s, edit->text()), 8));
    QLineEdit *direction = field(u"editSECHN"_s);
    // The direction the first cut links to comes with a cut the user gave.
    if (c == 1 && edited && direction->text().isEmpty())
        showFieldText(direction, LinkedCutName(edit->text()));
    CheckModified();
}

void TfrmEdit::OnKeyPressSECHP(QLineEdit *edit, QChar &key)
{
    // Keys other than Enter are held to a whole number no greater than 100.
    if (key != u'\r') {
        capWholeNumberKey(edit, key, 100);
        return;
    }
    const int a = cutPosition(edit);
    if (isEmptyEntry(edit->text()))
        edit->clear();
    // From the last enabled position, Enter moves on to the future composition.
    if (a < enabledCutKinds())
        kindField(*this, qMin(a + 1, kPositions))->setFocus(Qt::OtherFocusReason);
    else
        focusField(u"editBS_DRV1"_s);
}

void TfrmEdit::OnExitSECHP(QLineEdit *edit)
{
    const int a = cutPosition(edit);
    CutPositionStoreys = CutStoreys();
    // A percentage without a kind is refused, cleared, and the focus goes to the kind.
    if (!edit->text().isEmpty() && kindField(*this, a)->text().isEmpty()) {
        showMessage(u"Преди да въведете % сеч, трябва да въведете вид сеч!"_s);
        edit->clear();
        kindField(*this, a)->setFocus(Qt::OtherFocusReason);
        CheckModified();
        return;
    }
    const quint16 code = kindCode(*this, a);
    // Both parameters are read before the check runs, so the values used below belong to the kind
    // that was typed.
    const int p2 = param(code, 2);
    const int p8 = param(code, 8);
    if (!cutsEditedSinceShown(edit)) {
        setCutPercentLook(a, p8);
        CheckModified();
        return;
    }
    ValidateCuts(2);
    // Kinds with parameter 2 other than 0 keep a percentage only when parameter 8 is 1 or 2.
    if (p2 != 0 && p8 != 1 && p8 != 2)
        edit->clear();
    setCutPercentLook(a, p8);

    // Example: other yield percentages of 70 and 50 typed here give a sum of 120. This field is
    // then cut to 50 − 20 = 30. A value of 0 or less empties the field.
    int own = !edit->text().isEmpty() && p2 == 0 ? edit->text().toInt() : 0;
    const int start2 = storey2Start(*this);
    const int last = start2 ? start2 : kPositions;
    int sum = 0;
    for (int i = 1; i <= last; ++i) {
        if (param(kindCode(*this, i), 2) == 0)
            sum += percentOf(*this, i);
    }
    if (sum > 100) {
        own -= sum - 100;
        edit->setText(own > 0 ? QString::number(own) : QString());
    }
    SumPercentSECH();
    useAfterCutChange(gridSS->useMode());
    CheckModified();
}

void TfrmEdit::editSECHGKeyPress(QLineEdit *edit, QChar &key)
{
    // A return period is held to a whole number no greater than 10, and "0" is taken as no period.
    if (key != u'\r') {
        capWholeNumberKey(edit, key, 10);
        return;
    }
    if (edit->text() == u"0"_s)
        edit->clear();
    focusField(u"editSECHN"_s);
}

void TfrmEdit::editSECHGExit(QLineEdit *edit)
{
    // A return period only passed through keeps the stored use: its growth need not be
    // worked out again, nor its table be there.
    if (!NPOLZ3->isChecked() && fieldChangedInVisit(edit)) {
        Stand stand = gridSS->stand();
        CalcPolzvByPeriod(stand);
        gridSS->showResults(stand);
    }
    CheckModified();
}

namespace {

// Enter in a management direction: an entry takes its screen text and the focus moves
// on; anything else is emptied and keeps the focus.
void directionKey(TfrmEdit &form, QLineEdit *edit, QChar key, const QString &next)
{
    if (key != u'\r')
        return;
    if (!isEmptyEntry(edit->text())) {
        const QString entry = NormalizeNameEntry(u"vsn"_s, edit->text());
        showFieldText(edit, entry);
        // An entry that normalizes to nothing keeps the focus in the field.
        if (entry.isEmpty())
            return;
    } else {
        edit->clear();
    }
    // A missing target field leaves the focus where it is.
    if (QLineEdit *target = form.field(next))
        target->setFocus(Qt::OtherFocusReason);
}

} // namespace

void TfrmEdit::editSECHNKeyPress(QLineEdit *edit, QChar &key)
{
    directionKey(*this, edit, key, u"editSECHN2"_s);
}

void TfrmEdit::editSECHN2KeyPress(QLineEdit *edit, QChar &key)
{
    directionKey(*this, edit, key, u"editZALES_GODINA"_s);
}

void TfrmEdit::editSECHNExit(QLineEdit *edit)
{
    QLineEdit *percent = field(u"editSECHN_PRC"_s);
    // A valid direction takes the cut percentage shown in editPRC12, when there is one. An empty
    // or unknown direction clears both the direction and its percentage.
    const QString entry = isEmptyEntry(edit->text()) ? QString() : NormalizeNameEntry(u"vsn"_s, edit->text());
    if (entry.isEmpty()) {
        edit->clear();
        percent->clear();
    } else {
        showFieldText(edit, entry);
        if (!field(u"editPRC12"_s)->text().isEmpty())
            percent->setText(field(u"editPRC12"_s)->text());
    }
    CheckModified();
}

void TfrmEdit::editOnChange()
{
    if (appState().ReadOnlyMode)
        return;
    // Any text change on the form keeps the direction's percentage equal to the cut total while a
    // direction is entered.
    if (!field(u"editSECHN"_s)->text().isEmpty())
        field(u"editSECHN_PRC"_s)->setText(field(u"editPRC12"_s)->text());
}

void TfrmEdit::OnChangeSECH()
{
    // Changes in read-only mode do not mark the cuts as changed.
    if (!appState().ReadOnlyMode)
        CutsChanged = true;
}

void TfrmEdit::bindCutHandlers()
{
    FieldHandlers &handlers = *fieldHandlers_;
    const auto keyPress = [this](auto handler) { return keyHandler(this, handler); };
    const auto focus = [this](auto handler) { return focusHandler(this, handler); };
    // Each of the nine positions gets key and exit handlers for its kind and its percentage. A
    // kind's text change also marks the cuts as changed.
    for (int i = 1; i <= kPositions; ++i) {
        handlers.bind(kindField(*this, i), keyPress(&TfrmEdit::OnKeyPressSECH), focus(&TfrmEdit::OnExitSECH));
        handlers.bind(percentField(*this, i), keyPress(&TfrmEdit::OnKeyPressSECHP), focus(&TfrmEdit::OnExitSECHP));
        connect(kindField(*this, i), &QLineEdit::textChanged, this, &TfrmEdit::OnChangeSECH);
    }
    handlers.bind(field(u"editSECHG"_s), keyPress(&TfrmEdit::editSECHGKeyPress), focus(&TfrmEdit::editSECHGExit));
    handlers.bind(field(u"editSECHN"_s), keyPress(&TfrmEdit::editSECHNKeyPress), focus(&TfrmEdit::editSECHNExit));
    // The second direction has Enter handling only, with no exit handler.
    handlers.bind(field(u"editSECHN2"_s), keyPress(&TfrmEdit::editSECHN2KeyPress), {});
    // Every form field, the cut fields included, is tied to editOnChange.
    for (QLineEdit *edit : std::as_const(fields_))
        connect(edit, &QLineEdit::textChanged, this, &TfrmEdit::editOnChange);
}
