// The number and text fields of the description form: the compartment and
// subcompartment through which the user goes to another description, the forestry
// section, the area, the land area and the afforestation numbers.

#include "editor/forms/TfrmEdit.h"

#include "composition/CellText.h"
#include "composition/CompositionGrid.h"
#include "composition/FutureCompositionGrid.h"
#include "core/app/Options.h"
#include "core/app/UserMessages.h"
#include "core/land/LandAreas.h"
#include "core/record/DamageTexts.h"
#include "core/record/SubcompartmentNames.h"
#include "core/util/CsvText.h"
#include "editor/forms/FieldEntryHandlers.h"
#include "editor/forms/FormControls.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

namespace {

// Shown both when a key is refused in the scheme field and when Enter finds no x in it.
const QString kSchemeMessage = QStringLiteral("Въведете стойност от вида: 1.5х2.5");
const QString kAreaMissingMessage = QStringLiteral("Не е въведена площ на подотдела");
// The land area is one byte of the record: a larger number cannot be stored.
constexpr int kLastZem = 255;
const QString kZemTooLargeMessage = QStringLiteral("Невалиден номер на землище (най-много 255)!");

QLineEdit *fieldOf(TfrmEdit &form, const char *name)
{
    return form.field(QString::fromUtf8(name));
}

} // namespace

// Only '0' to '9'; other Unicode digits that QChar::isDigit accepts are refused.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Backspace always passes; a digit passes unless the text textWithKey gives starts with '0', so a
// number cannot begin with a zero: in an empty field '0' is refused.
bool wholeNumberKeyAccepted(const QLineEdit *edit, QChar key)
{
    if (key == kBackspaceKey)
        return true;
    return isAsciiDigit(key) && !textWithKey(edit, key).startsWith(u'0');
}

// Filters the key as a whole number and, when it would push the value above cap, drops it and puts
// the cap itself in the field with the cursor at its end: with cap 10, '5' typed after "1" leaves
// "10".
void capWholeNumberKey(QLineEdit *edit, QChar &key, int cap)
{
    if (!wholeNumberKeyAccepted(edit, key)) {
        key = QChar();
        return;
    }
    if (key != kBackspaceKey && textWithKey(edit, key).toInt() > cap) {
        key = QChar();
        edit->setText(QString::number(cap));
        edit->setCursorPosition(int(edit->text().size()));
    }
}

// Takes a comma as a dot; anything but backspace, digits, the dot and a Latin or Cyrillic x is
// dropped, with the scheme message in the status line.
void schemeKey(TfrmEdit &form, QChar &key)
{
    if (key == u',')
        key = u'.';
    if (!(key == kBackspaceKey || isAsciiDigit(key) || key == u'.' || key == u'x' || key == QChar(0x0445))) {
        key = QChar();
        form.ShowStatusMessage(kSchemeMessage, 1);
    }
}

// On Enter an empty entry is emptied and accepted; a text without an x, as "1.5", gets back the
// text remembered when the record was shown and is refused, so the caller keeps the focus;
// "1.5х2.5" passes.
bool schemeEntered(TfrmEdit &form, QLineEdit *edit)
{
    const QString text = edit->text();
    if (isEmptyEntry(text)) {
        edit->clear();
        return true;
    }
    if (text.contains(QChar(0x0445)) || text.contains(u'x')) // Cyrillic х, Latin x
        return true;
    showFieldText(edit, form.ShownFieldTexts.value(edit));
    form.ShowStatusMessage(kSchemeMessage, 1);
    return false;
}

// A caption that is empty or a number gives the default caption and shows the EKNM label; a name
// takes the caption's place, hides that label and widens the caption to fit, never narrowing it
// below its present width.
void showZemLabels(TfrmEdit &form, const QString &zemCaption)
{
    auto *labelZem = form.findChild<QLabel *>(QStringLiteral("LabelZEM"));
    auto *labelEknm = form.findChild<QLabel *>(QStringLiteral("LabelEKNM"));
    bool isNumber = false;
    zemCaption.toInt(&isNumber);
    if (zemCaption.isEmpty() || isNumber) {
        labelZem->setText(QStringLiteral("зем"));
        labelEknm->show();
    } else {
        labelZem->setText(zemCaption);
        labelZem->resize(qMax(labelZem->width(), labelZem->sizeHint().width()), labelZem->height());
        labelEknm->hide();
    }
}

