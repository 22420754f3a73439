/*
 * A modeless, stay-on-top dialog that edits the page settings of the description and summary sheet
 * reports and chooses the printer they use. Controls and a PrintSettings value are converted both
 * ways through the shared PageControls helpers; inForce_ holds the last applied value and the
 * global frmPrintSetting points at the newest instance. OK checks the margins, applies them to
 * whichever report forms exist, optionally saves them and takes the listed printer. Cancel reloads
 * the settings file, applies it and restores the printer remembered when the dialog was shown or
 * last set up; showing refills the printer list first.
 */
#include "printing/forms/TfrmPrintSetting.h"

#include "core/app/AppState.h"
#include "core/app/Help.h"
#include "core/app/UserMessages.h"
#include "platform/ScreenPlacement.h"
#include "platform/IniFile.h"
#include "printing/TaxOpisPrinting.h"
#include "printing/forms/TfrmReportPredList.h"
#include "printing/forms/TfrmReportTaxOpis.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor only while it still points at that
// instance.
TfrmPrintSetting *frmPrintSetting = nullptr;

namespace {

constexpr int kHelpContext = 10831;

// The colours the frame lists offer, after their default and none entries: the
// sixteen standard colours of the old program, as it stored them.
constexpr BgrColor kFrameColors[] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                     0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                     0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

QIcon colorSwatch(BgrColor value)
{
    // The swatch matches the icon size colorCombo sets: kColorNone is a diagonal on white,
    // kColorDefault black with a white ellipsis, any other value filled with its converted colour,
    // each framed in dark grey.
    QPixmap pixmap(48, 14);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    if (value == kColorNone) {
        painter.drawLine(0, 13, 47, 0);
    } else {
        painter.fillRect(pixmap.rect(), value == kColorDefault ? QColor(Qt::black) : colorFromBgr(value));
        if (value == kColorDefault) {
            painter.setPen(Qt::white);
            painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("…"));
        }
    }
    painter.setPen(Qt::darkGray);
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

QComboBox *colorCombo(const QString &name, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setIconSize(QSize(48, 14));
    // Each entry carries its colour value as item data, which controlSettings reads back; the
    // order is default, none, then the sixteen table entries.
    combo->addItem(colorSwatch(kColorDefault), QString(), kColorDefault);
    combo->addItem(colorSwatch(kColorNone), QString(), kColorNone);
    for (BgrColor color : kFrameColors)
        combo->addItem(colorSwatch(color), QString(), color);
    return combo;
}

void selectColor(QComboBox *combo, BgrColor value)
{
    // A stored colour not in the list is appended with its own swatch, so it is shown and read
    // back unchanged instead of being replaced.
    int index = combo->findData(value);
    if (index < 0) {
        combo->addItem(colorSwatch(value), QString(), value);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

QComboBox *itemsCombo(const QString &name, const QStringList &items, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(items);
    return combo;
}

void selectText(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text);
    if (index >= 0) {
        combo->setCurrentIndex(index);
    } else if (combo->isEditable()) {
        combo->insertItem(0, text);
        combo->setCurrentIndex(0);
    }
}

// The installed font families without the symbol fonts; editable, so that a stored
// name that is not installed stays as it is.
QComboBox *fontCombo(const QString &name, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(true);
    // A family is skipped only when Symbol is its sole writing system; a symbol font that also
    // lists another system stays.
    for (const QString &family : QFontDatabase::families()) {
        const auto systems = QFontDatabase::writingSystems(family);
        if (systems.size() == 1 && systems.first() == QFontDatabase::Symbol)
            continue;
        combo->addItem(family);
    }
    return combo;
}

// A spin box with its up-down name; its edit carries the edit's name.
QSpinBox *spin(const QString &upDown, const QString &edit, int minimum, int maximum, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(upDown);
    box->setRange(minimum, maximum);
    // Names the spin box's internal line edit too, so it can be found by the edit's name.
    if (auto *line = box->findChild<QLineEdit *>())
        line->setObjectName(edit);
    return box;
}

// The margin group: four edits around a picture of a page.
QGroupBox *marginGroup(QSpinBox *left, QSpinBox *right, QSpinBox *top, QSpinBox *bottom, QPushButton *standard,
                       QWidget *parent)
{
    auto *group = new QGroupBox(QStringLiteral(" Полета за печат  (mm) "), parent);
    auto *grid = new QGridLayout(group);
    auto *page = new QLabel(group);
    QPixmap picture(60, 84);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setPen(Qt::darkGray);
        painter.drawRect(0, 0, 59, 83);
        painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
        painter.drawRect(8, 6, 43, 71);
        painter.setPen(Qt::lightGray);
        // Ten light lines, at y = 12, 18, up to 66, stand for text inside the dashed margin.
        for (int y = 12; y < 72; y += 6)
            painter.drawLine(12, y, 47, y);
    }
    page->setPixmap(picture);
    page->setAlignment(Qt::AlignCenter);
    grid->addWidget(top, 0, 1, Qt::AlignHCenter);
    grid->addWidget(left, 1, 0, Qt::AlignVCenter);
    grid->addWidget(page, 1, 1);
    grid->addWidget(right, 1, 2, Qt::AlignVCenter);
    grid->addWidget(bottom, 2, 1, Qt::AlignHCenter);
    grid->addWidget(standard, 3, 0, 1, 3, Qt::AlignHCenter);
    return group;
}

QGroupBox *singleGroup(const QString &title, QWidget *content, QWidget *parent)
{
    auto *group = new QGroupBox(title, parent);
    auto *layout = new QHBoxLayout(group);
    layout->addWidget(content);
    layout->addStretch();
    return group;
}

const QStringList kFontSizes = {QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"),
                                QStringLiteral("12")};
const QStringList kFrameWidths = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};

