/*
 * Lets the user pick a range of compartment numbers, or all of them, and print their descriptions,
 * their summary sheets or both, one-sided, two-sided with manual turning, or on a duplex printer.
 * The checkboxes and the range fields decide through updatePrintButton whether "Печат" is enabled.
 * btnPrintClick has GetOtdeliList scan the project's compartment files into otdeli_, records_ and
 * refused_, asks for confirmation with the page count, then calls one print routine per
 * compartment while printing_ blocks a second run. Every close passes through done into FormClose,
 * which writes the choices to the settings file.
 */
#include "printing/forms/TfrmPrintTaxOpisDialog.h"

#include "core/app/AppState.h"
#include "core/app/Help.h"
#include "core/app/Options.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "platform/ScreenPlacement.h"
#include "core/record/CompartmentFiles.h"
#include "platform/IniFile.h"
#include "printing/PrintDrivers.h"
#include "printing/forms/PrintDialogCommon.h"
#include "printing/forms/PrintOptionBoxes.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <unistd.h>

// Set by the constructor and cleared by the destructor only while it still points at the instance
// being destroyed, so destroying an older dialog never clears a newer one.
TfrmPrintTaxOpisDialog *frmPrintTaxOpisDialog = nullptr;

namespace {

// Help context opened on F1 by keyPressEvent.
constexpr int kHelpContext = 1084;
// Section of the settings file that FormClose writes the dialog's choices into.
const QString kSection = QStringLiteral("поточен печат");

QString caption()
{
    return QStringLiteral("Печат на таксационни описания");
}

} // namespace

