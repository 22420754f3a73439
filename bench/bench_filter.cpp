// The search on the 50,000-subcompartment demo project, as the user waits for it on the
// screen: the load of every record with the real progress window, the opening of the
// search form to its first paint, and the marker write-back at its closing, each beside
// a plain read of every data file in the same run; a search from the click to the
// painted result grid beside a repaint of the grid; and the predicate alone.

#include "BenchSupport.h"

#include "filter/FilterPredicate.h"
#include "filter/FilterStore.h"
#include "filter/forms/FilterResultModel.h"
#include "filter/forms/TfrmFilter.h"

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/record/CompartmentFiles.h"
#include "data/tools/DemoProject.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Project {
    QTemporaryDir dir;
    std::vector<std::string> paths;

    Project()
    {
        if (!writeDemoFixture(dir.path(), kMaxDemoSize))
            std::exit(1);
        for (const OtdelFileEntry &entry : listOtdelFiles(dir.path()))
            paths.push_back(entry.path.toStdString());
        appState().ProjectDir = dir.path();
        appState().ExeDir = QStringLiteral(QTA_PROGRAM_DIR);
    }
};

Project &project()
{
    static Project p;
    return p;
}

void plainReadEveryFile()
{
    std::vector<char> buffer;
    int64_t bytes = 0;
    for (const std::string &path : project().paths)
        bytes += readWholeFile(path, buffer);
    benchmark::DoNotOptimize(bytes);
}

void BM_LoadDataInWindowBesidePlainRead(benchmark::State &state)
{
    ProgressWindow window;
    TFilterStore store;
    measureBesideBaseline(state, plainReadEveryFile, [&] { LoadData(store, project().dir.path(), progressSink()); });
    if (store.FilterRecCount() != kMaxDemoSize)
        state.SkipWithError("records missing");
}

void BM_LoadDataSilentBesidePlainRead(benchmark::State &state)
{
    ProgressSink silent;
    TFilterStore store;
    measureBesideBaseline(state, plainReadEveryFile, [&] { LoadData(store, project().dir.path(), silent); });
    if (store.FilterRecCount() != kMaxDemoSize)
        state.SkipWithError("records missing");
}

// The form's first opening: built, shown, the project loaded under the progress window,
// the lists filled and the form painted; closed and deleted outside the timing.
void BM_FirstOpeningOfSearchFormBesidePlainRead(benchmark::State &state)
{
    ProgressWindow window;
    std::unique_ptr<TfrmFilter> form;
    bool painted = true;
    int loaded = kMaxDemoSize;
    measureBesideBaseline(
        state, plainReadEveryFile,
        [&] {
            form = std::make_unique<TfrmFilter>(&window.main);
            painted = runUntilPainted(form.get(), [&] { form->show(); }) && painted;
            loaded = std::min(loaded, filterStore().FilterRecCount());
        },
        [&] {
            form->reject();
            form.reset();
        });
    if (!painted || loaded != kMaxDemoSize)
        state.SkipWithError("the form was not painted with every record loaded");
}

// A later opening of the same form.
void BM_LaterOpeningOfSearchFormBesidePlainRead(benchmark::State &state)
{
    ProgressWindow window;
    TfrmFilter form(&window.main);
    runUntilPainted(&form, [&] { form.show(); });
    form.reject();
    bool painted = true;
    int loaded = kMaxDemoSize;
    measureBesideBaseline(
        state, plainReadEveryFile,
        [&] {
            painted = runUntilPainted(&form, [&] { form.show(); }) && painted;
            loaded = std::min(loaded, filterStore().FilterRecCount());
        },
        [&] { form.reject(); });
    if (!painted || loaded != kMaxDemoSize)
        state.SkipWithError("the form was not painted with every record loaded");
}

