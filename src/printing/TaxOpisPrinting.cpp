#include "printing/TaxOpisPrinting.h"

#include "core/app/UserMessages.h"
#include "platform/report/ReportPreview.h"
#include "printing/forms/TfrmReportTaxOpis.h"

#include <QPrintDialog>
#include <QPrinter>

namespace {

TfrmReportTaxOpis &reportForm()
{
    // The form is created at start; a caller outside the program (a batch tool, a
    // test) gets one of its own for the rest of the run.
    if (!frmReportTaxOpis)
        new TfrmReportTaxOpis();
    return *frmReportTaxOpis;
}

QString noPrinterMessage()
{
    return QStringLiteral("Таксационното описание не може да бъде отпечатано: няма достъпен принтер.");
}

// The reason the last job printed to a file could not write it; empty otherwise.
QString &lastFileFailure()
{
    static QString reason;
    return reason;
}

} // namespace

void ApplyTaxOpisTexts(TfrmReportTaxOpis &form, const TaxOpisTexts &texts)
{
    form.QRepTax.title = texts.title;
    for (auto it = texts.labels.constBegin(); it != texts.labels.constEnd(); ++it)
        if (ReportControl *control = form.control(it.key()))
            control->caption = it.value();
    for (auto it = texts.memos.constBegin(); it != texts.memos.constEnd(); ++it)
        if (ReportControl *control = form.control(it.key()))
            control->lines = it.value();

    form.RxMemSS.clear();
    for (const auto &row : texts.rows) {
        const int index = form.RxMemSS.append();
        for (auto it = row.constBegin(); it != row.constEnd(); ++it)
            form.RxMemSS.set(index, it.key(), it.value());
    }
    form.band(ReportBandKind::Summary).enabled = texts.totalsVisible;

    ReportControl *natura = form.control(QStringLiteral("QRL_NATURA"));
    const ReportControl *naturaCaption = form.control(QStringLiteral("QRLabel51"));
    natura->font.pointSize = texts.naturaSmall ? 7 : 9;
    natura->top = naturaCaption->top + (texts.naturaSmall ? 6 : 0);
    form.control(QStringLiteral("QRM_OBS"))->font.pointSize = texts.futureCompositionPointSize;

    if (texts.notes == TaxOpisTexts::Notes::Show)
        form.setNotesVisible(true);
    else if (texts.notes == TaxOpisTexts::Notes::Hide)
        form.setNotesVisible(false);
}

void FillTaxOpis(const TPodotdelRec &Rec, const QString &Title, bool NaturaFullNames)
{
    ApplyTaxOpisTexts(reportForm(), BuildTaxOpisTexts(Rec, Title, NaturaFullNames));
}

bool PrepareTaxOpis(const TPodotdelRec &record, const QString &title, bool naturaFullNames, QString *message)
{
    FillTaxOpis(record, title, naturaFullNames);
    return reportForm().prepare(message);
}

int TaxOpisPageCount()
{
    return reportForm().prepared().pageCount();
}

void ReleaseTaxOpis()
{
    reportForm().releasePrepared();
}

QPrinter &TaxOpisPrinter()
{
    return reportForm().printer();
}

bool PrintOnTaxOpisPrinter(const PreparedReport &pages, const QString &jobName, bool withCopies)
{
    TfrmReportTaxOpis &form = reportForm();
    QPrinter &printer = form.printer();
    // Without a printer the printer falls back to a file it has no name for; starting
    // it then fails and leaves it started.
    const bool nowhere = printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty();
    bool printed = false;
    lastFileFailure().clear();
    if (printer.isValid() && !nowhere) {
        PreparedReport named = pages;
        named.setTitle(jobName);
        printed = named.print(printer, withCopies, &lastFileFailure());
    }
    if (!printed)
        form.renewPrinter();
    return printed;
}

QString TaxOpisPrinterFile()
{
    const QPrinter &printer = reportForm().printer();
    return printer.isValid() ? printer.outputFileName() : QString();
}

QString lastPrintFailureText(const QString &noPrinterText)
{
    return lastFileFailure().isEmpty() ? noPrinterText : lastFileFailure();
}

bool PrintTaxOpis(QString *message)
{
    const PreparedReport &prepared = reportForm().prepared();
    if (!PrintOnTaxOpisPrinter(prepared, prepared.title())) {
        if (message)
            *message = lastPrintFailureText(noPrinterMessage());
        return false;
    }
    return true;
}

bool TaxOpisPrinterSetup(QWidget *parent, bool printAfter, QString *message)
{
    {
        QPrintDialog dialog(&TaxOpisPrinter(), parent);
        dialog.setWindowTitle(QStringLiteral("Печат"));
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    // The dialog is gone before printing, as a failed job may renew the printer.
    return !printAfter || PrintTaxOpis(message);
}

void PreviewTaxOpis(QWidget *parent)
{
    const PreparedReport &prepared = reportForm().prepared();
    const QString caption = QStringLiteral("Преглед за печат - %1").arg(prepared.title());
    previewPreparedReport(prepared, TaxOpisPrinter(), parent, caption,
                          [&caption](const QString &error) { showError(error, caption); });
    // Printing from the preview may have failed.
    reportForm().renewPrinter();
}

bool ExportTaxOpisPdf(const QString &path, QString *message)
{
    return reportForm().prepared().writePdf(path, message);
}

bool ExportTaxOpisWmf(const QString &path, QString *message)
{
    return reportForm().prepared().writeWmf(path, 0, message);
}

QString TaxOpisExportPath(const QString &chosen, const QString &extension)
{
    return chosen.endsWith(extension, Qt::CaseSensitive) ? chosen : chosen + extension;
}
