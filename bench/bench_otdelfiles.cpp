// Reading every record of a project of 50,000 subcompartments through the compartment
// file routines, against one plain read per file of the same bytes.

#include "BenchSupport.h"

#include "core/record/CompartmentFiles.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kOtdels = 2500;
constexpr int kRecordsPerOtdel = 20; // 50,000 subcompartments

struct Project {
    QTemporaryDir dir;
    std::vector<std::string> paths;

    Project()
    {
        for (int otd = 1; otd <= kOtdels; ++otd) {
            QList<TPodotdelRec> records(kRecordsPerOtdel);
            for (int i = 0; i < kRecordsPerOtdel; ++i) {
                records[i].OTD = uint16_t(otd);
                records[i].POD = uint16_t(i + 1);
                records[i].AREA = otd + i;
            }
            const QString path = OtdelFilePath(dir.path(), otd);
            writeOtdelRecords(path, records);
            paths.push_back(path.toStdString());
        }
    }
};

Project &project()
{
    static Project p;
    return p;
}

void BM_ReadAllRecords(benchmark::State &state)
{
    const QString projectDir = project().dir.path();
    QList<TPodotdelRec> records;
    for (auto _ : state) {
        int64_t area = 0;
        int64_t count = 0;
        for (const OtdelFileEntry &entry : listOtdelFiles(projectDir)) {
            readOtdelRecords(entry.path, records);
            for (const TPodotdelRec &r : records)
                area += r.AREA;
            count += records.size();
        }
        benchmark::DoNotOptimize(area);
        if (count != int64_t(kOtdels) * kRecordsPerOtdel)
            state.SkipWithError("records missing");
    }
    state.SetItemsProcessed(state.iterations() * kOtdels * kRecordsPerOtdel);
}

void BM_PlainReadPerFile(benchmark::State &state)
{
    const std::vector<std::string> &paths = project().paths;
    std::vector<char> buffer;
    for (auto _ : state) {
        int64_t area = 0;
        int64_t bytes = 0;
        for (const std::string &path : paths) {
            const long long got = readWholeFile(path, buffer);
            for (long long offset = 6; offset + 4 <= got; offset += kPodotdelRecSize) {
                int32_t value;
                std::memcpy(&value, buffer.data() + offset, 4);
                area += value;
            }
            bytes += got;
        }
        benchmark::DoNotOptimize(area);
        if (bytes != int64_t(kOtdels) * kRecordsPerOtdel * kPodotdelRecSize)
            state.SkipWithError("bytes missing");
    }
    state.SetItemsProcessed(state.iterations() * kOtdels * kRecordsPerOtdel);
}

BENCHMARK(BM_ReadAllRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadPerFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv, [] { project(); });
}
