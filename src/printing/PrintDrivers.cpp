#include "printing/PrintDrivers.h"

#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "platform/report/ReportPreview.h"
#include "printing/SummarySheet.h"
#include "printing/TaxOpisPrinting.h"
#include "printing/forms/TfrmReportPredList.h"
#include "printing/forms/TfrmReportTaxOpis.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

#include <functional>

namespace {

class PrinterPageSink : public PageSink {
public:
    bool printJob(const PreparedReport &pages, const QString &jobName) override
    {
        if (inRun_ && !TaxOpisPrinterFile().isEmpty()) {
            PreparedReport named = pages;
            named.setTitle(jobName);
            kept_.appendJob(named);
            return true;
        }
        // The job takes the name given, not the pages' own title.
        return PrintOnTaxOpisPrinter(pages, jobName);
    }
    void beginRun() override
    {
        inRun_ = true;
        kept_.clear();
    }
    RunEnd endRun() override
    {
        inRun_ = false;
        RunEnd end;
        if (kept_.pageCount() == 0)
            return end;
        end.file = TaxOpisPrinterFile();
        end.pages = kept_.pageCount();
        // Each job's copies are in the kept pages already.
        end.written = PrintOnTaxOpisPrinter(kept_, kept_.title(), false);
        if (!end.written)
            end.error = lastPrintFailureText(QStringLiteral("Няма достъпен принтер."));
        kept_.clear();
        return end;
    }
    void preview(const PreparedReport &pages, const QString &caption) override
    {
        previewPreparedReport(pages, TaxOpisPrinter(), nullptr, caption,
                              [&caption](const QString &error) { showError(error, caption); });
        // Printing from the preview may have failed.
        frmReportTaxOpis->renewPrinter();
    }
    void setDuplex(bool on) override
    {
        TaxOpisPrinter().setDuplex(on ? QPrinter::DuplexLongSide : QPrinter::DuplexNone);
    }
    bool supportsDuplex() const override
    {
        const QList<QPrinter::DuplexMode> modes =
            QPrinterInfo::printerInfo(TaxOpisPrinter().printerName()).supportedDuplexModes();
        return modes.contains(QPrinter::DuplexLongSide) || modes.contains(QPrinter::DuplexShortSide)
               || modes.contains(QPrinter::DuplexAuto);
    }

private:
    bool inRun_ = false;
    PreparedReport kept_;
};

PageSink *installedSink = nullptr;
int runDepth = 0;

// One print at a time: the drivers let window messages through between pages, so a
// second command could otherwise start in the middle of a job.
bool printRunning = false;

class RunGuard {
public:
    RunGuard() : acquired_(!printRunning) { printRunning = true; }
    ~RunGuard()
    {
        if (acquired_)
            printRunning = false;
    }
    bool acquired() const { return acquired_; }

private:
    bool acquired_;
};

QString printCaption()
{
    return QStringLiteral("Печат описания");
}

bool printSummaryFirst(int otd, const QString &dir, const QString &title)
{
    ProgressSink &progress = progressSink();
    progress.start(QStringLiteral("Отдел %1, oтпечатване на  предотделен лист").arg(otd), QString(), 1);
    progress.setProgress(1);
    QString message;
    bool ok = true;
    // A compartment without records has no sheet: nothing of an earlier one is sent.
    if (FillPredList(otd, dir, title, &message)) {
        ok = pageSink().printJob(frmReportPredList->prepared(), frmReportPredList->prepared().title());
        if (!ok)
            message = lastPrintFailureText(
                QStringLiteral("Предотделните листа не могат да бъдат отпечатани: няма достъпен принтер."));
    } else {
        // A data file that cannot be read, or a sheet that does not fit the paper, ends
        // the run; a compartment without records just has no sheet.
        ok = message.isEmpty();
    }
    progress.closeWindow();
    if (!message.isEmpty())
        showError(message, printCaption());
    return ok;
}

// The records of the compartment's data file in file order; none when it is missing.
QList<TPodotdelRec> compartmentRecords(int otd, const QString &dir)
{
    QList<TPodotdelRec> records;
    QString error;
    if (!readOtdelRecords(OtdelFilePath(dir, otd), records, &error) && !error.isEmpty())
        showError(error, printCaption());
    return records;
}

// A compartment's print run: its summary sheet first when asked, then, when descriptions
// are asked and it has any, its records to printRecords. False when the run failed or
// another one is under way.
bool printCompartment(int otd, const QString &dir, const QString &title, bool tax, bool predlist,
                      const std::function<bool(const QList<TPodotdelRec> &)> &printRecords)
{
    RunGuard guard;
    if (!guard.acquired())
        return false;
    PrintRun run(printCaption());
    if (predlist && !printSummaryFirst(otd, dir, title))
        return false;
    if (!tax)
        return run.finish();
    const QList<TPodotdelRec> records = compartmentRecords(otd, dir);
    if (records.isEmpty())
        return run.finish();
    const bool printed = printRecords(records);
    return run.finish() && printed;
}

// Fills, lays out and sends the description of one record; false with the reason shown.
class DescriptionRun {
public:
    DescriptionRun(int otd, const QString &title, bool naturaFull, int count)
        : otd_(otd), title_(title), naturaFull_(naturaFull), count_(count)
    {
        ProgressSink &progress = progressSink();
        progress.start(QStringLiteral("Печат на таксационни описания..."), QString(), count);
        progress.setProgress(0);
        progress.showWindow();
    }
    ~DescriptionRun() { progressSink().closeWindow(); }

