#include "editor/forms/TfrmEdit.h"

#include "composition/CompositionGrid.h"
#include "composition/FutureCompositionGrid.h"
#include "core/app/AppState.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/app/UserMessages.h"
#include "core/forms/ControlTag.h"
#include "platform/ScreenPlacement.h"
#include "core/forms/FittedLineText.h"
#include "core/forms/FormRegistry.h"
#include "core/forms/ProgramStyle.h"
#include "core/forms/TypedPaste.h"
#include "editor/forms/EditStatusBar.h"
#include "editor/forms/FieldHandlers.h"
#include "editor/forms/PropertyGrids.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QShowEvent>
#include <QTableView>
#include <QToolButton>

TfrmEdit *frmEdit = nullptr;

namespace {

// clang-format off
// The default order of the site fields and the nomenclature group of each.
const char *const kFieldOrder[TfrmEdit::kFieldOrderCount][2] = {
    {"editSYSTOIANIE", "sys"}, {"editSTROEJ", "stru"},  {"editSKLOP", "-"},      {"editNADM_VIS", "-"},
    {"editIZLOJENIE", "iz"},   {"editNAKLON", "-"},     {"editRELEF", "cr"},     {"editPOCHVA", "pt"},
    {"editOSN_SKALA", "os"},   {"editOBLAST", "go"},    {"editMESTO", "tm"},     {"editKAMEN", "kam"},
    {"editDRV1", "dv"},        {"editBOGAT", "ocb"},    {"editVLAGA", "vlg"},    {"editPRAVO", "-"},
    {"editDYLBO", "dlb"},      {"editPLYTN", "pltn"},   {"editMEH_SYS", "ms"},   {"editPODPOIAS", "pp"},
    {"editNELES", "-"},        {"editSHEMA", "-"},
};
// clang-format on

// The controls, with their captions, that yrdViewer's older form does not have.
const char *const kNewerBuildControls[] = {
    "editVGG",    "LabelVGG",   "editSECHN",  "LabelSECHN", "editSECHN2", "editSECHN_PRC",
    "editZM2",    "editHMIN",   "editHMAX",   "LabelHMIN",  "editDMIN",   "editDMAX",
    "LabelDMIN",  "editSL",     "LabelSL",    "chbPodrast", "chbSTROEJ",  "LabelSTROEJ2",
    "chbNovoustoena", "LabelNovoustoena", "chbLESFOND", "btnNotes",
};

void setColours(QWidget *widget, BgrColor background, BgrColor text)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colorFromBgr(background));
    palette.setColor(QPalette::Window, colorFromBgr(background));
    palette.setColor(QPalette::Text, colorFromBgr(text));
    palette.setColor(QPalette::WindowText, colorFromBgr(text));
    widget->setPalette(palette);
}

// A panel's colour is its background only: its controls keep their own text colours.
void setBackground(QWidget *panel, BgrColor background)
{
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colorFromBgr(background));
    panel->setPalette(palette);
}

} // namespace

TfrmEdit::TfrmEdit(QWidget *parent, Build build) : QMainWindow(parent), build_(build)
{
    frmEdit = this;
    setObjectName(QStringLiteral("frmEdit"));
    setWindowTitle(QStringLiteral("Въвеждане на данни"));
    // Single fixed border with the system menu only; stays above the other windows.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    // Metric-compatible with the fonts the form was drawn in.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(8);
    // Unkerned, as Windows edit controls set their texts: the figures of a column line
    // up, and a text is laid out without a shaping pass each time a record shows it.
    font.setStyleStrategy(QFont::PreferNoShaping);
    setFont(font);

    buildLayout();
    hideControlsOfNewerBuild();
    createCompositionGrids();
    buildPropertyGrids();
    buildNavigationPanel();
    buildMenus();
    buildStatusBar();
    indexFields();
    wireCompositionGrids();
    buildNamesPanel();
    bindFieldEntry();
    fieldHandlers_ = new FieldHandlers(this);
    bindSiteHandlers();
    bindCutHandlers();
    // Last, so that a paste is seen before the fields' key rules and typed through them.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        pasteAsTyping(edit);
    FormCreate();
    // A screen text may run to 16 characters and a damage text to five: a value wider
    // than its field takes a smaller font or is elided with the whole in its tooltip.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        fitLineEditText(edit);
    paintLineEditsOpaque(this);

    // The client area is 1042 x 636 under the menu bar: the panels and the status bar.
    centralWidget()->setFixedSize(1042, 617);
    adjustSize();
    setFixedSize(size());
    // The form sees the keys before the focused control.
    qApp->installEventFilter(this);
}

