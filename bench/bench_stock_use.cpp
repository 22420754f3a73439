// Recomputing the growing stock and the use of every record of the 50,000-subcompartment
// demo project, with small sample taxation tables, as a batch run over a project does.

#include "BenchSupport.h"

#include "composition/GrowingStock.h"
#include "composition/Stand.h"
#include "core/record/CompartmentFiles.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/taxation/TaxTables.h"
#include "data/tools/DemoProject.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// A volume table row for every sample species: stock rising with the height.
void loadSampleVolumeTable()
{
    // The five leading columns identify the row; height columns 30 through 400 follow, so every
    // row holds 5 + 371 fields.
    QStringList fields = {u"DV"_s, u"CODE"_s, u"LINK"_s, u"PROIZHOD"_s, u"VID_GORI"_s};
    for (int h = 30; h <= 400; ++h)
        fields.append(QString::number(h));
    VolumeTable = TaxTable(fields);
    for (const TNameRec &rec : NameRecs) {
        // Only nomenclature records of type "dv" get a row; all others are skipped.
        if (rec.TIP != u"dv"_s)
            continue;
        QStringList row = {rec.EKRAN, QString::number(rec.CODE), u"-"_s, u"1234"_s, u"0"_s};
        for (int h = 30; h <= 400; ++h)
            row.append(QString::number(h * 3 / 2 + rec.CODE % 7));
        VolumeTable.appendRow(row);
    }
}

struct Project {
    QTemporaryDir dir;
    QList<TPodotdelRec> records;

    Project()
    {
        const QString folder = dir.filePath(u"demo"_s);
        if (!writeDemoFixture(folder, kMaxDemoSize))
            qFatal("demo project not written");
        QList<TPodotdelRec> file;
        for (const OtdelFileEntry &entry : listOtdelFiles(folder)) {
            readOtdelRecords(entry.path, file);
            records += file;
        }
        loadSampleVolumeTable();
    }
};

Project &project()
{
    // Built once, on first use; main calls project() before the benchmarks run, so writing the
    // fixture is never timed.
    static Project p;
    return p;
}

void BM_RecalcStockAndUse(benchmark::State &state)
{
    const QList<TPodotdelRec> &records = project().records;
    // The passes change a copy, leaving the shared records as read; the same copy is recomputed in
    // every iteration.
    QList<TPodotdelRec> work = records;
    int64_t lastStock = 0;
    for (auto _ : state) {
        // A fresh cache in every iteration, so no pass reuses names cached by an earlier one.
        NameTextCache names;
        int64_t stock = 0;
        for (TPodotdelRec &record : work) {
            Stand stand = standFromRecord(record, &names);
            RecalcStock(stand);
            storeStandInRecord(stand, record);
            stock += stand.totals.zapas;
        }
        benchmark::DoNotOptimize(stock);
        lastStock = stock;
    }
    // A zero total after the last pass means no stock was worked out, which is reported as an
    // error.
    if (lastStock == 0)
        state.SkipWithError("no stock was worked out");
    // Items are records, so the reported rate is records per second.
    state.SetItemsProcessed(state.iterations() * records.size());
    state.counters["records"] = double(records.size());
}

BENCHMARK(BM_RecalcStockAndUse)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv, [] { project(); });
}
