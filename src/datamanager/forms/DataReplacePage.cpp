/*
 * Builds the replacement group from the kControls table, fills the kind combo and wires the three
 * combos and the button to the slots below. Choosing a kind refills both value combos while their
 * signals are blocked. Picking a value then relabels that combo's label through
 * dataReplaceValueLabel. The button checks the choice with checkDataReplace, asks for confirmation
 * and only then runs DataReplace on the project folder. formShow puts the page back on the first
 * kind.
 */
#include "datamanager/forms/DataReplacePage.h"

#include "core/app/AppState.h"
#include "core/app/UserMessages.h"
#include "core/batch/BatchRun.h"
#include "datamanager/forms/ControlTable.h"
#include "derivations/replacement/DataReplaceKinds.h"
#include "derivations/replacement/DataReplaceRun.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

using K = ControlKind;

// clang-format off
const ControlRow kControls[] = {
    {K::Group,  "GroupBoxDataReplace", " Замяна на данни ", "", 8, 6, 548, 192},
    {K::Label,  "LabelDataType", "Вид данни", "GroupBoxDataReplace", 12, 22, 300, 16},
    {K::Combo,  "cbDataTypeReplace", "", "GroupBoxDataReplace", 12, 40, 400, 24},
    {K::Button, "btnDataReplace", "Замени", "GroupBoxDataReplace", 420, 38, 116, 28},
    {K::Label,  "LabelReplace1", "Стара стойност", "GroupBoxDataReplace", 12, 70, 400, 16},
    {K::Combo,  "cbReplace1", "", "GroupBoxDataReplace", 12, 88, 400, 24},
    {K::Label,  "LabelReplace2", "Нова стойност", "GroupBoxDataReplace", 12, 116, 400, 16},
    {K::Combo,  "cbReplace2", "", "GroupBoxDataReplace", 12, 134, 400, 24},
    {K::Check,  "chbReplaceDataMarker", "Само в маркирани подотдели", "GroupBoxDataReplace", 12, 164, 400, 20},
};
// clang-format on

const QString kCaption = QStringLiteral("Промяна на данни");

// Packs the combo's current index and visible text, in that order, so the replacement code gets
// both.
DataReplaceChoice choiceOf(const QComboBox *combo)
{
    return {combo->currentIndex(), combo->currentText()};
}

} // namespace

DataReplacePage::DataReplacePage(TfrmDataManager *form, QWidget *sheet) : DataManagerPage(form, sheet)
{
    buildControls(sheet, kControls);
    // Fetches each control that buildControls created, by its object name, so every name here must
    // match a row of kControls.
    const auto find = [sheet]<class T>(T *&member, const char *name) { member = pageControl<T>(sheet, name); };
    find(cbDataTypeReplace, "cbDataTypeReplace");
    find(cbReplace1, "cbReplace1");
    find(cbReplace2, "cbReplace2");
    find(LabelReplace1, "LabelReplace1");
    find(LabelReplace2, "LabelReplace2");
    find(btnDataReplace, "btnDataReplace");
    find(chbReplaceDataMarker, "chbReplaceDataMarker");
    cbDataTypeReplace->addItems(dataReplaceKindItems());
    cbDataTypeReplace->setMaxVisibleItems(20);

    connect(cbDataTypeReplace, &QComboBox::currentIndexChanged, this, &DataReplacePage::cbDataTypeReplaceChange);
    connect(cbReplace1, &QComboBox::currentIndexChanged, this, &DataReplacePage::cbReplace1Change);
    connect(cbReplace2, &QComboBox::currentIndexChanged, this, &DataReplacePage::cbReplace2Change);
    connect(btnDataReplace, &QPushButton::clicked, this, &DataReplacePage::btnDataReplaceClick);
    // addItems ran before the connects, so the slot is called by hand: at index 0 it disables and
    // empties both value combos.
    cbDataTypeReplaceChange();
}

void DataReplacePage::formShow()
{
    // setCurrentIndex emits nothing when the index is already 0, so the refresh is called
    // explicitly as well.
    cbDataTypeReplace->setCurrentIndex(0);
    cbDataTypeReplaceChange();
}

void DataReplacePage::cbDataTypeReplaceChange()
{
    const int kind = cbDataTypeReplace->currentIndex();
    // Both labels go back to their generic texts, because the refill below is signal-blocked and
    // never reaches cbReplace1Change or cbReplace2Change.
    LabelReplace1->setText(QStringLiteral("Стара стойност"));
    LabelReplace2->setText(QStringLiteral("Нова стойност"));
    // Index 0 stands for no kind. For example, at index 0 all four controls are disabled and both
    // combos stay empty.
    const bool chosen = kind > 0;
    for (QWidget *control : {static_cast<QWidget *>(LabelReplace1), static_cast<QWidget *>(LabelReplace2),
                             static_cast<QWidget *>(cbReplace1), static_cast<QWidget *>(cbReplace2)})
        control->setEnabled(chosen);
    for (QComboBox *combo : {cbReplace1, cbReplace2}) {
        // Keeps clear, addItems and setCurrentIndex from firing the value slots in the middle of
        // the refill.
        const QSignalBlocker blocker(combo);
        combo->clear();
        if (chosen) {
            // The second argument is true for the old-value combo and false for the new-value one.
            combo->addItems(dataReplaceValueItems(kind, combo == cbReplace1));
            combo->setCurrentIndex(0);
        }
    }
}

void DataReplacePage::cbReplace1Change()
{
    LabelReplace1->setText(dataReplaceValueLabel(cbDataTypeReplace->currentIndex(), choiceOf(cbReplace1), true));
}

void DataReplacePage::cbReplace2Change()
{
    LabelReplace2->setText(dataReplaceValueLabel(cbDataTypeReplace->currentIndex(), choiceOf(cbReplace2), false));
}

void DataReplacePage::btnDataReplaceClick()
{
    const int kind = cbDataTypeReplace->currentIndex();
    const DataReplaceChoice oldChoice = choiceOf(cbReplace1);
    const DataReplaceChoice newChoice = choiceOf(cbReplace2);
    // A non-empty text is the reason for refusing; it is shown and nothing is changed.
    const QString refusal = checkDataReplace(kind, oldChoice, newChoice);
    if (!refusal.isEmpty()) {
        showError(refusal, kCaption);
        return;
    }
    if (!BatchRun::confirm(dataReplaceConfirmationCaption(kind), dataReplaceConfirmationText(kind)))
        return;
    // The button stays greyed out until DataReplace returns. The checkbox limits the run to marked
    // subcompartments.
    btnDataReplace->setEnabled(false);
    DataReplace(appState().ProjectDir, kind, oldChoice, newChoice, chbReplaceDataMarker->isChecked());
    btnDataReplace->setEnabled(true);
}
