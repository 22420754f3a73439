// Showing a record on the description form: record to every control, as each page move
// does, over the records of the demo project.

#include "BenchSupport.h"

#include "core/app/AppState.h"
#include "core/record/CompartmentFiles.h"
#include "editor/forms/TfrmEdit.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_ShowRecord(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("demo"));
    if (!writeDemoFixture(folder, 2000))
        qFatal("demo project not written");
    QList<TPodotdelRec> records;
    for (const OtdelFileEntry &entry : listOtdelFiles(folder)) {
        QList<TPodotdelRec> file;
        readOtdelRecords(entry.path, file);
        records += file;
    }
    appState().ProjectDir = folder;
    appState().ExeDir = QStringLiteral(QTA_PROGRAM_DIR);
    appState().ReadOnlyMode = true;
    TfrmEdit form;
    form.show();
    qsizetype i = 0;
    for (auto _ : state) {
        form.CurrentPodotdel = records[i++ % records.size()];
        form.RecordToForm();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShowRecord)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