    bool prepare(const TPodotdelRec &record)
    {
        QString message;
        if (!PrepareTaxOpis(record, title_, naturaFull_, &message)) {
            showError(message, printCaption());
            return false;
        }
        return true;
    }

    bool print(const TPodotdelRec &record)
    {
        if (!prepare(record))
            return false;
        const PreparedReport &pages = frmReportTaxOpis->prepared();
        if (!pageSink().printJob(pages, pages.title()))
            return failed();
        counted();
        return true;
    }

    void counted()
    {
        ++sent_;
        ProgressSink &progress = progressSink();
        progress.start(QStringLiteral("Отдел %1, oтпечатване на  %2 от %3 листа").arg(otd_).arg(sent_).arg(count_),
                       QString(), count_);
        progress.setProgress(sent_);
        progress.processEvents();
    }

    bool failed()
    {
        showError(lastPrintFailureText(
                      QStringLiteral("Таксационните описания не могат да бъдат отпечатани: няма достъпен принтер.")),
                  printCaption());
        return false;
    }

private:
    int otd_;
    QString title_;
    bool naturaFull_;
    int count_;
    int sent_ = 0;
};

} // namespace

PageSink &pageSink()
{
    static PrinterPageSink printer;
    return installedSink ? *installedSink : printer;
}

void setPageSink(PageSink *sink)
{
    installedSink = sink;
}

PrintRun::PrintRun(const QString &caption) : outermost_(runDepth++ == 0), caption_(caption)
{
    if (outermost_)
        pageSink().beginRun();
}

bool PrintRun::finish()
{
    if (!open_)
        return true;
    open_ = false;
    --runDepth;
    if (!outermost_)
        return true;
    const PageSink::RunEnd end = pageSink().endRun();
    if (end.file.isEmpty() && end.written)
        return true;
    const QString file = QDir::toNativeSeparators(QFileInfo(end.file).absoluteFilePath());
    if (!end.written)
        showError(end.error + QLatin1Char('\n')
                      + (end.pages == 1 ? QStringLiteral("Отпечатаната страница не е записана.")
                                        : QStringLiteral("Отпечатаните %1 страници не са записани.").arg(end.pages)),
                  caption_);
    else if (end.pages == 1)
        showInformation(QStringLiteral("Отпечатаната страница е записана във файл %1").arg(file), caption_);
    else
        showInformation(QStringLiteral("Отпечатаните %1 страници са записани във файл %2").arg(end.pages).arg(file),
                        caption_);
    return end.written;
}

bool OtdelHasPodotdeli(int otd, const QString &dir)
{
    return otd >= 0 && otd <= 0xFFFF && OtdelFileHasData(dir, uint16_t(otd));
}

bool PrintOtdel(int otd, const QString &dir, const QString &title, bool tax, bool predlist, bool naturaFull)
{
    return printCompartment(otd, dir, title, tax, predlist, [&](const QList<TPodotdelRec> &records) {
        DescriptionRun run(otd, title, naturaFull, int(records.size()));
        for (const TPodotdelRec &record : records)
            if (!run.print(record))
                return false;
        return true;
    });
}

