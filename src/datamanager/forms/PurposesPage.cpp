/*
 * Builds the purposes page, which edits subcompartment purposes across the project. It can delete
 * one purpose, delete repeated purposes, replace one purpose with another, or add one. Each action
 * reads a purpose text from a combo box, turns it into a code with purposeCode, and passes code,
 * text and project directory to DeleteNZN, ReplaceNZN or AddNZN. The marker checks limit a run to
 * marked subcompartments. formShow refills all four combos and selects item 0; the remove and add
 * buttons are enabled only while their combo is past item 0.
 */
#include "datamanager/forms/PurposesPage.h"

#include "core/app/AppState.h"
#include "core/app/UserMessages.h"
#include "core/batch/BatchRun.h"
#include "datamanager/forms/ControlTable.h"
#include "derivations/purposes/PurposeRuns.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace {

using K = ControlKind;

// clang-format off
const ControlRow kControls[] = {
    {K::Group,  "GroupBoxRemoveNZN", " Изтриване на предназначение ", "", 8, 6, 548, 112},
    {K::Combo,  "cbNZN", "", "GroupBoxRemoveNZN", 12, 24, 400, 24},
    {K::Button, "btnRemoveNZN", "Изтриване", "GroupBoxRemoveNZN", 420, 22, 116, 28},
    {K::Check,  "chbNZNMarker", "Само в маркирани подотдели", "GroupBoxRemoveNZN", 12, 54, 300, 20},
    {K::Button, "btnRemoveDuplicatedNZN", "Изтриване на дублирани предназначения", "GroupBoxRemoveNZN", 12, 78, 300, 28},

    {K::Group,  "GroupBoxReplaceNZN", " Промяна на предназначение ", "", 8, 124, 548, 140},
    {K::Label,  "LabelNZN1", "Старо предназначение", "GroupBoxReplaceNZN", 12, 22, 300, 16},
    {K::Combo,  "cbNZN1", "", "GroupBoxReplaceNZN", 12, 40, 400, 24},
    {K::Label,  "LabelNZN2", "Ново предназначение", "GroupBoxReplaceNZN", 12, 68, 300, 16},
    {K::Combo,  "cbNZN2", "", "GroupBoxReplaceNZN", 12, 86, 400, 24},
    {K::Check,  "chbNZNMarker1", "Само в маркирани подотдели", "GroupBoxReplaceNZN", 12, 114, 300, 20},
    {K::Button, "btnReplaceNZN", "Промени", "GroupBoxReplaceNZN", 420, 84, 116, 28},

    {K::Group,  "GroupBoxAddNZN", " Добавяне на предназначение ", "", 8, 270, 548, 96},
    {K::Combo,  "cbAddNZN", "", "GroupBoxAddNZN", 12, 24, 400, 24},
    {K::Button, "btnAddNZN", "Добави", "GroupBoxAddNZN", 420, 22, 116, 28},
    {K::Check,  "chbNZNMarker2", "Само в маркирани подотдели", "GroupBoxAddNZN", 12, 54, 300, 20},
    {K::Check,  "chbAddNZNPos", "Водеща позиция", "GroupBoxAddNZN", 12, 74, 300, 20},
};
// clang-format on

QString quoted(const QString &text)
{
    // Wraps the purpose name in double quotes inside the warning, so X appears as "X".
    return QStringLiteral("\"") + text + QStringLiteral("\"");
}

// Appended to each warning: two CRLF breaks, then the question whether to continue.
const QString kSure = QStringLiteral("\r\n\r\nСигурни ли сте, че желаете да продължите?");

} // namespace

PurposesPage::PurposesPage(TfrmDataManager *form, QWidget *sheet) : DataManagerPage(form, sheet)
{
    buildControls(sheet, kControls);
    // A generic lambda whose T is deduced from the member's pointer type, so each member gets
    // pageControl for its own widget class.
    const auto find = [sheet]<class T>(T *&member, const char *name) { member = pageControl<T>(sheet, name); };
    find(cbNZN, "cbNZN");
    find(cbNZN1, "cbNZN1");
    find(cbNZN2, "cbNZN2");
    find(cbAddNZN, "cbAddNZN");
    find(chbNZNMarker, "chbNZNMarker");
    find(chbNZNMarker1, "chbNZNMarker1");
    find(chbNZNMarker2, "chbNZNMarker2");
    find(chbAddNZNPos, "chbAddNZNPos");
    find(btnRemoveNZN, "btnRemoveNZN");
    find(btnRemoveDuplicatedNZN, "btnRemoveDuplicatedNZN");
    find(btnReplaceNZN, "btnReplaceNZN");
    find(btnAddNZN, "btnAddNZN");
    // Both start disabled to match item 0, which formShow selects; their currentIndexChanged
    // handlers enable them for any later item.
    btnRemoveNZN->setEnabled(false);
    btnAddNZN->setEnabled(false);

    connect(cbNZN, &QComboBox::currentIndexChanged, this, &PurposesPage::cbNZNChange);
    connect(cbAddNZN, &QComboBox::currentIndexChanged, this, &PurposesPage::cbAddNZNChange);
    connect(btnRemoveNZN, &QPushButton::clicked, this, &PurposesPage::btnRemoveNZNClick);
    connect(btnRemoveDuplicatedNZN, &QPushButton::clicked, this, &PurposesPage::btnRemoveDuplicatedNZNClick);
    connect(btnReplaceNZN, &QPushButton::clicked, this, &PurposesPage::btnReplaceNZNClick);
    connect(btnAddNZN, &QPushButton::clicked, this, &PurposesPage::btnAddNZNClick);
}

