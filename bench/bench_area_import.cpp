// The load of a 20 MB area list ("Площи", a CSV file of short lines) into the project's
// staging table, with the real progress window on screen, beside reading the same file
// and cutting it into lines and fields with QByteArray::split in the same run. The load
// is to take at most 10 times as long, and to have loaded every line of the file.

#include "BenchSupport.h"

#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "datamanager/AreaImport.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr qint64 kFileBytes = 20 * 1024 * 1024;

struct AreaList {
    // Beside the build, on the disk the projects are on.
    QTemporaryDir dir{QStringLiteral("bench-area-import-XXXXXX")};
    QString path;
    int lines = 0;

    AreaList()
    {
        if (!dir.isValid())
            std::exit(1);
        // Compartments and subcompartment names as a large project has them, areas with
        // one decimal in either separator.
        const QStringList names = {QStringLiteral("а"),  QStringLiteral("б"),  QStringLiteral("в"),
                                   QStringLiteral("г"),  QStringLiteral("д"),  QStringLiteral("е"),
                                   QStringLiteral("ж"),  QStringLiteral("з"),  QStringLiteral("и"),
                                   QStringLiteral("к"),  QStringLiteral("1"),  QStringLiteral("а1"),
                                   QStringLiteral("б2"), QStringLiteral("м"),  QStringLiteral("н")};
        QByteArray bytes = codepage::encodeWin1251(QStringLiteral("ОТДЕЛ;ПОДОТДЕЛ;ПЛОЩ\r\n"));
        bytes.reserve(kFileBytes + 64);
        while (bytes.size() < kFileBytes) {
            const int n = lines++;
            bytes += QByteArray::number(n % 9999 + 1) + ';' + codepage::encodeWin1251(names[n % names.size()]) + ';'
                     + QByteArray::number(n % 400 / 10 + 1) + (n % 2 ? ',' : '.') + QByteArray::number(n % 10) + "\r\n";
        }
        path = dir.filePath(QStringLiteral("plosti.csv"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::exit(1);
    }
};

AreaList &areaList()
{
    static AreaList list;
    return list;
}

// What any reading of the list must do at least: the file read, cut into lines and
// each line into its fields.
void readAndSplit()
{
    QFile file(areaList().path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    qsizetype fields = 0;
    for (const QByteArray &line : file.readAll().split('\n'))
        fields += line.split(';').size();
    benchmark::DoNotOptimize(fields);
}

void BM_AreaListLoadBesideSplit(benchmark::State &state)
{
    ProgressWindow window;
    recordedMessages().answer = UserMessages::Answer::Ok;
    DbfTable table;
    AreaLoadResult result;
    measureBesideBaseline(state, readAndSplit, [&] {
        result = LoadAreaCSV(table, areaList().dir.path(), areaList().path);
    });
    const int rows = table.rowCount();
    state.counters["lines"] = areaList().lines;
    state.counters["rows"] = rows;
    // The figures stand in the output also when a check below fails.
    std::fprintf(stderr, "%d lines, %d rows, ratio (wall) %.2f, ratio (cpu) %.2f\n", areaList().lines, rows,
                 state.counters["ratio_wall"].value, state.counters["ratio_cpu"].value);
    if (!result.loaded || rows != areaList().lines || !recordedMessages().entries.isEmpty()) {
        state.SkipWithError("the load did not take every line of the list");
        return;
    }
    if (state.counters["ratio_wall"].value > 10)
        state.SkipWithError("the load takes over 10 times the reading and splitting of the list");
}
BENCHMARK(BM_AreaListLoadBesideSplit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv, [] { areaList(); });
}
