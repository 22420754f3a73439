/*
 * Builds and runs the print-by-criteria dialog, with a filter group of combos and edits, a table
 * of the subcompartments found, and preview and print buttons. criteria() turns the controls into
 * a PrintCriteria and leaves 0 for any control left at its first item or empty. The search click
 * hands it, with the project directory, to FindPodotdeliByCriteria and puts the rows into
 * FoundPodotdeliModel, which the table and found() share. Preview takes the current row. Print
 * walks a copy of all rows in order under a progress display, and each showing refills the combos.
 */
#include "printing/forms/TfrmPrintTaxOpisDialogFilter.h"

#include "core/app/AppState.h"
#include "core/app/Help.h"
#include "core/app/UserMessages.h"
#include "core/forms/FillNameCombo.h"
#include "platform/ScreenPlacement.h"
#include "core/nomenclature/MainNomenclature.h"
#include "printing/PrintDrivers.h"
#include "printing/forms/PrintDialogCommon.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor only while it still points at that
// instance.
TfrmPrintTaxOpisDialogFilter *frmPrintTaxOpisDialogFilter = nullptr;

// The rows found: compartment and subcompartment name.
class FoundPodotdeliModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // A flat table: an item has no children, so any valid parent gets 0 rows and 0 columns.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 2; }
    // Only display text is given: column 0 holds the compartment number and column 1 the
    // subcompartment name.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const FoundPodotdel &row = rows[index.row()];
        return index.column() == 0 ? QVariant(row.otdel) : QVariant(row.podotdel);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return section == 0 ? QStringLiteral("отдел") : QStringLiteral("подотдел");
    }
    // Replaces all rows in one reset, so the view drops its old selection; BitBtn1Click selects
    // row 0 again when rows came back.
    void setRows(const QList<FoundPodotdel> &found)
    {
        beginResetModel();
        rows = found;
        endResetModel();
    }

    // Read directly by found() and by the preview and print slots; change it only through setRows
    // so the view stays in step.
    QList<FoundPodotdel> rows;
};

namespace {

// Help topic opened by F1 in keyPressEvent.
constexpr int kHelpContext = 1085;

QString caption()
{
    return QStringLiteral("Печат на таксационни описания с филтриране");
}

// One filter combo: name is its object name, used to find it again; label is the text beside it;
// group is the nomenclature group passed to FillNameCombo and NamePrintToCode.
struct CriterionCombo {
    const char *name;
    const char *label;
    const char *group;
};
// Their order here is their row order in the grid, below the species, share, section and land
// rows.
constexpr CriterionCombo kCombos[] = {
    {"cbSK", "стопански клас", "sk"}, {"cbVG", "вид гори", "vg"},        {"cbVP", "вид подотдел", "vp"},
    {"cbSOB", "собственост", "sob"},  {"cbNZN", "предназначение", "nzn"},
};

// Index 0 (the first item) or -1 (no item) gives 0; any other item is looked up by its shown text
// in the group.
quint16 chosenCode(const QComboBox *box, const char *group)
{
    if (box->currentIndex() <= 0)
        return 0;
    return NamePrintToCode(QString::fromLatin1(group), box->currentText());
}

} // namespace

