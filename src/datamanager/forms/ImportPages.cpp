/*
 * Builds the area and Natura 2000 import pages from their control tables and wires their buttons.
 * A chosen file goes through runStagingLoad, which fills the page's staging DbfTable with
 * LoadArea, LoadAreaCSV or LoadNatura. It then reloads the DbfGridModel over that table, so the
 * grid shows what was read. The area page can also delete every area of the project. The Natura
 * page can write the staged zones into the project or only test them, and can list the project's
 * zones. formClose closes each staging table and reloads its model, so the grid comes back empty.
 */
#include "datamanager/forms/ImportPages.h"

#include "core/app/AppState.h"
#include "core/app/UserMessages.h"
#include "core/batch/BatchRun.h"
#include "core/util/AreaText.h"
#include "core/util/DbfGridModel.h"
#include "datamanager/AreaImport.h"
#include "datamanager/NaturaImport.h"
#include "datamanager/forms/ControlTable.h"
#include "datamanager/forms/FileChoosers.h"
#include "datamanager/forms/TfrmDataManager.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

namespace {

using K = ControlKind;

// clang-format off
const ControlRow kAreaControls[] = {
    {K::Label,  "LabelAreaFN",          "Входен файл", "",                                 8,   8, 200, 16},
    {K::Edit,   "FilenameEditArea",     "", "",                                            8,  28, 380, 22},
    {K::Button, "btnAreaHelp",          "?", "",                                         396,  28,  30, 22},
    {K::Button, "btnAreaTemplate",      "Изтегли шаблон", "",                            430,  28, 126, 22},
    {K::Check,  "chbAreDosCyr",         "ARE файл със MS DOS кирилица", "",                8,  54, 300, 20},
    {K::Grid,   "DBGridArea",           "", "",                                            8,  80, 548, 250},
    {K::Check,  "chbDontCalcManualZAP", "Не преизчислявай ръчните запас/ползване", "",     8, 338, 360, 20},
    {K::Button, "btnAreaTest",          "Тест", "",                                      396, 336,  76, 24},
    {K::Button, "btnAreaIn",            "Въвеждане", "",                                 476, 336,  80, 24},
    {K::Button, "btnAreaDelete",        "Изтриване на всички площи", "",                 336, 392, 220, 24},
    {K::StatusBar, "StatusBarArea",     "", "",                                            0, 446, 564, 20},
};
// Same layout as the area page but without the DOS Cyrillic check, so the grid moves up. It starts
// at y 56 with height 274 and ends at 330, like the area grid (80 + 250).
const ControlRow kNaturaControls[] = {
    {K::Label,  "LabelNaturaFN",        "Входен файл", "",                                 8,   8, 200, 16},
    {K::Edit,   "FilenameEditNatura",   "", "",                                            8,  28, 380, 22},
    {K::Button, "btnNaturaHelp",        "?", "",                                         396,  28,  30, 22},
    {K::Button, "btnNaturaTemplate",    "Изтегли шаблон", "",                            430,  28, 126, 22},
    {K::Grid,   "DBGridNatura",         "", "",                                            8,  56, 548, 274},
    {K::Check,  "chbNaturaAddNZN",      "Добавяне на водещо предназначение \"защитена зона ...\"", "", 8, 338, 380, 20},
    {K::Button, "btnNaturaTest",        "Тест", "",                                      396, 336,  76, 24},
    {K::Button, "btnNaturaIn",          "Въвеждане", "",                                 476, 336,  80, 24},
    {K::Button, "btnNaturaList",        "Списък на зоните в проекта", "",                336, 392, 220, 24},
    {K::StatusBar, "StatusBarNatura",   "", "",                                            0, 446, 564, 20},
};
// clang-format on

const QString kAreaFilter = QStringLiteral("CSV Comma Separated File files (*.csv);;Ditagraph Area files (*.are)");

// One grid column: the DBF field it shows, its header title in UTF-8, and its starting width in
// pixels.
struct GridColumn {
    const char *field;
    const char *title;
    int pixels;
};
// The order of the entries is the column order in the grid, and each entry's index is the column
// whose width it sets.
const GridColumn kAreaColumns[] = {{"OTD", "отдел", 60}, {"POD", "подотдел", 70}, {"AREA", "площ", 80}};
const GridColumn kNaturaColumns[] = {{"PODOTD", "подотдел", 60},  {"ZONE1", "зона1 код", 70},
                                     {"NAME1", "зона1 име", 150}, {"ZONE2", "зона2 код", 70},
                                     {"NAME2", "зона2 име", 150}};

// N is deduced from the array, so the width loop covers exactly the columns passed in. Fields are
// read as Latin-1 and titles as UTF-8 for the Cyrillic literals. The model is set before the
// widths because the header has sections only once a model is set.
template <std::size_t N>
DbfGridModel *makeGrid(DbfTable &table, QTableView *grid, const GridColumn (&columns)[N], QObject *parent)
{
    QList<DbfGridModel::Column> list;
    for (const GridColumn &c : columns)
        list.append({QString::fromLatin1(c.field), QString::fromUtf8(c.title)});
    auto *model = new DbfGridModel(table, list, parent);
    grid->setModel(model);
    for (int c = 0; c < int(N); ++c)
        grid->setColumnWidth(c, columns[c].pixels);
    return model;
}

// A load into a staging table: one at a time, its grid disabled meanwhile, then the
// grid shows the new table and the status bar what was read. The file edit names the
// file the grid holds: a file refused or a load stopped leaves the name before it.
template <class Load>
void runStagingLoad(const QString &caption, QLineEdit *edit, const QString &path, QTableView *grid,
                    DbfGridModel *model, QStatusBar *status, Load &&load)
{
    // A path that does not exist does nothing: the edit, the grid and the status bar keep their
    // state.
    if (!QFileInfo::exists(path))
        return;
    BatchGuard guard(caption);
    // When the guard is not acquired, the load is skipped and the page is left unchanged.
    if (!guard.acquired())
        return;
    // Kept so that a refused or stopped load can put back the name of the file the grid still
    // holds.
    const QString shownBefore = edit->text();
    edit->setText(QDir::toNativeSeparators(path));
    // The grid is disabled while load() changes the table under its model. reload() then resets
    // the model to the table's new contents.
    grid->setEnabled(false);
    const auto result = load();
    grid->setEnabled(true);
    model->reload();
    // Either a message or a stop restores the old name. A stop with an empty message restores it
    // silently; a message also shows the error below.
    if (!result.message.isEmpty() || result.stopped)
        edit->setText(shownBefore);
    if (!result.message.isEmpty())
        showError(result.message, caption);
    // The status text is set only when loaded is true, so a failed load leaves the previous status
    // message on the bar.
    if (result.loaded)
        status->showMessage(result.status);
}

} // namespace