TfrmEdit::~TfrmEdit()
{
    // Hidden here, while the form is still whole: hiding moves the focus out of the current
    // field, and its exit handlers must not run once the form is torn down to a QWidget.
    hide();
    qApp->removeEventFilter(this);
    // The fields lose their focus as they are destroyed, after the form's own members:
    // their handlers go first.
    delete fieldEntryFilter_;
    delete fieldHandlers_;
    // Nothing the fields send while they are destroyed may reach the form any more.
    for (QObject *child : findChildren<QObject *>())
        QObject::disconnect(child, nullptr, this, nullptr);
    if (frmEdit == this)
        frmEdit = nullptr;
}

bool TfrmEdit::lacksControl(const QString &name) const
{
    if (build_ != Build::yrdViewer)
        return false;
    for (const char *control : kNewerBuildControls) {
        if (name == QLatin1String(control))
            return true;
    }
    return false;
}

void TfrmEdit::hideControlsOfNewerBuild()
{
    if (build_ != Build::yrdViewer)
        return;
    for (const char *name : kNewerBuildControls) {
        if (QWidget *control = findChild<QWidget *>(QString::fromUtf8(name)))
            control->hide();
    }
}

void TfrmEdit::indexFields()
{
    fields_.clear();
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        if (edit->objectName().startsWith(QLatin1String("edit")) || edit->objectName().startsWith(QLatin1String("edin")) ||
            edit->objectName().startsWith(QLatin1String("EditNotesRow")))
            fields_.insert(edit->objectName(), edit);
    }
}

QLineEdit *TfrmEdit::field(const QString &name) const
{
    return fields_.value(name);
}

void TfrmEdit::fillFieldOrder()
{
    for (int i = 0; i < kFieldOrderCount; ++i)
        FieldOrder[i] = {QString::fromUtf8(kFieldOrder[i][0]), QString::fromUtf8(kFieldOrder[i][1])};
}

void TfrmEdit::FormCreate()
{
    setUpdatesEnabled(false);
    InitNavigationPanel();
    // The edits were made flat, in size 12 and out of the tab order when they were built;
    // the assortment field alone is reached by Tab.
    if (QLineEdit *sort = field(QStringLiteral("editSORT")))
        sort->setFocusPolicy(Qt::StrongFocus);
    for (int row = 1; row <= 4; ++row) {
        if (QLineEdit *notes = field(QStringLiteral("EditNotesRow%1").arg(row))) {
            QFont font = notes->font();
            font.setPointSize(10);
            notes->setFont(font);
        }
    }
    PanelNotesEdit->move(1, 1);
    setUpdatesEnabled(true);
    fillFieldOrder();
    DataModified = false;
}

void TfrmEdit::applyFormColours()
{
    for (QFrame *panel : {PanelLeft, PanelSS, PanelBS, PanelSech, PanelHelp, PanelNames, PanelZALES, PanelImoti})
        setBackground(panel, PanelColor);
    if (auto *names = findChild<QWidget *>(QStringLiteral("NamesGrid")))
        setColours(names, PanelColor, LabelTextColor);
    for (QTableView *grid : {propertyGrids_->ImotiGrid, propertyGrids_->PodotdGrid})
        setColours(grid, FieldColor, FieldTextColor);
    for (QLabel *label : findChildren<QLabel *>()) {
        if (controlTag(label) == 0)
            setColours(label, PanelColor, LabelTextColor);
    }
    for (QLineEdit *edit : std::as_const(fields_)) {
        QWidget *parent = edit->parentWidget();
        if (parent == PanelLeft || parent == PanelSech || parent == PanelZALES)
            setColours(edit, FieldColor, FieldTextColor);
    }
}