namespace {

// The area fields take one decimal place; "," and "." both give the system separator.
void decimalKey(QLineEdit *edit, QChar &key)
{
    // Both '.' and ',' become the separator, so the checks below deal with one character.
    const QChar separator = systemDecimalSeparator();
    if (key == u',' || key == u'.')
        key = separator;
    if (!(key == kBackspaceKey || isAsciiDigit(key) || key == separator)) {
        key = QChar();
        return;
    }
    // Typed over a selection, the key is judged by the text it leaves.
    const QString text = textBeforeKey(edit).text;
    // A second separator is dropped.
    if (key == separator && text.contains(separator)) {
        key = QChar();
        return;
    }
    // A text starting with '0' not followed by the separator takes only backspace or the
    // separator: after "0", '5' is dropped but the separator is taken.
    if (text.startsWith(u'0') && (text.size() < 2 || text.at(1) != separator) && key != kBackspaceKey &&
        key != separator) {
        key = QChar();
        return;
    }
    // Once a digit follows the separator only backspace passes, giving one decimal place: with '.'
    // as separator, '4' after "12.3" is dropped.
    const qsizetype at = text.indexOf(separator);
    if (at >= 0 && at + 1 < text.size() && isAsciiDigit(text.at(at + 1)) && key != kBackspaceKey)
        key = QChar();
}

// The tenths an area field reads as; 0 for an empty text or one that is no number.
int areaTenths(const QString &text)
{
    // A negative result is read as 0.
    return qMax(0, cellScaled(text, 1));
}

bool subcompartmentAreaMissing(TfrmEdit &form)
{
    return areaTenths(fieldOf(form, "editArea")->text()) == 0;
}

// editZEM when EnterZemAfterPod is 1; otherwise editVG for a numeric subcompartment name and
// editSK for any other.
QString afterPodotdel(TfrmEdit &form)
{
    if (EnterZemAfterPod == 1)
        return QStringLiteral("editZEM");
    return IsNumberText(fieldOf(form, "editPOD")->text()) ? QStringLiteral("editVG") : QStringLiteral("editSK");
}

// A '-' passes only with the caret at position 1 or 2 and no '-' already past the first character:
// in "12" with the caret at the end it passes, and a second one is dropped.
bool podKeyAccepted(const QLineEdit *edit, QChar key)
{
    if (key == kBackspaceKey || isAsciiDigit(key))
        return true;
    if (IsPodotdelKeyLetter(key))
        return true;
    if (key == u'-') {
        const int caret = edit->cursorPosition();
        return edit->text().indexOf(u'-', 1) < 0 && (caret == 1 || caret == 2);
    }
    return false;
}

// ---- Soil preparation -----------------------------------------------------------------

void areaMissingForPreparation(TfrmEdit &form, QLineEdit *edit)
{
    form.ShowStatusMessage(kAreaMissingMessage, 1);
    edit->clear();
    focusFormField(form, QStringLiteral("editArea"));
}

// Enter on a preparation area: with no subcompartment area the field is emptied and the focus goes
// to editArea; the first area moves on to editPP2; the second checks the two together.
void preparationEnter(TfrmEdit &form, QLineEdit *edit, bool second)
{
    if (subcompartmentAreaMissing(form)) {
        areaMissingForPreparation(form, edit);
        return;
    }
    if (!second) {
        focusFormField(form, QStringLiteral("editPP2"));
        return;
    }
    const int sum = areaTenths(fieldOf(form, "editPP_AREA1")->text()) + areaTenths(fieldOf(form, "editPP_AREA2")->text());
    // The focus moves before the check, so a sum above the area overrides it: an area of 5.0 with
    // 3.0 and 2.5 gives 55 tenths above 50, and the focus goes back to editPP_AREA1.
    focusFormField(form, sum > 0 ? QStringLiteral("editBS_ZALES1") : QStringLiteral("editSMESVANE"));
    if (sum > areaTenths(fieldOf(form, "editArea")->text())) {
        form.ShowStatusMessage(QStringLiteral("Площ за почвоподготовка по-голяма от лесопригодна площ"), 1);
        focusFormField(form, QStringLiteral("editPP_AREA1"));
    } else {
        form.ClearStatusMessage();
    }
}

// ---- Land area ------------------------------------------------------------------------

// A number the record's byte cannot hold is refused: the field takes back the stored
// land area.
bool refuseLargeZem(TfrmEdit &form, QLineEdit *edit)
{
    if (edit->text().toInt() <= kLastZem)
        return false;
    form.ShowStatusMessage(kZemTooLargeMessage, 1);
    // A new subcompartment has no stored land area, so the field is emptied, as it is when the
    // stored one is 0.
    const int stored = form.IsNewPodotdel ? 0 : form.CurrentPodotdel.ZEM;
    edit->setText(stored ? QString::number(stored) : QString());
    return true;
}

// A refused number keeps the focus; 0 empties the field and resets the captions; any other number
// fills editEKNM. The focus then moves on by whether the subcompartment name is a number.
void zemEnter(TfrmEdit &form, QLineEdit *edit)
{
    if (refuseLargeZem(form, edit))
        return;
    const int number = edit->text().toInt();
    if (number != 0) {
        fieldOf(form, "editEKNM")->setText(GetZemEknm(quint8(number)));
    } else {
        edit->clear();
        showZemLabels(form, QString());
    }
    focusFormField(form, IsNumberText(fieldOf(form, "editPOD")->text()) ? QStringLiteral("editVG")
                                                                         : QStringLiteral("editSK"));
}

// Leaving writes the number back in its plain form and shows the land area's name in the caption;
// 0 empties the field and sends the focus to editSK. CheckModified runs after a refusal too.
void zemExit(TfrmEdit &form, QLineEdit *edit)
{
    if (!refuseLargeZem(form, edit)) {
        const int number = edit->text().toInt();
        if (number != 0) {
            fieldOf(form, "editEKNM")->setText(GetZemEknm(quint8(number)));
            edit->setText(QString::number(number));
            showZemLabels(form, GetZemName(quint8(number)));
        } else {
            edit->clear();
            focusFormField(form, QStringLiteral("editSK"));
        }
    }
    form.CheckModified();
}

// ---- Area -------------------------------------------------------------------------------

void areaExit(TfrmEdit &form, QLineEdit *edit)
{
    // The split, the stock and the use are worked out again for an area the user changed;
    // an area only passed through keeps what the record holds, which another rounding rule
    // (the branch use after a redistribution) may have given.
    if (!form.fieldChangedInVisit(edit)) {
        form.CheckModified();
        return;
    }
    // A lone separator is no area and is emptied before it is read.
    if (edit->text() == QString(systemDecimalSeparator()))
        edit->clear();
    CompositionGrid *grid = form.gridSS;
    // A zero area empties both use totals before the areas are worked out again.
    if (areaTenths(edit->text()) == 0) {
        grid->useTotalEdit()->clear();
        grid->branchUseTotalEdit()->clear();
    }
    const int stockMode = grid->stockMode();
    const int useMode = grid->useMode();
    // CalcSSAreas is skipped only for the "изб" type with stock and use modes both 5.
    if (!(fieldOf(form, "editSK")->text() == QStringLiteral("изб") && stockMode == 5 && useMode == 5))
        grid->CalcSSAreas();
    form.gridBS->CalcBSAreas();
    // Modes 0 and 1 take the same tabular stock; mode 5 only beeps, and other values do nothing.
    switch (stockMode) {
    case 2: grid->CalcZapasMassDensity(); break;
    case 3: grid->CalcZapasManualVxa(); break;
    case 4: grid->CalcZapasManualV(); break;
    case 5: QApplication::beep(); break;
    case 0:
    case 1: grid->CalcZapasTabular(); break;
    default: break;
    }
    // A use mode of 2 or below becomes 1 in the grid and the record, with NPOLZ1 ticked, its label
    // hidden and the use locked; a higher mode is kept and only beeps.
    if (useMode <= 2) {
        grid->setUseMode(1);
        form.CurrentPodotdel.POLZV_MODE = 1;
        form.NPOLZ1->setChecked(true);
        form.findChild<QLabel *>(QStringLiteral("LabelPolzvMode"))->hide();
        grid->SetPolzReadOnly(true);
    } else {
        QApplication::beep();
    }
    form.CheckModified();
}

// ---- Going to what is typed ---------------------------------------------------------

// The compartment typed; 0 (after its message) when it is missing or out of range.
int typedOtdel(TfrmEdit &form)
{
    // The message is shown and the focus goes back to editOTD when the compartment is empty or
    // outside 1..9999; a text that is no number reads as 0 and is refused too.
    QLineEdit *otd = fieldOf(form, "editOTD");
    if (otd->text().isEmpty()) {
        showMessage(QStringLiteral("Въведете номер на отдел!"));
        otd->setFocus();
        return 0;
    }
    const int number = otd->text().toInt();
    if (number <= 0 || number > 9999) {
        showMessage(QStringLiteral("Невалиден номер на отдел!"));
        otd->setFocus();
        return 0;
    }
    return number;
}

// False when the save asked for was refused: the shown description stays.
bool askSaveWhenOtherTyped(TfrmEdit &form, int otdel, const QString &name)
{
    // The save is asked for only when the compartment or subcompartment typed differs from the
    // shown record; its answer decides whether the caller goes on.
    if (otdel != form.CurrentPodotdel.OTD || name != PodotdelCodeToName(form.CurrentPodotdel.POD))
        return form.AskSaveChanges();
    return true;
}

// Another compartment clears the remembered subcompartment name and goes to that compartment,
// whatever the subcompartment field holds.
void otdExit(TfrmEdit &form)
{
    const int otdel = typedOtdel(form);
    if (otdel == 0)
        return;
    QLineEdit *pod = fieldOf(form, "editPOD");
    if (!askSaveWhenOtherTyped(form, otdel, pod->text()))
        return;
    if (otdel != form.CurrentOtdel) {
        form.CurrentPodotdelName.clear();
        form.GoToOtdel(otdel);
        return;
    }
    // The same compartment and the shown subcompartment name leave nothing to go to.
    if (pod->text() == form.CurrentPodotdelName)
        return;
    // An empty subcompartment goes to the compartment; a filled one, below, to that
    // subcompartment.
    if (pod->text().isEmpty())
        form.GoToOtdel(otdel);
    if (!fieldOf(form, "editOTD")->text().isEmpty() && !pod->text().isEmpty())
        form.GoToOtdelPodotdel(otdel, pod->text());
}

void podExit(TfrmEdit &form)
{
    const int otdel = typedOtdel(form);
    if (otdel == 0)
        return;
    QLineEdit *pod = fieldOf(form, "editPOD");
    const QString name = pod->text();
    // A name that is empty or has code 0 is refused and keeps the focus.
    if (name.isEmpty() || PodotdelNameToCode(name) == 0) {
        showMessage(QStringLiteral("Невалидно име на подотдел!"));
        pod->setFocus();
        return;
    }
    if (!askSaveWhenOtherTyped(form, otdel, name))
        return;
    // The name is remembered before the move; the same name in another compartment still moves.
    if (name != form.CurrentPodotdelName) {
        form.CurrentPodotdelName = name;
        form.GoToOtdelPodotdel(otdel, name);
    } else if (otdel != form.CurrentOtdel) {
        form.GoToOtdelPodotdel(otdel, name);
    }
}

// ---- Key handlers by field ------------------------------------------------------------

// An empty text or "0" is emptied before the focus moves on.
void emptyZeroAndMove(TfrmEdit &form, QLineEdit *edit, const QString &next)
{
    if (isEmptyEntry(edit->text()))
        edit->clear();
    focusFormField(form, next);
}

// ---- Uneven stand: the minimum and maximum pairs -----------------------------------

// The other cell of the pair the edit belongs to: its minimum or maximum.
QLineEdit *unevenPartner(TfrmEdit &form, const QLineEdit *edit)
{
    // Swaps the last three letters MIN and MAX: editAGEMIN gives editAGEMAX and back. Any other
    // ending becomes MIN; the caller checks the result for null.
    QString name = edit->objectName();
    if (name.endsWith(u"MIN"))
        name.replace(name.size() - 3, 3, QStringLiteral("MAX"));
    else
        name.replace(name.size() - 3, 3, QStringLiteral("MIN"));
    return form.field(name);
}

// A maximum typed below its minimum is the pair typed the other way round. A pair only
// passed through keeps what the record holds.
void unevenExit(TfrmEdit &form, QLineEdit *edit)
{
    QLineEdit *partner = unevenPartner(form, edit);
    if (partner && form.fieldChangedInVisit(edit)) {
        const bool isMin = edit->objectName().endsWith(u"MIN");
        QLineEdit *low = isMin ? edit : partner;
        QLineEdit *high = isMin ? partner : edit;
        // Swapped only when both are filled: a minimum of 40 and a maximum of 20 become 20 and 40.
        if (!low->text().isEmpty() && !high->text().isEmpty() && high->text().toInt() < low->text().toInt()) {
            const QString lowText = low->text();
            low->setText(high->text());
            high->setText(lowText);
        }
    }
    form.CheckModified();
}

// Picks the key filter numberFieldKeyPress applies to a field.
enum class KeyRule { WholeNumber, Podotdel, Decimal, UpToTen, UpTo250, Closure, Scheme };

// One row per field: its object name, its key rule and its Enter step.
struct NumberField {
    const char *name;
    KeyRule keys;
    void (*enter)(TfrmEdit &, QLineEdit *);
};

// clang-format off
const NumberField kNumberFields[] = {
    {"editOTD", KeyRule::WholeNumber, [](TfrmEdit &f, QLineEdit *) { focusFormField(f, QStringLiteral("editPOD")); }},
    {"editPOD", KeyRule::Podotdel, [](TfrmEdit &f, QLineEdit *) { focusFormField(f, afterPodotdel(f)); }},
    {"editGTU", KeyRule::WholeNumber, [](TfrmEdit &f, QLineEdit *e) { emptyZeroAndMove(f, e, afterPodotdel(f)); }},
    {"editArea", KeyRule::Decimal, [](TfrmEdit &f, QLineEdit *) { focusFormField(f, QStringLiteral("editVG")); }},
    {"editPP_AREA1", KeyRule::Decimal, [](TfrmEdit &f, QLineEdit *e) { preparationEnter(f, e, false); }},
    {"editPP_AREA2", KeyRule::Decimal, [](TfrmEdit &f, QLineEdit *e) { preparationEnter(f, e, true); }},
    {"editZEM", KeyRule::WholeNumber, zemEnter},
    {"editZALES_GODINA", KeyRule::UpToTen,
     [](TfrmEdit &f, QLineEdit *e) { emptyZeroAndMove(f, e, QStringLiteral("editNASOKA")); }},
    {"editSKLOP", KeyRule::Closure, [](TfrmEdit &f, QLineEdit *e) {
         // EnterAltitudeFirst set to 1 sends the focus to editSORT, else to editNADM_VIS.
         emptyZeroAndMove(f, e, EnterAltitudeFirst == 1 ? QStringLiteral("editSORT") : QStringLiteral("editNADM_VIS"));
     }},
    {"editSL", KeyRule::UpTo250, [](TfrmEdit &f, QLineEdit *e) { emptyZeroAndMove(f, e, QStringLiteral("editAGEMIN")); }},
    // The uneven stand's pairs, on to the height's; a density's "0" stays.
    {"editAGEMIN", KeyRule::WholeNumber,
     [](TfrmEdit &f, QLineEdit *e) { emptyZeroAndMove(f, e, QStringLiteral("editAGEMAX")); }},
    {"editAGEMAX", KeyRule::WholeNumber,
     [](TfrmEdit &f, QLineEdit *e) { emptyZeroAndMove(f, e, QStringLiteral("editPYLMIN")); }},
    {"editPYLMIN", KeyRule::Closure, [](TfrmEdit &f, QLineEdit *) { focusFormField(f, QStringLiteral("editPYLMAX")); }},
    {"editPYLMAX", KeyRule::Closure, [](TfrmEdit &f, QLineEdit *) { focusFormField(f, QStringLiteral("editHMIN")); }},
    {"editSHEMA_ZALES", KeyRule::Scheme, [](TfrmEdit &f, QLineEdit *e) {
         // A refused scheme keeps the focus in the field.
         if (schemeEntered(f, e))
             focusFormField(f, QStringLiteral("editZM"));
     }},
};
// clang-format on

const NumberField *numberField(const QString &name)
{
    // Linear search by object name; null for a field not in the table.
    for (const NumberField &number : kNumberFields) {
        if (name == QLatin1String(number.name))
            return &number;
    }
    return nullptr;
}

} // namespace

