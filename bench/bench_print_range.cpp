// Printing a range of about 1,000 subcompartments of the demo project through the batch
// print dialog: each description filled, laid out and drawn, to a sink in place of the
// printer. Reports pages per second.

#include "BenchSupport.h"

#include "core/app/UserMessages.h"
#include "core/record/CompartmentFiles.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/ReportRenderer.h"
#include "printing/PrintDrivers.h"
#include "printing/forms/TfrmPrintTaxOpisDialog.h"
#include "printing/forms/TfrmReportPredList.h"
#include "printing/forms/TfrmReportTaxOpis.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSubcompartments = 1000;

// Draws every page as a printer would, onto an A4 image of screen resolution.
class RenderingSink : public PageSink {
public:
    bool printJob(const PreparedReport &pages, const QString &) override
    {
        for (const PreparedPage &page : pages.pages()) {
            image.fill(Qt::white);
            QPainter painter(&image);
            drawReportPage(painter, page);
            ++printed;
        }
        return true;
    }
    void preview(const PreparedReport &, const QString &) override {}
    void setDuplex(bool) override {}

    QImage image = [] {
        QImage a4(794, 1123, QImage::Format_RGB32);
        a4.setDotsPerMeterX(3780);
        a4.setDotsPerMeterY(3780);
        return a4;
    }();
    qint64 printed = 0;
};

void BM_PrintRangeToPageSink(benchmark::State &state)
{
    static OpenedDemoProject demo(kSubcompartments);
    if (!demo.ready) {
        state.SkipWithError("no demo project");
        return;
    }
    TfrmReportTaxOpis taxOpis;
    TfrmReportPredList predList;
    TfrmPrintTaxOpisDialog dialog;
    RenderingSink sink;
    setPageSink(&sink);
    recordedMessages().answer = UserMessages::Answer::Ok;
    dialog.EditOtOtd->setText(QString::number(GetFirstOtdel(demo.folder)));
    dialog.EditDoOtd->setText(QString::number(GetLastOtdel(demo.folder)));
    for (auto _ : state) {
        recordedMessages().clear();
        dialog.btnPrint->click();
    }
    setPageSink(nullptr);
    state.counters["pages"] = benchmark::Counter(double(sink.printed) / double(state.iterations()));
    state.counters["pages/s"] = benchmark::Counter(double(sink.printed), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrintRangeToPageSink)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
