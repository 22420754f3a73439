#pragma once

#include "core/record/SubcompartmentRecord.h"
#include "printing/DescriptionPageTexts.h"

#include <QString>
#include <QStringList>

#include <functional>

class PreparedReport;
class QPrintDialog;
class QPrinter;
class QWidget;
class TfrmReportTaxOpis;

// Writes the page's texts into the report form, with the rows, the totals band, the two
// font sizes that follow the texts and the notes switch.
void ApplyTaxOpisTexts(TfrmReportTaxOpis &form, const TaxOpisTexts &texts);

// Fills the shared description page `frmReportTaxOpis` from the record: the page's
// texts, rows and title. Nothing is printed; a caller prepares the page afterwards.
void FillTaxOpis(const TPodotdelRec &Rec, const QString &Title, bool NaturaFullNames);

// What the description form's print and export commands use, one description at a time.
// Each command that prints fills and prepares first; the prepared pages stay until the
// next preparation or ReleaseTaxOpis.

// Fills the shared page and lays it out; false with a message, naming the record, when
// the print margins leave no room for it on A4.
bool PrepareTaxOpis(const TPodotdelRec &record, const QString &title, bool naturaFullNames,
                    QString *message = nullptr);
int TaxOpisPageCount();
void ReleaseTaxOpis();

// The printer of the description page, with the printer, copies and page range the
// printer dialog last set.
QPrinter &TaxOpisPrinter();
// Prints the pages on the description page's printer as one job under the name, with
// the copies the pages ask for unless told otherwise; false when no printer takes them.
// A failed job leaves the printer usable for the next one, to a file as well.
bool PrintOnTaxOpisPrinter(const PreparedReport &pages, const QString &jobName, bool withCopies = true);
// The file the description page's printer writes its jobs to; empty when it prints on
// paper or has nowhere to print.
QString TaxOpisPrinterFile();
// Why the last job on the printer failed, as a caller says it: the reason a file printed
// to could not be written, else noPrinterText.
QString lastPrintFailureText(const QString &noPrinterText);
// Gives the reason a job failed that another way of printing on the description page's
// printer (a run written to its file) met, for lastPrintFailureText.
void NoteTaxOpisPrintFailure(const QString &reason);
// Prints the prepared pages; false with a message when no printer takes them.
bool PrintTaxOpis(QString *message = nullptr);
// Makes the description page's printer write its jobs to the file, or, without one, print
// to the queue (the one it has when the name is empty).
void SetTaxOpisPrinterTo(const QString &queue, const QString &file);
// The system's print dialog on the description page's printer, opened on the printer in
// force: the file printer with its file when the printer writes a file, else its queue.
// adjust may set the dialog up before it is shown. True when it was accepted; its OK
// without a change, and its cancel, leave the printer in force.
bool ExecTaxOpisPrintDialog(QWidget *parent, const QString &title,
                            const std::function<void(QPrintDialog &)> &adjust = {});
// The printer dialog, then, when it is accepted and printAfter is set, the prepared
// pages are printed. False when the dialog was cancelled or printing failed.
bool TaxOpisPrinterSetup(QWidget *parent, bool printAfter, QString *message = nullptr);
// What a print to a file says when its pages are written.
QString PagesWrittenText(int pages, const QString &file);
// What every print to a file says last when it failed: the file was not written (the
// older one stays).
QString FileNotWrittenText(const QString &file);
// The preview window of the prepared pages, above the other windows; printing from it
// to a file says where the pages went, or why they did not.
void PreviewOnTaxOpisPrinter(const PreparedReport &pages, QWidget *parent, const QString &caption);
// The preview window of the prepared pages, above the other windows.
void PreviewTaxOpis(QWidget *parent);
// Every prepared page as an A4 PDF with its fonts embedded.
bool ExportTaxOpisPdf(const QString &path, QString *message = nullptr);
// Every prepared page as a placeable Windows metafile: the first in the file named, each
// further one beside it with its number before the extension ("опис-2.wmf"); files
// answers the names written, in page order.
bool ExportTaxOpisWmf(const QString &path, QString *message = nullptr, QStringList *files = nullptr);
// The file of a page (0-based) of a metafile export to path.
QString TaxOpisWmfPagePath(const QString &path, int page);
// The files a metafile export of the prepared pages to path writes, in page order.
QStringList TaxOpisWmfPaths(const QString &path);