// The controls the description page tab and the summary sheet tab both have.
struct PageControls {
    QSpinBox *left, *right, *top, *bottom, *copies;
    QComboBox *font, *fontSize;
    QPushButton *standard;
};

PageControls descriptionPage(const TfrmPrintSetting &form)
{
    // UpDown5 is the description tab's copies box, range 1 to 10.
    return {form.UpDown1, form.UpDown2, form.UpDown3, form.UpDown4, form.UpDown5,
            form.FontComboBox1, form.ComboBox_FontSize1, form.BitBtn4};
}

PageControls summaryPage(const TfrmPrintSetting &form)
{
    // UpDown10 is the summary tab's copies box.
    return {form.UpDown6, form.UpDown7, form.UpDown8, form.UpDown9, form.UpDown10,
            form.FontComboBox2, form.ComboBox_FontSize2, form.BitBtn1};
}

// The margins on the left; the font, the copies and the tab's own extra control, if any,
// on the right.
void layPageTab(QWidget *tab, const PageControls &page, QWidget *extra)
{
    auto *font = new QGroupBox(QStringLiteral("Шрифт и големина"), tab);
    auto *fontLayout = new QHBoxLayout(font);
    fontLayout->addWidget(page.font, 1);
    fontLayout->addWidget(page.fontSize);

    auto *right = new QVBoxLayout;
    right->addWidget(font);
    right->addWidget(singleGroup(QStringLiteral("Брой копия"), page.copies, tab));
    if (extra)
        right->addWidget(extra);
    right->addStretch();
    auto *layout = new QHBoxLayout(tab);
    layout->addWidget(marginGroup(page.left, page.right, page.top, page.bottom, page.standard, tab));
    layout->addLayout(right, 1);
}

template <typename Settings>
void readPageControls(const PageControls &page, Settings &settings)
{
    settings.leftMm = page.left->value();
    settings.rightMm = page.right->value();
    settings.topMm = page.top->value();
    settings.bottomMm = page.bottom->value();
    settings.fontName = page.font->currentText();
    // toInt gives 0 when the text is not a number, as in a typed non-numeric size.
    settings.fontSize = page.fontSize->currentText().toInt();
    settings.copies = page.copies->value();
}