void TfrmEdit::FormShow()
{
    EditorBgColors = BgColors;
    EditorTextColors = TextColors;
    gridSS->setEditorColors(EditorBgColors, EditorTextColors);
    gridBS->setEditorColors(EditorBgColors, EditorTextColors);
    applyFormColours();
    if (appState().ReadOnlyMode) {
        propertyGrids_->setReadOnly(true);
        gridSS->setEditing(false);
        gridBS->setEditing(false);
    }

    CurrentGtu = 1;
    setWindowTitle(QStringLiteral("Въвеждане на данни - ") + appState().ProjectTitle + QLatin1Char(' ') +
                   appState().ProjectYear);
    openFirstOtdel();

    TableNames.close();
    if (!TableNames.open(QDir(appState().ExeDir).filePath(QStringLiteral("names.dbf")), DbfTable::Mode::ReadOnly)) {
        showMessage(QStringLiteral("Неможе да бъде заредена основната номенклатура!"));
        // The program ends when control returns to its event loop; the rest still runs.
        QCoreApplication::exit(1);
    }

    if (ZapasBonitetStandard >= 0 && ZapasBonitetStandard < int(ZapasBonitetTexts.size()))
        setStatusPanelText(3, ZapasBonitetTexts[ZapasBonitetStandard]);
    btnKlupSort->setVisible(ShowKlupSortButton == 1);
    LabelVbroiki->hide();
    QPalette orange = LabelVbroiki->palette();
    orange.setColor(QPalette::WindowText, QColor(255, 140, 0));
    LabelVbroiki->setPalette(orange);
    Menu_ZapasPolzvKloni->setChecked(ShowKloni == 1);
    gridSS->ShowBranchColumns(Menu_ZapasPolzvKloni->isChecked());
    CompositionGrid::forgetCopiedComposition();
    btnSpitAreaDvAll->setVisible(ShowSplitAreaButton == 1);
}

void TfrmEdit::FormClose()
{
    TableNames.close();
    CloseOtdelFile();
    CurrentOtdel = 0;
    for (QWidget *list : {formRegistry().frmOtdeliMap, formRegistry().frmPodotdeliMap}) {
        if (list && controlTag(list) > 0)
            list->close();
    }
    DataModified = false;
}

void TfrmEdit::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    // A form larger than the screen (a large system font) keeps its title bar on it.
    centreOnScreen(this);
    FormShow();
}

void TfrmEdit::closeEvent(QCloseEvent *event)
{
    FormClose();
    QMainWindow::closeEvent(event);
}

void TfrmEdit::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Back in the form after a run or another program: the shown record as the file holds it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        followFileRecord();
}

void TfrmEdit::N4Click()
{
    close();
}

void TfrmEdit::buildPropertyGrids()
{
    propertyGrids_ = new PropertyGrids(
        PanelImoti, [this] { return field(QStringLiteral("editOTD"))->text(); },
        [this] { return field(QStringLiteral("editPOD"))->text(); }, this);
    LabelImoti = propertyGrids_->LabelImoti;
    connect(propertyGrids_, &PropertyGrids::postFailed, this,
            [this](const QString &message) { ShowStatusMessage(message, 1); });
}

bool TfrmEdit::OpenImotiTable(const QString &path)
{
    return propertyGrids_->openImoti(path);
}

bool TfrmEdit::OpenPodotdTable(const QString &path)
{
    return propertyGrids_->openPodotd(path);
}

void TfrmEdit::CloseProjectTables()
{
    TableNames.close();
    propertyGrids_->close();
}

void TfrmEdit::FilterImotiPodotd(quint16 otd, const QString &name)
{
    propertyGrids_->filter(otd, name);
}

void TfrmEdit::setPropertyGridsEnabled(bool enabled)
{
    propertyGrids_->setEnabled(enabled);
}

bool TfrmEdit::postPropertyGrids()
{
    return propertyGrids_->post();
}
