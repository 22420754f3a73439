// The one-page taxation description: filling the page from a record of the demo project,
// and laying it out and writing it as PDF, the work of one page of a compartment export.

#include "core/land/LandAreas.h"
#include "core/nomenclature/AssortmentPercents.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/LetterCodes.h"
#include "core/record/SubcompartmentNames.h"
#include "data/tools/DemoProject.h"
#include "printing/DescriptionPageTexts.h"
#include "printing/TaxOpisPrinting.h"
#include "printing/forms/TfrmReportTaxOpis.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const QString kTitle = QStringLiteral("Демонстрационно ДГС 2026");

struct DemoRecords {
    QTemporaryDir dir;
    QList<TPodotdelRec> records;
    bool ready = false;

    DemoRecords()
    {
        const QString program = QStringLiteral(QTA_PROGRAM_DIR);
        BuildPodotdelNames();
        InitLetterCodes();
        if (!LoadNames(program) || !LoadNaturaZones(program) || !LoadProSites(program) || !LoadEkatte(program))
            return;
        const QString folder = dir.filePath(QStringLiteral("demo"));
        QString error;
        if (!writeDemoProject({folder, 1, 300}, program, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return;
        }
        LoadSortTable(folder);
        OpenZemTable(folder);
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