TfrmPrintTaxOpisDialogFilter::TfrmPrintTaxOpisDialogFilter(QWidget *parent) : QDialog(parent)
{
    frmPrintTaxOpisDialogFilter = this;
    setObjectName(QStringLiteral("frmPrintTaxOpisDialogFilter"));
    setWindowTitle(caption());
    // Stays above the other windows and does not block them.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setModal(false);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *file = MainMenu1->addMenu(QStringLiteral("Файл"));
    // Kept from the old menu; neither item does anything.
    file->addAction(QStringLiteral("Импортиране на списък"));
    file->addAction(QStringLiteral("Изход"));

    auto *filter = new QGroupBox(QStringLiteral(" филтър "), this);
    filter->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(filter);
    int row = 0;
    // Each call puts a label and its control on the next grid row; row is captured by reference,
    // so the lead-purpose box added later continues the count.
    auto addRow = [&](const QString &label, QWidget *control) {
        grid->addWidget(new QLabel(label, filter), row, 0);
        grid->addWidget(control, row++, 1);
    };
    cbDV = new QComboBox(filter);
    cbDV->setObjectName(QStringLiteral("cbDV"));
    addRow(QStringLiteral("дървесен вид"), cbDV);
    cbUCH = new QComboBox(filter);
    cbUCH->setObjectName(QStringLiteral("cbUCH"));
    cbUCH->addItem(QStringLiteral("-"));
    // The item index equals the number shown, with "-" as 0, and criteria() uses the index as the
    // least share: choosing 4 gives minShare 4.
    for (int i = 1; i <= 10; ++i)
        cbUCH->addItem(QString::number(i));
    addRow(QStringLiteral("участие"), cbUCH);
    edtGTU = digitsEdit(QStringLiteral("edtGTU"), 3, filter);
    addRow(QStringLiteral("гту"), edtGTU);
    edtZEM = digitsEdit(QStringLiteral("edtZEM"), 3, filter);
    addRow(QStringLiteral("землище"), edtZEM);
    // The five combos come from the table; the lines below fetch them back by object name, so a
    // name changed in kCombos must change there too, or findChild returns null.
    for (const CriterionCombo &c : kCombos) {
        auto *box = new QComboBox(filter);
        box->setObjectName(QString::fromLatin1(c.name));
        box->setMinimumWidth(260);
        addRow(QString::fromUtf8(c.label), box);
    }
    cbSK = filter->findChild<QComboBox *>(QStringLiteral("cbSK"));
    cbVG = filter->findChild<QComboBox *>(QStringLiteral("cbVG"));
    cbVP = filter->findChild<QComboBox *>(QStringLiteral("cbVP"));
    cbSOB = filter->findChild<QComboBox *>(QStringLiteral("cbSOB"));
    cbNZN = filter->findChild<QComboBox *>(QStringLiteral("cbNZN"));
    chkbNZN = new QCheckBox(QStringLiteral("водещо предназн."), filter);
    chkbNZN->setObjectName(QStringLiteral("chkbNZN"));
    // The lead-purpose box sits in the control column of its own row, under the purpose combo.
    grid->addWidget(chkbNZN, row++, 1);
    cbDV->setMinimumWidth(260);

    model_ = new FoundPodotdeliModel(this);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model_);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->verticalHeader()->hide();
    // Wide enough for the heads in the system font.
    DBGridEh1->setColumnWidth(0, 70);
    DBGridEh1->setColumnWidth(1, 80);
    DBGridEh1->setMinimumWidth(175);
    labelPodotdeli = new QLabel(QStringLiteral("подотдели: 0"), this);
    labelPodotdeli->setObjectName(QStringLiteral("labelPodotdeli"));
    auto *list = new QVBoxLayout;
    list->addWidget(DBGridEh1);
    list->addWidget(labelPodotdeli);

    cbNaturaName = new QCheckBox(QStringLiteral("пълни имена на зони Натура 2000"), this);
    cbNaturaName->setObjectName(QStringLiteral("cbNaturaName"));
    // Kept from the old dialog; no step reads it.
    cbTwoSidedPrinting = new QCheckBox(QStringLiteral("двустранен печат"), this);
    cbTwoSidedPrinting->setObjectName(QStringLiteral("cbTwoSidedPrinting"));
    BitBtn1 = new QPushButton(QStringLiteral("Търсене >>"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    btnPrintPreview = new QPushButton(QStringLiteral("Изглед"), this);
    btnPrintPreview->setObjectName(QStringLiteral("btnPrintPreview"));
    btnPrint = new QPushButton(QStringLiteral("Печат"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    // Preview and print stay off until a search returns at least one row.
    btnPrintPreview->setEnabled(false);
    btnPrint->setEnabled(false);

    auto *left = new QVBoxLayout;
    left->addWidget(filter);
    left->addWidget(cbNaturaName);
    left->addWidget(cbTwoSidedPrinting);
    left->addStretch();
    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(BitBtn1, 0, Qt::AlignVCenter);
    columns->addLayout(list);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPrintPreview);
    buttons->addWidget(btnPrint);
    auto *layout = new QVBoxLayout(this);
    // setMenuBar places the menu above every other row of the layout.
    layout->setMenuBar(MainMenu1);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    connect(cbDV, &QComboBox::currentIndexChanged, this, &TfrmPrintTaxOpisDialogFilter::cbDVChange);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmPrintTaxOpisDialogFilter::BitBtn1Click);
    connect(btnPrintPreview, &QPushButton::clicked, this, &TfrmPrintTaxOpisDialogFilter::btnPrintPreviewClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmPrintTaxOpisDialogFilter::btnPrintClick);
}

TfrmPrintTaxOpisDialogFilter::~TfrmPrintTaxOpisDialogFilter()
{
    if (frmPrintTaxOpisDialogFilter == this)
        frmPrintTaxOpisDialogFilter = nullptr;
}

const QList<FoundPodotdel> &TfrmPrintTaxOpisDialogFilter::found() const
{
    return model_->rows;
}

// The base handler runs first; then each showing refills the combos, clears the edits and centres
// the dialog, while rows already found stay listed.
void TfrmPrintTaxOpisDialogFilter::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
    centreOnOwner(this);
}

void TfrmPrintTaxOpisDialogFilter::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        ShowHelpContext(kHelpContext, this);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Refills each combo from its nomenclature group; the share combo is reset and disabled after the
// refills, so it starts locked until a species is chosen.
void TfrmPrintTaxOpisDialogFilter::FormShow()
{
    edtGTU->clear();
    edtZEM->clear();
    FillNameCombo(QStringLiteral("dv"), cbDV, false);
    for (const CriterionCombo &c : kCombos)
        FillNameCombo(QString::fromLatin1(c.group), findChild<QComboBox *>(QString::fromLatin1(c.name)), false);
    // The lead-purpose box is ticked again on every showing.
    chkbNZN->setChecked(true);
    cbUCH->setCurrentIndex(0);
    cbUCH->setEnabled(false);
}

