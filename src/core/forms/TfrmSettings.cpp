/*
 * A modal settings dialog that edits program-wide globals: whether the last project opens at
 * start, which filter criteria load only values present in the project, and the colours of storey
 * and special rows. Each time it is shown, showEvent calls LoadSettings, which reads the settings
 * file and fills the check boxes and colour squares from the globals. Each square keeps its colour
 * in a dynamic property; ReadColors collects those properties back into the globals. "ОК" runs
 * SaveSettings, which copies boxes and squares into the globals and writes the file, while "Отказ"
 * only closes the dialog. The two tables tie filter boxes to criterion numbers and colour lines to
 * their widgets.
 */
#include "core/forms/TfrmSettings.h"

#include "core/app/AppState.h"
#include "core/app/Options.h"
#include "core/app/Settings.h"
#include "platform/ScreenPlacement.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TfrmSettings *frmSettings = nullptr;

namespace {

// The filter page: one box per criterion, in the order of the criteria.
const struct {
    // Index into chbFilter and FilterUnique, which LoadSettings and SaveSettings walk from 1 to
    // kFilterUniqueCount.
    int criterion;
    // Object name given to the box.
    const char *name;
    const char16_t *caption;
} kFilterBoxes[] = {
    {1, "chbFilterSK", u"стопански клас"},
    {2, "chbFilterVP", u"вид подотдел"},
    {3, "chbFilterVG", u"вид гори"},
    {4, "chbFilterSOB", u"собственост"},
    {5, "chbFilterGTU", u"ГТУ"},
    {6, "chbFilterTM", u"месторастене"},
    {7, "chbFilterNAT", u"зона натура"},
    {8, "chbFilterIZ", u"изложение"},
    {9, "chbFilterPT", u"почва"},
    {10, "chbFilterOS", u"основна скала"},
    {11, "chbFilterVLG", u"влага"},
    {12, "chbFilterDLB", u"дълбочина"},
    {13, "chbFilterPP", u"подпояс"},
    {14, "chbFilterMESTO", u"местообитание"},
    {15, "chbFilterFOND", u"територии"},
};

// The colour page, top to bottom: line N has the squares bgrN and txtN and the sample
// editDEMON. Lines 14..16 store only their text colour.
const struct {
    int line;
    const char16_t *caption;
} kColorRows[] = {
    {1, u"етаж 1"},   {2, u"етаж 2"},   {3, u"етаж 3"},     {4, u"етаж 4"},       {5, u"етаж 5"},
    {6, u"етаж 6"},   {7, u"етаж 7"},   {8, u"етаж 8"},     {9, u"етаж 9"},       {10, u"етаж 10"},
    {11, u"етаж 11"}, {0, u"празен ред"}, {12, u"надлесни"}, {13, u"грешен ред"}, {14, u"v/ха ръчно"},
    {15, u"V ръчно"}, {16, u"V мас.пълн"},
};

// Name of the dynamic property that holds a square's colour, so the colour is read back from the
// widget rather than parsed from its style sheet.
const char kColorProperty[] = "squareColor";

QColor squareColor(const QToolButton *square)
{
    return square->property(kColorProperty).value<QColor>();
}

// The storey-colour index of colour lines 0..12.
int storeyIndex(int line)
{
    return line == 12 ? 0 : line + 1;
}

} // namespace

TfrmSettings::TfrmSettings(QWidget *mainWindow) : QDialog(mainWindow)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Настройки"));
    setModal(true);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(buildMainPage(), QStringLiteral("Основни"));
    PageControl1->addTab(buildFilterPage(), QStringLiteral("Филтър"));
    PageControl1->addTab(buildColorPage(), QStringLiteral("Цветове"));

    Button1 = new QPushButton(QStringLiteral("ОК"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Enter triggers "ОК" and so saves.
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Отказ"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button1, &QPushButton::clicked, this, &TfrmSettings::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);

    // Every square gets a colour here, before the first showing reloads the settings.
    ShowColors();
}

QWidget *TfrmSettings::buildMainPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    chbAutoLoadLastProject = new QCheckBox(QStringLiteral("Зареждай автоматично последния отварян проект"), page);
    chbAutoLoadLastProject->setObjectName(QStringLiteral("chbAutoLoadLastProject"));
    connect(chbAutoLoadLastProject, &QCheckBox::clicked, this, &TfrmSettings::chbAutoLoadLastProjectClick);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(chbAutoLoadLastProject);
    layout->addStretch();
    return page;
}

