// PageDown through every subcompartment of the 50,000-subcompartment demo project on the
// description form: each step reads the record it shows (opening the next compartment
// file at a compartment's end) and shows it in every control.

#include "core/app/AppState.h"
#include "core/land/LandAreas.h"
#include "core/project/NotesTable.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/record/SubcompartmentNames.h"
#include "data/tools/DemoProject.h"
#include "editor/forms/TfrmEdit.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_PageDown(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("demo"));
    QString error;
    if (!BuildPodotdelNames() || !LoadNames(QStringLiteral(QTA_PROGRAM_DIR)) ||
        !writeDemoProject({folder, 1, kMaxDemoSize}, QStringLiteral(QTA_PROGRAM_DIR), error))
        qFatal("demo project: %s", qPrintable(error));
    appState().ProjectDir = folder;
    appState().ExeDir = QStringLiteral(QTA_PROGRAM_DIR);
    appState().ReadOnlyMode = true;
    // The tables a shown record looks into, open as with an open project.
    TfrmEdit form;
    if (!form.OpenImotiTable(folder + QStringLiteral("/imoti.dbf")) ||
        !form.OpenPodotdTable(folder + QStringLiteral("/podotd.dbf")) || !OpenPodotdNotesTable(folder) ||
        !OpenZemTable(folder))
        qFatal("demo project tables");
    form.show();
    for (auto _ : state)
        form.FormKeyDown(Qt::Key_PageDown, Qt::NoModifier);
    state.SetItemsProcessed(state.iterations());
}
// One step per subcompartment of the demo.
BENCHMARK(BM_PageDown)->Iterations(kMaxDemoSize)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
