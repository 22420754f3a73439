/*
 * Four data-manager pages, each built from its own control table: the grazing ban, the grid of
 * conditions for mature stands, the stock and use tools, and the density cleanup. The grazing,
 * stock-use and density pages ask for confirmation through BatchRun::confirm and then hand the
 * project directory to a single project-wide routine. MatureStandsPage owns a DbfTable shown
 * through a DbfGridModel: Open_PashaSK closes and reopens the table and rebuilds the columns, and
 * each path that closes the table also reloads the model. The helpers read the project and program
 * directories from the application state at call time.
 */
#include "datamanager/forms/GrazingPages.h"

#include "core/app/AppState.h"
#include "core/app/UserMessages.h"
#include "core/batch/BatchRun.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/util/DbfGridModel.h"
#include "datamanager/forms/ControlTable.h"
#include "derivations/grazing/Grazing.h"
#include "derivations/grazing/PashaRun.h"
#include "derivations/standflags/StandFlagRuns.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace {

using K = ControlKind;

// clang-format off
const ControlRow kGrazingControls[] = {
    {K::Group,  "GroupBoxPasha", "Определяне забрана за паша", "", 8, 6, 548, 420},
    {K::Memo,   "MemoPasha", "", "GroupBoxPasha", 12, 22, 524, 320},
    {K::Check,  "chbPasha", "Само за подотделите в коитo липсва", "GroupBoxPasha", 12, 352, 320, 20},
    {K::Button, "btnPasha", "Старт", "GroupBoxPasha", 420, 380, 116, 28},
};

// Controls of the mature-stands page: a caption, the grid and the restore button.
const ControlRow kMatureControls[] = {
    {K::Label,  "LabelPashaSK", "Условия за определяне зрели гори и забрана на паша", "", 8, 8, 540, 18},
    {K::Grid,   "DBGridEh_PashaSK", "", "", 8, 30, 548, 340},
    {K::Button, "Button2", "Възтановяване на стандартни условия", "", 8, 380, 280, 28},
};

// Controls of the stock-and-use page; the age group is hidden by the constructor.
const ControlRow kStockUseControls[] = {
    {K::Group,  "GroupBoxCalcPolzv", " Преизчисляване на запас и ползване с/без клони", "", 8, 6, 548, 96},
    {K::Button, "btnCalcPolzv", "Преизчисляване", "GroupBoxCalcPolzv", 420, 22, 116, 28},
    {K::Check,  "chbCalcPolzvMissingOnly", "Само в подотделите където липсва запас и/или ползване", "GroupBoxCalcPolzv", 12, 26, 400, 20},
    {K::Check,  "chbCalcPolzvMarkedOnly", "Само в маркираните подотдели", "GroupBoxCalcPolzv", 12, 50, 400, 20},
    {K::Group,  "GroupBoxCalcKloni", " Преизчисляване САМО на запас и ползване с КЛОНИ", "", 8, 108, 548, 60},
    {K::Button, "btnCalcKloni", "Преизчисляване", "GroupBoxCalcKloni", 420, 22, 116, 28},
    {K::Group,  "GroupBoxManualPolzv", " Ползване - ръчна модификация / преразпределение ", "", 8, 174, 548, 64},
    {K::Button, "btnRemoveManualPolzv", "Премахване на ръчна модификация / преразпределение в подотдели без ползване", "GroupBoxManualPolzv", 12, 24, 524, 28},
    {K::Group,  "GroupBoxCalcZapasByAge", " Преизчисляване на запас и ползване с добавяне на възраст ", "", 8, 244, 548, 64},
    {K::Combo,  "cbAge", "", "GroupBoxCalcZapasByAge", 12, 24, 80, 24},
    {K::Check,  "chbCalcZapasByAgeMarkedOnly", "Само в маркираните подотдели", "GroupBoxCalcZapasByAge", 100, 26, 300, 20},
    {K::Button, "btnCalcZapasByAge", "Преизчисляване", "GroupBoxCalcZapasByAge", 420, 22, 116, 28},
};

const ControlRow kDensityControls[] = {
    {K::Group,  "GroupBoxPylnota", " Пълнота ", "", 8, 6, 548, 64},
    {K::Button, "btnRemovePylnota", "Премахване на пълноти без участие", "GroupBoxPylnota", 12, 24, 300, 28},
};
// clang-format on

const QString kMatureCaption = QString::fromUtf8(kMatureStandsCaption);

