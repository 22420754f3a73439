// Reading every record of the 50,000-subcompartment demo project (its own layout of
// files, about five records each) through the compartment file reader, beside one plain
// read per file of the same bytes in the same run.

#include "BenchSupport.h"

#include "core/record/CompartmentFiles.h"
#include "data/tools/DemoProject.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Project {
    QTemporaryDir dir;
    QList<OtdelFileEntry> files;
    std::vector<std::string> paths;

    Project()
    {
        if (!writeDemoFixture(dir.path(), kMaxDemoSize))
            std::exit(1);
        files = listOtdelFiles(dir.path());
        for (const OtdelFileEntry &entry : std::as_const(files))
            paths.push_back(entry.path.toStdString());
    }
};

Project &project()
{
    static Project p;
    return p;
}

int64_t plainReadEveryFile()
{
    std::vector<char> buffer;
    int64_t bytes = 0;
    for (const std::string &path : project().paths)
        bytes += readWholeFile(path, buffer);
    benchmark::DoNotOptimize(bytes);
    return bytes;
}

// The reader over every data file, its records summed as a loop over them would.
void BM_ReadOtdelFilesBesidePlainRead(benchmark::State &state)
{
    int64_t count = 0;
    QList<TPodotdelRec> records;
    measureBesideBaseline(state, [] { plainReadEveryFile(); },
                          [&] {
                              count = 0;
                              int64_t area = 0;
                              for (const OtdelFileEntry &entry : std::as_const(project().files)) {
                                  readOtdelRecords(entry.path, records);
                                  for (const TPodotdelRec &r : std::as_const(records))
                                      area += r.AREA;
                                  count += records.size();
                              }
                              benchmark::DoNotOptimize(area);
                          });
    if (count != kMaxDemoSize)
        state.SkipWithError("records missing");
    state.SetItemsProcessed(state.iterations() * kMaxDemoSize);
}

// The same with the listing of the compartment folders that every loop starts with.
void BM_ListAndReadOtdelFilesBesidePlainRead(benchmark::State &state)
{
    const QString projectDir = project().dir.path();
    int64_t count = 0;
    QList<TPodotdelRec> records;
    measureBesideBaseline(state, [] { plainReadEveryFile(); },
                          [&] {
                              count = 0;
                              for (const OtdelFileEntry &entry : listOtdelFiles(projectDir)) {
                                  readOtdelRecords(entry.path, records);
                                  count += records.size();
                              }
                          });
    if (count != kMaxDemoSize)
        state.SkipWithError("records missing");
    state.SetItemsProcessed(state.iterations() * kMaxDemoSize);
}

BENCHMARK(BM_ReadOtdelFilesBesidePlainRead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListAndReadOtdelFilesBesidePlainRead)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv, [] { project(); });
}