QWidget *TfrmSettings::buildFilterPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));
    chbFilterValuesUniq = new QCheckBox(QStringLiteral("Зареждай само стойности които съществуват в проекта"), page);
    chbFilterValuesUniq->setObjectName(QStringLiteral("chbFilterValuesUniq"));
    connect(chbFilterValuesUniq, &QCheckBox::clicked, this, &TfrmSettings::chbFilterValuesUniqClick);

    GroupBox4 = new QGroupBox(page);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    auto *boxes = new QGridLayout(GroupBox4);
    // Criteria fill eight rows per column: position 9 goes to row 1, column 1, so the 15 boxes
    // make two columns of 8 and 7.
    int position = 0;
    for (const auto &f : kFilterBoxes) {
        auto *box = new QCheckBox(QString::fromUtf16(f.caption), GroupBox4);
        box->setObjectName(QLatin1String(f.name));
        chbFilter[f.criterion] = box;
        boxes->addWidget(box, position % 8, position / 8);
        ++position;
    }

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(chbFilterValuesUniq);
    layout->addWidget(GroupBox4);
    layout->addStretch();
    return page;
}

QWidget *TfrmSettings::buildColorPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet3"));
    auto *grid = new QGridLayout;
    int row = 0;
    for (const auto &c : kColorRows) {
        const int n = c.line;
        bgr[n] = new QToolButton(page);
        bgr[n]->setObjectName(QStringLiteral("bgr%1").arg(n));
        txt[n] = new QToolButton(page);
        txt[n]->setObjectName(QStringLiteral("txt%1").arg(n));
        for (QToolButton *square : {bgr[n], txt[n]})
            square->setFixedSize(22, 18);
        // Every background square shares one slot, and every text square another; pickSquareColor
        // tells them apart by object name.
        connect(bgr[n], &QToolButton::clicked, this, &TfrmSettings::bgr12MouseUp);
        connect(txt[n], &QToolButton::clicked, this, &TfrmSettings::txt12MouseUp);
        editDEMO[n] = new QLineEdit(QStringLiteral("123"), page);
        editDEMO[n]->setObjectName(QStringLiteral("editDEMO%1").arg(n));
        editDEMO[n]->setReadOnly(true);
        editDEMO[n]->setFixedWidth(60);
        grid->addWidget(new QLabel(QString::fromUtf16(c.caption), page), row, 0);
        grid->addWidget(bgr[n], row, 1);
        grid->addWidget(txt[n], row, 2);
        grid->addWidget(editDEMO[n], row, 3);
        ++row;
    }
    btnSetDefaultEtajColors = new QPushButton(QStringLiteral("Възтанови стандартни цветове"), page);
    btnSetDefaultEtajColors->setObjectName(QStringLiteral("btnSetDefaultEtajColors"));
    connect(btnSetDefaultEtajColors, &QPushButton::clicked, this, &TfrmSettings::SetDefaultColors);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addWidget(btnSetDefaultEtajColors, 0, Qt::AlignLeft);
    layout->addStretch();
    return page;
}

void TfrmSettings::paintSquare(QToolButton *square, const QColor &color)
{
    square->setProperty(kColorProperty, color);
    // The style sheet only displays the colour; the property set above is what ReadColors reads.
    square->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid #808080; }").arg(color.name()));
}

void TfrmSettings::setSquare(int line, const QColor &background, const QColor &text)
{
    paintSquare(bgr[line], background);
    paintSquare(txt[line], text);
    paintSample(line);
}

void TfrmSettings::paintSample(int line)
{
    // The sample takes both colours from the squares, so it must be repainted after either square
    // changes.
    editDEMO[line]->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; }")
                                      .arg(squareColor(bgr[line]).name(), squareColor(txt[line]).name()));
}

void TfrmSettings::ShowColors()
{
    for (int line = 0; line <= 12; ++line)
        setSquare(line, colorFromBgr(BgColors[storeyIndex(line)]), colorFromBgr(TextColors[storeyIndex(line)]));
    setSquare(13, colorFromBgr(ErrorBgColor), colorFromBgr(ErrorTextColor));
    setSquare(14, QColor(Qt::white), colorFromBgr(ZapasManualXaColor));
    setSquare(15, QColor(Qt::white), colorFromBgr(ZapasManualColor));
    setSquare(16, QColor(Qt::white), colorFromBgr(ZapasMassDensityColor));
}

