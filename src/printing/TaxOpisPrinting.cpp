#include "printing/TaxOpisPrinting.h"

#include "core/app/UserMessages.h"
#include "core/record/SubcompartmentNames.h"
#include "platform/FileReplace.h"
#include "platform/report/ReportPreview.h"
#include "printing/forms/TfrmReportTaxOpis.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>
#include <vector>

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
    if (reportForm().prepare(message))
        return true;
    // The record the page is of, before why it cannot be printed.
    if (message)
        *message = QStringLiteral("%1:%2 - %3").arg(record.OTD).arg(PodotdelCodeToName(record.POD), *message);
    return false;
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

void NoteTaxOpisPrintFailure(const QString &reason)
{
    lastFileFailure() = reason;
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

void SetTaxOpisPrinterTo(const QString &queue, const QString &file)
{
    QPrinter &printer = TaxOpisPrinter();
    if (!file.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return;
    }
    // A file name left over from the file printer would send the queue's jobs to it.
    printer.setOutputFileName(QString());
    printer.setOutputFormat(QPrinter::NativeFormat);
    if (!queue.isEmpty())
        printer.setPrinterName(queue);
}

bool ExecTaxOpisPrintDialog(QWidget *parent, const QString &title, const std::function<void(QPrintDialog &)> &adjust)
{
    const QString queue = TaxOpisPrinter().printerName();
    const QString file = TaxOpisPrinterFile();
    QPrintDialog dialog(&TaxOpisPrinter(), parent);
    // The dialog, as it is built, makes a printer that writes a file print to a queue
    // instead, the first it lists; given back its file, the printer has the dialog open on
    // its file printer with that name.
    if (!file.isEmpty())
        SetTaxOpisPrinterTo(QString(), file);
    dialog.setWindowTitle(title);
    if (adjust)
        adjust(dialog);
    if (dialog.exec() == QDialog::Accepted)
        return true;
    // Each printer picked in the dialog was made the printer at once.
    SetTaxOpisPrinterTo(queue, file);
    return false;
}

bool TaxOpisPrinterSetup(QWidget *parent, bool printAfter, QString *message)
{
    if (!ExecTaxOpisPrintDialog(parent, QStringLiteral("Печат")))
        return false;
    // The dialog is gone before printing, as a failed job may renew the printer.
    return !printAfter || PrintTaxOpis(message);
}

QString PagesWrittenText(int pages, const QString &file)
{
    const QString shown = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
    return pages == 1 ? QStringLiteral("Отпечатаната страница е записана във файл %1").arg(shown)
                      : QStringLiteral("Отпечатаните %1 страници са записани във файл %2").arg(pages).arg(shown);
}

QString FileNotWrittenText(const QString &file)
{
    return QStringLiteral("Файлът %1 не е записан.").arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()));
}

void PreviewOnTaxOpisPrinter(const PreparedReport &pages, QWidget *parent, const QString &caption)
{
    // A failure ends in the same words as every other print: a job the printer refused with
    // what was not sent, a run to a file with the file that was not written.
    const auto failed = [&caption](const QString &error) {
        const bool onPaper = TaxOpisPrinter().outputFormat() == QPrinter::NativeFormat;
        showError(error + QLatin1Char('\n')
                      + (onPaper ? QStringLiteral("Не е изпратено към принтера.") : FileNotWrittenText(TaxOpisPrinterFile())),
                  caption);
    };
    previewPreparedReport(
        pages, TaxOpisPrinter(), parent, caption, failed,
        [&caption](const QString &file, int count) { showInformation(PagesWrittenText(count, file), caption); });
    // Printing from the preview may have failed.
    reportForm().renewPrinter();
}

void PreviewTaxOpis(QWidget *parent)
{
    const PreparedReport &prepared = reportForm().prepared();
    PreviewOnTaxOpisPrinter(prepared, parent, QStringLiteral("Преглед за печат - %1").arg(prepared.title()));
}

bool ExportTaxOpisPdf(const QString &path, QString *message)
{
    return reportForm().prepared().writePdf(path, message);
}

QString TaxOpisWmfPagePath(const QString &path, int page)
{
    if (page == 0)
        return path;
    const bool extension = path.endsWith(QStringLiteral(".wmf"), Qt::CaseInsensitive);
    const QString stem = extension ? path.chopped(4) : path;
    return stem + QStringLiteral("-%1").arg(page + 1) + (extension ? path.right(4) : QString());
}

QStringList TaxOpisWmfPaths(const QString &path)
{
    QStringList names{path};
    for (int page = 1; page < reportForm().prepared().pageCount(); ++page)
        names.append(TaxOpisWmfPagePath(path, page));
    return names;
}

bool ExportTaxOpisWmf(const QString &path, QString *message, QStringList *files)
{
    const PreparedReport &pages = reportForm().prepared();
    if (pages.pageCount() <= 1) {
        if (!pages.writeWmf(path, 0, message))
            return false;
        if (files)
            *files = QStringList{path};
        return true;
    }
    // Every page is written before any file is replaced, so a page that cannot be written
    // (a full disk) leaves all the older files as they were; once they are put in place,
    // each file is old or new.
    std::vector<std::unique_ptr<FileReplacement>> written;
    const QStringList names = TaxOpisWmfPaths(path);
    const auto failed = [message](const FileReplacement &file, const QString &name) {
        if (message)
            *message = fileWriteFailureText(QFileInfo(name).absoluteFilePath(), file.errorString());
        return false;
    };
    for (int page = 0; page < pages.pageCount(); ++page) {
        const QString &name = names[page];
        auto file = std::make_unique<FileReplacement>(name);
        if (!file->begin() || !file->write(pages.wmf(page)))
            return failed(*file, name);
        written.push_back(std::move(file));
    }
    for (size_t i = 0; i < written.size(); ++i)
        if (!written[i]->commit())
            return failed(*written[i], names[qsizetype(i)]);
    if (files)
        *files = names;
    return true;
}
