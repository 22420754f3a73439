// The one-page taxation description: filling the page from a record of the demo project,
// and laying it out and writing it as PDF, the work of one page of a compartment export;
// and the PDF of a prepared page beside the same page written by Qt's own PDF writer in
// the same run.

#include "BenchSupport.h"

#include "core/record/CompartmentFiles.h"
#include "printing/DescriptionPageTexts.h"
#include "printing/TaxOpisPrinting.h"
#include "platform/report/PdfPaintDevice.h"
#include "platform/report/ReportRenderer.h"
#include "printing/forms/TfrmReportTaxOpis.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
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

// The document of a prepared page made in memory, without the file's write and sync.
void BM_PdfBesideQtsPdfWriter(benchmark::State &state)
{
    DemoRecords &fixture = demo();
    if (!fixture.ready) {
        state.SkipWithError("no demo project");
        return;
    }
    TfrmReportTaxOpis form;
    PrepareTaxOpis(fixture.records[0], kTitle, false);
    qsizetype bytes = 0;
    measureBesideBaseline(
        state,
        [&] {
            QBuffer document;
            document.open(QIODevice::WriteOnly);
            {
                QPdfWriter writer(&document);
                writer.setResolution(1200);
                writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
                QPainter painter(&writer);
                for (const PreparedPage &page : form.prepared().pages())
                    drawReportPage(painter, page);
            }
            benchmark::DoNotOptimize(document.data().size());
        },
        [&] {
            PdfPaintDevice device(kA4WidthMm, kA4HeightMm);
            for (const PreparedPage &page : form.prepared().pages()) {
                QPainter painter(&device);
                drawReportPage(painter, page);
            }
            bytes = device.document(kTitle, QStringLiteral("QTA View")).size();
        });
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_PdfBesideQtsPdfWriter)->UseManualTime()->Unit(benchmark::kMillisecond);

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