void PurposesPage::formShow()
{
    const QStringList items = purposeComboItems();
    // clear() and addItems() change the current index, so cbNZNChange and cbAddNZNChange run and
    // leave both buttons disabled at item 0.
    for (QComboBox *combo : {cbNZN, cbNZN1, cbNZN2, cbAddNZN}) {
        combo->clear();
        combo->addItems(items);
        combo->setCurrentIndex(0);
    }
}

void PurposesPage::cbNZNChange()
{
    // Index 0 counts as no choice; only the items after it can be removed.
    btnRemoveNZN->setEnabled(cbNZN->currentIndex() > 0);
}

void PurposesPage::cbAddNZNChange()
{
    btnAddNZN->setEnabled(cbAddNZN->currentIndex() > 0);
}

void PurposesPage::btnRemoveNZNClick()
{
    const QString text = cbNZN->currentText();
    if (!BatchRun::confirm(QStringLiteral("Изтриване на предназначение"),
                           QStringLiteral("ВНИМАНИЕ! Изтриването на предназначение ") + quoted(text)
                               + QStringLiteral(" ще промени съществуващите данни, уверете се че сте направили архивно "
                                                "копие на проекта!")
                               + kSure))
        return;
    QString error;
    // A code of 0 means the text did not give a purpose code. The error filled in by purposeCode
    // is shown and nothing runs. This check comes after the user has already confirmed.
    const uint16_t code = purposeCode(text, error);
    if (code == 0) {
        showMessage(error);
        return;
    }
    DeleteNZN(appState().ProjectDir, code, text, chbNZNMarker->isChecked());
}

void PurposesPage::btnRemoveDuplicatedNZNClick()
{
    // No combo is read here: after confirmation, the repeated purposes are deleted across the
    // project.
    if (BatchRun::confirm(QStringLiteral("Изтриване на дублирани предназначения"),
                          QStringLiteral("ВНИМАНИЕ! Изтриването на дублирани предназначения ще промени съществуващите "
                                         "данни, уверете се че сте направили архивно копие на проекта!")
                              + kSure))
        DeleteDuplicatedNZN(appState().ProjectDir);
}

void PurposesPage::btnReplaceNZNClick()
{
    const QString oldText = cbNZN1->currentText();
    const QString newText = cbNZN2->currentText();
    // checkPurposeReplace gets the old item's index as well as both texts. A non-empty string is
    // its refusal, shown before any question.
    const QString refusal = checkPurposeReplace(cbNZN1->currentIndex(), oldText, newText);
    if (!refusal.isEmpty()) {
        showMessage(refusal);
        return;
    }
    if (!BatchRun::confirm(QStringLiteral("Промяна на предназначение"),
                           QStringLiteral("ВНИМАНИЕ!  ПРОМЯНАТА на предназначение ще препокрие съществуващите стойности, "
                                          "уверете се че сте направили архивно копие на проекта!")
                               + kSure))
        return;
    QString error;
    // The button stays disabled while ReplaceNZN runs and is enabled again when it returns.
    btnReplaceNZN->setEnabled(false);
    // Both lookups share one error string, and their codes are passed as they come, old before
    // new.
    ReplaceNZN(appState().ProjectDir, purposeCode(oldText, error), oldText, purposeCode(newText, error), newText,
               chbNZNMarker1->isChecked());
    btnReplaceNZN->setEnabled(true);
}

void PurposesPage::btnAddNZNClick()
{
    const QString text = cbAddNZN->currentText();
    QString error;
    // As in removal, a code of 0 stops the add with purposeCode's error.
    const uint16_t code = purposeCode(text, error);
    if (code == 0) {
        showMessage(error);
        return;
    }
    // AddNZN also gets the "Водеща позиция" check's state alongside the marked-only check.
    AddNZN(appState().ProjectDir, code, text, chbNZNMarker2->isChecked(), chbAddNZNPos->isChecked());
}
