/*
 * Times the two questions a payoff run puts to a debt on a due date: its minimum payment, and its
 * interest and fees. Both benchmarks build the same card in a context registered as a report
 * context, outside the timed loop, and then ask about one fixed date again and again. The card
 * publishes its own registry as the shared one for as long as it lives, so two cards must not
 * exist at the same time.
 */
#include "finance/FinanceModel.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/ManagedRateObject.h"
#include "foundation/ContextRegistry.h"
#include "foundation/DataModel.h"
#include "foundation/repeat/RepeatRule.h"
#include "platform/store/ObjectContext.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QDate Due{2026, 4, 1};

// A card as a run sees it: three line items with a rate and a minimum each, in a report context.
struct RunCard
{
    RunCard() : context(std::make_unique<ObjectContext>(FinanceModel::model()))
    {
        ApplicationServices::setShared(&registry);
        registry.registerReportObjectContext(*context);
        debt = dynamic_cast<ManagedDebtObject *>(context->insertNewObject(DataModel::Debt));
        // The rule is a copy, so the changes reach the debt only through setRepeatRuleFields
        // below.
        RepeatRule rule = debt->repeatRuleFields();
        rule.setNextDate(Due);
        rule.setRepeatRule(RepeatRule::EveryMonth, true);
        debt->setRepeatRuleFields(rule);
        debt->setMinimumComposition(Composition::Sum);
        debt->setEnvelopeOrder(4);
        const char *balances[] = {"1234.56", "5000", "87.10"};
        for (int i = 0; i < 3; ++i) {
            auto *item = dynamic_cast<ManagedLineItem *>(context->insertNewObject(DataModel::LineItem));
            item->setOrder(i);
            debt->addEnvelopesObject(item);
            addPeriod(item, DataModel::Rate, "19.99", "0");
            addPeriod(item, DataModel::MinimumPayment, "2", "25");
            // The balance is set after this call, so nothing the call does to it can replace the
            // test value. The three balances add up to 6,321.66.
            item->initializeForReportWithSortOrder(0);
            item->setBalance(Decimal::parse(QString::fromLatin1(balances[i])));
        }
    }
    // Runs before the members are destroyed, so the shared pointer is cleared while the registry
    // it points to still exists.
    ~RunCard() { ApplicationServices::setShared(nullptr); }

    // Rates and minimum payments share one class and differ in the entity and in the relationship
    // they join. An entity other than Rate is filed as a minimum payment.
    void addPeriod(ManagedLineItem *item, const QString &entity, const char *apr, const char *fixed)
    {
        auto *period = dynamic_cast<ManagedRateObject *>(context->insertNewObject(entity));
        if (entity == DataModel::Rate)
            item->addRatesObject(period);
        else
            item->addMinimumFeesObject(period);
        // Starts on the very date the benchmarks ask about, so the period has begun by then.
        period->setStartDate(Due);
        period->setApr(Decimal::parse(QString::fromLatin1(apr)));
        period->setMonthlyFee(Decimal::parse(QString::fromLatin1(fixed)));
        period->setComposition(2);
    }

    // Declared before the context, so it is destroyed after it.
    ContextRegistry registry;
    std::unique_ptr<ObjectContext> context;
    ManagedDebtObject *debt = nullptr;
};

void BM_DebtMinimumPayment(benchmark::State &state)
{
    RunCard card;
    for (auto _ : state)
        benchmark::DoNotOptimize(card.debt->minimumFeeOnDate(Due));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DebtMinimumPayment);

void BM_DebtInterestDictionary(benchmark::State &state)
{
    RunCard card;
    for (auto _ : state)
        benchmark::DoNotOptimize(card.debt->interestAndFeeDictionaryOnDate(Due));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DebtInterestDictionary);

} // namespace

BENCHMARK_MAIN();