template <typename Settings>
void showInPageControls(const PageControls &page, const Settings &settings)
{
    page.left->setValue(settings.leftMm);
    page.right->setValue(settings.rightMm);
    page.top->setValue(settings.topMm);
    page.bottom->setValue(settings.bottomMm);
    selectText(page.font, settings.fontName);
    // The size lists are not editable, so a size outside 8 to 12 keeps the list's current entry.
    selectText(page.fontSize, QString::number(settings.fontSize));
    page.copies->setValue(settings.copies);
}

} // namespace

TfrmPrintSetting::TfrmPrintSetting(QWidget *parent) : QDialog(parent)
{
    frmPrintSetting = this;
    setObjectName(QStringLiteral("frmPrintSetting"));
    setWindowTitle(QStringLiteral("Настройки принтер"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setModal(false);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(buildDescriptionTab(), QStringLiteral("Таксационни описания"));
    PageControl1->addTab(buildFramesTab(), QStringLiteral("Рамки"));
    PageControl1->addTab(buildSummaryTab(), QStringLiteral("Предотделен лист"));
    PageControl1->addTab(buildPrinterTab(), QStringLiteral("Принтер"));

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Отмяна"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    CheckBox_SaveAsDefault = new QCheckBox(QStringLiteral("Запази настройките като стандартни"), this);
    CheckBox_SaveAsDefault->setObjectName(QStringLiteral("CheckBox_SaveAsDefault"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox_SaveAsDefault);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);

    // These connections need the build methods to have run, since those create BitBtn4, BitBtn1
    // and ButtonPrintSettDialog.
    connect(BitBtn4, &QPushButton::clicked, this, &TfrmPrintSetting::BitBtn4Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmPrintSetting::BitBtn1Click);
    connect(ButtonPrintSettDialog, &QPushButton::clicked, this, &TfrmPrintSetting::ButtonPrintSettDialogClick);
    connect(Button1, &QPushButton::clicked, this, &TfrmPrintSetting::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmPrintSetting::Button2Click);

    // inForce_ is read back from the controls rather than copied, so it holds what the lists could
    // show, for example the current size entry in place of a size they lack.
    setControlSettings(PrintSettings());
    inForce_ = controlSettings();
}

TfrmPrintSetting::~TfrmPrintSetting()
{
    // Only clears the global when it points here, so destroying an older instance leaves a newer
    // one registered.
    if (frmPrintSetting == this)
        frmPrintSetting = nullptr;
}

QWidget *TfrmPrintSetting::buildDescriptionTab()
{
    auto *tab = new QWidget(this);
    // Margins are whole millimetres from 0 to 100.
    UpDown1 = spin(QStringLiteral("UpDown1"), QStringLiteral("Edit1"), 0, 100, tab);
    UpDown2 = spin(QStringLiteral("UpDown2"), QStringLiteral("Edit2"), 0, 100, tab);
    UpDown3 = spin(QStringLiteral("UpDown3"), QStringLiteral("Edit3"), 0, 100, tab);
    UpDown4 = spin(QStringLiteral("UpDown4"), QStringLiteral("Edit4"), 0, 100, tab);
    UpDown5 = spin(QStringLiteral("UpDown5"), QStringLiteral("Edit5"), 1, 10, tab);
    BitBtn4 = new QPushButton(QStringLiteral("Стандартни полета"), tab);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    FontComboBox1 = fontCombo(QStringLiteral("FontComboBox1"), tab);
    ComboBox_FontSize1 = itemsCombo(QStringLiteral("ComboBox_FontSize1"), kFontSizes, tab);
    CheckBox_FontBold1 = new QCheckBox(QStringLiteral("Удебелен шрифт на всички стойности"), tab);
    CheckBox_FontBold1->setObjectName(QStringLiteral("CheckBox_FontBold1"));
    // The bold values box is this tab's extra control, placed under the copies.
    layPageTab(tab, descriptionPage(*this), CheckBox_FontBold1);
    return tab;
}

QWidget *TfrmPrintSetting::buildFramesTab()
{
    auto *tab = new QWidget(this);
    ColorComboBox_SS = colorCombo(QStringLiteral("ColorComboBox_SS"), tab);
    ComboBox_SS_Borderwidth = itemsCombo(QStringLiteral("ComboBox_SS_Borderwidth"), kFrameWidths, tab);
    ColorComboBox_SECHZAL = colorCombo(QStringLiteral("ColorComboBox_SECHZAL"), tab);
    ComboBox_SECHZAL_Borderwidth = itemsCombo(QStringLiteral("ComboBox_SECHZAL_Borderwidth"), kFrameWidths, tab);
    // Both frame groups get the same two labelled rows, with the spare third column taking the
    // stretch.
    auto frameGroup = [tab](const QString &title, QComboBox *color, QComboBox *width) {
        auto *group = new QGroupBox(title, tab);
        auto *grid = new QGridLayout(group);
        grid->addWidget(new QLabel(QStringLiteral("Цвят на рамката"), group), 0, 0);
        grid->addWidget(color, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Дебелина на рамката"), group), 1, 0);
        grid->addWidget(width, 1, 1);
        grid->setColumnStretch(2, 1);
        return group;
    };
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(frameGroup(QStringLiteral("Рамка - Таблица СЕГАШЕН СЪСТАВ (таксационно описание)"),
                                 ColorComboBox_SS, ComboBox_SS_Borderwidth));
    layout->addWidget(frameGroup(QStringLiteral("Рамка - Таблица СЕЧ и ЗАЛЕСЯВАНЕ (таксационно описание)"),
                                 ColorComboBox_SECHZAL, ComboBox_SECHZAL_Borderwidth));
    layout->addStretch();
    return tab;
}

QWidget *TfrmPrintSetting::buildSummaryTab()
{
    auto *tab = new QWidget(this);
    UpDown6 = spin(QStringLiteral("UpDown6"), QStringLiteral("Edit6"), 0, 100, tab);
    UpDown7 = spin(QStringLiteral("UpDown7"), QStringLiteral("Edit9"), 0, 100, tab);
    UpDown8 = spin(QStringLiteral("UpDown8"), QStringLiteral("Edit7"), 0, 100, tab);
    UpDown9 = spin(QStringLiteral("UpDown9"), QStringLiteral("Edit8"), 0, 100, tab);
    UpDown10 = spin(QStringLiteral("UpDown10"), QStringLiteral("Edit10"), 0, 100, tab);
    BitBtn1 = new QPushButton(QStringLiteral("Стандартни полета"), tab);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    FontComboBox2 = fontCombo(QStringLiteral("FontComboBox2"), tab);
    ComboBox_FontSize2 = itemsCombo(QStringLiteral("ComboBox_FontSize2"), kFontSizes, tab);
    // The summary tab has no extra control.
    layPageTab(tab, summaryPage(*this), nullptr);
    return tab;
}

QWidget *TfrmPrintSetting::buildPrinterTab()
{
    auto *tab = new QWidget(this);
    cbPrinters = new QComboBox(tab);
    cbPrinters->setObjectName(QStringLiteral("cbPrinters"));
    ButtonPrintSettDialog = new QPushButton(QStringLiteral("Настройки"), tab);
    ButtonPrintSettDialog->setObjectName(QStringLiteral("ButtonPrintSettDialog"));
    auto *group = new QGroupBox(QStringLiteral(" Принтер "), tab);
    auto *grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Избор"), group), 0, 0);
    grid->addWidget(cbPrinters, 0, 1);
    grid->addWidget(ButtonPrintSettDialog, 0, 2);
    grid->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(group);
    layout->addStretch();
    return tab;
}

PrintSettings TfrmPrintSetting::controlSettings() const
{
    PrintSettings s;
    TaxOpisPrintSettings &t = s.taxOpis;
    readPageControls(descriptionPage(*this), t);
    t.boldValues = CheckBox_FontBold1->isChecked();
    // Frame colours come from the item data, widths from the text of the 1 to 3 lists.
    t.compositionFrameColor = ColorComboBox_SS->currentData().toInt();
    t.compositionFrameWidth = ComboBox_SS_Borderwidth->currentText().toInt();
    t.cuttingFrameColor = ColorComboBox_SECHZAL->currentData().toInt();
    t.cuttingFrameWidth = ComboBox_SECHZAL_Borderwidth->currentText().toInt();
    readPageControls(summaryPage(*this), s.predList);
    return s;
}

void TfrmPrintSetting::setControlSettings(const PrintSettings &s)
{
    const TaxOpisPrintSettings &t = s.taxOpis;
    showInPageControls(descriptionPage(*this), t);
    CheckBox_FontBold1->setChecked(t.boldValues);
    // Unknown colours are appended to the list rather than lost.
    selectColor(ColorComboBox_SS, t.compositionFrameColor);
    selectText(ComboBox_SS_Borderwidth, QString::number(t.compositionFrameWidth));
    selectColor(ColorComboBox_SECHZAL, t.cuttingFrameColor);
    selectText(ComboBox_SECHZAL_Borderwidth, QString::number(t.cuttingFrameWidth));
    showInPageControls(summaryPage(*this), s.predList);
}

void TfrmPrintSetting::LoadSettings(const QString &path)
{
    IniFile ini(path);
    ini.load();
    // Only the controls change; the reports and inForce_ keep their values until ApplySettings
    // runs.
    setControlSettings(readPrintSettings(ini));
}

void TfrmPrintSetting::ApplySettings()
{
    // inForce_ is updated first; each report form receives its part only if it exists at this
    // moment.
    inForce_ = controlSettings();
    if (frmReportTaxOpis)
        applyTaxOpisPrintSettings(frmReportTaxOpis->QRepTax, inForce_.taxOpis);
    if (frmReportPredList)
        applyPredListPrintSettings(frmReportPredList->QRepPredList, inForce_.predList);
}

bool TfrmPrintSetting::SaveSettings(const QString &path, QString *message)
{
    IniFile ini(path);
    ini.load();
    writePrintSettings(ini, controlSettings());
    // The save's own result and message are returned as they are.
    return ini.save(message);
}

namespace {

// The list's entry of the printer that writes a file holds the file here; a queue's
// entry holds the queue's name as its data.
constexpr int kFileRole = Qt::UserRole + 1;

} // namespace

void TfrmPrintSetting::FillPrinterList()
{
    // Each queue entry carries its name as data and no file, which usePrinterOfList passes on as
    // they are.
    cbPrinters->clear();
    for (const QString &name : QPrinterInfo::availablePrinterNames())
        cbPrinters->addItem(name, name);
    // The printer in force is the one shown: a printer that writes a file, chosen in the
    // printer dialog, is listed with its file and chosen, by the same test the prints
    // make (a file to write to), rather than replaced by the first queue.
    const QString file = TaxOpisPrinterFile();
    if (!file.isEmpty()) {
        // The file entry's data is an empty name, with the file under kFileRole, so choosing it
        // sets a file rather than a queue.
        cbPrinters->addItem(QStringLiteral("Печат във файл (PDF): %1")
                                .arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath())),
                            QString());
        cbPrinters->setItemData(cbPrinters->count() - 1, file, kFileRole);
        cbPrinters->setCurrentIndex(cbPrinters->count() - 1);
        return;
    }
    // Otherwise the printer in force is looked up by name; if it is not listed the first queue is
    // chosen, and an empty list leaves no selection (-1).
    const int current = cbPrinters->findText(TaxOpisPrinter().printerName());
    cbPrinters->setCurrentIndex(current >= 0 ? current : (cbPrinters->count() > 0 ? 0 : -1));
}

void TfrmPrintSetting::showEvent(QShowEvent *event)
{
    // Refilling before remembering makes the remembered printer the one in force when the dialog
    // opened, which Cancel restores.
    FillPrinterList();
    rememberPrinterInForce();
    // The dialog always opens on the description tab.
    PageControl1->setCurrentIndex(0);
    centreOnOwner(this);
    QDialog::showEvent(event);
}

void TfrmPrintSetting::keyPressEvent(QKeyEvent *event)
{
    // F1 opens help at this dialog's context; every other key keeps QDialog's handling.
    if (event->key() == Qt::Key_F1) {
        ShowHelpContext(kHelpContext, this);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmPrintSetting::BitBtn4Click()
{
    // Standard margins come from a default-constructed TaxOpisPrintSettings; font, size, copies
    // and frames are left as they are.
    const TaxOpisPrintSettings standard;
    UpDown1->setValue(standard.leftMm);
    UpDown2->setValue(standard.rightMm);
    UpDown3->setValue(standard.topMm);
    UpDown4->setValue(standard.bottomMm);
}

void TfrmPrintSetting::BitBtn1Click()
{
    // Only the summary tab's four margin boxes are reset; its font and copies stay.
    const PredListPrintSettings standard;
    for (QSpinBox *box : {UpDown6, UpDown7, UpDown8, UpDown9})
        box->setValue(standard.leftMm);
}

void TfrmPrintSetting::usePrinterOfList()
{
    // With no list selection the printer in force is left unchanged.
    if (cbPrinters->currentIndex() < 0)
        return;
    // A queue entry passes its name and an empty file; the file entry passes an empty name and its
    // file.
    SetTaxOpisPrinterTo(cbPrinters->currentData().toString(), cbPrinters->currentData(kFileRole).toString());
}

void TfrmPrintSetting::ButtonPrintSettDialogClick()
{
    // The list's choice is made the printer first, so the system dialog opens on it.
    usePrinterOfList();
    // The system's dialog sets the printer and its paper up and prints nothing, so its
    // button confirms rather than prints.
    const auto setUp = [](QPrintDialog &dialog) {
        dialog.setObjectName(QStringLiteral("PrinterSetupDialog1"));
        if (auto *buttons = dialog.findChild<QDialogButtonBox *>()) {
            if (QPushButton *confirm = buttons->button(QDialogButtonBox::Ok))
                confirm->setText(QStringLiteral("OK"));
        }
    };
    // What the system's dialog chose is the printer in force, taken with its OK: the list
    // shows it, and "Отмяна" keeps it.
    if (ExecTaxOpisPrintDialog(this, QStringLiteral("Настройки на принтера"), setUp)) {
        // Refilled and remembered only when the system dialog is accepted, so a later Cancel here
        // returns to that printer.
        FillPrinterList();
        rememberPrinterInForce();
    }
}

void TfrmPrintSetting::rememberPrinterInForce()
{
    printerShownWith_ = TaxOpisPrinter().printerName();
    fileShownWith_ = TaxOpisPrinterFile();
}

void TfrmPrintSetting::Button1Click()
{
    // Margins that no description fits between are refused here, with the two that do
    // not leave room, rather than by every print that follows; the dialog stays open.
    const TaxOpisPrintSettings page = controlSettings().taxOpis;
    if (const QString refusal = TaxOpisMarginsRefusal(page.leftMm, page.rightMm, page.topMm, page.bottomMm);
        !refusal.isEmpty()) {
        // Switches to the description tab, where the refused margins are, before warning.
        PageControl1->setCurrentIndex(0);
        showWarning(refusal, windowTitle());
        return;
    }
    // Settings are applied before saving; a failed save shows its message but the printer is still
    // taken and the dialog still closes.
    ApplySettings();
    if (CheckBox_SaveAsDefault->isChecked()) {
        QString message;
        if (!SaveSettings(appState().SettingsPath, &message))
            showError(message, windowTitle());
    }
    // The printer is taken last, after the settings, and only on a successful margin check.
    usePrinterOfList();
    hide();
}

void TfrmPrintSetting::Button2Click()
{
    // The file's settings come back: every change not saved to it is undone, also one
    // that an earlier OK applied.
    LoadSettings(appState().SettingsPath);
    // Pushes the reloaded values to the existing report forms and into inForce_.
    ApplySettings();
    // The printer in force comes back (as the dialog was shown, or as the system's dialog
    // then chose it), whatever the list chose meanwhile.
    if (!fileShownWith_.isEmpty() || !printerShownWith_.isEmpty())
        SetTaxOpisPrinterTo(printerShownWith_, fileShownWith_);
    hide();
}

void TfrmPrintSetting::SetNotesVisible(bool show)
{
    // Does nothing while the description report form does not exist.
    if (frmReportTaxOpis)
        frmReportTaxOpis->setNotesVisible(show);
}

void TfrmPrintSetting::SetOldPodLineVisible(bool show)
{
    if (frmReportTaxOpis)
        frmReportTaxOpis->setOldPodLineVisible(show);
}
