/*
 * Shows a non-modal, always-on-top dialog that prints short tax descriptions, either for every
 * compartment or for a chosen range, and either one print job per compartment or one job for the
 * whole span. Each time the dialog is shown, FormShow narrows both spin boxes to the project's
 * first and last compartment. The two change handlers keep the start no greater than the end. The
 * print button loads rows through FillShortTaxRows and lists the compartments found. It then hands
 * each block to sendJob, which fills the shared report form, prepares its pages and sends them to
 * the page sink. Closing the dialog clears that form's rows and prepared pages.
 */
#include "printing/forms/TfrmPrintTaxOpisDialogShort.h"

#include "core/app/AppState.h"
#include "core/app/Help.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "platform/ScreenPlacement.h"
#include "core/forms/TitleWidth.h"
#include "core/record/CompartmentFiles.h"
#include "printing/PrintDrivers.h"
#include "printing/ShortDescriptions.h"
#include "printing/TaxOpisPrinting.h"
#include "printing/forms/PrintDialogCommon.h"
#include "printing/forms/TfrmReportTaxShort.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

// Set by the constructor; the destructor clears it only while it still points at that instance.
TfrmPrintTaxOpisDialogShort *frmPrintTaxOpisDialogShort = nullptr;

namespace {

// Help context opened by F1 in keyPressEvent.
constexpr int kHelpContext = 1087;

QString caption()
{
    return QStringLiteral("Печат на кратки описания");
}

QString printingMessage()
{
    return QStringLiteral("Отпечатване на кратки таксационни описания...");
}

TfrmReportTaxShort &reportForm()
{
    // Created at start; a caller outside the program gets one for the rest of the run.
    if (!frmReportTaxShort)
        new TfrmReportTaxShort();
    return *frmReportTaxShort;
}

// Sends the blocks of compartments from..to as one job; nothing when there are none.
bool sendJob(const QList<ShortTaxRow> &rows, int from, int to, const QString &jobName)
{
    TfrmReportTaxShort &form = reportForm();
    form.setRows(rows, from, to);
    // No rows in the block counts as success, so the per-compartment loop in BitBtn2Click moves on
    // to the next number instead of stopping.
    if (form.TableData.count() == 0)
        return true;
    QString message;
    // Each failure is reported to the user here, so a false return only tells the caller to stop.
    if (!form.prepare(&message)) {
        reportPrintFailure(message, caption());
        return false;
    }
    if (!pageSink().printJob(form.prepared(), jobName)) {
        reportPrintFailure(lastPrintFailureText(QStringLiteral(
                               "Кратките таксационни описания не могат да бъдат отпечатани: няма достъпен принтер.")),
                           caption());
        return false;
    }
    return true;
}

} // namespace