// A search from the click on "Търсене >>" to the painted result grid, beside a repaint of
// the grid alone. Criteria: 0 a species and an age (some thousands of hits), 1 an
// area of at least 0.1 ha (every subcompartment).
void BM_SearchClickToPaintedGrid(benchmark::State &state)
{
    ProgressWindow window;
    TfrmFilter form(&window.main);
    runUntilPainted(&form, [&] { form.show(); });
    if (state.range(0) == 0) {
        QComboBox *species = form.combo("cbDV");
        species->setCurrentIndex(species->findText(NameCodeToPrint(QStringLiteral("dv"), 1)));
        form.editAGE->setText(QStringLiteral("40"));
        form.cbAGETYPE->setCurrentIndex(1);
    } else {
        form.editAREA->setText(QStringLiteral("0") + QLocale::system().decimalPoint() + QStringLiteral("1"));
        form.cbAREATYPE->setCurrentIndex(1);
    }
    QWidget *grid = form.DBGridEhResult->viewport();
    bool painted = true;
    measureBesideBaseline(
        state, [&] { painted = runUntilPainted(grid, [&] { grid->update(); }) && painted; },
        [&] {
            painted = runUntilPainted(grid, [&] { QTest::mouseClick(form.btnSearch, Qt::LeftButton); }) && painted;
        },
        [&] {
            // The next search starts from an empty grid, as after "Изчисти".
            form.RxMemTable->clear();
            form.RxMemTable2->clear();
        });
    const TFilterStore &store = filterStore();
    int expected = 0;
    for (size_t i = 0; i < store.FilterRecs.size(); ++i)
        expected += yrdFilter(store.FilterRecs[i], store.FilterKlups[i], form.FilterCriteria);
    form.btnSearchClick();
    state.counters["hits"] = form.RxMemTable->rowCount();
    if (!painted || expected == 0 || form.RxMemTable->rowCount() != expected
        || (state.range(0) == 1 && expected != kMaxDemoSize))
        state.SkipWithError("the grid was not painted with every hit");
    form.reject();
}

// Closing the form after every marker changed: every data file takes its new markers.
// The store is loaded again between the runs, as the files changed under it.
void markerWriteBack(benchmark::State &state, ProgressSink &progress)
{
    TFilterStore &store = filterStore();
    ProgressSink silent;
    LoadData(store, project().dir.path(), silent);
    bool written = true;
    measureBesideBaseline(
        state, plainReadEveryFile,
        [&] {
            for (TPodotdelRec &record : store.FilterRecs)
                record.MARK = record.MARK ? 0 : 1;
            store.FilterMarkChanged = true;
            written = UpdateMarkerData(store, progress).messages.isEmpty() && written;
        },
        [&] { LoadData(store, project().dir.path(), silent); });
    if (!written)
        state.SkipWithError("markers not written");
}

void BM_MarkerWriteBackInWindowBesidePlainRead(benchmark::State &state)
{
    ProgressWindow window;
    markerWriteBack(state, progressSink());
}

void BM_MarkerWriteBackSilentBesidePlainRead(benchmark::State &state)
{
    ProgressSink silent;
    markerWriteBack(state, silent);
}

void BM_SearchFiveCriteria(benchmark::State &state)
{
    ProgressSink silent;
    static TFilterStore store;
    if (!store.FilterLoaded)
        LoadData(store, project().dir.path(), silent);
    TFilterCriteria criteria;
    criteria.AREA_MODE = 0;
    criteria.DRV = 1;               // white pine in some row
    criteria.AGE = 40;              // older than 40 years
    criteria.AGE_KIND = 1;
    criteria.NADM_VIS_FROM = 600;   // between 600 and 1400 m
    criteria.NADM_VIS_TO = 1400;
    criteria.NADM_VIS_KIND = 3;
    criteria.PREDN = {1};           // timber production among the purposes
    criteria.PREDN_COUNT = 1;
    criteria.SOB = 100;             // state forest
    PrepareFilterLookups(criteria);
    int64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (size_t i = 0; i < store.FilterRecs.size(); ++i)
            hits += yrdFilter(store.FilterRecs[i], store.FilterKlups[i], criteria);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = double(hits);
    state.SetItemsProcessed(state.iterations() * int64_t(store.FilterRecs.size()));
}

BENCHMARK(BM_LoadDataInWindowBesidePlainRead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDataSilentBesidePlainRead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstOpeningOfSearchFormBesidePlainRead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaterOpeningOfSearchFormBesidePlainRead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchClickToPaintedGrid)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkerWriteBackInWindowBesidePlainRead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkerWriteBackSilentBesidePlainRead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFiveCriteria)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv, [] { project(); });
}