void TfrmSettings::ReadColors()
{
    for (int line = 0; line <= 12; ++line) {
        BgColors[storeyIndex(line)] = bgrFromColor(squareColor(bgr[line]));
        TextColors[storeyIndex(line)] = bgrFromColor(squareColor(txt[line]));
    }
    ErrorBgColor = bgrFromColor(squareColor(bgr[13]));
    ErrorTextColor = bgrFromColor(squareColor(txt[13]));
    ZapasManualXaColor = bgrFromColor(squareColor(txt[14]));
    ZapasManualColor = bgrFromColor(squareColor(txt[15]));
    ZapasMassDensityColor = bgrFromColor(squareColor(txt[16]));
}

void TfrmSettings::SetDefaultColors()
{
    ::SetDefaultColors();
    // Repaints the squares from the globals just reset.
    ShowColors();
}

void TfrmSettings::EnableGroup(QGroupBox *group, bool on)
{
    // findChildren searches recursively, so nested controls are switched too, while the group box
    // itself stays enabled.
    for (QWidget *control : group->findChildren<QWidget *>())
        control->setEnabled(on);
}

void TfrmSettings::LoadSettings(const QString &settingsPath)
{
    ShowColors();
    LoadAppSettings(settingsPath);
    // Only 1 or 0 changes the box; any other stored value leaves it as it was.
    if (AutoLoadLastProject == 1)
        chbAutoLoadLastProject->setChecked(true);
    else if (AutoLoadLastProject == 0)
        chbAutoLoadLastProject->setChecked(false);
    // A stored value other than 1 counts as unchecked, and SaveSettings writes it back as 0.
    chbFilterValuesUniq->setChecked(FilterUniqueActive == 1);
    for (int criterion = 1; criterion <= kFilterUniqueCount; ++criterion)
        chbFilter[criterion]->setChecked(FilterUnique[criterion] == 1);
    // The criteria boxes can be changed only while the unique-values option is on.
    EnableGroup(GroupBox4, chbFilterValuesUniq->isChecked());
    // The squares must show the colours just read: they are what "ОК" writes back.
    ShowColors();
}

void TfrmSettings::SaveSettings(const QString &settingsPath)
{
    ReadColors();
    // AutoLoadLastProject is not read from its box here; its click handler has already set the
    // global.
    FilterUniqueActive = chbFilterValuesUniq->isChecked() ? 1 : 0;
    for (int criterion = 1; criterion <= kFilterUniqueCount; ++criterion)
        FilterUnique[criterion] = chbFilter[criterion]->isChecked() ? 1 : 0;
    SaveAppSettings(settingsPath);
}

void TfrmSettings::showEvent(QShowEvent *event)
{
    // The settings are read again at each showing, so edits left by an earlier cancelled showing
    // are replaced by what the file holds.
    LoadSettings(appState().SettingsPath);
    PageControl1->setCurrentIndex(0);
    centreOnOwner(this);
    QDialog::showEvent(event);
}

void TfrmSettings::chbAutoLoadLastProjectClick()
{
    // Sets the global at the click itself, not when "ОК" is pressed.
    AutoLoadLastProject = chbAutoLoadLastProject->isChecked() ? 1 : 0;
}

void TfrmSettings::chbFilterValuesUniqClick()
{
    EnableGroup(GroupBox4, chbFilterValuesUniq->isChecked());
}

void TfrmSettings::pickSquareColor(QToolButton *square)
{
    const int line = square->objectName().mid(3).toInt();
    const QColor chosen = QColorDialog::getColor(squareColor(square), this);
    // A cancelled colour dialog returns an invalid colour, leaving the square unchanged.
    if (!chosen.isValid())
        return;
    paintSquare(square, chosen);
    paintSample(line);
}

void TfrmSettings::bgr12MouseUp()
{
    // sender() is the square that was clicked, since only the bgr squares are connected to this
    // slot.
    pickSquareColor(qobject_cast<QToolButton *>(sender()));
}

void TfrmSettings::txt12MouseUp()
{
    pickSquareColor(qobject_cast<QToolButton *>(sender()));
}

void TfrmSettings::Button1Click()
{
    // Writing comes before accept() so the globals and the file are updated before the dialog
    // closes.
    SaveSettings(appState().SettingsPath);
    accept();
}
