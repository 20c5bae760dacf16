#include "tests/panes/HouseholdDocument.h"

#include "document/CachedReports.h"
#include "document/CorvalenDelegate.h"
#include "document/CorvalenDocument.h"
#include "finance/plans/PlanCatalogue.h"
#include "finance/plans/Report.h"
#include "panes/graph/GraphRun.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

// The graph pane's run of all 22 plans of the typical household, as the pane makes it: one scratch
// copy of the document per plan, the plans spread over a pool of threads, the chart built and
// rendered at the end. Compare the wall time at 1 thread with the others for the speed-up.
// Target: under 0.25 s wall on all cores, more than 4 times faster than on one.
namespace {

std::shared_ptr<CorvalenDocument> typicalHousehold()
{
    static std::shared_ptr<CorvalenDocument> document = [] {
        Error error;
        auto made = CorvalenDocument::newDocument(&error);
        HouseholdDocument::build(*made->managedObjectContext(), Clock::today());
        return made;
    }();
    return document;
}

void BM_GraphPaneAllPlans(benchmark::State &state)
{
    const int threads = state.range(0) > 0 ? int(state.range(0)) : QThread::idealThreadCount();
    std::shared_ptr<CorvalenDocument> document = typicalHousehold();
    QList<int> plans;
    for (int plan = 0; plan < PlanCatalogue::PlanCount; ++plan)
        plans.append(plan);
    for (auto _ : state) {
        GraphRun run({GraphRun::Interest, plans, QDate(), QSize(800, 500), threads},
                     [&](Report &report, int) { report.setDocument(document.get()); });
        run.setMainContext(document->managedObjectContext());
        const GraphRun::Result result = run.run();
        if (result.runs.size() != PlanCatalogue::PlanCount)
            state.SkipWithError("a plan did not run");
        benchmark::DoNotOptimize(result.image.constBits());
    }
    state.counters["threads"] = threads;
}
BENCHMARK(BM_GraphPaneAllPlans)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QStandardPaths::setTestModeEnabled(true);
    UserDefaults::useFile(dir.filePath(QStringLiteral("settings.ini")));
    CorvalenDelegate::registerDefaults();
    CachedReports::setFolder(dir.filePath(QStringLiteral("cache")));
    Clock::setToday(QDate(2027, 1, 1));
    CorvalenDelegate delegate;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