// With no species, the share goes back to "-" and is locked, so a share is never left set without
// a species.
void TfrmPrintTaxOpisDialogFilter::cbDVChange()
{
    const bool species = cbDV->currentIndex() > 0;
    if (!species)
        cbUCH->setCurrentIndex(0);
    cbUCH->setEnabled(species);
}

PrintCriteria TfrmPrintTaxOpisDialogFilter::criteria() const
{
    PrintCriteria c;
    c.species = chosenCode(cbDV, "dv");
    // The share counts only with a species, the same rule cbDVChange keeps on screen.
    c.minShare = c.species ? cbUCH->currentIndex() : 0;
    // Empty or non-numeric text reads as 0, and "012" reads as 12.
    c.gtu = edtGTU->text().toInt();
    c.zem = edtZEM->text().toInt();
    c.sk = chosenCode(cbSK, "sk");
    c.vg = chosenCode(cbVG, "vg");
    c.vp = chosenCode(cbVP, "vp");
    c.sob = chosenCode(cbSOB, "sob");
    c.purpose = chosenCode(cbNZN, "nzn");
    c.leadingPurpose = chkbNZN->isChecked();
    return c;
}

// The running_ guard ignores a click during a search or print run. With no criterion set, it warns
// and searches nothing. Otherwise the buttons go off, the list is replaced by the rows found (an
// empty result clears it), and the buttons come back only with rows.
void TfrmPrintTaxOpisDialogFilter::BitBtn1Click()
{
    if (running_)
        return;
    const PrintCriteria c = criteria();
    if (!c.any()) {
        showWarning(QStringLiteral("Не са зададени критерии по които да бъдат филтрирани подотделите за печат!"),
                    caption());
        return;
    }
    running_ = true;
    btnPrint->setEnabled(false);
    btnPrintPreview->setEnabled(false);
    QList<FoundPodotdel> rows;
    QStringList refused;
    // allRead is false when some data files were refused; their reasons arrive in refused, one per
    // line.
    const bool allRead = FindPodotdeliByCriteria(appState().ProjectDir, c, rows, &refused);
    model_->setRows(rows);
    if (!rows.isEmpty()) {
        DBGridEh1->selectRow(0);
        btnPrint->setEnabled(true);
        btnPrintPreview->setEnabled(true);
    }
    labelPodotdeli->setText(QStringLiteral("подотдели: %1").arg(rows.size()));
    // Said once, under the list found without them.
    if (!allRead)
        showError(refused.join(QLatin1Char('\n')), caption());
    running_ = false;
}

// With no current index, row -1 becomes 0; callers first check that rows is not empty.
int TfrmPrintTaxOpisDialogFilter::currentRow() const
{
    const int row = DBGridEh1->currentIndex().row();
    return row >= 0 ? row : 0;
}

// Previews (0) the current row with the Natura names choice.
void TfrmPrintTaxOpisDialogFilter::btnPrintPreviewClick()
{
    if (model_->rows.isEmpty())
        return;
    const FoundPodotdel &row = model_->rows.at(currentRow());
    PrintPodotdel(row.otdel, row.podotdel, appState().ProjectDir, 0, cbNaturaName->isChecked(), PrintDialogTitle());
}

// Asks first, giving the row count; Cancel prints nothing.
void TfrmPrintTaxOpisDialogFilter::btnPrintClick()
{
    if (running_ || model_->rows.isEmpty())
        return;
    if (!askOkCancel(QStringLiteral("Действително ли желаете да отпечатите %1 броя таксационни описания?")
                         .arg(model_->rows.size()),
                     QStringLiteral("Печат на таксационни описания - филтър"), UserMessages::Icon::Information))
        return;
    running_ = true;
    // A copy of the rows, so the loop does not depend on the model while it runs.
    const QList<FoundPodotdel> rows = model_->rows;
    // Repaints of the table are off during the run; the selection still moves row by row, so
    // afterwards the last row tried is current.
    DBGridEh1->setUpdatesEnabled(false);
    PrintRun run(QStringLiteral("Печат на таксационни описания - филтър"), int(rows.size()),
                 QStringLiteral("таксационни описания"));
    {
        // Its own scope ends the progress display before run.finish().
        PrintProgress progress(rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            DBGridEh1->selectRow(i);
            // The driver reports a failure; a page that fails alone lets the next row print,
            // while no printer would fail every row alike and ends the run.
            if (PrintPodotdel(rows[i].otdel, rows[i].podotdel, appState().ProjectDir, 1, cbNaturaName->isChecked(),
                              PrintDialogTitle())
                == PodotdelPrint::PrintingFailed)
                break;
            // Labels the row just printed as otdel:podotdel, for example 12:5; a row that ends the
            // run gets no label.
            progress.advance(QStringLiteral("%1:%2").arg(rows[i].otdel).arg(rows[i].podotdel));
        }
    }
    run.finish();
    // Repaints come back only after the run has finished.
    DBGridEh1->setUpdatesEnabled(true);
    running_ = false;
}
