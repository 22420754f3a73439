#include "printing/PrintDrivers.h"

#include "core/app/ProgressAndLog.h"
#include "core/app/ReplaceQuestion.h"
#include "core/app/UserMessages.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "printing/SummarySheet.h"
#include "printing/TaxOpisPrinting.h"
#include "printing/forms/TfrmReportPredList.h"
#include "printing/forms/TfrmReportTaxOpis.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

namespace {

class PrinterPageSink : public PageSink {
public:
    bool printJob(const PreparedReport &pages, const QString &jobName) override
    {
        if (inRun_) {
            // A failure has ended the run and said that its file was not written.
            if (abandoned_)
                return true;
            if (!stream_ && !TaxOpisPrinterFile().isEmpty()) {
                // The file of an earlier run, or any other, is replaced only when the user
                // says so; "Не" sends nothing, and the file stays as it is.
                const QString file = TaxOpisPrinterFile();
                if (!mayReplaceFiles({file}, QStringLiteral("Печат във файл"))) {
                    declined_ = true;
                    abandoned_ = true;
                    return false;
                }
                stream_ = std::make_unique<PdfJobStream>(file);
            }
            if (stream_) {
                sent_ += pages.pageCount() * pages.copies();
                if (stream_->add(pages, jobName))
                    return true;
                NoteTaxOpisPrintFailure(stream_->errorText());
                return false;
            }
        }
        // The job takes the name given, not the pages' own title.
        return PrintOnTaxOpisPrinter(pages, jobName);
    }
    bool declined() const override { return declined_; }
    void beginRun() override
    {
        inRun_ = true;
        abandoned_ = false;
        declined_ = false;
        sent_ = 0;
        stream_.reset();
    }
    RunEnd abandonRun() override
    {
        RunEnd end;
        if (!inRun_ || abandoned_)
            return end;
        end.file = stream_ ? stream_->path() : TaxOpisPrinterFile();
        // Pages already on paper stay there; a file is written whole or not at all.
        if (end.file.isEmpty())
            return end;
        abandoned_ = true;
        end.pages = sent_;
        end.written = false;
        stream_.reset();
        return end;
    }
    RunEnd endRun() override
    {
        inRun_ = false;
        RunEnd end;
        std::unique_ptr<PdfJobStream> stream = std::move(stream_);
        if (abandoned_ || !stream)
            return end;
        end.file = stream->path();
        end.pages = sent_;
        end.written = stream->finish();
        if (!end.written)
            end.error = stream->errorText();
        return end;
    }
    void preview(const PreparedReport &pages, const QString &caption) override
    {
        PreviewOnTaxOpisPrinter(pages, nullptr, caption);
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
    bool abandoned_ = false;
    // The user chose not to replace the run's file.
    bool declined_ = false;
    int sent_ = 0;
    // The run's file, written as its jobs come.
    std::unique_ptr<PdfJobStream> stream_;
};

PageSink *installedSink = nullptr;
int runDepth = 0;
// A failure has ended the open run.
bool runAbandoned = false;
// The documents the open run is to send, of what kind, and those sent; a count the
// outermost run gave is not added to.
int runPlanned = 0;
int runSent = 0;
bool runPlanFixed = false;
QString runKind;

} // namespace

// Adds documents of the kind to what the open run is to send, unless its count is fixed.
void planDocuments(int documents, const QString &kind);

namespace {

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

// The gauge of a command's PrintProgress: the descriptions and sheets of all its
// compartments, and how many of them are done.
struct CommandProgress {
    bool active = false;
    qint64 total = 0;
    qint64 done = 0;

