// PageDown through the 50,000-subcompartment demo project on the description form: each
// step reads the record it shows (opening the next compartment file at a compartment's
// end), shows it in every control and lets the form lay out and repaint, as the user
// sees it. Over the first fifth of the subcompartments once with the form alone, once
// with the project tables a shown record looks into (properties, old subcompartments,
// notes, land areas) open as with an open project; their first look-up indexes them.

#include "BenchSupport.h"

#include "core/app/AppState.h"
#include "core/land/LandAreas.h"
#include "core/project/NotesTable.h"
#include "data/tools/DemoProject.h"
#include "editor/forms/TfrmEdit.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString &demoFolder()
{
    static QTemporaryDir dir;
    static const QString folder = [] {
        const QString path = dir.filePath(QStringLiteral("demo"));
        if (!writeDemoFixture(path, kMaxDemoSize))
            qFatal("demo project not written");
        return path;
    }();
    return folder;
}

void pageDown(benchmark::State &state, bool projectTables)
{
    const QString folder = demoFolder();
    appState().ProjectDir = folder;
    appState().ExeDir = QStringLiteral(QTA_PROGRAM_DIR);
    appState().ReadOnlyMode = true;
    TfrmEdit form;
    if (projectTables &&
        (!form.OpenImotiTable(folder + QStringLiteral("/imoti.dbf")) ||
         !form.OpenPodotdTable(folder + QStringLiteral("/podotd.dbf")) || !OpenPodotdNotesTable(folder) ||
         !OpenZemTable(folder)))
        qFatal("demo project tables");
    form.show();
    QApplication::processEvents();
    for (auto _ : state) {
        form.FormKeyDown(Qt::Key_PageDown, Qt::NoModifier);
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
    form.CloseProjectTables();
    ClosePodotdNotesTable();
    CloseZemTable();
}

void BM_PageDownWithRepaint(benchmark::State &state)
{
    pageDown(state, false);
}
// A fifth of the demo's subcompartments, about 2,000 compartment files.
constexpr int kSteps = kMaxDemoSize / 5;
BENCHMARK(BM_PageDownWithRepaint)->Iterations(kSteps)->Unit(benchmark::kMillisecond);

void BM_PageDownWithProjectTablesAndRepaint(benchmark::State &state)
{
    pageDown(state, true);
}
BENCHMARK(BM_PageDownWithProjectTablesAndRepaint)->Iterations(kSteps)->Unit(benchmark::kMillisecond);


} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