// False for a field not in the table, so another handler can take the key; otherwise true, with a
// key set to a null QChar meaning it is swallowed.
bool numberFieldKeyPress(TfrmEdit &form, QLineEdit *edit, QChar &key)
{
    const NumberField *number = numberField(edit->objectName());
    if (!number)
        return false;
    // Enter is swallowed before the field's Enter step runs.
    if (key == kEnterKey) {
        key = QChar();
        number->enter(form, edit);
        return true;
    }
    switch (number->keys) {
    case KeyRule::WholeNumber:
        if (!wholeNumberKeyAccepted(edit, key))
            key = QChar();
        break;
    case KeyRule::Podotdel:
        if (!podKeyAccepted(edit, key))
            key = QChar();
        break;
    case KeyRule::Decimal: decimalKey(edit, key); break;
    case KeyRule::UpToTen: capWholeNumberKey(edit, key, 10); break;
    case KeyRule::UpTo250: capWholeNumberKey(edit, key, 250); break;
    case KeyRule::Closure:
        if (!oneToTenKeyAccepted(edit, key))
            key = QChar();
        break;
    case KeyRule::Scheme:
        // '*' in the scheme field is swallowed and jumps to editSK.
        if (key == u'*') {
            key = QChar();
            focusFormField(form, QStringLiteral("editSK"));
        } else {
            schemeKey(form, key);
        }
        break;
    }
    return true;
}

