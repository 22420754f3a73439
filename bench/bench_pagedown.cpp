// PageDown through the 50,000-subcompartment demo project on the description form, from
// the key event to the painted form: each step reads the record it shows (opening the
// next compartment file at a compartment's end), shows it in every control and paints
// what changed, as the user sees it; beside a repaint of one field. Once with the form
// alone, once with the project tables a shown record looks into (properties, old
// subcompartments, notes, land areas) open as with an open project; their first look-up
// indexes them. And with another program writing the notes table all the while; and the
// form's first opening over the project's tables.

#include "BenchSupport.h"
#include "NotesWriter.h"
#include "PageDownSteps.h"

#include "core/app/AppState.h"
#include "core/land/LandAreas.h"
#include "core/project/NotesTable.h"
#include "data/tools/DemoProject.h"
#include "editor/forms/TfrmEdit.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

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

void pageDown(benchmark::State &state, bool projectTables, bool writer = false)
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
    std::unique_ptr<NotesWriter> notesWriter;
    if (writer)
        notesWriter = std::make_unique<NotesWriter>(folder, std::chrono::milliseconds(5));
    if (showAsActiveWindow(form))
        measurePageDowns(state, form);
    else
        state.SkipWithError("the description form was not shown on the screen as the active window");
    notesWriter.reset();
    form.CloseProjectTables();
    ClosePodotdNotesTable();
    CloseZemTable();
}

// The key to the painted form beside a repaint of one field; a fiftieth of the demo's
// subcompartments, some hundred compartment files.
constexpr int kSteps = kMaxDemoSize / 50;

void BM_PageDownToPaint(benchmark::State &state)
{
    pageDown(state, false);
}
BENCHMARK(BM_PageDownToPaint)->Iterations(kSteps)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PageDownWithProjectTablesToPaint(benchmark::State &state)
{
    pageDown(state, true);
}
BENCHMARK(BM_PageDownWithProjectTablesToPaint)->Iterations(kSteps)->UseManualTime()->Unit(benchmark::kMillisecond);

// 100 steps while another program writes the notes table every 5 ms.
void BM_PageDownWithProjectTablesBesideANotesWriterToPaint(benchmark::State &state)
{
    pageDown(state, true, true);
}
BENCHMARK(BM_PageDownWithProjectTablesBesideANotesWriterToPaint)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The form's first opening with an open project: the tables a shown record looks into
// opened, the form built, shown with the first subcompartment and painted; closed and
// deleted outside the timing.
void BM_FirstOpeningOfDescriptionForm(benchmark::State &state)
{
    const QString folder = demoFolder();
    appState().ProjectDir = folder;
    appState().ExeDir = QStringLiteral(QTA_PROGRAM_DIR);
    appState().ReadOnlyMode = true;
    bool opened = true;
    for (auto _ : state) {
        auto form = std::make_unique<TfrmEdit>();
        opened = form->OpenImotiTable(folder + QStringLiteral("/imoti.dbf"))
            && form->OpenPodotdTable(folder + QStringLiteral("/podotd.dbf")) && OpenPodotdNotesTable(folder)
            && OpenZemTable(folder) && opened;
        opened = runUntilPainted(form.get(), [&form] { form->show(); }) && opened;
        state.PauseTiming();
        form->CloseProjectTables();
        ClosePodotdNotesTable();
        CloseZemTable();
        form.reset();
        state.ResumeTiming();
    }
    if (!opened)
        state.SkipWithError("the tables were not opened or the form not painted");
}
BENCHMARK(BM_FirstOpeningOfDescriptionForm)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