    int maximum() const { return int(std::min<qint64>(total, std::numeric_limits<int>::max())); }
    int position(qint64 at) const { return int(std::min<qint64>(at, maximum())); }
};
CommandProgress commandProgress;

QString printCaption()
{
    return QStringLiteral("Печат описания");
}

bool printSummaryFirst(int otd, const QString &dir, const QString &title)
{
    ProgressSink &progress = progressSink();
    const QString sending = QStringLiteral("Отдел %1, oтпечатване на  предотделен лист").arg(otd);
    if (commandProgress.active) {
        progress.start(sending, QString(), commandProgress.maximum());
        progress.setProgress(commandProgress.position(++commandProgress.done));
    } else {
        progress.start(sending, QString(), 1);
        progress.setProgress(1);
    }
    QString message;
    bool ok = true;
    // A compartment without records has no sheet: nothing of an earlier one is sent.
    if (FillPredList(otd, dir, title, &message)) {
        ok = pageSink().printJob(frmReportPredList->prepared(), frmReportPredList->prepared().title());
        if (ok)
            countSentDocuments(1);
        else
            message = lastPrintFailureText(
                QStringLiteral("Предотделните листа не могат да бъдат отпечатани: няма достъпен принтер."));
    } else {
        // A data file that cannot be read, or a sheet that does not fit the paper, ends
        // the run; a compartment without records just has no sheet.
        ok = message.isEmpty();
    }
    if (!commandProgress.active)
        progress.closeWindow();
    if (!message.isEmpty())
        reportPrintFailure(message, printCaption());
    return ok;
}

// The records of the compartment's data file in file order; none when it is missing.
// A file that cannot be read is named, and the run goes on with the next compartment.
QList<TPodotdelRec> compartmentRecords(int otd, const QString &dir)
{
    OtdelFileContents contents;
    QString error;
    OtdelReadFailure failure = OtdelReadFailure::None;
    const QString path = OtdelFilePath(dir, otd);
    if (!readOtdelFile(path, contents, &error, OtdelFileOpen::ReadOnly, &failure))
        showError(otdelFileReadFailureText(path, failure, error), printCaption());
    return contents.records;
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
    const QString kind = !tax    ? QStringLiteral("предотделни листа")
                         : predlist ? QStringLiteral("предотделни листа и таксационни описания")
                                    : QStringLiteral("таксационни описания");
    const auto printed = [&] {
        if (predlist) {
            planDocuments(1, kind);
            if (!printSummaryFirst(otd, dir, title))
                return false;
        }
        if (!tax)
            return true;
        const QList<TPodotdelRec> records = compartmentRecords(otd, dir);
        planDocuments(int(records.size()), kind);
        return records.isEmpty() || printRecords(records);
    }();
    // The run ends here on every way, so that a failure said is not followed by a
    // second word on the file.
    return run.finish() && printed;
}

// Fills, lays out and sends the descriptions of a compartment; false with the reason
// said. Each description is one job of all its pages.
class DescriptionRun {
public:
    DescriptionRun(int otd, const QString &title, bool naturaFull, int count)
        : otd_(otd), title_(title), naturaFull_(naturaFull), count_(count), records_(count),
          base_(commandProgress.done)
    {
        // Within a command's progress the window is already on screen.
        if (commandProgress.active)
            return;
        ProgressSink &progress = progressSink();
        progress.start(QStringLiteral("Печат на таксационни описания..."), QString(), count);
        progress.setProgress(0);
        progress.showWindow();
    }
    ~DescriptionRun()
    {
        if (commandProgress.active)
            commandProgress.done = base_ + records_;
        else
            progressSink().closeWindow();
    }

    // A page that cannot be laid out at any size: the margins leave no room, and every
    // further page would fail alike.
    bool prepare(const TPodotdelRec &record)
    {
        QString message;
        if (!PrepareTaxOpis(record, title_, naturaFull_, &message)) {
            reportPrintFailure(message, printCaption());
            return false;
        }
        return true;
    }

    bool print(const TPodotdelRec &record)
    {
        if (!prepare(record))
            return false;
        const PreparedReport &pages = frmReportTaxOpis->prepared();
        if (!send(pages, pages.title()))
            return false;
        countSentDocuments(1);
        counted();
        return true;
    }

    bool send(const PreparedReport &pages, const QString &jobName)
    {
        if (pageSink().printJob(pages, jobName))
            return true;
        reportPrintFailure(lastPrintFailureText(QStringLiteral(
                               "Таксационните описания не могат да бъдат отпечатани: няма достъпен принтер.")),
                           printCaption());
        return false;
    }

    // The gauge counts sheet sides where a description may take more than one.
    void countPages(int pages) { count_ = pages; }

