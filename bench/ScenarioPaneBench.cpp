// From the click on Go to the report table drawn, in the scenario pane of a window, for the
// typical household: uncached (the run itself, on its worker, then the rows into the table) and
// cached (an unchanged document answered from the earlier run's result).
// Targets: < 100 ms uncached, < 10 ms cached.
#include "PaneBenchFixture.h"
#include "tests/panes/HouseholdDocument.h"

#include "panes/ReportViewController.h"
#include "widgets/ReportView.h"

#include <QEventLoop>
#include <QMainWindow>
#include <QPushButton>

namespace {

struct Window : PaneBenchFixture
{
    Window()
    {
        document = savedAndReopened(QStringLiteral("Typical.cvl3"), [](CorvalenDocument &fresh) {
            HouseholdDocument::build(*fresh.managedObjectContext(), Clock::today());
        });
        pane = std::make_unique<ReportViewController>(*document);
        document->window()->setCentralWidget(pane->view());
        document->window()->resize(1100, 640);
        document->window()->show();
    }

    // One click to the table drawn; answers the rows shown.
    qsizetype clickToTable()
    {
        QEventLoop loop;
        QObject::connect(pane.get(), &ReportViewController::runFinished, &loop, &QEventLoop::quit);
        pane->goButton()->click();
        if (pane->isRunning())
            loop.exec();
        pane->reportView()->viewport()->repaint();
        return pane->visibleReportRows().size();
    }

    std::shared_ptr<CorvalenDocument> document;
    std::unique_ptr<ReportViewController> pane;
};

Window &window()
{
    static Window w;
    return w;
}

void BM_ClickToTableUncached(benchmark::State &state)
{
    Window &w = window();
    qsizetype rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.document->deleteCachedReports(true);
        state.ResumeTiming();
        rows = w.clickToTable();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ClickToTableUncached)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClickToTableCached(benchmark::State &state)
{
    Window &w = window();
    w.clickToTable(); // leaves this run's result in the cache
    qsizetype rows = 0;
    for (auto _ : state)
        rows = w.clickToTable();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ClickToTableCached)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runPaneBenchmarks(argc, argv);
}