// The spin boxes start at 1..kMaxOtdel and disabled; FormShow narrows their range and rbFromClick
// enables them.
TfrmPrintTaxOpisDialogShort::TfrmPrintTaxOpisDialogShort(QWidget *parent) : QDialog(parent)
{
    frmPrintTaxOpisDialogShort = this;
    setObjectName(QStringLiteral("frmPrintTaxOpisDialogShort"));
    setWindowTitle(QStringLiteral("Печат на кратки таксационни описания"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setModal(false);

    cbNewPage = new QCheckBox(QStringLiteral("Всеки отдел да се отпечатва от нова страница"), this);
    cbNewPage->setObjectName(QStringLiteral("cbNewPage"));
    cbNewPage->setChecked(true);

    auto *group = new QGroupBox(QStringLiteral(" Избор на отдели "), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    rbAll = new QRadioButton(QStringLiteral("всички"), group);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbAll->setChecked(true);
    rbFrom = new QRadioButton(QStringLiteral("от"), group);
    rbFrom->setObjectName(QStringLiteral("rbFrom"));
    RxSpinEdit1 = new QSpinBox(group);
    RxSpinEdit1->setObjectName(QStringLiteral("RxSpinEdit1"));
    RxSpinEdit2 = new QSpinBox(group);
    RxSpinEdit2->setObjectName(QStringLiteral("RxSpinEdit2"));
    for (QSpinBox *box : {RxSpinEdit1, RxSpinEdit2}) {
        box->setRange(1, kMaxOtdel);
        box->setValue(1);
        box->setMinimumWidth(80);
        setFieldEnabled(box, false);
    }
    auto *range = new QHBoxLayout;
    range->addWidget(rbFrom);
    range->addWidget(RxSpinEdit1);
    range->addWidget(new QLabel(QStringLiteral("до"), group));
    range->addWidget(RxSpinEdit2);
    range->addStretch();
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(rbAll);
    groupLayout->addLayout(range);

    BitBtn4 = new QPushButton(QStringLiteral("Настройки"), this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn2 = new QPushButton(QStringLiteral("Печат"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn4);
    buttons->addWidget(BitBtn2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cbNewPage);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // Called after every widget is laid out, so it works on the finished layout.
    fitWidthToTitle(this);

    connect(rbAll, &QRadioButton::clicked, this, &TfrmPrintTaxOpisDialogShort::rbAllClick);
    connect(rbFrom, &QRadioButton::clicked, this, &TfrmPrintTaxOpisDialogShort::rbFromClick);
    connect(RxSpinEdit1, &QSpinBox::valueChanged, this, &TfrmPrintTaxOpisDialogShort::RxSpinEdit1Change);
    connect(RxSpinEdit2, &QSpinBox::valueChanged, this, &TfrmPrintTaxOpisDialogShort::RxSpinEdit2Change);
    connect(BitBtn4, &QPushButton::clicked, this, &TfrmPrintTaxOpisDialogShort::BitBtn4Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmPrintTaxOpisDialogShort::BitBtn2Click);
}

// The check keeps a newer instance registered in the global pointer from being cleared by an older
// one.
TfrmPrintTaxOpisDialogShort::~TfrmPrintTaxOpisDialogShort()
{
    if (frmPrintTaxOpisDialogShort == this)
        frmPrintTaxOpisDialogShort = nullptr;
}

// The range is refreshed on every show, because the project may have changed while the dialog was
// hidden.
void TfrmPrintTaxOpisDialogShort::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
    centreOnOwner(this);
}

// The report form may not exist yet if nothing was printed, hence the null check.
void TfrmPrintTaxOpisDialogShort::closeEvent(QCloseEvent *event)
{
    if (frmReportTaxShort) {
        frmReportTaxShort->TableData.clear();
        frmReportTaxShort->releasePrepared();
    }
    QDialog::closeEvent(event);
}

void TfrmPrintTaxOpisDialogShort::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        ShowHelpContext(kHelpContext, this);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmPrintTaxOpisDialogShort::FormShow()
{
    // The range runs over the compartments the project really has.
    const QString dir = appState().ProjectDir;
    const int first = dir.isEmpty() ? 0 : GetFirstOtdel(dir);
    const int last = dir.isEmpty() ? 0 : GetLastOtdel(dir);
    if (first == 0)
        return;
    // Without the blockers, setRange and setValue would fire RxSpinEdit1Change and
    // RxSpinEdit2Change while only one bound had been updated.
    const QSignalBlocker block1(RxSpinEdit1);
    const QSignalBlocker block2(RxSpinEdit2);
    for (QSpinBox *box : {RxSpinEdit1, RxSpinEdit2})
        box->setRange(first, last);
    // In range mode the user's values are kept, and setRange only clamps them. For example, with
    // compartments 3..17 and a chosen range of 1..20, the boxes become 3..17.
    if (rbAll->isChecked()) {
        RxSpinEdit1->setValue(first);
        RxSpinEdit2->setValue(last);
    }
}

void TfrmPrintTaxOpisDialogShort::rbAllClick()
{
    setFieldEnabled(RxSpinEdit1, false);
    setFieldEnabled(RxSpinEdit2, false);
}

void TfrmPrintTaxOpisDialogShort::rbFromClick()
{
    setFieldEnabled(RxSpinEdit1, true);
    setFieldEnabled(RxSpinEdit2, true);
}

// Raising the end rather than refusing the start: with the end at 9, setting the start to 12 makes
// the end 12. The resulting RxSpinEdit2Change then finds nothing to correct.
void TfrmPrintTaxOpisDialogShort::RxSpinEdit1Change()
{
    if (RxSpinEdit1->value() > RxSpinEdit2->value())
        RxSpinEdit2->setValue(RxSpinEdit1->value());
}

void TfrmPrintTaxOpisDialogShort::RxSpinEdit2Change()
{
    if (RxSpinEdit2->value() < RxSpinEdit1->value())
        RxSpinEdit1->setValue(RxSpinEdit2->value());
}

void TfrmPrintTaxOpisDialogShort::BitBtn4Click()
{
    ExecTaxOpisPrintDialog(this, QStringLiteral("Настройки на печата"));
}

// The guard is needed because progress.processEvents inside the loop can deliver a second click
// while the jobs are still being sent.
void TfrmPrintTaxOpisDialogShort::BitBtn2Click()
{
    if (printing_)
        return;
    printing_ = true;
    const AppState &state = appState();
    const bool all = rbAll->isChecked();
    // All mode asks for 1..kMaxOtdel and ignores the spin values, so it also covers compartments
    // outside the range FormShow set.
    int first = all ? 1 : RxSpinEdit1->value();
    int last = all ? kMaxOtdel : RxSpinEdit2->value();
    if (last < first)
        std::swap(first, last);

    QList<ShortTaxRow> rows;
    QString error;
    // printing_ must be reset on this early return, or the button would stay dead.
    if (!FillShortTaxRows(state.ProjectDir, first, last, rows, &error)) {
        showError(QStringLiteral("%1\nКратките таксационни описания не са отпечатани.").arg(error), caption());
        printing_ = false;
        return;
    }
    reportForm().QRLabel_DL_NAME->caption = PrintDialogTitle();
    const QList<int> numbers = ShortTaxCompartments(rows);

    ProgressSink &progress = progressSink();
    PrintRun run(caption());
    if (cbNewPage->isChecked()) {
        // An empty list leaves the gauge empty.
        const int maximum = all ? std::max(0, int(numbers.size()) - 1) : last - first;
        progress.start(printingMessage(), QString(), maximum);
        progress.showWindow();
        for (int k = 0; k < numbers.size(); ++k) {
            const int n = numbers[k];
            progress.setProgressText(QStringLiteral("Отпечатване на кратки таксационни описания, отдел %1").arg(n));
            progress.setProgress(all ? k : n - first + 1);
            progress.processEvents();
            // The first failed job ends the loop; that failure has already been shown.
            if (!sendJob(rows, n, n, ShortTaxJobName(n)))
                break;
        }
        progress.closeWindow();
    } else if (!numbers.isEmpty()) {
        // In all mode the span and job name come from the compartments actually found, not from
        // 1..kMaxOtdel.
        const int from = all ? numbers.first() : first;
        const int to = all ? numbers.last() : last;
        sendJob(rows, from, to, ShortTaxJobName(from, to));
    }
    run.finish();
    // The prepared pages are dropped only after every job is sent; the rows stay until the dialog
    // closes.
    reportForm().releasePrepared();
    printing_ = false;
}
