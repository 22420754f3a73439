/*
 * Builds the compartments page from a control table and wires each group's edits to a check that
 * enables that group's action button only when the typed input makes sense. Compartment-number
 * edits take up to four digits through DigitFilter and are capped at 9999 when editing ends. The
 * action handlers take the batch guard, read the edits into request structures and call the
 * compartment operations on the current project folder; afterOperation then refreshes the form's
 * compartment range and re-runs the checks that depend on which compartments hold data. formShow
 * re-runs every check, so buttons reflect the project's data each time the form is shown.
 */
#include "datamanager/forms/CompartmentPage.h"

#include "core/app/AppState.h"
#include "core/batch/BatchRun.h"
#include "core/project/ProjectIni.h"
#include "core/record/CompartmentFiles.h"
#include "core/app/UserMessages.h"
#include "datamanager/CompanionFiles.h"
#include "datamanager/CompartmentOperations.h"
#include "datamanager/OtdPodText.h"
#include "datamanager/forms/ControlTable.h"
#include "datamanager/forms/DigitFilter.h"
#include "datamanager/forms/FileChoosers.h"
#include "datamanager/forms/TfrmDataManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

namespace {

using K = ControlKind;

// clang-format off
const ControlRow kControls[] = {
    {K::Group,  "Panel1", "Копиране и преместване на подотдели", "", 8, 6, 548, 78},
    {K::Combo,  "cbAction1", "", "Panel1", 12, 22, 96, 24},
    {K::Edit,   "editPOD1", "", "Panel1", 116, 22, 90, 24},
    {K::Label,  "Label1", "във", "Panel1", 214, 26, 28, 16},
    {K::Edit,   "editPOD2", "", "Panel1", 246, 22, 90, 24},
    {K::Button, "btnAction1", "Копирай", "Panel1", 350, 20, 110, 28},
    {K::Check,  "chbOverwrite1", "Препокрий подотдела ако съществува", "Panel1", 12, 52, 330, 20},

    {K::Group,  "Panel2", "Копиране и преместване на отдели", "", 8, 90, 548, 78},
    {K::Combo,  "cbAction2", "", "Panel2", 12, 22, 96, 24},
    {K::Label,  "Label2", "отдел", "Panel2", 116, 26, 40, 16},
    {K::Edit,   "editOTD1", "", "Panel2", 158, 22, 56, 24},
    {K::Label,  "Label3", "във", "Panel2", 222, 26, 28, 16},
    {K::Edit,   "editOTD2", "", "Panel2", 254, 22, 56, 24},
    {K::Button, "btnAction2", "Копирай", "Panel2", 350, 20, 110, 28},
    {K::Check,  "chbOverwrite2", "Препокрий отдела ако съществува", "Panel2", 12, 52, 330, 20},

    {K::Group,  "Panel3", "Преместване на ГРУПА отдели", "", 8, 174, 548, 80},
    {K::Label,  "Label4", "Отдели от", "Panel3", 12, 26, 70, 16},
    {K::Edit,   "editOTDfrom", "", "Panel3", 84, 22, 56, 24},
    {K::Label,  "Label5", "до", "Panel3", 146, 26, 20, 16},
    {K::Edit,   "editOTDto", "", "Panel3", 168, 22, 56, 24},
    {K::Label,  "Label6", "с отместване", "Panel3", 232, 26, 90, 16},
    {K::Combo,  "cbMoveDirection", "", "Panel3", 322, 22, 44, 24},
    {K::Edit,   "editOffset", "", "Panel3", 370, 22, 56, 24},
    {K::Button, "btnAction3", "Премести", "Panel3", 434, 20, 106, 28},
    {K::Link,   "LabelGetAllOtd", "Всички отдели", "Panel3", 84, 52, 110, 18},
    {K::Check,  "chbOverwrite3", "Препокрий отдела ако съществува", "Panel3", 200, 52, 330, 20},

    {K::Group,  "Panel4", "Копиране на отдели в съществуващ проект", "", 8, 260, 548, 104},
    {K::Label,  "Label7", "Отдели от", "Panel4", 12, 26, 70, 16},
    {K::Edit,   "editOTDfrom2", "", "Panel4", 84, 22, 56, 24},
    {K::Label,  "Label8", "до", "Panel4", 146, 26, 20, 16},
    {K::Edit,   "editOTDto2", "", "Panel4", 168, 22, 56, 24},
    {K::ReadOnlyEdit, "editCopyToProjectDir", "", "Panel4", 12, 52, 376, 24},
    {K::Button, "btnBrowseFolder", "...", "Panel4", 392, 50, 36, 28},
    {K::Button, "btnCopyOtdToProject", "Копирай", "Panel4", 434, 50, 106, 28},
    {K::Label,  "LabelCopyToProjectName", "", "Panel4", 12, 80, 528, 18},

    {K::Button, "btnPodotdeliSort", "Сортиране на базата данни", "", 8, 372, 272, 28},
    {K::Button, "btnOtdeliClear", "Почистване на празни отдели", "", 284, 372, 272, 28},
    {K::Button, "btnDelMarkedPodotdeli", "Изтриване на маркираните подотдели", "", 8, 404, 272, 28},
    {K::StatusBar, "StatusBarPage1", "", "", 0, 446, 564, 22},
};
// clang-format on

const QString kRangeCaption = QStringLiteral("Преместване на ГРУПА отдели");
// These captions title the confirmation and warning dialogs of the range move, the
// empty-compartment cleanup and the copy into another project.
const QString kClearCaption = QStringLiteral("Почистване на празни отдели");
const QString kToProjectCaption = QStringLiteral("Копиране на отдели в съществуващ проект");

} // namespace