    void counted()
    {
        ++sent_;
        ProgressSink &progress = progressSink();
        const QString sending = QStringLiteral("Отдел %1, oтпечатване на  %2 от %3 листа").arg(otd_).arg(sent_).arg(count_);
        if (commandProgress.active) {
            // The compartment's share of the command's gauge, by what it has sent.
            const qint64 at = base_ + (count_ > 0 ? qint64(sent_) * records_ / count_ : records_);
            progress.start(sending, QString(), commandProgress.maximum());
            progress.setProgress(commandProgress.position(at));
        } else {
            progress.start(sending, QString(), count_);
            progress.setProgress(sent_);
        }
        progress.processEvents();
    }

private:
    int otd_;
    QString title_;
    bool naturaFull_;
    int count_;
    int records_;
    qint64 base_;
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
    if (outermost_) {
        runAbandoned = false;
        runPlanned = 0;
        runSent = 0;
        runPlanFixed = false;
        runKind.clear();
        pageSink().beginRun();
    }
}

PrintProgress::PrintProgress(qint64 total)
{
    commandProgress = {true, total, 0};
    ProgressSink &progress = progressSink();
    progress.start(QStringLiteral("Печат на таксационни описания..."), QString(), commandProgress.maximum());
    progress.setProgress(0);
    progress.showWindow();
}

void PrintProgress::advance(const QString &progressText)
{
    ProgressSink &progress = progressSink();
    progress.setProgressText(progressText);
    progress.setProgress(commandProgress.position(++commandProgress.done));
    progress.processEvents();
}

PrintProgress::~PrintProgress()
{
    commandProgress = {};
    progressSink().closeWindow();
}

PrintRun::PrintRun(const QString &caption, int documents, const QString &kind) : PrintRun(caption)
{
    planDocuments(documents, kind);
    runPlanFixed = runPlanFixed || outermost_;
}

void planDocuments(int documents, const QString &kind)
{
    if (runDepth == 0 || runPlanFixed)
        return;
    runPlanned += documents;
    if (runKind.isEmpty())
        runKind = kind;
}

void countSentDocuments(int documents)
{
    if (runDepth > 0)
        runSent += documents;
}

namespace {

// What of a run on paper a failure left unsent.
QString notSentText()
{
    const int notSent = std::max(0, runPlanned - runSent);
    if (runPlanned <= 1)
        return QStringLiteral("Не е изпратено към принтера.");
    return QStringLiteral("Не са изпратени към принтера %1 от %2 броя %3.").arg(notSent).arg(runPlanned).arg(runKind);
}

// A file is written whole or not at all: a failed run wrote none of its pages, however
// many were made before the failure.
QString notWrittenText(const PageSink::RunEnd &end)
{
    return FileNotWrittenText(end.file);
}

} // namespace

void reportPrintFailure(const QString &text, const QString &caption)
{
    // A run the user stopped by keeping the file ends without a word more.
    if (runDepth > 0 && pageSink().declined()) {
        runAbandoned = true;
        return;
    }
    if (runDepth > 0 && !runAbandoned) {
        const PageSink::RunEnd end = pageSink().abandonRun();
        if (!end.file.isEmpty()) {
            runAbandoned = true;
            showError(text + QLatin1Char('\n') + notWrittenText(end), caption);
            return;
        }
        if (runPlanned > 0) {
            showError(text + QLatin1Char('\n') + notSentText(), caption);
            return;
        }
    }
    showError(text, caption);
}

bool PrintRun::finish()
{
    if (!open_)
        return !failed_;
    open_ = false;
    --runDepth;
    if (!outermost_) {
        failed_ = runAbandoned;
        return !failed_;
    }
    failed_ = runAbandoned;
    runAbandoned = false;
    const PageSink::RunEnd end = pageSink().endRun();
    // A failure that ended the run has said what became of its file.
    if (failed_ || (end.file.isEmpty() && end.written))
        return !failed_;
    failed_ = !end.written;
    if (!end.written)
        showError(end.error + QLatin1Char('\n') + notWrittenText(end), caption_);
    else
        showInformation(PagesWrittenText(end.pages, end.file), caption_);
    return end.written;
}

bool PrintPreparedTaxOpis(const QString &caption)
{
    RunGuard guard;
    if (!guard.acquired())
        return false;
    PrintRun run(caption, 1, QStringLiteral("таксационни описания"));
    const PreparedReport &pages = frmReportTaxOpis->prepared();
    if (!pageSink().printJob(pages, pages.title())) {
        reportPrintFailure(lastPrintFailureText(QStringLiteral(
                               "Таксационното описание не може да бъде отпечатано: няма достъпен принтер.")),
                           caption);
        run.finish();
        return false;
    }
    countSentDocuments(1);
    return run.finish();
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
        DescriptionRun run(otd, title, naturaFull, int(records.size()));
        // The sheets are counted and turned by pages, a description running over one page
        // taking more than one side: the compartment's pages are laid out first, each
        // under its description's name.
        QList<PreparedReport> pages;
        // The index of each description's last page: a description is sent once its
        // faces are, its backs having gone first.
        QList<int> lastPages;
        for (const TPodotdelRec &record : records) {
            if (!run.prepare(record))
                return false;
            const PreparedReport &prepared = frmReportTaxOpis->prepared();
            for (int page = 0; page < prepared.pageCount(); ++page)
                pages.append(prepared.pagesOf(page, 1));
            lastPages.append(int(pages.size()) - 1);
            progressSink().processEvents();
        }
        const int n = int(pages.size());
        run.countPages(n);
        qsizetype whole = 0;
        const auto printSide = [&](int first) {
            for (int i = first; i < n; i += 2) {
                if (!run.send(pages[i], pages[i].title()))
                    return false;
                const qsizetype before = whole;
                while (first == 0 && whole < lastPages.size() && lastPages[whole] <= i + 1)
                    ++whole;
                countSentDocuments(int(whole - before));
                run.counted();
            }
            return true;
        };
        if (!askOkCancel(QStringLiteral("Поставете %1 листа в принтера и натиснете бутона Ok.").arg(n / 2),
                         QStringLiteral("Печат описания - двустранно, гръб [отдел %1]").arg(otd),
                         UserMessages::Icon::Information))
            return true;
        if (!printSide(1))
            return false;
        if (!askOkCancel(QStringLiteral("Обърнете последните %1 отпечатени листа, поставете ги в принтера и "
                                        "натиснете бутона Ok.")
                             .arg(n / 2 + n % 2),
                         QStringLiteral("Печат описания - двустранно, лице [отдел %1]").arg(otd),
                         UserMessages::Icon::Information))
            return true;
        return printSide(0);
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
            // Pages, not descriptions, are paired on the sheets: the face and back of each
            // sheet go as one job, so a description of two pages takes the two sides of a
            // sheet, or the back of one and the face of the next. The pending face is kept
            // in memory until its back is made; nothing is written to the project.
            PreparedReport face;
            // Descriptions whose every page has been sent.
            int whole = 0;
            for (int i = 0; i < n && ok; ++i) {
                if (!run.prepare(records[i])) {
                    ok = false;
                    break;
                }
                const PreparedReport &prepared = frmReportTaxOpis->prepared();
                for (int page = 0; page < prepared.pageCount() && ok; ++page) {
                    if (face.pageCount() == 0) {
                        face = prepared.pagesOf(page, 1);
                        continue;
                    }
                    face.appendPage(prepared.pages()[page]);
                    // Named after the description whose page is on the back.
                    ok = run.send(face, QStringLiteral("d%1%2")
                                            .arg(otd, 5, 10, QLatin1Char('0'))
                                            .arg(i, 5, 10, QLatin1Char('0')));
                    face.clear();
                    if (ok) {
                        const int sent = page == prepared.pageCount() - 1 ? i + 1 : i;
                        countSentDocuments(sent - whole);
                        whole = sent;
                    }
                }
                if (ok)
                    run.counted();
            }
            if (ok && face.pageCount() > 0) {
                ok = run.send(face, face.title());
                if (ok)
                    countSentDocuments(n - whole);
            }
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
    PrintRun run(caption, mode == 0 ? 0 : 1, QStringLiteral("таксационни описания"));
    const auto pageFailed = [&caption, &run](const QString &message) {
        showError(message, caption);
        run.finish();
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
            reportPrintFailure(message, caption);
            run.finish();
            return PodotdelPrint::PrintingFailed;
        }
        const PreparedReport &pages = frmReportTaxOpis->prepared();
        if (mode == 0) {
            pageSink().preview(pages, QStringLiteral("Преглед за печат - %1").arg(pages.title()));
            return PodotdelPrint::Done;
        }
        if (!pageSink().printJob(pages, pages.title())) {
            reportPrintFailure(lastPrintFailureText(QStringLiteral(
                                   "Таксационното описание не може да бъде отпечатано: няма достъпен принтер.")),
                               caption);
            run.finish();
            return PodotdelPrint::PrintingFailed;
        }
        countSentDocuments(1);
        return run.finish() ? PodotdelPrint::Done : PodotdelPrint::PrintingFailed;
    }
    return pageFailed(QStringLiteral("Не е открит подотдел %1:%2").arg(otd).arg(podName));
}