// Read at each call, so a project switch is seen at the next run.
QString projectDir()
{
    return appState().ProjectDir;
}

// An empty ExeDir falls back to programTablesDir().
QString programDir()
{
    return appState().ExeDir.isEmpty() ? programTablesDir() : appState().ExeDir;
}

} // namespace

GrazingPage::GrazingPage(TfrmDataManager *form, QWidget *sheet) : DataManagerPage(form, sheet)
{
    buildControls(sheet, kGrazingControls);
    MemoPasha = pageControl<QPlainTextEdit>(sheet, "MemoPasha");
    chbPasha = pageControl<QCheckBox>(sheet, "chbPasha");
    btnPasha = pageControl<QPushButton>(sheet, "btnPasha");
    MemoPasha->setReadOnly(true);
    // The grey background marks the memo as output only.
    MemoPasha->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #f0f0f0; }"));
    connect(btnPasha, &QPushButton::clicked, this, &GrazingPage::btnPashaClick);
}

void GrazingPage::formClose()
{
    MemoPasha->clear();
}

void GrazingPage::btnPashaClick()
{
    if (!BatchRun::confirm(pashaConfirmationCaption(), QStringLiteral("ВНИМАНИЕ! Определянето на паша ще препокрие съществуващите стойности, уверете се че сте направили архивно копие на проекта!\r\n\r\nСигурни ли сте, че желаете да продължите?")))
        return;
    // The memo is cleared before the run, so it never mixes lines of two runs.
    MemoPasha->clear();
    QStringList memo;
    // The check box passes the "only where missing" choice to PashaIn.
    PashaIn(programDir(), projectDir(), chbPasha->isChecked(), memo);
    MemoPasha->setPlainText(memo.join(QLatin1Char('\n')));
}

MatureStandsPage::MatureStandsPage(TfrmDataManager *form, QWidget *sheet) : DataManagerPage(form, sheet)
{
    buildControls(sheet, kMatureControls);
    DBGridEh_PashaSK = pageControl<QTableView>(sheet, "DBGridEh_PashaSK");
    Button2 = pageControl<QPushButton>(sheet, "Button2");
    // The model starts with no columns; Open_PashaSK sets them once the table is open.
    model = new DbfGridModel(TablePashaSK, {}, this);
    DBGridEh_PashaSK->setModel(model);
    DBGridEh_PashaSK->horizontalHeader()->setMinimumSectionSize(35);
    // A failed write from an edit in the grid is reported under the mature-stands caption.
    connect(model, &DbfGridModel::writeFailed, this, [](const QString &message) { showError(message, kMatureCaption); });
    connect(Button2, &QPushButton::clicked, this, &MatureStandsPage::Button2Click);
}

MatureStandsPage::~MatureStandsPage() = default;

void MatureStandsPage::Open_PashaSK()
{
    // Closing first lets the reopen pick up a file that RestorePashaSK has just written.
    TablePashaSK.close();
    const QString path = QDir(projectDir()).filePath(QString::fromUtf8(kMatureStandsFile));
    // A project without the table shows an empty grid: the restore button makes one.
    if (QFileInfo::exists(path) && !TablePashaSK.open(path, DbfTable::Mode::ReadWrite))
        showError(QStringLiteral("Файл %1 не може да бъде отворен! Възтановете файла и опитайте отново.")
                      .arg(QDir::toNativeSeparators(path)),
                  kMatureCaption);
    QList<DbfGridModel::Column> columns;
    // The first three fields get the multi-line titles, the others show their field name; a table
    // with four fields shows three titles and then the fourth field's name.
    if (TablePashaSK.isOpen()) {
        const QStringList titles = {QStringLiteral("Основно насаждение\nстопански клас\nкод"),
                                    QStringLiteral("Основно насаждение\nстопански клас\nиме"),
                                    QStringLiteral("Основно насаждение\nвъзраст по-голяма от")};
        const DbfFieldList &fields = TablePashaSK.fields();
        for (int i = 0; i < fields.size(); ++i)
            columns.append({fields.at(i).name, i < titles.size() ? titles.at(i) : fields.at(i).name});
    }
    model->setColumns(columns);
    model->reload();
    // Widths go to the first three columns at most, so a table with two fields gets only 35 and
    // 300.
    const int widths[] = {35, 300, 60};
    for (int i = 0; i < 3 && i < columns.size(); ++i)
        DBGridEh_PashaSK->setColumnWidth(i, widths[i]);
}

