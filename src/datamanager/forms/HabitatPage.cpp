/*
 * Page where the user picks a directorate and a forestry unit, runs the habitat derivation, views
 * the resulting list, shows a report of it, saves it to a file and imports codes from CSV. The
 * directorates and units come from a ForestUnits table read from the program directory, and that
 * read waits until this page is the current tab, either in formShow or in pageActivated, with
 * unitsLoaded_ keeping it to once per showing. Picking a directorate fills the unit combo. Start,
 * the info button and the CSV import all pass their rows to showList, which fills the
 * HabitatListModel and the count in the label; info and save then work on what the model holds.
 */
#include "datamanager/forms/HabitatPage.h"

#include "datamanager/forms/ControlTable.h"
#include "datamanager/forms/TfrmDataManager.h"

#include "derivations/habitats/HabitatList.h"
#include "derivations/habitats/HabitatRuns.h"

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/batch/BatchRun.h"
#include "core/forms/SaveAsDialog.h"
#include "platform/GridExport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

namespace {

using K = ControlKind;

// Tab index of this page in the form's PageControl1; formShow and pageActivated compare against
// it, so it must match the page's position.
constexpr int kHabitatPage = 3;

// clang-format off
const ControlRow kControls[] = {
    {K::Label,  "LabelMestopolojenie", "Местоположение", "", 8, 8, 200, 18},
    {K::Combo,  "cbRUG", "", "", 8, 28, 270, 24},
    {K::Combo,  "cbDL", "", "", 286, 28, 270, 24},
    {K::Label,  "LabelMestoob", "Природни местообитания", "", 8, 62, 300, 18},
    {K::Button, "btnMestoobImportCSV", "CSV", "", 476, 58, 36, 24},
    {K::Button, "btnMestoobImportCSVHelp", "?", "", 516, 58, 36, 24},
    {K::Grid,   "DBGridEhMesto", "", "", 8, 84, 548, 280},
    {K::Check,  "cbMestoobNaturaOnly", "Само за подотдели в НАТУРА 2000", "", 8, 372, 400, 20},
    {K::Check,  "cbMestoobMarkedOnly", "Само за маркираните подотдели", "", 8, 394, 400, 20},
    {K::Check,  "cbNaturaPossibleMark", "Маркирай подотдели с вероятни местообитания 92A0, 91F0...", "", 8, 416, 420, 20},
    {K::Button, "btnMestoobInfo", "i", "", 436, 372, 36, 30},
    {K::Button, "btnMestoobSave", "Запис", "", 476, 372, 80, 30},
    {K::Button, "btnMestoobStart", "Старт", "", 436, 410, 120, 30},
    {K::StatusBar, "StatusBarMestoob", "", "", 0, 446, 564, 20},
};
// clang-format on

const QString kNoRdg = QStringLiteral("Избор на РДГ");
// Placeholder at index 0 of the unit combo; Start treats index 0 as no choice.
const QString kNoDl = QStringLiteral("Избор на ДГС/ДЛС");
// Shown when info or save find the list empty.
const QString kNothingListed =
    QStringLiteral("Няма открити местообитания! Използвайте бутон \"Старт\" за определяне на местообитания.");

} // namespace

