/*
 * Builds and runs the single print dialog, which prints one compartment's descriptions, one
 * subcompartment's description or one compartment's summary sheet, as chosen by the two mode
 * radios. An event filter on the three number edits checks each typed key. The text-change slots
 * keep the preview button and the two-sided controls in step with what is filled in. The print and
 * preview clicks read the edits at click time and hand the numbers and the project directory from
 * appState() to the print drivers; the whole-compartment, summary and preview paths first check
 * that the compartment exists. The global frmPrintTaxOpisDialogEdin points at the live instance.
 */
#include "printing/forms/TfrmPrintTaxOpisDialogEdin.h"

#include "core/app/AppState.h"
#include "core/app/Help.h"
#include "core/app/Options.h"
#include "core/app/UserMessages.h"
#include "platform/ScreenPlacement.h"
#include "core/record/SubcompartmentNames.h"
#include "printing/PrintDrivers.h"
#include "printing/SummarySheet.h"
#include "printing/forms/PrintDialogCommon.h"
#include "printing/forms/PrintOptionBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor only while it still points at that same
// instance, so a newer dialog's pointer survives an older one's destruction.
TfrmPrintTaxOpisDialogEdin *frmPrintTaxOpisDialogEdin = nullptr;

namespace {

// Help topic opened by F1 in keyPressEvent; the filter dialog has its own number.
constexpr int kHelpContext = 1086;

// Title given to every warning and to the print run of this dialog.
QString caption()
{
    return QStringLiteral("Печат на таксационни описания");
}

// Makes one of the number edits: maxLength caps the typed length (4 for a compartment, 5 for a
// subcompartment name), and every such edit gets the same fixed width.
QLineEdit *edit(const QString &name, int maxLength, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    e->setFixedWidth(70);
    return e;
}

// Takes only the ASCII digits 0 to 9; QChar::isDigit would also take digits of other scripts,
// which QString::toInt does not parse.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Shows a warning under this dialog's caption.
void warn(const QString &text)
{
    showWarning(text, caption());
}

} // namespace

