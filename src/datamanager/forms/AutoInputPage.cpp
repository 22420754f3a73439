/*
 * Builds the automatic-input group from a control table, fills its data-kind combo, keeps the two
 * fill-mode boxes exclusive of each other, and on the button hands the chosen kind and three
 * options to DataAutoInput for the current project folder. The combo's first entry is a dash
 * placeholder, so combo index and kind number line up: index 0 is the dash and index k is kind k.
 * Nothing runs until the user confirms a warning naming the chosen kind.
 */
#include "datamanager/forms/AutoInputPage.h"

#include "datamanager/forms/ControlTable.h"

#include "derivations/sitetables/SiteTableRuns.h"

#include "core/app/AppState.h"
#include "core/app/UserMessages.h"
#include "core/batch/BatchRun.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace {

using K = ControlKind;

// Below the replacement group of the same page.
// clang-format off
const ControlRow kControls[] = {
    {K::Group,  "GroupBoxAutoInput", " Автоматично въвеждане ", "", 8, 300, 548, 160},
    {K::Label,  "LabelDataTypeAutoInput", "Вид данни", "GroupBoxAutoInput", 12, 24, 200, 18},
    {K::Combo,  "cbDataTypeAutoInput", "", "GroupBoxAutoInput", 12, 44, 260, 24},
    {K::Button, "btnAutoInput", "Въвеждане", "GroupBoxAutoInput", 416, 42, 120, 28},
    {K::Check,  "chbAutoInputOnlyWhenMissing", "Въвеждане на данни само където липсват", "GroupBoxAutoInput", 12, 76, 520, 20},
    {K::Check,  "chbAutoInputOverwriteExistsValues", "Препокрий съществуващите стойности", "GroupBoxAutoInput", 12, 98, 520, 20},
    {K::Check,  "chbAutoInputDataMarkedOnly", "Само в маркирани подотдели", "GroupBoxAutoInput", 12, 120, 520, 20},
};
// clang-format on

} // namespace

AutoInputPage::AutoInputPage(TfrmDataManager *form, QWidget *sheet) : DataManagerPage(form, sheet)
{
    buildControls(sheet, kControls);
    // Each member is looked up by object name under the sheet, so this must follow buildControls;
    // a name missing from the table leaves its member null.
    const auto find = [sheet]<class T>(T *&member, const char *name) { member = pageControl<T>(sheet, name); };
    find(cbDataTypeAutoInput, "cbDataTypeAutoInput");
    find(btnAutoInput, "btnAutoInput");
    find(chbAutoInputOnlyWhenMissing, "chbAutoInputOnlyWhenMissing");
    find(chbAutoInputOverwriteExistsValues, "chbAutoInputOverwriteExistsValues");
    find(chbAutoInputDataMarkedOnly, "chbAutoInputDataMarkedOnly");
    // The dash keeps currentIndex equal to the kind number: with three kinds the items are "-",
    // kind 1, kind 2 and kind 3.
    cbDataTypeAutoInput->addItem(QStringLiteral("-"));
    for (int kind = 1; kind <= kAutoInputKindCount; ++kind)
        cbDataTypeAutoInput->addItem(QString::fromUtf8(autoInputKind(kind)->caption));
    // The page starts in the mode that fills gaps, with overwriting off.
    chbAutoInputOnlyWhenMissing->setChecked(true);
    connect(btnAutoInput, &QPushButton::clicked, this, &AutoInputPage::btnAutoInputClick);
    connect(chbAutoInputOnlyWhenMissing, &QCheckBox::clicked, this, &AutoInputPage::chbAutoInputOnlyWhenMissingClick);
    connect(chbAutoInputOverwriteExistsValues, &QCheckBox::clicked, this,
            &AutoInputPage::chbAutoInputOverwriteExistsValuesClick);
}

// Checking one fill mode clears the other; unchecking one leaves the other as it is, so both may
// end up clear.
void AutoInputPage::chbAutoInputOnlyWhenMissingClick()
{
    if (chbAutoInputOnlyWhenMissing->isChecked())
        chbAutoInputOverwriteExistsValues->setChecked(false);
}

void AutoInputPage::chbAutoInputOverwriteExistsValuesClick()
{
    if (chbAutoInputOverwriteExistsValues->isChecked())
        chbAutoInputOnlyWhenMissing->setChecked(false);
}

void AutoInputPage::btnAutoInputClick()
{
    const int kind = cbDataTypeAutoInput->currentIndex();
    // A combo index with no kind entry stops here with an error, before any confirmation is asked.
    if (!autoInputKind(kind)) {
        showError(QStringLiteral("Не е избран вид данни!"), QStringLiteral(" Автоматично въвеждане на данни"));
        return;
    }
    // The kind's caption in upper case goes into both the dialog title and the warning text.
    const QString caption = QString::fromUtf8(autoInputKind(kind)->caption).toUpper();
    if (!BatchRun::confirm(QStringLiteral("Автоматично въвеждане на данни %1").arg(caption),
                           QStringLiteral("ВНИМАНИЕ!  Автоматично въвеждане на данни за %1 може да препокрие "
                                          "съществуващите стойности, уверете се че сте направили архивно копие на "
                                          "проекта!\r\nЖелаете ли да продължите?")
                               .arg(caption)))
        return;
    // Options are read from the boxes at click time; through the two click handlers,
    // onlyWhenMissing and overwrite cannot both be true.
    AutoInputOptions options;
    options.kind = kind;
    options.onlyWhenMissing = chbAutoInputOnlyWhenMissing->isChecked();
    options.overwrite = chbAutoInputOverwriteExistsValues->isChecked();
    options.markedOnly = chbAutoInputDataMarkedOnly->isChecked();
    // The button is disabled while DataAutoInput runs, so a second click cannot start another run
    // if events are processed meanwhile.
    btnAutoInput->setEnabled(false);
    DataAutoInput(appState().ProjectDir, options);
    btnAutoInput->setEnabled(true);
}