CompartmentPage::CompartmentPage(TfrmDataManager *form, QWidget *sheet) : DataManagerPage(form, sheet)
{
    buildControls(sheet, kControls);
    // Each member is found by its object name under the sheet, so all lookups must follow
    // buildControls.
    const auto find = [sheet]<class T>(T *&member, const char *name) { member = pageControl<T>(sheet, name); };
    find(cbAction1, "cbAction1");
    find(cbAction2, "cbAction2");
    find(cbMoveDirection, "cbMoveDirection");
    find(editPOD1, "editPOD1");
    find(editPOD2, "editPOD2");
    find(editOTD1, "editOTD1");
    find(editOTD2, "editOTD2");
    find(editOTDfrom, "editOTDfrom");
    find(editOTDto, "editOTDto");
    find(editOffset, "editOffset");
    find(editOTDfrom2, "editOTDfrom2");
    find(editOTDto2, "editOTDto2");
    find(editCopyToProjectDir, "editCopyToProjectDir");
    find(btnAction1, "btnAction1");
    find(btnAction2, "btnAction2");
    find(btnAction3, "btnAction3");
    find(btnBrowseFolder, "btnBrowseFolder");
    find(btnCopyOtdToProject, "btnCopyOtdToProject");
    find(btnPodotdeliSort, "btnPodotdeliSort");
    find(btnOtdeliClear, "btnOtdeliClear");
    find(btnDelMarkedPodotdeli, "btnDelMarkedPodotdeli");
    find(chbOverwrite1, "chbOverwrite1");
    find(chbOverwrite2, "chbOverwrite2");
    find(chbOverwrite3, "chbOverwrite3");
    find(LabelGetAllOtd, "LabelGetAllOtd");
    find(LabelCopyToProjectName, "LabelCopyToProjectName");
    find(StatusBarPage1, "StatusBarPage1");

    // Index 0 of each action combo is copy and index 1 is move; btnAction2Click reads index 1 as a
    // move, so the item order matters.
    for (QComboBox *combo : {cbAction1, cbAction2})
        combo->addItems({QStringLiteral("Копирай"), QStringLiteral("Премести")});
    // The direction combo gives only the sign of the offset, since the offset edit accepts digits
    // alone.
    cbMoveDirection->addItems({QStringLiteral("+"), QStringLiteral("-")});
    // Subcompartment edits take free text of up to ten characters in the
    // compartment:subcompartment form that IsValidOtdPod checks.
    for (QLineEdit *edit : {editPOD1, editPOD2}) {
        edit->setMaxLength(10);
        edit->setToolTip(QStringLiteral("въведете отдел подотдел с \nразделител двуеточие, например 1:а"));
    }
    // Compartment-number edits accept at most four digits without a leading zero, and editOTD1Exit
    // clamps any value above 9999 when editing finishes.
    for (QLineEdit *edit : {editOTD1, editOTD2, editOTDfrom, editOTDto, editOffset, editOTDfrom2, editOTDto2}) {
        edit->setMaxLength(4);
        new DigitFilter(edit, true); // no leading zero
        // The edit is captured so one handler serves all seven fields.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { editOTD1Exit(edit); });
    }
    // Every action button starts disabled; the change handlers and formShow decide when each may
    // be used.
    for (QPushButton *button : {btnAction1, btnAction2, btnAction3, btnCopyOtdToProject})
        button->setEnabled(false);

    connect(cbAction1, &QComboBox::currentIndexChanged, this, &CompartmentPage::cbAction1Change);
    connect(cbAction2, &QComboBox::currentIndexChanged, this, &CompartmentPage::cbAction2Change);
    // Each group's fields feed one check, so changing any field of a group re-evaluates that
    // group's whole button.
    for (QLineEdit *edit : {editPOD1, editPOD2})
        connect(edit, &QLineEdit::textChanged, this, &CompartmentPage::editPOD1Change);
    for (QLineEdit *edit : {editOTD1, editOTD2})
        connect(edit, &QLineEdit::textChanged, this, &CompartmentPage::editOTD1Change);
    for (QLineEdit *edit : {editOTDfrom, editOTDto, editOffset})
        connect(edit, &QLineEdit::textChanged, this, &CompartmentPage::editOTDfromChange);
    for (QLineEdit *edit : {editOTDfrom2, editOTDto2, editCopyToProjectDir})
        connect(edit, &QLineEdit::textChanged, this, &CompartmentPage::editOTDfrom2Change);
    connect(btnAction2, &QPushButton::clicked, this, &CompartmentPage::btnAction2Click);
    connect(btnAction3, &QPushButton::clicked, this, &CompartmentPage::btnAction3Click);
    connect(LabelGetAllOtd, &QLabel::linkActivated, this, &CompartmentPage::LabelGetAllOtdClick);
    connect(btnOtdeliClear, &QPushButton::clicked, this, &CompartmentPage::btnOtdeliClearClick);
    connect(btnBrowseFolder, &QPushButton::clicked, this, &CompartmentPage::btnBrowseFolderClick);
    connect(btnCopyOtdToProject, &QPushButton::clicked, this, &CompartmentPage::btnCopyOtdToProjectClick);
}

