/*
 * Measures how fast the planning engine runs on generated households and how much memory it takes.
 * A Shape gives the sizes, and makeHousehold turns it into accounts, incomes, debts, bills and
 * transfers by fixed arithmetic, so the same Shape yields the same household. From there
 * runOnePlan times one plan on a household it reuses and samples the heap around the release of
 * the rows, while allPlans gives each plan a household and a thread of its own. Both set the clock
 * to Today, the day from which schedules and end dates count.
 */
#include "tests/finance/plans/FakeHousehold.h"
#include "tests/foundation/FakeDocumentServices.h"

#include "finance/FinanceModel.h"
#include "finance/ManagedAccountObject.h"
#include "finance/ManagedBudgetObject.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedExpenseObject.h"
#include "finance/ManagedIncomeObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/ManagedRateObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/ManagedTransferObject.h"
#include "finance/TransactionTypes.h"
#include "finance/plans/PlanCatalogue.h"
#include "finance/plans/Report.h"
#include "foundation/DataModel.h"
#include "foundation/repeat/RepeatRule.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <thread>

// Households made by code, run through the engine with in-memory items, so the figures are the
// engine's own: the event loop, the debt step, row completion, recoveries and rollbacks. The
// same households as stored objects are measured in StoredPlanRunBench.
// Targets: >= 250,000 events/s per core; all 22 plans of the typical household < 0.25 s wall;
// <= 400 bytes a kept row on average.
namespace {

using namespace fake;

const QDate Today(2027, 1, 1);

struct Shape
{
    // At least one, since accountFor takes a remainder by this number, and at least two when there
    // are transfers.
    int accounts;
    int debts;
    int incomes;
    int expenses;
    // Counted within expenses, not on top of them: the first 5 of Large's 150 are daily.
    int dailyExpenses;
    int transfers;
    bool fiftyYears;
};

constexpr Shape Typical{2, 8, 3, 25, 0, 3, false};
constexpr Shape Large{5, 40, 10, 150, 5, 0, true};

// Salaries that more than cover the bills, debts of mixed rates and sizes, some with two line
// items, bills spread over the month.
std::unique_ptr<Household> makeHousehold(const Shape &shape)
{
    auto h = std::make_unique<Household>();
    QList<Account *> accounts;
    for (int a = 0; a < shape.accounts; ++a)
        accounts << h->addAccount(QStringLiteral("Account %1").arg(a), Decimal(2000 + 500 * a));
    const auto accountFor = [&](int i) { return accounts.at(i % accounts.size()); };
    for (int i = 0; i < shape.incomes; ++i) {
        // Pay grows with the debts and is split over the incomes; the divisor is whole-number
        // arithmetic, and the + 1 keeps it above zero. The first income of Typical gets 2400 * 8 /
        // 9 = 2133.33, that of Large 2400 * 40 / 27 = 3555.56.
        const Decimal pay =
            Decimal(2400 + 150 * (i % 4)) * Decimal(shape.debts) / Decimal(8 * shape.incomes / 3 + 1);
        h->add<Income>(QStringLiteral("Income %1").arg(i), accountFor(i),
                       Schedule(Today.addDays(i % 14), 0, 14), pay.roundedToCents());
    }
    for (int i = 0; i < shape.debts; ++i) {
        // Balances stay between 1500 and 10,499 and rates between 4 and 25. Debt 1, for example,
        // owes 2233 at 11 and is first due on 9 January.
        Debt *debt = h->addDebt(QStringLiteral("Debt %1").arg(i, 2, 10, QLatin1Char('0')), accountFor(i),
                                Today.addDays(3 + (i * 5) % 25), Decimal(1500 + (i * 733) % 9000),
                                Decimal(4 + (i * 7) % 22));
        if (i % 2)
            debt->addLineItem(QStringLiteral("Debt %1 cash").arg(i), Decimal(300 + (i * 97) % 900),
                              Decimal(20 + i % 5));
        debt->minimumShare = dec("0.03");
        if (i % 5 == 0)
            debt->limit = Decimal(15000);
    }
    for (int i = 0; i < shape.expenses; ++i) {
        const bool daily = i < shape.dailyExpenses;
        // Monthly bills start on the 2nd to the 28th of January, days that exist in every month.
        h->add<Expense>(QStringLiteral("Expense %1").arg(i, 3, 10, QLatin1Char('0')), accountFor(i),
                        daily ? Schedule(Today.addDays(1), 0, 1) : Schedule(Today.addDays(1 + i % 27), 1),
                        daily ? Decimal(4) : Decimal(20 + (i * 13) % 60));
    }
    for (int i = 0; i < shape.transfers; ++i)
        h->add<Transfer>(QStringLiteral("Transfer %1").arg(i), accountFor(0),
                         accounts.at(1 + i % (accounts.size() - 1)), Schedule(Today.addDays(2 + i), 1),
                         Decimal(50));
    return h;
}

QDate endDateFor(const Shape &shape)
{
    return shape.fiftyYears ? Today.addYears(50).addDays(-1) : QDate();
}

size_t heapInUse()
{
    // Large blocks (a long run's row list) are mapped, not taken from the arena.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Linux gives ru_maxrss in kilobytes. It is the high-water mark of the whole process, so a later
// benchmark reports at least the peak of the earlier ones.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void runOnePlan(benchmark::State &state, const Shape &shape, int plan)
{
    Clock::setToday(Today);
    auto household = makeHousehold(shape);
    qint64 events = 0;
    qint64 rows = 0;
    double bytesPerRow = 0;
    for (auto _ : state) {
        Report report;
        auto result = std::make_unique<ReportRows>(
            report.runReport(plan, {}, endDateFor(shape), nullptr, false, household.get()));
        // What the kept rows hold: the heap they give back when they go.
        const size_t withRows = heapInUse();
        const qsizetype kept = result->size();
        // The row count is read first because this frees the rows; the drop between the two heap
        // samples is what they held.
        result.reset();
        const size_t after = heapInUse();
        if (report.reportError())
            state.SkipWithError(report.reportError().localizedDescription().toUtf8().constData());
        events += report.eventCount();
        rows = kept;
        // The sizes are unsigned, so a heap that did not shrink counts as 0 instead of wrapping
        // round.
        if (rows)
            bytesPerRow = double(withRows > after ? withRows - after : 0) / double(rows);
    }
    // The rate is taken over CPU time here, as these benchmarks are registered without
    // UseRealTime, which makes it a figure per core.
    state.counters["events/s"] = benchmark::Counter(double(events), benchmark::Counter::kIsRate);
    state.counters["rows"] = double(rows);
    state.counters["bytes/row"] = bytesPerRow;
    state.counters["peakMB"] = peakMegabytes();
}

void BM_TypicalOnePlan(benchmark::State &state)
{
    runOnePlan(state, Typical, int(state.range(0)));
}
BENCHMARK(BM_TypicalOnePlan)->Arg(4)->Arg(17)->Arg(21)->Unit(benchmark::kMillisecond);

void BM_LargeOnePlan(benchmark::State &state)
{
    runOnePlan(state, Large, int(state.range(0)));
}
BENCHMARK(BM_LargeOnePlan)->Arg(4)->Arg(21)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every plan at once, one worker each, as the graph pane runs them.
void allPlans(benchmark::State &state, const Shape &shape)
{
    Clock::setToday(Today);
    qint64 events = 0;
    int failures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<Household>> households;
        // One household for each plan, so that no two workers share one, and built while the timer
        // is paused.
        for (int plan = 0; plan < PlanCatalogue::PlanCount; ++plan)
            households.push_back(makeHousehold(shape));
        std::vector<qint64> counts(PlanCatalogue::PlanCount);
        // Slots exist before any thread starts and each worker writes only its own, so no lock is
        // needed. The type is int because std::vector<bool> packs neighbours into shared words,
        // which would race.
        std::vector<int> failed(PlanCatalogue::PlanCount);
        state.ResumeTiming();
        std::vector<std::thread> workers;
        for (int plan = 0; plan < PlanCatalogue::PlanCount; ++plan)
            workers.emplace_back([&, plan] {
                Clock::setToday(Today);
                Report report;
                report.runReport(plan, {}, endDateFor(shape), nullptr, false, households[size_t(plan)].get());
                counts[size_t(plan)] = report.eventCount();
                failed[size_t(plan)] = report.reportError() ? 1 : 0;
            });
        for (std::thread &worker : workers)
            worker.join();
        for (int plan = 0; plan < PlanCatalogue::PlanCount; ++plan) {
            events += counts[size_t(plan)];
            failures += failed[size_t(plan)];
        }
    }
    state.counters["events/s"] = benchmark::Counter(double(events), benchmark::Counter::kIsRate);
    state.counters["failedPlans"] = failures;
    state.counters["peakMB"] = peakMegabytes();
}

void BM_TypicalAllPlans(benchmark::State &state)
{
    allPlans(state, Typical);
}
// The main thread mostly waits in join, so its CPU time would miss the workers' effort; wall time
// shows it.
BENCHMARK(BM_TypicalAllPlans)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LargeAllPlans(benchmark::State &state)
{
    allPlans(state, Large);
}
BENCHMARK(BM_LargeAllPlans)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