TfrmPrintTaxOpisDialog::TfrmPrintTaxOpisDialog(QWidget *parent) : QDialog(parent)
{
    frmPrintTaxOpisDialog = this;
    setObjectName(QStringLiteral("frmPrintTaxOpisDialog"));
    setWindowTitle(caption());
    // Modeless and kept above the other windows, so the main window stays usable while the dialog
    // is open.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setModal(false);
    centreOnOwnerAtEveryShowing(this);

    // Range group: "от" with two number fields, or "Всички". rbFrom starts checked, so the fields
    // start enabled and empty.
    auto *range = new QGroupBox(QStringLiteral(" Отдели "), this);
    range->setObjectName(QStringLiteral("gbOtdeli"));
    rbFrom = new QRadioButton(QStringLiteral("от"), range);
    rbFrom->setObjectName(QStringLiteral("rbFrom"));
    rbFrom->setChecked(true);
    EditOtOtd = digitsEdit(QStringLiteral("EditOtOtd"), 4, range);
    EditDoOtd = digitsEdit(QStringLiteral("EditDoOtd"), 4, range);
    rbAll = new QRadioButton(QStringLiteral("Всички"), range);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    auto *rangeLayout = new QHBoxLayout(range);
    rangeLayout->addWidget(rbFrom);
    rangeLayout->addWidget(EditOtOtd);
    rangeLayout->addWidget(new QLabel(QStringLiteral("до"), range));
    rangeLayout->addWidget(EditDoOtd);
    rangeLayout->addSpacing(16);
    rangeLayout->addWidget(rbAll);
    rangeLayout->addStretch();

    // The option boxes come from PrintOptionBoxes: its description options and notes group go
    // under cbTaxOpis, and its summary group goes under cbPredList.
    options = new PrintOptionBoxes(this);
    auto *descriptions = new QGroupBox(QStringLiteral(" Таксационни описания "), this);
    descriptions->setObjectName(QStringLiteral("gbTaxOpis"));
    cbTaxOpis = new QCheckBox(QStringLiteral("Таксационни описания"), descriptions);
    cbTaxOpis->setObjectName(QStringLiteral("cbTaxOpis"));
    cbTaxOpis->setChecked(true);
    auto *descriptionsLayout = new QVBoxLayout(descriptions);
    descriptionsLayout->addWidget(cbTaxOpis);
    descriptionsLayout->addWidget(options->descriptionOptions);
    descriptionsLayout->addWidget(options->notesGroup);

    cbPredList = new QCheckBox(QStringLiteral("Предотделен лист"), this);
    cbPredList->setObjectName(QStringLiteral("cbPredList"));
    auto *summaryColumn = new QVBoxLayout;
    summaryColumn->addWidget(cbPredList);
    summaryColumn->addWidget(options->summaryGroup);

    auto *way = new QGroupBox(QStringLiteral(" Начин на печат "), this);
    way->setObjectName(QStringLiteral("gbPrintWay"));
    cbTwoSidedPrinting = new QCheckBox(QStringLiteral("Двустранен печат "), way);
    cbTwoSidedPrinting->setObjectName(QStringLiteral("cbTwoSidedPrinting"));
    rbManual = new QRadioButton(QStringLiteral("Ръчно обръщане на листата"), way);
    rbManual->setObjectName(QStringLiteral("rbManual"));
    rbManual->setChecked(true);
    rbDuplex = new QRadioButton(QStringLiteral("Автоматично (Duplex Printer)"), way);
    rbDuplex->setObjectName(QStringLiteral("rbDuplex"));
    auto *wayLayout = new QVBoxLayout(way);
    wayLayout->addWidget(cbTwoSidedPrinting);
    wayLayout->addWidget(rbManual);
    wayLayout->addWidget(rbDuplex);
    summaryColumn->addWidget(way);
    summaryColumn->addStretch();

    auto *columns = new QHBoxLayout;
    // The descriptions column gets three parts of the width and the summary column two.
    columns->addWidget(descriptions, 3);
    columns->addLayout(summaryColumn, 2);

    BitBtn4 = new QPushButton(QStringLiteral("Настройки"), this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    btnPrint = new QPushButton(QStringLiteral("Печат"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn4);
    buttons->addWidget(btnPrint);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(range);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    // Matches the initial checkbox states: cbPredList and cbTwoSidedPrinting start unchecked, so
    // their dependent controls are disabled, and the empty range fields keep printing off.
    options->setSummaryBoxesEnabled(false);
    rbManual->setEnabled(false);
    rbDuplex->setEnabled(false);
    btnPrint->setEnabled(false);

    // Both radio buttons share one handler, which reads only rbAll.
    connect(rbFrom, &QRadioButton::clicked, this, &TfrmPrintTaxOpisDialog::cbPrintAllClick);
    connect(rbAll, &QRadioButton::clicked, this, &TfrmPrintTaxOpisDialog::cbPrintAllClick);
    // textChanged also fires on setText and clear, so cbPrintAllClick's changes to the fields
    // re-evaluate the Print button as well.
    connect(EditOtOtd, &QLineEdit::textChanged, this, &TfrmPrintTaxOpisDialog::EditOtOtdChange);
    connect(EditDoOtd, &QLineEdit::textChanged, this, &TfrmPrintTaxOpisDialog::EditDoOtdChange);
    connect(cbTaxOpis, &QCheckBox::clicked, this, &TfrmPrintTaxOpisDialog::cbTaxOpisClick);
    connect(cbPredList, &QCheckBox::clicked, this, &TfrmPrintTaxOpisDialog::cbPredListClick);
    connect(cbTwoSidedPrinting, &QCheckBox::clicked, this, &TfrmPrintTaxOpisDialog::cbTwoSidedPrintingClick);
    connect(rbDuplex, &QRadioButton::clicked, this, &TfrmPrintTaxOpisDialog::rbDuplexClick);
    connect(BitBtn4, &QPushButton::clicked, this, &TfrmPrintTaxOpisDialog::BitBtn4Click);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmPrintTaxOpisDialog::btnPrintClick);
}

TfrmPrintTaxOpisDialog::~TfrmPrintTaxOpisDialog()
{
    if (frmPrintTaxOpisDialog == this)
        frmPrintTaxOpisDialog = nullptr;
}

// Every way the dialog closes, the window's close button and Esc alike, ends here.
void TfrmPrintTaxOpisDialog::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TfrmPrintTaxOpisDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        ShowHelpContext(kHelpContext, this);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmPrintTaxOpisDialog::updatePrintButton()
{
    // Needs at least one kind of page and text in both fields. "Всички" fills both fields with
    // "0", which satisfies this.
    btnPrint->setEnabled((cbTaxOpis->isChecked() || cbPredList->isChecked()) && !EditOtOtd->text().isEmpty()
                         && !EditDoOtd->text().isEmpty());
}

void TfrmPrintTaxOpisDialog::cbPrintAllClick()
{
    // "0" to "0" is the range GetOtdeliList treats as every compartment.
    if (rbAll->isChecked()) {
        EditOtOtd->setText(QStringLiteral("0"));
        EditDoOtd->setText(QStringLiteral("0"));
        setFieldEnabled(EditOtOtd, false);
        setFieldEnabled(EditDoOtd, false);
    } else {
        // Returning to "от" empties the fields, so Print stays disabled until a new range is
        // typed.
        EditOtOtd->clear();
        EditDoOtd->clear();
        setFieldEnabled(EditOtOtd, true);
        setFieldEnabled(EditDoOtd, true);
        EditOtOtd->setFocus();
    }
}

void TfrmPrintTaxOpisDialog::EditOtOtdChange()
{
    updatePrintButton();
}

void TfrmPrintTaxOpisDialog::EditDoOtdChange()
{
    updatePrintButton();
}

void TfrmPrintTaxOpisDialog::cbTaxOpisClick()
{
    options->setDescriptionBoxesEnabled(cbTaxOpis->isChecked());
    updatePrintButton();
}

void TfrmPrintTaxOpisDialog::cbPredListClick()
{
    options->setSummaryBoxesEnabled(cbPredList->isChecked());
    updatePrintButton();
}

void TfrmPrintTaxOpisDialog::cbTwoSidedPrintingClick()
{
    // The radio choice is kept while disabled and applies again once two-sided printing is
    // re-checked.
    rbManual->setEnabled(cbTwoSidedPrinting->isChecked());
    rbDuplex->setEnabled(cbTwoSidedPrinting->isChecked());
}

bool TfrmPrintTaxOpisDialog::PrinterSupportsDuplex() const
{
    return pageSink().supportsDuplex();
}

void TfrmPrintTaxOpisDialog::rbDuplexClick()
{
    checkDuplexChoice(rbManual);
}

void TfrmPrintTaxOpisDialog::BitBtn4Click()
{
    showPrintSettings();
}

bool TfrmPrintTaxOpisDialog::GetOtdeliList(int from, int to)
{
    // For example, 12 to 5 is refused here; 0 to 0 passes and means all.
    if (to < from) {
        showWarning(QStringLiteral("Избрания интевал от-до е грешен."), QStringLiteral("Внимание!"));
        return false;
    }
    ProgressSink &progress = progressSink();
    // The bar runs up to kMaxOtdel and is positioned by the compartment number itself, not by how
    // many files have been read.
    progress.start(QStringLiteral("Зареждане на данни..."), QString(), kMaxOtdel);
    progress.showWindow();
    const bool all = from == 0 && to == 0;
    // All three results are rebuilt on every call, so nothing from an earlier scan survives into
    // this print.
    otdeli_.clear();
    records_ = 0;
    refused_.clear();
    for (const OtdelFileEntry &entry : listOtdelFiles(appState().ProjectDir)) {
        const int n = entry.otdel;
        if (!all && (n < from || n > to))
            continue;
        // Counted as the drivers will read it: a file they refuse (no regular file, one
        // past any compartment's size, one that cannot be opened) holds no description to
        // print, and is named before the run rather than left out of it unsaid.
        qint64 count = 0;
        const OpenedOtdelFile opened = openOtdelFileToRead(entry.path);
        if (opened.fd >= 0) {
            // Whole records only: a file holding two and a half records' worth of bytes counts as
            // 2.
            count = opened.size / qint64(sizeof(TPodotdelRec));
            ::close(opened.fd);
        } else if (!opened.missing) {
            refused_.append(otdelFileReadFailureText(entry.path, opened.failure, opened.error));
        }
        // Only compartments with at least one record are listed, so an empty file adds no summary
        // sheet.
        if (count > 0) {
            otdeli_.append(n);
            records_ += count;
            progress.setProgressText(QStringLiteral("отдел %1").arg(n));
        }
        progress.setProgress(n);
        // Keeps the progress window drawn and responsive during a long scan.
        progress.processEvents();
    }
    progress.closeWindow();
    return true;
}

void TfrmPrintTaxOpisDialog::btnPrintClick()
{
    // Events are processed while pages go out, so a second click on Print could arrive in the
    // middle of a run; it is ignored.
    if (printing_)
        return;
    // toInt gives 0 for text it cannot read.
    const int from = EditOtOtd->text().toInt();
    const int to = EditDoOtd->text().toInt();
    if (!GetOtdeliList(from, to))
        return;
    // The files left out are said once, ahead of the question or of the word that there
    // is nothing to print.
    const QString refused = refused_.isEmpty() ? QString() : refused_.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
    // With "Всички" the message reads from 0 to 0.
    if (records_ == 0) {
        showWarning(refused
                        + QStringLiteral("Не са открити отдели в интервала от %1 отдел до %2 отдел!").arg(from).arg(to),
                    caption());
        return;
    }
    const bool tax = cbTaxOpis->isChecked();
    const bool predlist = cbPredList->isChecked();
    qint64 count = records_;
    QString kind = QStringLiteral("таксационни описания");
    // One summary sheet per compartment and one description per record. For example, 3
    // compartments holding 10 records give 13 with both kinds, 3 with summary sheets only and 10
    // with descriptions only.
    if (tax && predlist) {
        count = otdeli_.size() + records_;
        kind = QStringLiteral("предотделни листа и таксационни описания");
    } else if (predlist) {
        count = otdeli_.size();
        kind = QStringLiteral("предотделни листа");
    }
    enum class Way { OneSided, Manual, Duplex };
    Way way = Way::OneSided;
    QString wayCaption = caption();
    // Without the two-sided checkbox the radio choice is ignored and printing is one-sided.
    if (cbTwoSidedPrinting->isChecked() && rbManual->isChecked()) {
        way = Way::Manual;
        wayCaption = QStringLiteral("Печат - двустранно, ръчно обръщане на листата");
    } else if (cbTwoSidedPrinting->isChecked() && rbDuplex->isChecked()) {
        way = Way::Duplex;
        wayCaption = QStringLiteral("Печат - двустранно, автоматично обръщане на листата");
    }
    if (!askOkCancel(refused + QStringLiteral("Желаете ли да отпечатите %1 броя %2?").arg(count).arg(kind), wayCaption,
                     UserMessages::Icon::Information))
        return;

    printing_ = true;
    const QString dir = appState().ProjectDir;
    const QString title = PrintDialogTitle();
    // The loop walks a copy, so the list it iterates does not depend on otdeli_ during the run.
    const QList<int> numbers = otdeli_;
    // The inner block ends the progress object before run.finish() is called.
    PrintRun run(wayCaption, int(count), kind);
    {
        PrintProgress progress(count);
        for (int otd : numbers) {
            bool ok = true;
            switch (way) {
            case Way::OneSided:
                ok = PrintOtdel(otd, dir, title, tax, predlist, PrintNaturaNames);
                break;
            case Way::Manual:
                ok = PrintOtdelManualTurn(otd, dir, title, tax, predlist, PrintNaturaNames);
                break;
            case Way::Duplex:
                ok = PrintOtdelDuplex(otd, dir, title, tax, predlist, PrintNaturaNames);
                break;
            }
            // A page that could not be sent has been reported; the rest would fail alike.
            if (!ok)
                break;
        }
    }
    run.finish();
    printing_ = false;
}

void TfrmPrintTaxOpisDialog::FormClose()
{
    // With no settings path the choices are simply not kept.
    const QString path = appState().SettingsPath;
    if (path.isEmpty())
        return;
    IniFile ini(path);
    // Loading first keeps the file's other sections and keys when it is saved again.
    ini.load();
    // Flags are stored as 1 or 0. "ръчно" records rbManual even when two-sided printing is off.
    ini.writeInteger(kSection, QStringLiteral("всички"), rbAll->isChecked() ? 1 : 0);
    ini.writeInteger(kSection, QStringLiteral("предотделен"), cbPredList->isChecked() ? 1 : 0);
    ini.writeInteger(kSection, QStringLiteral("двустранно"), cbTwoSidedPrinting->isChecked() ? 1 : 0);
    ini.writeInteger(kSection, QStringLiteral("ръчно"), rbManual->isChecked() ? 1 : 0);
    ini.writeString(kSection, QStringLiteral("от"), EditOtOtd->text());
    ini.writeString(kSection, QStringLiteral("до"), EditDoOtd->text());
    // A failed save is reported, but the dialog still closes.
    if (QString error; !ini.save(&error))
        showError(error, caption());
}