HabitatPage::HabitatPage(TfrmDataManager *form, QWidget *sheet) : DataManagerPage(form, sheet)
{
    buildControls(sheet, kControls);
    const auto find = [sheet]<class T>(T *&member, const char *name) { member = pageControl<T>(sheet, name); };
    find(cbRUG, "cbRUG");
    find(cbDL, "cbDL");
    find(LabelMestoob, "LabelMestoob");
    find(btnMestoobImportCSV, "btnMestoobImportCSV");
    find(btnMestoobImportCSVHelp, "btnMestoobImportCSVHelp");
    find(btnMestoobInfo, "btnMestoobInfo");
    find(btnMestoobSave, "btnMestoobSave");
    find(btnMestoobStart, "btnMestoobStart");
    find(cbMestoobNaturaOnly, "cbMestoobNaturaOnly");
    find(cbMestoobMarkedOnly, "cbMestoobMarkedOnly");
    find(cbNaturaPossibleMark, "cbNaturaPossibleMark");
    find(DBGridEhMesto, "DBGridEhMesto");
    find(StatusBarMestoob, "StatusBarMestoob");

    // The unit combo holds only the placeholder until a directorate is chosen.
    cbDL->addItem(kNoDl);
    btnMestoobImportCSV->setToolTip(QStringLiteral("импортиране от файл"));
    for (QPushButton *b : {btnMestoobImportCSV, btnMestoobImportCSVHelp}) {
        b->setFlat(true);
        b->hide();
        b->setEnabled(false);
    }
    // The model is a child of the page and is the grid's only data source.
    RxMemMesto = new HabitatListModel(this);
    DBGridEhMesto->setModel(RxMemMesto);
    DBGridEhMesto->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEhMesto->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEhMesto->verticalHeader()->hide();
    // Widths come from the model's static table, one per column.
    for (int c = 0; c < RxMemMesto->columnCount(); ++c)
        DBGridEhMesto->setColumnWidth(c, HabitatListModel::columnWidth(c));

    // LoadComboRUG's clear, addItem and setCurrentIndex also fire this signal, but GetDLbyRUG
    // returns at once on an empty text or the placeholder.
    connect(cbRUG, &QComboBox::currentIndexChanged, this, &HabitatPage::GetDLbyRUG);
    connect(btnMestoobStart, &QPushButton::clicked, this, &HabitatPage::btnMestoobStartClick);
    connect(btnMestoobInfo, &QPushButton::clicked, this, &HabitatPage::btnMestoobInfoClick);
    connect(btnMestoobSave, &QPushButton::clicked, this, &HabitatPage::btnMestoobSaveClick);
    connect(btnMestoobImportCSV, &QPushButton::clicked, this, &HabitatPage::btnMestoobImportCSVClick);
    connect(btnMestoobImportCSVHelp, &QPushButton::clicked, this, &HabitatPage::btnMestoobImportCSVHelpClick);
    // clicked is emitted only by the user, so the setChecked calls in the two handlers do not set
    // each other off.
    connect(cbMestoobMarkedOnly, &QCheckBox::clicked, this, &HabitatPage::cbMestoobMarkedOnlyClick);
    connect(cbNaturaPossibleMark, &QCheckBox::clicked, this, &HabitatPage::cbNaturaPossibleMarkClick);
}

// The directorate list is read when the page is in front, so that a missing table is
// told to the user of this page and not on every page of the form.
void HabitatPage::formShow()
{
    // Reset at each showing so the table is read once again; only when this tab is already current
    // is it read here.
    unitsLoaded_ = false;
    if (form()->PageControl1->currentIndex() == kHabitatPage)
        LoadComboRUG();
}

void HabitatPage::pageActivated(int page)
{
    // On the first switch to this tab after formShow, while the form is visible, the table is
    // read; the flag stops repeated switches from reading it again.
    if (page == kHabitatPage && !unitsLoaded_ && form()->isVisible())
        LoadComboRUG();
}

void HabitatPage::formClose()
{
    // An empty row list clears the grid when the form closes.
    RxMemMesto->setRows({});
}

bool HabitatPage::loadUnits()
{
    QString error;
    if (units_.load(appState().ExeDir, error))
        return true;
    // The reason returned by ForestUnits::load is shown to the user.
    showMessage(error);
    return false;
}

void HabitatPage::LoadComboRUG()
{
    // Set before the read, so a failed read is not retried on each tab switch until the next
    // formShow.
    unitsLoaded_ = true;
    cbRUG->clear();
    cbRUG->addItem(kNoRdg);
    const bool loaded = loadUnits();
    if (loaded)
        cbRUG->addItems(units_.directorates());
    // Without the table no directorate can be chosen, so nothing can start.
    sheet()->setEnabled(loaded);
    // Leaves the placeholder selected, so the user must pick a directorate.
    cbRUG->setCurrentIndex(0);
}

void HabitatPage::GetDLbyRUG()
{
    const QString rdg = cbRUG->currentText();
    // On the placeholder or an empty text the unit combo keeps its current items.
    if (rdg.isEmpty() || rdg == kNoRdg)
        return;
    cbDL->clear();
    cbDL->addItem(kNoDl);
    cbDL->addItems(units_.units(rdg));
    cbDL->setCurrentIndex(0);
}

void HabitatPage::showList(const QList<HabitatListRow> &rows)
{
    RxMemMesto->setRows(rows);
    DBGridEhMesto->scrollToTop();
    // With 12 rows the label reads "Природни местообитания: 12".
    LabelMestoob->setText(QStringLiteral("Природни местообитания: %1").arg(rows.size()));
}

void HabitatPage::btnMestoobStartClick()
{
    // Index 0 is the placeholder and -1 an empty combo, so both stop here.
    if (cbRUG->currentIndex() <= 0) {
        showMessage(QStringLiteral("Изберете РДГ!"));
        return;
    }
    if (cbDL->currentIndex() <= 0) {
        showMessage(QStringLiteral("Изберете стопанство!"));
        return;
    }
    HabitatRunOptions options;
    // The ids are found by the displayed names and narrowed to qint16 for the run options.
    options.rdgid = qint16(units_.directorateId(cbRUG->currentText()));
    options.gsid = qint16(units_.unitId(cbDL->currentText()));
    options.naturaOnly = cbMestoobNaturaOnly->isChecked();
    options.markedOnly = cbMestoobMarkedOnly->isChecked();
    options.markPossible = cbNaturaPossibleMark->isChecked();
    // Confirmation comes only after both choices are valid, so a missing choice is never asked
    // about.
    if (!BatchRun::confirm(QStringLiteral("Определяне на природни местообитания"),
                           QStringLiteral("ВНИМАНИЕ! Определянето на природните местообитания ще препокрие "
                                          "съществуващите стойности, уверете се че сте направили архивно копие на "
                                          "проекта!\r\n\r\nСигурни ли сте, че желаете да продължите?")))
        return;
    QList<HabitatListRow> rows;
    // The list changes only when the run reports success; otherwise the earlier rows stay.
    if (MestoobitaniaIn(appState().ProjectDir, options, true, rows))
        showList(rows);
}