AreaPage::AreaPage(TfrmDataManager *form, QWidget *sheet) : DataManagerPage(form, sheet)
{
    QWidget *page = sheet;
    // The controls are created first and looked up by name afterwards, so each name given to
    // pageControl must appear in kAreaControls.
    buildControls(page, kAreaControls);
    FilenameEditArea = pageControl<QLineEdit>(page, "FilenameEditArea");
    DBGridArea = pageControl<QTableView>(page, "DBGridArea");
    StatusBarArea = pageControl<QStatusBar>(page, "StatusBarArea");
    chbAreDosCyr = pageControl<QCheckBox>(page, "chbAreDosCyr");
    chbDontCalcManualZAP = pageControl<QCheckBox>(page, "chbDontCalcManualZAP");
    // ARE files are read as DOS Cyrillic unless the user clears this check.
    chbAreDosCyr->setChecked(true);
    // The model reads the member tableArea and is parented to the page, so the table and the model
    // live as long as the page.
    areaModel = makeGrid(tableArea, DBGridArea, kAreaColumns, this);
    areaModel->setReadOnly(true);
    addChooserButton(FilenameEditArea, this, [this] { chooseAreaFile(); });
    connect(pageControl<QPushButton>(page, "btnAreaTemplate"), &QPushButton::clicked, this,
            [this] { saveCsvTemplate(this->form(), QStringLiteral("area")); });
    connect(pageControl<QPushButton>(page, "btnAreaHelp"), &QPushButton::clicked, this, &AreaPage::btnAreaHelpClick);
    connect(pageControl<QPushButton>(page, "btnAreaDelete"), &QPushButton::clicked, this,
            &AreaPage::btnAreaDeleteClick);
}