// Registers itself in the global pointer, then builds the mode radios, the descriptions group on
// the left, the summary and print-way groups on the right, and the button row; the enabling done
// after the layout must match the descriptions mode that rbPodotd starts checked in.
TfrmPrintTaxOpisDialogEdin::TfrmPrintTaxOpisDialogEdin(QWidget *parent) : QDialog(parent)
{
    frmPrintTaxOpisDialogEdin = this;
    setObjectName(QStringLiteral("frmPrintTaxOpisDialogEdin"));
    setWindowTitle(QStringLiteral("Печат на таксационни описания, еденични отдели и подотдели"));
    setModal(false);
    centreOnOwnerAtEveryShowing(this);

    rbPodotd = new QRadioButton(QStringLiteral("Таксационни описания"), this);
    rbPodotd->setObjectName(QStringLiteral("rbPodotd"));
    rbPodotd->setChecked(true);
    rbPredList = new QRadioButton(QStringLiteral("Предотделен лист"), this);
    rbPredList->setObjectName(QStringLiteral("rbPredList"));

    // The option boxes supply the description options, the notes group and the summary group; this
    // dialog only places them in its layouts.
    options = new PrintOptionBoxes(this);

    gbPodotd = new QGroupBox(QStringLiteral(" Таксационни описания "), this);
    gbPodotd->setObjectName(QStringLiteral("gbPodotd"));
    edtOtdel = edit(QStringLiteral("edtOtdel"), 4, gbPodotd);
    edtPodotd = edit(QStringLiteral("edtPodotd"), 5, gbPodotd);
    auto *names = new QHBoxLayout;
    names->addWidget(new QLabel(QStringLiteral("Отдел"), gbPodotd));
    names->addWidget(edtOtdel);
    names->addSpacing(12);
    names->addWidget(new QLabel(QStringLiteral("Подотдел"), gbPodotd));
    names->addWidget(edtPodotd);
    names->addStretch();
    auto *podotdLayout = new QVBoxLayout(gbPodotd);
    podotdLayout->addLayout(names);
    podotdLayout->addWidget(options->descriptionOptions);
    podotdLayout->addWidget(options->notesGroup);

    // The summary group belongs to the option boxes; the compartment row is put into it rather
    // than into a new group.
    gbPredList = options->summaryGroup;
    edtOtdPL = edit(QStringLiteral("edtOtdPL"), 4, gbPredList);
    auto *plNumber = new QHBoxLayout;
    plNumber->addWidget(new QLabel(QStringLiteral("Отдел"), gbPredList));
    plNumber->addWidget(edtOtdPL);
    plNumber->addStretch();
    // The cast assumes the summary group's layout is a QVBoxLayout; index 0 puts the compartment
    // field above the group's own boxes.
    static_cast<QVBoxLayout *>(gbPredList->layout())->insertLayout(0, plNumber);

    gbPrintWay = new QGroupBox(QStringLiteral(" Начин на печат "), this);
    gbPrintWay->setObjectName(QStringLiteral("gbPrintWay"));
    cbTwoSidedPrinting = new QCheckBox(QStringLiteral("Двустранен печат"), gbPrintWay);
    cbTwoSidedPrinting->setObjectName(QStringLiteral("cbTwoSidedPrinting"));
    rbManual = new QRadioButton(QStringLiteral("Ръчно обръщане на листата"), gbPrintWay);
    rbManual->setObjectName(QStringLiteral("rbManual"));
    rbManual->setChecked(true);
    rbDuplex = new QRadioButton(QStringLiteral("Автоматично (Duplex Printer)"), gbPrintWay);
    rbDuplex->setObjectName(QStringLiteral("rbDuplex"));
    auto *wayLayout = new QVBoxLayout(gbPrintWay);
    wayLayout->addWidget(cbTwoSidedPrinting);
    wayLayout->addWidget(rbManual);
    wayLayout->addWidget(rbDuplex);

    BitBtn4 = new QPushButton(QStringLiteral("Настройки"), this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    btnPrintPreview = new QPushButton(QStringLiteral("Изглед"), this);
    btnPrintPreview->setObjectName(QStringLiteral("btnPrintPreview"));
    btnPrint = new QPushButton(QStringLiteral("Печат"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn4);
    buttons->addWidget(btnPrintPreview);
    buttons->addWidget(btnPrint);

    auto *modes = new QHBoxLayout;
    modes->addWidget(rbPodotd);
    modes->addWidget(rbPredList);
    modes->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(gbPredList);
    right->addWidget(gbPrintWay);
    right->addStretch();
    auto *columns = new QHBoxLayout;
    columns->addWidget(gbPodotd, 3);
    columns->addLayout(right, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(modes);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    // Starting state for descriptions mode: the summary field and boxes are off, manual/duplex
    // wait for the two-sided box, and preview waits until both description fields hold text.
    setFieldEnabled(edtOtdPL, false);
    options->setSummaryBoxesEnabled(false);
    rbManual->setEnabled(false);
    rbDuplex->setEnabled(false);
    btnPrintPreview->setEnabled(false);
    // Lets eventFilter check every key typed into these three edits before the edit sees it.
    for (QLineEdit *e : {edtOtdel, edtPodotd, edtOtdPL})
        e->installEventFilter(this);

    // Both radios call the same slot, which reads only rbPodotd, so either click sets the whole
    // mode.
    connect(rbPodotd, &QRadioButton::clicked, this, &TfrmPrintTaxOpisDialogEdin::rbPodotdClick);
    connect(rbPredList, &QRadioButton::clicked, this, &TfrmPrintTaxOpisDialogEdin::rbPodotdClick);
    connect(edtOtdel, &QLineEdit::textChanged, this, &TfrmPrintTaxOpisDialogEdin::edtOtdelChange);
    connect(edtPodotd, &QLineEdit::textChanged, this, &TfrmPrintTaxOpisDialogEdin::edtPodotdChange);
    connect(edtOtdPL, &QLineEdit::textChanged, this, &TfrmPrintTaxOpisDialogEdin::edtOtdPLChange);
    // Connected to toggled rather than clicked, so the setChecked calls in edtPodotdChange also
    // enable or disable the manual and duplex radios.
    connect(cbTwoSidedPrinting, &QCheckBox::toggled, this, &TfrmPrintTaxOpisDialogEdin::cbTwoSidedPrintingClick);
    connect(rbDuplex, &QRadioButton::clicked, this, &TfrmPrintTaxOpisDialogEdin::rbDuplexClick);
    connect(BitBtn4, &QPushButton::clicked, this, &TfrmPrintTaxOpisDialogEdin::BitBtn4Click);
    connect(btnPrintPreview, &QPushButton::clicked, this, &TfrmPrintTaxOpisDialogEdin::btnPrintPreviewClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmPrintTaxOpisDialogEdin::btnPrintClick);
}

TfrmPrintTaxOpisDialogEdin::~TfrmPrintTaxOpisDialogEdin()
{
    if (frmPrintTaxOpisDialogEdin == this)
        frmPrintTaxOpisDialogEdin = nullptr;
}

// F1 opens the help topic; every other key gets QDialog's own handling.
void TfrmPrintTaxOpisDialogEdin::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        ShowHelpContext(kHelpContext, this);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Runs before the watched edit sees a key press; returning true swallows the key, and false lets
// the edit take it.
bool TfrmPrintTaxOpisDialogEdin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    // Only typed characters are checked; moving the cursor and deleting stay free.
    if (text.isEmpty() || key->key() == Qt::Key_Backspace || (key->modifiers() & Qt::ControlModifier))
        return QDialog::eventFilter(watched, event);
    // Return or Enter in the compartment edit is swallowed here, so it never reaches the dialog's
    // default button; it beeps and, once a compartment is typed, moves the cursor to the
    // subcompartment edit.
    if (watched == edtOtdel && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        QApplication::beep();
        if (!edtOtdel->text().isEmpty())
            edtPodotd->setFocus();
        return true;
    }
    // Any other key that yields text, including Return in the other two edits, must pass the
    // field's own check; keys for an unwatched object are left to QDialog.
    bool accepted = false;
    if (watched == edtPodotd)
        accepted = podotdelKeyAccepted(text);
    else if (watched == edtOtdel || watched == edtOtdPL)
        accepted = numberKeyAccepted(static_cast<QLineEdit *>(watched), text);
    else
        return QDialog::eventFilter(watched, event);
    if (!accepted)
        QApplication::beep();
    // A refused key is consumed, so the edit's text stays as it was.
    return !accepted;
}

// Takes one ASCII digit but refuses 0 in first place, where a whole selection also counts as first
// place because the digit replaces all the text; with "12" and the cursor at 0, typing 0 is
// refused, while at position 2 it gives "120".
bool TfrmPrintTaxOpisDialogEdin::numberKeyAccepted(QLineEdit *e, const QString &text)
{
    if (text.size() != 1 || !isDigit(text[0]))
        return false;
    // A compartment number never starts with 0.
    const bool atStart = e->cursorPosition() == 0 || e->selectedText() == e->text();
    return !(text[0] == QLatin1Char('0') && atStart);
}

// Subcompartment names take digits, the letters IsPodotdelKeyLetter allows and a single dash.
bool TfrmPrintTaxOpisDialogEdin::podotdelKeyAccepted(const QString &text)
{
    if (text.size() != 1)
        return false;
    const QChar c = text[0];
    // A dash is taken only as the second character, typed right after one first character: "3"
    // with the cursor at 1 becomes "3-", while a dash at the start or after two characters is
    // refused.
    if (c == QLatin1Char('-'))
        return edtPodotd->text().size() == 1 && edtPodotd->cursorPosition() == 1
               && !edtPodotd->text().contains(QLatin1Char('-'));
    return isDigit(c) || IsPodotdelKeyLetter(c);
}

// Preview shows one subcompartment or one summary sheet, so descriptions mode needs both
// compartment and subcompartment, and summary mode the compartment alone.
void TfrmPrintTaxOpisDialogEdin::updatePreviewButton()
{
    if (rbPodotd->isChecked())
        btnPrintPreview->setEnabled(!edtOtdel->text().isEmpty() && !edtPodotd->text().isEmpty());
    else
        btnPrintPreview->setEnabled(!edtOtdPL->text().isEmpty());
}

// Switches every control between the two modes from rbPodotd's state alone, then puts the cursor
// in the first field of the chosen mode and re-derives the preview button.
void TfrmPrintTaxOpisDialogEdin::rbPodotdClick()
{
    const bool descriptions = rbPodotd->isChecked();
    gbPodotd->setEnabled(descriptions);
    setFieldEnabled(edtOtdel, descriptions);
    setFieldEnabled(edtPodotd, descriptions);
    // The Natura names box applies to descriptions only.
    options->cbNaturaNames->setEnabled(descriptions);
    cbTwoSidedPrinting->setEnabled(descriptions);
    setFieldEnabled(edtOtdPL, !descriptions);
    options->setSummaryBoxesEnabled(!descriptions);
    (descriptions ? edtOtdel : edtOtdPL)->setFocus();
    updatePreviewButton();
}

void TfrmPrintTaxOpisDialogEdin::edtOtdelChange()
{
    updatePreviewButton();
}

void TfrmPrintTaxOpisDialogEdin::edtPodotdChange()
{
    // One subcompartment is one page: nothing to print on two sides.
    const bool name = !edtPodotd->text().isEmpty();
    // Emptying the name ticks two-sided printing back on and, through the toggled connection,
    // enables manual and duplex; typing a name unticks it and greys the whole print-way group.
    cbTwoSidedPrinting->setChecked(!name);
    cbTwoSidedPrinting->setEnabled(!name);
    gbPrintWay->setEnabled(!name);
    updatePreviewButton();
}

void TfrmPrintTaxOpisDialogEdin::edtOtdPLChange()
{
    updatePreviewButton();
}

// Manual and duplex are offered only while two-sided printing is ticked, the only time
// btnPrintClick reads them.
void TfrmPrintTaxOpisDialogEdin::cbTwoSidedPrintingClick()
{
    rbManual->setEnabled(cbTwoSidedPrinting->isChecked());
    rbDuplex->setEnabled(cbTwoSidedPrinting->isChecked());
}

void TfrmPrintTaxOpisDialogEdin::rbDuplexClick()
{
    // As on the batch dialog: a printer without duplex keeps manual turning.
    checkDuplexChoice(rbManual);
}

void TfrmPrintTaxOpisDialogEdin::BitBtn4Click()
{
    showPrintSettings();
}

// True when OtdelHasPodotdeli accepts the number read with toInt for the project directory;
// otherwise it warns with the number as typed and returns false.
bool TfrmPrintTaxOpisDialogEdin::compartmentFound(const QString &number)
{
    if (OtdelHasPodotdeli(number.toInt(), appState().ProjectDir))
        return true;
    warn(QStringLiteral("Oтдел номер %1 не е намерен!").arg(number));
    return false;
}

// A second click during a run returns at once. A subcompartment without a compartment warns. A
// compartment alone prints the whole compartment, one-sided, by manual turning or by duplex. Both
// fields print that subcompartment. Both empty does nothing. Summary mode needs a known
// compartment.
void TfrmPrintTaxOpisDialogEdin::btnPrintClick()
{
    if (printing_)
        return;
    printing_ = true;
    const QString dir = appState().ProjectDir;
    const QString title = PrintDialogTitle();
    // One run object covers every branch, so finish below is reached whichever branch ran,
    // warnings included.
    PrintRun run(caption());
    if (rbPodotd->isChecked()) {
        const QString otdel = edtOtdel->text();
        const QString podotdel = edtPodotd->text();
        if (otdel.isEmpty() && !podotdel.isEmpty()) {
            warn(QStringLiteral("Не е въведен номер на отдел!"));
        } else if (!otdel.isEmpty() && podotdel.isEmpty()) {
            if (compartmentFound(otdel)) {
                const int otd = otdel.toInt();
                const bool twoSided = cbTwoSidedPrinting->isChecked();
                // The two-sided radios count only while the box is ticked; unticked, the one-sided
                // driver runs whatever radio is set.
                if (twoSided && rbManual->isChecked())
                    PrintOtdelManualTurn(otd, dir, title, true, false, PrintNaturaNames);
                else if (twoSided && rbDuplex->isChecked())
                    PrintOtdelDuplex(otd, dir, title, true, false, PrintNaturaNames);
                else
                    PrintOtdel(otd, dir, title, true, false, PrintNaturaNames);
            }
        } else if (!otdel.isEmpty()) {
            // The 1 here prints; the preview path passes 0 for the same subcompartment.
            PrintPodotdel(otdel.toInt(), podotdel, dir, 1, PrintNaturaNames, title);
        }
    } else if (edtOtdPL->text().isEmpty()) {
        warn(QStringLiteral("Не е въведен номер на отдел!"));
    } else if (compartmentFound(edtOtdPL->text())) {
        QString message;
        // A failure with no message stays silent; a message goes to reportPrintFailure.
        if (!PrintPredList(edtOtdPL->text().toInt(), dir, title, true, &message) && !message.isEmpty())
            reportPrintFailure(message, caption());
    }
    run.finish();
    printing_ = false;
}

// Previews without a print run or the re-entry guard; the empty-field test repeats the preview
// button's own rule.
void TfrmPrintTaxOpisDialogEdin::btnPrintPreviewClick()
{
    const QString dir = appState().ProjectDir;
    const QString title = PrintDialogTitle();
    if (rbPodotd->isChecked()) {
        if (edtOtdel->text().isEmpty() || edtPodotd->text().isEmpty())
            return;
        if (compartmentFound(edtOtdel->text()))
            PrintPodotdel(edtOtdel->text().toInt(), edtPodotd->text(), dir, 0, PrintNaturaNames, title);
    } else if (!edtOtdPL->text().isEmpty() && compartmentFound(edtOtdPL->text())) {
        QString message;
        // Passes false where printing passes true; a failure message is shown here as an error.
        if (!PrintPredList(edtOtdPL->text().toInt(), dir, title, false, &message) && !message.isEmpty())
            showError(message, caption());
    }
}
