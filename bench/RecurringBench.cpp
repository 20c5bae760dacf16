#include "finance/FinanceModel.h"
#include "finance/IncomeDateMapping.h"
#include "finance/ManagedAccountObject.h"
#include "finance/ManagedExpenseObject.h"
#include "finance/ManagedIncomeObject.h"
#include "finance/TransferRules.h"
#include "foundation/DataModel.h"
#include "foundation/repeat/RepeatRule.h"
#include "platform/Clock.h"
#include "platform/store/ObjectContext.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The expenses list of a large household: 150 items, a tenth of them daily.
struct ExpenseList
{
    ExpenseList() : context(std::make_unique<ObjectContext>(FinanceModel::model()))
    {
        Clock::setToday(QDate(2026, 3, 15));
        for (int i = 0; i < 150; ++i) {
            auto *item = dynamic_cast<ManagedExpenseObject *>(context->insertNewObject(DataModel::Expense));
            item->setOrder(i);
            RepeatRule rule = item->repeatRuleFields();
            rule.setNextDate(QDate(2026, 3, 1 + i % 28));
            rule.setRepeatRule(i % 10 == 0 ? RepeatRule::EveryDay : RepeatRule::EveryMonth, true);
            item->setRepeatRuleFields(rule);
            item->setAmount(Decimal(10 + i));
            items.append(item);
        }
    }
    ~ExpenseList() { Clock::resetToday(); }

    std::unique_ptr<ObjectContext> context;
    QList<ManagedExpenseObject *> items;
};

// What drawing the list's share column costs: every item's share of the whole kind.
void BM_SharesOfTheList(benchmark::State &state)
{
    ExpenseList list;
    for (auto _ : state)
        for (ManagedExpenseObject *item : list.items)
            benchmark::DoNotOptimize(item->percentageOfTotal());
}
BENCHMARK(BM_SharesOfTheList);

// Refreshing every upcoming amount, as after a load.
void BM_UpcomingAmounts(benchmark::State &state)
{
    ExpenseList list;
    for (auto _ : state)
        for (ManagedExpenseObject *item : list.items)
            benchmark::DoNotOptimize(item->amountUntil(QDate(2026, 4, 14)));
}
BENCHMARK(BM_UpcomingAmounts);

// The "Remaining this year" cell of a daily item, the longest walk an export makes.
void BM_RemainingThisYearOfADailyItem(benchmark::State &state)
{
    ExpenseList list;
    ManagedExpenseObject *daily = list.items.first();
    for (auto _ : state)
        benchmark::DoNotOptimize(daily->amountRemainingThisYear());
}
BENCHMARK(BM_RemainingThisYearOfADailyItem);

// A weekly expense over 10 or 50 years (first argument, in weeks), mapped to a monthly income or
// not (second argument), the income advancing alongside as in a run. Mapping must stay linear in
// the length of the run.
void BM_MappedOccurrencesOfAWeeklyExpense(benchmark::State &state)
{
    ExpenseList list;
    auto *account = dynamic_cast<ManagedAccountObject *>(list.context->insertNewObject(DataModel::Account));
    auto *income = dynamic_cast<ManagedIncomeObject *>(list.context->insertNewObject(DataModel::Income));
    RepeatRule monthly = income->repeatRuleFields();
    monthly.setNextDate(QDate(2026, 4, 1));
    monthly.setRepeatRule(RepeatRule::EveryMonth, true);
    income->setRepeatRuleFields(monthly);
    income->setAccount(account);
    ManagedExpenseObject *expense = list.items.at(1);
    expense->setPaymentSource(account);
    RepeatRule weekly = expense->repeatRuleFields();
    weekly.setNextDate(QDate(2026, 4, 3));
    weekly.setRepeatRule(RepeatRule::EveryWeek, true);
    const QVariantMap options{{IncomeDateMapping::MapEventDateToIncomeOption, state.range(1) != 0}};
    for (auto _ : state) {
        expense->setRepeatRuleFields(weekly);
        income->setRepeatRuleFields(monthly);
        income->initializeForReportWithSortOrder(0, options);
        expense->initializeForReportWithSortOrder(0, options);
        for (int week = 0; week < state.range(0); ++week) {
            const QDate next = expense->advanceToNextDateWithOptions(options);
            while (income->nextDate() <= next)
                income->advanceToNextDateWithOptions({});
        }
    }
}
BENCHMARK(BM_MappedOccurrencesOfAWeeklyExpense)
    ->Args({520, 1})
    ->Args({2600, 1})
    ->Args({2600, 0})
    ->Unit(benchmark::kMillisecond);

void BM_TransferRule(benchmark::State &state)
{
    const TransferRules::Balances day{Decimal(1000), Decimal(100), Decimal(200)};
    int rule = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TransferRules::outcome(rule, Decimal(300), day));
        rule = (rule + 1) % 8;
    }
}
BENCHMARK(BM_TransferRule);

} // namespace

BENCHMARK_MAIN();