void MatureStandsPage::formShow()
{
    // The table is reopened at each showing, so the grid shows the file as it is now.
    Open_PashaSK();
}

void MatureStandsPage::formClose()
{
    // Reloading after the close empties the grid of the rows read from the table.
    TablePashaSK.close();
    model->reload();
}

void MatureStandsPage::Button2Click()
{
    if (!askYesNo(QStringLiteral("ВНИМАНИЕ! Възстановаването на стандартни условия за определяне зрели гори и забрана на паша ще препокрие съществуващите стойности, уверете се че сте направили архивно копие на проекта!\r\n\r\nСигурни ли сте, че желаете да продължите?"), kMatureCaption + projectCaptionSuffix(), UserMessages::Icon::Warning))
        return;
    // The table is closed and the model emptied before RestorePashaSK works on the project's file.
    TablePashaSK.close();
    model->reload();
    QString error;
    // On failure the error is shown and the table stays closed, leaving an empty grid.
    if (!RestorePashaSK(programDir(), projectDir(), error)) {
        showError(error, kMatureCaption);
        return;
    }
    Open_PashaSK();
}

StockUsePage::StockUsePage(TfrmDataManager *form, QWidget *sheet) : DataManagerPage(form, sheet)
{
    buildControls(sheet, kStockUseControls);
    const auto find = [sheet]<class T>(T *&member, const char *name) { member = pageControl<T>(sheet, name); };
    find(btnCalcPolzv, "btnCalcPolzv");
    find(btnCalcKloni, "btnCalcKloni");
    find(btnRemoveManualPolzv, "btnRemoveManualPolzv");
    find(btnCalcZapasByAge, "btnCalcZapasByAge");
    find(chbCalcPolzvMissingOnly, "chbCalcPolzvMissingOnly");
    find(chbCalcPolzvMarkedOnly, "chbCalcPolzvMarkedOnly");
    find(chbCalcZapasByAgeMarkedOnly, "chbCalcZapasByAgeMarkedOnly");
    find(cbAge, "cbAge");
    find(GroupBoxCalcZapasByAge, "GroupBoxCalcZapasByAge");
    // Ten items, "+1г." through "+10г.".
    for (int years = 1; years <= 10; ++years)
        cbAge->addItem(QStringLiteral("+%1г.").arg(years));
    GroupBoxCalcZapasByAge->hide();
    // The caption is long for the page's width.
    btnRemoveManualPolzv->setStyleSheet(QStringLiteral("QPushButton { font-size: 8pt; }"));
    // The recalculations of stock and use are not part of this program yet.
    btnCalcPolzv->setEnabled(false);
    btnCalcKloni->setEnabled(false);
    connect(btnRemoveManualPolzv, &QPushButton::clicked, this, &StockUsePage::btnRemoveManualPolzvClick);
}

void StockUsePage::btnRemoveManualPolzvClick()
{
    // The removal runs only after the user confirms.
    if (BatchRun::confirm(QStringLiteral("Премахване на флаг за ръчна модификация / преразпределение в подотдели без "
                                         "ползване"),
                          QStringLiteral("ВНИМАНИЕ!  Премахване на флагове за ръчна модификация / преразпределение в подотдели без ползване ще препокрие съществуващите стойности, уверете се че сте направили архивно копие на проекта!\r\n\r\nСигурни ли сте, че желаете да продължите?")))
        RemoveManualPolzvWithOutPolzv(projectDir());
}

DensityPage::DensityPage(TfrmDataManager *form, QWidget *sheet) : DataManagerPage(form, sheet)
{
    buildControls(sheet, kDensityControls);
    btnRemovePylnota = pageControl<QPushButton>(sheet, "btnRemovePylnota");
    connect(btnRemovePylnota, &QPushButton::clicked, this, &DensityPage::btnRemovePylnotaClick);
}

void DensityPage::btnRemovePylnotaClick()
{
    // Removal runs only after confirmation, over the whole project directory.
    if (BatchRun::confirm(QStringLiteral("Премахване на пълноти без участие"), QStringLiteral("ВНИМАНИЕ!  Премахване на пълноти без участие ще препокрие съществуващите стойности, уверете се че сте направили архивно копие на проекта!\r\n\r\nСигурни ли сте, че желаете да продължите?")))
        RemovePylnotaWithoutUchastie(projectDir());
}
