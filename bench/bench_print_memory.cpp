// The memory a print run to a PDF file takes: the batch print dialog prints about 500
// and about 5,000 descriptions of the demo project to a file printer, and the peak
// memory of the process during each run is compared. The pages are written as they are
// made, so the longer run is to stay within 1.3 times the shorter one's peak.

#include "BenchSupport.h"

#include "core/app/UserMessages.h"
#include "core/record/CompartmentFiles.h"
#include "printing/TaxOpisPrinting.h"
#include "printing/forms/TfrmPrintTaxOpisDialog.h"
#include "printing/forms/TfrmReportPredList.h"
#include "printing/forms/TfrmReportTaxOpis.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kSubcompartments = 5000;

// A line of /proc/self/status, in megabytes.
double statusMegabytes(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB").arg(QLatin1String(key)),
                                  QRegularExpression::MultilineOption);
    const auto m = line.match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toDouble() / 1024 : 0;
}

// The peak resident memory is counted again from now on.
bool resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// The last compartment of the first ones of the project that hold that many records.
int lastOf(const QString &folder, int records)
{
    int count = 0;
    for (int otd = GetFirstOtdel(folder); otd <= GetLastOtdel(folder); ++otd) {
        QList<TPodotdelRec> list;
        if (readOtdelRecords(OtdelFilePath(folder, otd), list))
            count += int(list.size());
        if (count >= records)
            return otd;
    }
    return GetLastOtdel(folder);
}

struct Run {
    double peakMb = 0;
    double seconds = 0;
    int pages = 0;
};

// Prints compartments first..last through the batch dialog to the file; the pages the
// run's closing message counts.
Run printToFile(TfrmPrintTaxOpisDialog &dialog, int first, int last, const QString &pdf)
{
    Run run;
    QFile::remove(pdf);
    TaxOpisPrinter().setOutputFormat(QPrinter::PdfFormat);
    TaxOpisPrinter().setOutputFileName(pdf);
    dialog.EditOtOtd->setText(QString::number(first));
    dialog.EditDoOtd->setText(QString::number(last));
    recordedMessages().clear();
    if (!resetPeakMemory())
        return run;
    QElapsedTimer timer;
    timer.start();
    dialog.btnPrint->click();
    run.seconds = double(timer.nsecsElapsed()) * 1e-9;
    run.peakMb = statusMegabytes("VmHWM");
    static const QRegularExpression written(QStringLiteral("^Отпечатаните (\\d+) страници са записани във файл "));
    const QStringList texts = recordedMessages().texts();
    const auto m = written.match(texts.isEmpty() ? QString() : texts.last());
    if (m.hasMatch() && QFile::exists(pdf))
        run.pages = m.captured(1).toInt();
    return run;
}

void BM_PrintRunToFileMemory(benchmark::State &state)
{
    static OpenedDemoProject demo(kSubcompartments);
    if (!demo.ready) {
        state.SkipWithError("no demo project");
        return;
    }
    TfrmReportTaxOpis taxOpis;
    TfrmReportPredList predList;
    TfrmPrintTaxOpisDialog dialog;
    recordedMessages().answer = UserMessages::Answer::Ok;
    const QString pdf = demo.dir.filePath(QStringLiteral("run.pdf"));
    const int first = GetFirstOtdel(demo.folder);
    Run shorter;
    Run longer;
    double before = 0;
    for (auto _ : state) {
        before = statusMegabytes("VmRSS");
        shorter = printToFile(dialog, first, lastOf(demo.folder, 500), pdf);
        longer = printToFile(dialog, first, GetLastOtdel(demo.folder), pdf);
    }
    if (shorter.pages < 500 || longer.pages < 5000) {
        state.SkipWithError("a run did not write its pages");
        return;
    }
    state.counters["rss_before_MB"] = before;
    state.counters["pages_short"] = shorter.pages;
    state.counters["peak_short_MB"] = shorter.peakMb;
    state.counters["s_short"] = shorter.seconds;
    state.counters["pages_long"] = longer.pages;
    state.counters["peak_long_MB"] = longer.peakMb;
    state.counters["s_long"] = longer.seconds;
    state.counters["peak_ratio"] = longer.peakMb / shorter.peakMb;
    // The figures stand in the output also when the check below fails.
    std::fprintf(stderr, "%d pages: peak %.1f MB in %.1f s; %d pages: peak %.1f MB in %.1f s; before %.1f MB\n",
                 shorter.pages, shorter.peakMb, shorter.seconds, longer.pages, longer.peakMb, longer.seconds, before);
    if (longer.peakMb > 1.3 * shorter.peakMb)
        state.SkipWithError("the longer run's peak memory is over 1.3 times the shorter one's");
}
BENCHMARK(BM_PrintRunToFileMemory)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
