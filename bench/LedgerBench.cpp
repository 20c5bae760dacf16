/*
 * Measures how long an envelope takes to recompute its reconciliation summary from its
 * transactions, once over the whole ledger and once through the cleared-transactions filter. Each
 * benchmark fills its own account in memory before the timed loop and then repeats the same
 * recomputation on data that no longer changes. Nothing is saved and undo registration stays off
 * throughout.
 */
#include "finance/FinanceModel.h"
#include "finance/ManagedAccountObject.h"
#include "finance/ManagedBudgetObject.h"
#include "finance/ManagedExpenseObject.h"
#include "finance/ManagedIncomeObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/TransactionTypes.h"
#include "foundation/DataModel.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/Predicate.h"

#include <benchmark/benchmark.h>

namespace {

// One account whose primary budget holds a few years of daily ledger entries from a handful of
// creators, so the sort has ties to break on every key.
struct Ledger
{
    explicit Ledger(int count) : context(std::make_unique<ObjectContext>(FinanceModel::model()))
    {
        context->disableUndoRegistration();
        account = static_cast<ManagedAccountObject *>(context->insertNewObject(DataModel::Account));
        account->setName(QStringLiteral("Checking"));
        account->setDefaultOrder();
        budget = account->primaryBudget();
        // Starts with a null creator, so with three incomes and three expenses one entry in seven
        // has none.
        QList<ActionObject *> creators{nullptr};
        for (int i = 0; i < 3; ++i) {
            auto *income = static_cast<ActionObject *>(context->insertNewObject(DataModel::Income));
            income->setName(QStringLiteral("Income %1").arg(i));
            auto *expense = static_cast<ActionObject *>(context->insertNewObject(DataModel::Expense));
            expense->setName(QStringLiteral("Expense %1").arg(i));
            creators << income << expense;
        }
        // Stops a balance refresh for each added transaction. It is turned on again once the
        // ledger is full.
        budget->setCanRecalculateBalance(false);
        const QDate start(2023, 1, 1);
        for (int i = 0; i < count; ++i) {
            auto *t =
                static_cast<ManagedTransactionObject *>(context->insertNewObject(DataModel::Transaction));
            const bool in = i % 3 == 0;
            t->setType(in ? TransactionType::Deposit : TransactionType::Withdrawal);
            t->setAmount(Decimal(int64_t(100 + i % 997)) / Decimal(100));
            // Neighbours often share a day: entries 0 and 1 fall on the first, 2 and 3 on the
            // second. Name, order and creator repeat with periods of 50, 5 and 7, so ties on the
            // date get broken at different keys.
            t->setDate(start.addDays((i * 7) / 13));
            t->setCleared(i % 4 == 0 ? ClearedState::Cleared : ClearedState::NotCleared);
            t->setName(QStringLiteral("Entry %1").arg(i % 50));
            t->setOrder(i % 5);
            t->setCreator(creators[i % creators.size()]);
            budget->addTransactionsObject(t);
        }
        budget->setCanRecalculateBalance(true);
    }

    std::unique_ptr<ObjectContext> context;
    ManagedAccountObject *account = nullptr;
    ManagedBudgetObject *budget = nullptr;
};

void BM_EnvelopeSummaryRecompute(benchmark::State &state)
{
    Ledger ledger(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ledger.budget->updateUnfilteredReconciliationCache());
    // Counts transactions rather than calls, so the rates for 1,000 and 10,000 entries compare
    // directly: an equal rate means the cost grows in line with the size.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EnvelopeSummaryRecompute)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_EnvelopeFilteredSummaryRecompute(benchmark::State &state)
{
    Ledger ledger(int(state.range(0)));
    // Made once outside the loop, so building the filter isn't timed. It must outlive the loop
    // because its address is passed on.
    const Predicate cleared = ManagedPaymentSourceObject::clearedTransactionsPredicate();
    for (auto _ : state)
        benchmark::DoNotOptimize(ledger.budget->updateReconciliationCacheWithFilter(&cleared));
    // Counts the whole ledger, not just what the filter lets through: of 10,000 entries, 2,500
    // were set to Cleared.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EnvelopeFilteredSummaryRecompute)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