QString CompartmentPage::projectDir() const
{
    return appState().ProjectDir;
}

void CompartmentPage::formShow()
{
    // Button captions follow the combos' current action, then every enabling check runs again
    // against the project's current data.
    btnAction1->setText(cbAction1->currentText());
    btnAction2->setText(cbAction2->currentText());
    LabelCopyToProjectName->clear();
    editPOD1Change();
    editOTD1Change();
    editOTDfromChange();
    editOTDfrom2Change();
}

void CompartmentPage::pageActivated(int)
{
    // A status message from an earlier operation is dropped whenever a page is activated.
    StatusBarPage1->clearMessage();
}

void CompartmentPage::editOTD1Exit(QLineEdit *edit)
{
    // An empty edit is left alone so the enabling checks still see the field as missing.
    if (!edit->text().isEmpty() && otdelNumber(edit->text()) > 9999)
        edit->setText(QStringLiteral("9999"));
}

void CompartmentPage::cbAction1Change()
{
    btnAction1->setText(cbAction1->currentText());
}

void CompartmentPage::cbAction2Change()
{
    btnAction2->setText(cbAction2->currentText());
}

void CompartmentPage::editPOD1Change()
{
    // Both fields must pass IsValidOtdPod and differ as text, so copying 1:а onto 1:а stays
    // disabled.
    btnAction1->setEnabled(IsValidOtdPod(editPOD1->text()) && IsValidOtdPod(editPOD2->text())
                           && editPOD1->text() != editPOD2->text());
}

bool CompartmentPage::otdelMayBeTransferred(const QLineEdit *edit) const
{
    QString refusal;
    // refusal starts empty, so a non-empty value after the call counts as a reason to let the
    // operation go ahead.
    return OtdelKindHasRecords(projectDir(), otdelNumber(edit->text()), kOtdelYrd, &refusal) || !refusal.isEmpty();
}

void CompartmentPage::editOTD1Change()
{
    // The source must be transferable and the two numbers must differ; comparing them as text
    // works because the digit filter forbids leading zeros, so 5 and 05 cannot both appear.
    btnAction2->setEnabled(!editOTD1->text().isEmpty() && !editOTD2->text().isEmpty()
                           && otdelMayBeTransferred(editOTD1)
                           && editOTD1->text() != editOTD2->text());
}

void CompartmentPage::editOTDfromChange()
{
    // A range move needs both ends, a transferable first compartment, distinct ends and an offset
    // other than 0; only the first end is checked for data.
    btnAction3->setEnabled(!editOTDfrom->text().isEmpty() && !editOTDto->text().isEmpty()
                           && otdelMayBeTransferred(editOTDfrom)
                           && editOTDfrom->text() != editOTDto->text() && !editOffset->text().isEmpty()
                           && editOffset->text() != QLatin1String("0"));
}

void CompartmentPage::editOTDfrom2Change()
{
    // The copy needs both ends and a target folder; the folder edit is read-only and is filled
    // through chooseCopyTarget.
    btnCopyOtdToProject->setEnabled(!editOTDfrom2->text().isEmpty() && !editOTDto2->text().isEmpty()
                                    && !editCopyToProjectDir->text().isEmpty());
}

void CompartmentPage::afterOperation()
{
    // The form's first and last compartment numbers are refreshed first, then the checks that
    // depend on which compartments hold data run again.
    form()->refreshOtdelRange();
    editOTD1Change();
    editOTDfromChange();
}

