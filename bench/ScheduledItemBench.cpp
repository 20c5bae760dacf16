// The steps a simulation run takes on every event of a scheduled item, through the entity.
#include "foundation/ActionObject.h"
#include "foundation/DataModel.h"
#include "platform/store/ObjectContext.h"

#include <benchmark/benchmark.h>

namespace {

ActionObject *monthlyItem(ObjectContext &context, const QDate &from,
                          const QString &entity = DataModel::Expense)
{
    auto *item = dynamic_cast<ActionObject *>(context.insertNewObject(entity));
    item->setNextDate(from);
    item->setRepeatRule(RepeatRule::EveryMonth, true);
    // Comes after the date and the rule, so the run starts from a complete schedule.
    item->initializeForReportWithSortOrder(0);
    return item;
}

// Ten years of monthly events, then the same stretch again after a rollback (the chain reused).
void AdvanceAndReplay(benchmark::State &state)
{
    ObjectContext context(DataModel::foundation());
    ActionObject *item = monthlyItem(context, QDate(2026, 1, 15));
    for (auto _ : state) {
        // Starts every pass from the same state, whatever the pass before left behind.
        item->initializeForReportWithSortOrder(0);
        for (int month = 0; month < 120; ++month)
            item->advanceToNextDateWithOptions({});
        // Back to the first event's date, so the second 120 steps cover the same ten years as the
        // first.
        item->rollbackToBeforeDate(QDate(2026, 1, 15));
        for (int month = 0; month < 120; ++month)
            benchmark::DoNotOptimize(item->advanceToNextDateWithOptions({}));
    }
    // Two stretches of 120 months make 240 advances a pass.
    state.SetItemsProcessed(state.iterations() * 240);
}
BENCHMARK(AdvanceAndReplay);

void OrderOfSimultaneousEvents(benchmark::State &state)
{
    ObjectContext context(DataModel::foundation());
    QList<ActionObject *> items;
    for (const QString &entity :
         {DataModel::Debt, DataModel::Expense, DataModel::Transfer, DataModel::Income, DataModel::Account}) {
        // All five share one date, one rule and one sort order, so none of these can tell them
        // apart.
        items.append(monthlyItem(context, QDate(2026, 1, 15), entity));
    }
    for (auto _ : state) {
        // Sorts a copy, so each pass begins with the same unsorted order; sorting items itself
        // would hand later passes a sorted list.
        QList<ActionObject *> events = items;
        // std::sort wants a strict less-than, so the three-way result counts only when negative
        // and equal items answer false.
        std::sort(events.begin(), events.end(), [](const ActionObject *a, const ActionObject *b) {
            return a->sortForReportingPurposes(*b) < 0;
        });
        benchmark::DoNotOptimize(events);
    }
}
BENCHMARK(OrderOfSimultaneousEvents);

} // namespace

BENCHMARK_MAIN();