void HabitatPage::btnMestoobInfoClick()
{
    // With an empty grid the saved list is read from the project first.
    if (RxMemMesto->rowCount() == 0) {
        QList<HabitatListRow> rows;
        if (MestoobLoad(appState().ProjectDir, rows))
            showList(rows);
    }
    if (RxMemMesto->rowCount() == 0) {
        showMessage(kNothingListed);
        return;
    }
    // The log is cleared, so each report replaces the one before it.
    MessageLog &log = messageLog();
    log.clear();
    log.addLine(MestoobInfo(RxMemMesto->rows(), appState().ProjectTitle, appState().ProjectYear,
                            QDateTime::currentDateTime()));
    log.showWindow();
}

void HabitatPage::btnMestoobSaveClick()
{
    if (RxMemMesto->rowCount() == 0) {
        showMessage(kNothingListed);
        return;
    }
    const QString caption = QStringLiteral("Запис на списък местообитания във файл");
    SaveAsDialog dialog(sheet(), caption,
                        {{QStringLiteral("Microsoft Excel (*.xls)"), QStringLiteral("xls")},
                         {QStringLiteral("Rich Text Format (*.rtf)"), QStringLiteral("rtf")}},
                        SaveExtension::AppendUnlessAnyCase);
    dialog.dialog()->setObjectName(QStringLiteral("SaveDialog1"));
    const SaveFileTarget target = dialog.exec();
    // An empty path means the dialog was cancelled.
    if (target.path.isEmpty())
        return;
    // Filter index 1 is the second entry, RTF; any other index saves as XLS.
    const bool asRtf = target.filter == 1;
    const QString &path = target.path;
    QString error;
    const bool saved = asRtf ? exportModelAsRtf(*RxMemMesto, path, &error) : exportModelAsXls(*RxMemMesto, path, &error);
    // The exporter's error text is shown under the dialog's caption.
    if (!saved)
        showError(error, caption);
}

void HabitatPage::btnMestoobImportCSVHelpClick()
{
    showInformation(QStringLiteral("Създайте CSV текстов файл (comma separated) файл със следната структура:\r\n\r\n"
                                   "ОТДЕЛ;ПОДОТДЕЛ;МЕСТООБИТАНИЕ\r\n\r\nПример:\r\n\r\n1;а;91M0\r\n1;б;91W0\r\n1;в;9170\r\n"
                                   "2;а;91G0\r\n\r\n\r\nЗабележка: Подотделите за които няма местообитание не се въвежда "
                                   "нищо"),
                    QStringLiteral("Въвеждане на местообитания от файл"));
}

void HabitatPage::btnMestoobImportCSVClick()
{
    // Confirmation comes before the file choice; cancelling either one leaves the project as it
    // was.
    if (!BatchRun::confirm(QStringLiteral("Определяне на природни местообитания"),
                           QStringLiteral("ВНИМАНИЕ! Импортирането на природните местообитания от файл ще препокрие "
                                          "всички съществуващи стойности, уверете се че сте направили архивно копие на "
                                          "проекта!\r\n\r\nСигурни ли сте, че желаете да продължите?")))
        return;
    const QString file = QFileDialog::getOpenFileName(sheet(), QString(), QString(),
                                                      QStringLiteral("CSV (Comma delimited) (*.csv)"));
    if (file.isEmpty())
        return;
    QList<HabitatListRow> rows;
    // The grid changes only when the import reports success.
    if (MestoobitaniaInCSV(appState().ProjectDir, file, true, rows))
        showList(rows);
}

void HabitatPage::cbMestoobMarkedOnlyClick()
{
    // Checking "marked only" clears "mark possible", so the two are never on together.
    if (cbMestoobMarkedOnly->isChecked())
        cbNaturaPossibleMark->setChecked(false);
}

void HabitatPage::cbNaturaPossibleMarkClick()
{
    // The reverse rule: checking "mark possible" clears "marked only".
    if (cbNaturaPossibleMark->isChecked())
        cbMestoobMarkedOnly->setChecked(false);
}