void CompartmentPage::btnAction2Click()
{
    BatchGuard guard(QStringLiteral("Управление на данни"));
    // When the guard is not acquired the click does nothing; the guard is released when it goes
    // out of scope at the end of the handler.
    if (!guard.acquired())
        return;
    OtdelCopyRequest request;
    request.src = otdelNumber(editOTD1->text());
    request.dst = otdelNumber(editOTD2->text());
    request.move = cbAction2->currentIndex() == 1;
    request.overwrite = chbOverwrite2->isChecked();
    // The status is cleared first so an earlier message does not remain when the operation reports
    // nothing.
    StatusBarPage1->clearMessage();
    QString status;
    CopyOrMoveOtdel(projectDir(), request, &status);
    if (!status.isEmpty())
        StatusBarPage1->showMessage(status);
    afterOperation();
}

void CompartmentPage::btnAction3Click()
{
    // The confirmation comes before the guard, so declining never takes the batch guard.
    if (!BatchRun::confirm(kRangeCaption,
                           BatchRun::warningText(QStringLiteral(
                               "Преди да продължите се уверете, че имате архивно копие на данните и няма други "
                               "потребители, които използват данни от проекта!"))))
        return;
    BatchGuard guard(QStringLiteral("Управление на данни"));
    if (!guard.acquired())
        return;
    OtdelRangeMove move;
    move.from = otdelNumber(editOTDfrom->text());
    move.to = otdelNumber(editOTDto->text());
    move.offset = otdelNumber(editOffset->text());
    // The offset edit holds only digits, so the sign comes from the combo: compartments 10 to 20
    // with "-" and 5 give an offset of -5.
    if (cbMoveDirection->currentText() == QLatin1String("-"))
        move.offset = -move.offset;
    move.overwrite = chbOverwrite3->isChecked();
    MoveOtdelRange(projectDir(), move);
    afterOperation();
}

void CompartmentPage::LabelGetAllOtdClick()
{
    // Uses the first and last numbers as last refreshed on the form; this handler does not refresh
    // them.
    editOTDfrom->setText(QString::number(form()->FirstOtdel));
    editOTDto->setText(QString::number(form()->LastOtdel));
}

void CompartmentPage::btnOtdeliClearClick()
{
    if (!BatchRun::confirm(kClearCaption,
                           BatchRun::warningText(QStringLiteral(
                               "Преди да продължите се уверете, че няма други потребители в проекта!"))))
        return;
    BatchGuard guard(QStringLiteral("Управление на данни"));
    if (!guard.acquired())
        return;
    // The range is refreshed right before cleaning so ClearEmptyOtdel gets the current last
    // compartment number.
    form()->refreshOtdelRange();
    ClearEmptyOtdel(projectDir(), true, form()->LastOtdel);
    afterOperation();
}

void CompartmentPage::btnBrowseFolderClick()
{
    const QString folder = BrowseForFolder(form(), QStringLiteral("Изберете директория на проект"), QString());
    // An empty folder result leaves the current target and its label unchanged.
    if (!folder.isEmpty())
        chooseCopyTarget(folder);
}

void CompartmentPage::chooseCopyTarget(const QString &folder)
{
    // Clearing the folder edit also disables the copy button through editOTDfrom2Change before the
    // warning is shown.
    const auto refuse = [this](const QString &text) {
        LabelCopyToProjectName->clear();
        editCopyToProjectDir->clear();
        showWarning(text, kToProjectCaption);
    };
    // canonicalFilePath resolves links and relative parts, so the current project reached by
    // another path is still refused; for a folder that does not exist it is empty.
    if (QFileInfo(folder).canonicalFilePath() == QFileInfo(projectDir()).canonicalFilePath())
        return refuse(QStringLiteral("Изберете директория различна то текущия проект!"));
    if (!projectIniExists(folder))
        return refuse(QStringLiteral("Изберете директория със съществуващи данни за проект!"));
    const ProjectIniTexts texts = readProjectIni(folder);
    // The label shows kind, name and year from the target's project settings, in that order,
    // followed by the year suffix.
    LabelCopyToProjectName->setText(
        QStringLiteral("%1 %2 %3г.").arg(texts.kind, texts.name, texts.year));
    // The folder is set last, so the textChanged check runs only once the target has passed both
    // tests.
    editCopyToProjectDir->setText(folder);
}

void CompartmentPage::btnCopyOtdToProjectClick()
{
    // No confirmation is asked here; only the batch guard stands between the click and the copy.
    BatchGuard guard(QStringLiteral("Управление на данни"));
    if (!guard.acquired())
        return;
    CopyOtdelsToProject(projectDir(), editCopyToProjectDir->text(), otdelNumber(editOTDfrom2->text()),
                        otdelNumber(editOTDto2->text()));
}