bool PrintOtdelManualTurn(int otd, const QString &dir, const QString &title, bool tax, bool predlist,
                          bool naturaFull)
{
    return printCompartment(otd, dir, title, tax, predlist, [&](const QList<TPodotdelRec> &records) {
        const int n = int(records.size());
        DescriptionRun run(otd, title, naturaFull, n);
        if (!askOkCancel(QStringLiteral("Поставете %1 листа в принтера и натиснете бутона Ok.").arg(n / 2),
                         QStringLiteral("Печат описания - двустранно, гръб [отдел %1]").arg(otd),
                         UserMessages::Icon::Information))
            return true;
        for (int i = 1; i < n; i += 2)
            if (!run.print(records[i]))
                return false;
        if (!askOkCancel(QStringLiteral("Обърнете последните %1 отпечатени листа, поставете ги в принтера и "
                                        "натиснете бутона Ok.")
                             .arg(n / 2 + n % 2),
                         QStringLiteral("Печат описания - двустранно, лице [отдел %1]").arg(otd),
                         UserMessages::Icon::Information))
            return true;
        for (int i = 0; i < n; i += 2)
            if (!run.print(records[i]))
                return false;
        return true;
    });
}

bool PrintOtdelDuplex(int otd, const QString &dir, const QString &title, bool tax, bool predlist, bool naturaFull)
{
    return printCompartment(otd, dir, title, tax, predlist, [&](const QList<TPodotdelRec> &records) {
        const int n = int(records.size());
        pageSink().setDuplex(true);
        bool ok = true;
        {
            DescriptionRun run(otd, title, naturaFull, n);
            // The pair is kept in memory until it is sent; nothing is written to the project.
            PreparedReport pair;
            for (int i = 0; i < n && ok; ++i) {
                if (!run.prepare(records[i])) {
                    ok = false;
                    break;
                }
                const PreparedReport &page = frmReportTaxOpis->prepared();
                if (i % 2 == 0) {
                    pair = page;
                    pair.keepFirstPageOnly();
                } else {
                    pair.appendFirstPageOf(page);
                    const QString job = QStringLiteral("d%1%2").arg(otd, 5, 10, QLatin1Char('0')).arg(i, 5, 10, QLatin1Char('0'));
                    if (!pageSink().printJob(pair, job)) {
                        ok = run.failed();
                        break;
                    }
                    pair.clear();
                }
                run.counted();
            }
            if (ok && pair.pageCount() > 0 && !pageSink().printJob(pair, pair.title()))
                ok = run.failed();
        }
        pageSink().setDuplex(false);
        return ok;
    });
}

PodotdelPrint PrintPodotdel(int otd, const QString &podName, const QString &dir, int mode, bool naturaFull,
                            const QString &title)
{
    RunGuard guard;
    if (!guard.acquired())
        return PodotdelPrint::PrintingFailed;
    const QString caption = QStringLiteral("Печат на такасационни описания за %1").arg(title);
    PrintRun run(caption);
    const auto pageFailed = [&caption](const QString &message) {
        showError(message, caption);
        return PodotdelPrint::PageFailed;
    };
    const uint16_t code = PodotdelNameToCode(podName);
    if (code == 0)
        return pageFailed(QStringLiteral("Невалидно име на подотдел: %1").arg(podName));
    const QString path = OtdelFilePath(dir, otd);
    if (!QFileInfo::exists(path))
        return pageFailed(QStringLiteral("Отдел %1 не е открит!").arg(otd));
    QList<TPodotdelRec> records;
    if (!readOtdelRecords(path, records))
        return pageFailed(QStringLiteral("Отдел %1 неможе да бъде отворен!").arg(otd));
    if (records.isEmpty())
        return pageFailed(QStringLiteral("Отдел %1 празен!").arg(otd));
    for (const TPodotdelRec &record : std::as_const(records)) {
        if (record.POD != code)
            continue;
        QString message;
        if (!PrepareTaxOpis(record, title, naturaFull, &message)) {
            showError(message, caption);
            return PodotdelPrint::PrintingFailed;
        }
        const PreparedReport &pages = frmReportTaxOpis->prepared();
        if (mode == 0) {
            pageSink().preview(pages, QStringLiteral("Преглед за печат - %1").arg(pages.title()));
            return PodotdelPrint::Done;
        }
        if (!pageSink().printJob(pages, pages.title())) {
            showError(lastPrintFailureText(
                          QStringLiteral("Таксационното описание не може да бъде отпечатано: няма достъпен принтер.")),
                      caption);
            return PodotdelPrint::PrintingFailed;
        }
        return run.finish() ? PodotdelPrint::Done : PodotdelPrint::PrintingFailed;
    }
    return pageFailed(QStringLiteral("Не е открит подотдел %1:%2").arg(otd).arg(podName));
}