// Each field's leave step by object name; false for a field it does not know. The compartment and
// subcompartment steps move to another record instead of checking for changes.
bool numberFieldExit(TfrmEdit &form, QLineEdit *edit)
{
    const QString name = edit->objectName();
    if (name == u"editOTD") {
        otdExit(form);
    } else if (name == u"editPOD") {
        podExit(form);
    } else if (name == u"editGTU") {
        // An empty editGTU shows a message and takes the focus back, skipping CheckModified.
        if (edit->text().isEmpty()) {
            form.ShowStatusMessage(QStringLiteral("Въведете стойност за ГСУ!"), 1);
            edit->setFocus();
        } else {
            form.CheckModified();
        }
    } else if (name == u"editArea") {
        areaExit(form, edit);
    } else if (name == u"editPP_AREA1" || name == u"editPP_AREA2") {
        // With no subcompartment area a preparation area is emptied and the focus goes to
        // editArea.
        if (subcompartmentAreaMissing(form))
            areaMissingForPreparation(form, edit);
        form.CheckModified();
    } else if (name == u"editZEM") {
        zemExit(form, edit);
    } else if (name == u"editSKLOP") {
        if (isEmptyEntry(edit->text()))
            edit->clear();
        form.CheckModified();
    } else if (name == u"editSHEMA_ZALES") {
        form.ClearStatusMessage();
        form.CheckModified();
    } else if (name == u"editAGEMIN" || name == u"editAGEMAX" || name == u"editPYLMIN" || name == u"editPYLMAX") {
        unevenExit(form, edit);
    } else if (name == u"editZALES_GODINA" || name == u"editSL") {
        form.CheckModified();
    } else {
        return false;
    }
    return true;
}
