// The one-page taxation description: filling the page from a record of the demo project,
// and laying it out and writing it as PDF, the work of one page of a compartment export.

#include "BenchSupport.h"

#include "core/record/CompartmentFiles.h"
#include "printing/DescriptionPageTexts.h"
#include "printing/TaxOpisPrinting.h"
#include "printing/forms/TfrmReportTaxOpis.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString kTitle = QStringLiteral("Демонстрационно ДГС 2026");

struct DemoRecords {
    QTemporaryDir dir;
    QList<TPodotdelRec> records;
    bool ready = false;

    DemoRecords()
    {
        const QString folder = dir.filePath(QStringLiteral("demo"));
        if (!openDemoProject(folder, 300))
            return;
        for (const OtdelFileEntry &entry : listOtdelFiles(folder)) {
            QList<TPodotdelRec> file;
            readOtdelRecords(entry.path, file);
            records += file;
        }
        ready = !records.isEmpty();
    }
};

DemoRecords &demo()
{
    static DemoRecords fixture;
    return fixture;
}

void BM_FillOnePage(benchmark::State &state)
{
    DemoRecords &fixture = demo();
    if (!fixture.ready) {
        state.SkipWithError("no demo project");
        return;
    }
    TfrmReportTaxOpis form;
    qsizetype i = 0;
    for (auto _ : state) {
        FillTaxOpis(fixture.records[i++ % fixture.records.size()], kTitle, false);
        benchmark::DoNotOptimize(form.RxMemSS.count());
    }
}
BENCHMARK(BM_FillOnePage)->Unit(benchmark::kMicrosecond);

void BM_PrepareAndWritePdf(benchmark::State &state)
{
    DemoRecords &fixture = demo();
    if (!fixture.ready) {
        state.SkipWithError("no demo project");
        return;
    }
    TfrmReportTaxOpis form;
    FillTaxOpis(fixture.records[0], kTitle, false);
    const QString path = fixture.dir.filePath(QStringLiteral("page.pdf"));
    for (auto _ : state) {
        form.prepare();
        ExportTaxOpisPdf(path);
    }
}
BENCHMARK(BM_PrepareAndWritePdf)->Unit(benchmark::kMillisecond);

// A compartment's worth of descriptions, each filled, prepared and written as its own PDF.
void BM_FillAndPdfOfThirtyPages(benchmark::State &state)
{
    DemoRecords &fixture = demo();
    if (!fixture.ready) {
        state.SkipWithError("no demo project");
        return;
    }
    TfrmReportTaxOpis form;
    const QString path = fixture.dir.filePath(QStringLiteral("page.pdf"));
    for (auto _ : state)
        for (int i = 0; i < 30; ++i) {
            PrepareTaxOpis(fixture.records[i % fixture.records.size()], kTitle, false);
            ExportTaxOpisPdf(path);
        }
}
BENCHMARK(BM_FillAndPdfOfThirtyPages)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