// Each time the form is shown, the manual stock/use check is set back to checked, whatever the
// user chose before.
void AreaPage::formShow()
{
    chbDontCalcManualZAP->setChecked(true);
}

void AreaPage::formClose()
{
    // Closing the table before reload() leaves the grid empty, so the next show starts without
    // staged areas.
    tableArea.close();
    areaModel->reload();
}

void AreaPage::chooseAreaFile()
{
    QString selected;
    const QString path =
        QFileDialog::getOpenFileName(form(), QStringLiteral("Избор на файл"), QString(), kAreaFilter, &selected);
    // Cancel returns an empty path and leaves the page as it is.
    if (path.isEmpty())
        return;
    // The format follows the filter chosen in the dialog, not the file's extension, so a .csv
    // picked under the ARE filter is read as ARE. Only the second entry of kAreaFilter contains
    // "*.are".
    areaFileChosen(path, selected.contains(QLatin1String("*.are")) ? AreaFilter::Are : AreaFilter::Csv);
}

void AreaPage::areaFileChosen(const QString &path, AreaFilter filter)
{
    // The lambda captures by reference. runStagingLoad calls it before returning, so path, filter
    // and the check box are still valid. The DOS Cyrillic check is read at load time and is used
    // only for ARE files.
    runStagingLoad(QStringLiteral("Вход на площи"), FilenameEditArea, path, DBGridArea, areaModel, StatusBarArea, [&] {
        return filter == AreaFilter::Are ? LoadArea(tableArea, appState().ProjectDir, path, chbAreDosCyr->isChecked())
                                         : LoadAreaCSV(tableArea, appState().ProjectDir, path);
    });
}

void AreaPage::btnAreaDeleteClick()
{
    // Nothing is deleted unless the user confirms the warning.
    if (!BatchRun::confirm(QStringLiteral("Изтриване на площи"),
                           BatchRun::warningText(QStringLiteral(
                               "Изтриването на площи ще премахне всички изчислени стойности за запас, ползване и "
                               "разпределни площи по дървесни видове! Уверете се че сте направили архивно копие на "
                               "проекта."))))
        return;
    // AreaDel is given only the project directory; the staged tableArea and its grid are not
    // touched here.
    const AreaDeleteResult result = AreaDel(appState().ProjectDir);
    // A closing summary is shown when the deletion ran or was stopped partway; any other outcome
    // shows nothing.
    if (result.ran || result.stopped)
        showInformation(result.closingText, QStringLiteral("Изтриване на площи"));
}

void AreaPage::btnAreaHelpClick()
{
    showInformation(QStringLiteral("Въвеждането на площи може да извърши от два формата данни:\n\n"
                                   "1. ARE файл генериран от CAD системи като DITA, MKAD и други\n\n"
                                   "2. CSV текстов файл със следните полета:\n\n"
                                   "ОТДЕЛ;ПОДОТДЕЛ;ПЛОЩ\n\n"
                                   "Пример:\n\n"
                                   "1;а;10.3\n1;б;5.8\n1;в;12.4\n2;а;0.7\n\n\n"
                                   "Забележка:\n"
                                   " - в CSV формат подотделите за които няма площ не се въвежда нищо;      \n"
                                   " - в ARE формат разделителя трябва да бъде интервал/и;"),
                    QStringLiteral("Въвеждане на площи от списък"));
}

// Unlike the area grid, the Natura model is not made read-only, so staged zones can be edited in
// the grid before they are written.
NaturaPage::NaturaPage(TfrmDataManager *form, QWidget *sheet) : DataManagerPage(form, sheet)
{
    QWidget *page = sheet;
    buildControls(page, kNaturaControls);
    FilenameEditNatura = pageControl<QLineEdit>(page, "FilenameEditNatura");
    DBGridNatura = pageControl<QTableView>(page, "DBGridNatura");
    StatusBarNatura = pageControl<QStatusBar>(page, "StatusBarNatura");
    chbNaturaAddNZN = pageControl<QCheckBox>(page, "chbNaturaAddNZN");
    naturaModel = makeGrid(tableNatura, DBGridNatura, kNaturaColumns, this);
    addChooserButton(FilenameEditNatura, this, [this] { chooseNaturaFile(); });
    connect(pageControl<QPushButton>(page, "btnNaturaTemplate"), &QPushButton::clicked, this,
            [this] { saveCsvTemplate(this->form(), QStringLiteral("natura")); });
    // Pairs of button name and handler, connected in the loop below. A new command needs a row
    // here and a matching control in kNaturaControls.
    const struct {
        const char *button;
        void (NaturaPage::*command)();
    } commands[] = {{"btnNaturaHelp", &NaturaPage::btnNaturaHelpClick},
                    {"btnNaturaIn", &NaturaPage::btnNaturaInClick},
                    {"btnNaturaTest", &NaturaPage::btnNaturaTestClick},
                    {"btnNaturaList", &NaturaPage::btnNaturaListClick}};
    for (const auto &c : commands)
        connect(pageControl<QPushButton>(page, c.button), &QPushButton::clicked, this, c.command);
}

void NaturaPage::formClose()
{
    // As on the area page, closing before reload() leaves the grid empty for the next show.
    tableNatura.close();
    naturaModel->reload();
}

void NaturaPage::chooseNaturaFile()
{
    // No selected filter is read back, so every chosen file is loaded as Natura data whichever
    // filter was used.
    const QString path = QFileDialog::getOpenFileName(
        form(), QStringLiteral("Избор на файл"), QString(),
        QStringLiteral("CSV (Comma delimited) (*.csv);;Text files (*.txt);;All Files (*)"));
    if (path.isEmpty())
        return;
    naturaFileChosen(path);
}

void NaturaPage::naturaFileChosen(const QString &path)
{
    // LoadNatura fills tableNatura and also gets the project directory; runStagingLoad handles the
    // edit, grid and status bar.
    runStagingLoad(QStringLiteral("Вход на зони Натура 2000"), FilenameEditNatura, path, DBGridNatura, naturaModel,
                   StatusBarNatura,
                   [&] { return LoadNatura(tableNatura, appState().ProjectDir, path); });
}

// Shared by the write and test buttons: write true changes the project's records, false only runs
// the checks. An unopened or empty staging table does nothing. The model is reloaded afterwards so
// the grid shows tableNatura as NaturaIn left it.
void NaturaPage::runNaturaIn(bool write)
{
    if (!tableNatura.isOpen() || tableNatura.rowCount() == 0)
        return;
    DBGridNatura->setEnabled(false);
    const NaturaInResult result = NaturaIn(tableNatura, appState().ProjectDir, write, chbNaturaAddNZN->isChecked());
    DBGridNatura->setEnabled(true);
    naturaModel->reload();
    // The status bar shows the result only when the run took place.
    if (result.ran)
        StatusBarNatura->showMessage(result.status);
}

void NaturaPage::btnNaturaInClick()
{
    // The same empty check comes before the question, so the user is not asked when there is
    // nothing to write.
    if (!tableNatura.isOpen() || tableNatura.rowCount() == 0)
        return;
    if (BatchRun::confirm(QStringLiteral("Въвеждане на зони Натура 2000"),
                          BatchRun::warningText(QStringLiteral(
                              "Въвеждането на зони Натура 2000 ще промени данните на подотделите от списъка, "
                              "уверете се че сте направили архивно копие на проекта!"))))
        runNaturaIn(true);
}

void NaturaPage::btnNaturaTestClick()
{
    // A test writes nothing, so it runs without a confirmation.
    runNaturaIn(false);
}

void NaturaPage::btnNaturaListClick()
{
    // Lists the zones of the project itself, independent of the staged table.
    NaturaList(appState().ProjectDir);
}

void NaturaPage::btnNaturaHelpClick()
{
    showInformation(QStringLiteral("Създайте CSV файл със следните полета в ред 1:\n\n"
                                   "ОТДЕЛ;ПОДОТДЕЛ;НАТУРА ЗОНА 1;НАТУРА ЗОНА 2\n\n"
                                   "Въведете данни под съотвените полета, например:\n\n"
                                   "1;а;BG0000287;\n1;б;;BG0000578\n1;в;BG0001032;BG0002071\n2;а;BG0000578;BG0002081\n\n\n"
                                   "Забележка: подотделите в които за зона1 и/или зона2      \n"
                                   "няма стойност не се въвежда нищо"),
                    QStringLiteral("Въвеждане на зони Натура 2000 от списък"));
}
