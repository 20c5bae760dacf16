/*
 * Times debt plans run over a household built from stored objects. StoredHousehold fills a main
 * context once, and reportCopy then clones it and turns the clone into the plain values that
 * Report::runReport works on. Each run gets a copy of its own, made and released while the timer
 * is paused, so the figures cover the run and not its preparation. One group of benchmarks runs a
 * single plan on one thread and also weighs the rows it keeps; the last runs every plan at once on
 * separate threads. The clock is set to a fixed day before any household is built, because its
 * schedules and balances are dated from that day.
 */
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
#include "finance/plans/run/ValueHousehold.h"
#include "finance/plans/PlanCatalogue.h"
#include "finance/plans/Report.h"
#include "foundation/DataModel.h"
#include "foundation/repeat/RepeatRule.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <malloc.h>
#include <thread>

// Runs over stored objects: a household kept as a document keeps it (balances from its ledger),
// copied into a report context as the document copies it, and run there. Targets: >= 250,000
// events/s per core on the typical household; all 22 plans in parallel < 0.1 s wall; the cost of
// an event flat within 2x from 8 to 128 debts; <= 400 bytes a kept row. (The report copy of a
// large document is measured in StoreBench.)
namespace {

// Fixed, so schedules and results don't shift with the day the benchmark is run. It is also handed
// to Clock, which must agree with the dates built from it.
const QDate Today(2027, 1, 1);

// How many of each item build makes. Items are dealt out over the accounts by remainder, so there
// must be at least one account, and at least two as soon as there are transfers, whose target is
// picked from the accounts after the first.
struct Shape
{
    int accounts;
    int debts;
    int incomes;
    int expenses;
    int transfers;
    int transactions; // ledger entries besides the opening deposits
};

// Two accounts, 8 debts, 3 incomes, 25 expenses and 3 transfers. The closing zero leaves the
// ledger with just the opening deposit of each account.
constexpr Shape Typical{2, 8, 3, 25, 3, 0};

size_t heapInUse()
{
    // Adds the separately mapped blocks, which uordblks leaves out; a long row list may well be
    // one of them.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A document's main context with a household in it; each run takes a prepared copy.
class StoredHousehold
{
public:
    explicit StoredHousehold(const Shape &shape) : m_context(FinanceModel::model()), m_document(&m_context)
    {
        // The document is registered before build creates and fills the objects, so it can already
        // be found from their context.
        m_scope.registry.registerDocument(m_context, &m_document);
        build(shape);
    }
    // The body runs before the members are destroyed, so the context is still alive when it is
    // unregistered.
    ~StoredHousehold() { m_scope.registry.unregisterDocument(m_context); }

    // The household a document's run uses: the report copy's items taken into plain run values.
    std::unique_ptr<ValueHousehold> reportCopy()
    {
        auto copy = m_context.cloneForReport();
        // Registered before the items are prepared, so the copy is known to the registry by the
        // time prepForROC runs on them.
        m_scope.registry.registerReportObjectContext(*copy);
        // Only accounts and line items are prepared, and archived ones are left out.
        for (const QString &entity : {DataModel::Account, DataModel::LineItem})
            for (ManagedObject *object : copy->fetch(entity))
                if (auto *stored = dynamic_cast<ManagedCorvalenObject *>(object);
                    stored && !object->value(QStringLiteral("archived")).toBool())
                    stored->prepForROC();
        // ValueHousehold is given the context both as a plain pointer and as the owner, so the
        // copy goes with the values and is no longer held here.
        ObjectContext *raw = copy.get();
        return std::make_unique<ValueHousehold>(raw, std::move(copy));
    }

private:
    template <class T> T *insert(const QString &entity, const QString &name = {})
    {
        auto *object = dynamic_cast<T *>(m_context.insertNewObject(entity));
        // The default name is a null string, which leaves the name unset, as for rates; an empty
        // but non-null string would be set.
        if (!name.isNull())
            object->setName(name);
        return object;
    }

    static RepeatRule rule(const QDate &next, int standard = RepeatRule::EveryMonth)
    {
        RepeatRule rule;
        rule.nextDate = next;
        rule.repeatMultiplier = 1;
        rule.setRepeatRule(standard, true);
        return rule;
    }

    template <class T> static void schedule(T *item, const RepeatRule &repeat)
    {
        // The rule goes in before the item is initialized, so initialization sees the schedule it
        // is to start from.
        item->setRepeatRuleFields(repeat);
        item->initializeForReportWithSortOrder(-1);
    }

    ManagedTransactionObject *entry(ManagedBudgetObject *budget, TransactionType type, const Decimal &amount,
                                    const QDate &date)
    {
        auto *t = insert<ManagedTransactionObject>(DataModel::Transaction, QStringLiteral("Entry"));
        t->setType(type);
        t->setAmount(amount);
        t->setDate(date);
        budget->addTransactionsObject(t);
        return t;
    }

    ManagedAccountObject *account(int index, const Decimal &opening)
    {
        auto *account =
            insert<ManagedAccountObject>(DataModel::Account, QStringLiteral("Account %1").arg(index));
        account->setOrder(index);
        account->setLiquid(true);
        auto *budget =
            insert<ManagedBudgetObject>(DataModel::Budget, ManagedAccountObject::PrimaryBudgetName);
        budget->setPrimaryEnvelope(true);
        budget->setAccount(account);
        // Dated the day before Today, so the opening money is already in the ledger when the run
        // begins.
        entry(budget, TransactionType::Deposit, opening, Today.addDays(-1));
        // Kept in account order for build, which spreads further ledger entries over these
        // budgets.
        m_budgets << budget;
        return account;
    }

    void lineItem(ManagedDebtObject *debt, const QString &name, const Decimal &balance, const Decimal &apr,
                  const Decimal &share)
    {
        auto *item = insert<ManagedLineItem>(DataModel::LineItem, name);
        // Read before the item is added, so the first line of a debt gets order 0 and the second
        // gets 1.
        item->setOrder(int(debt->envelopes().size()));
        debt->addEnvelopesObject(item);
        auto *rate = insert<ManagedRateObject>(DataModel::Rate);
        item->addRatesObject(rate);
        // The rate starts a month before Today, on 1 December 2026, so it already applies on the
        // first day of the run. The minimum below does the same.
        rate->setStartDate(Today.addMonths(-1));
        rate->setApr(apr);
        auto *minimum = insert<ManagedRateObject>(DataModel::MinimumPayment);
        item->addMinimumFeesObject(minimum);
        minimum->setStartDate(Today.addMonths(-1));
        // A minimum payment is stored in the same class as a rate, so its share goes into the apr
        // field, next to a fixed monthly amount of 15.
        minimum->setApr(share);
        minimum->setMonthlyFee(Decimal(15));
        item->setAdjustingBalance(balance);
    }

    // Incomes scaled to the debts, so every size of household gets out of debt in a few years.
    void build(const Shape &shape)
    {
        QList<ManagedAccountObject *> accounts;
        for (int a = 0; a < shape.accounts; ++a)
            accounts << account(a, Decimal(2000 + 500 * a));
        // Deals items out in turn: with two accounts, even numbers go to the first and odd ones to
        // the second.
        const auto accountFor = [&](int i) { return accounts.at(i % accounts.size()); };
        for (int i = 0; i < shape.incomes; ++i) {
            auto *income = insert<ManagedIncomeObject>(DataModel::Income, QStringLiteral("Income %1").arg(i));
            schedule(income, rule(Today.addDays(i % 14)));
            income->moveToAccount(accountFor(i));
            // Income grows in line with the number of debts. With three incomes the divisor is 8 *
            // 3 / 3 + 1 = 9, so the first one pays 4800 * 8 / 9 = 4266.67 for 8 debts and 68266.67
            // for 128. The division inside the divisor is a whole-number one.
            income->setAmount((Decimal(2 * (2400 + 150 * (i % 4))) * Decimal(shape.debts) /
                               Decimal(8 * shape.incomes / 3 + 1))
                                  .roundedToCents());
        }
        for (int i = 0; i < shape.debts; ++i) {
            // Padded to three digits, so that names sort in number order as text: Debt 009 comes
            // before Debt 010.
            const QString name = QStringLiteral("Debt %1").arg(i, 3, 10, QLatin1Char('0'));
            auto *debt = insert<ManagedDebtObject>(DataModel::Debt, name);
            // The remainder takes only the values 0, 5, 10, 15 and 20, so all debts fall on five
            // days of the month and larger households have many payments on one day.
            schedule(debt, rule(Today.addDays(3 + (i * 5) % 25)));
            debt->setMinimumComposition(Composition::Sum);
            debt->setAccount(accountFor(i));
            debt->setOrder(i);
            // Balances and rates are scattered but repeatable: debt 1 owes 2233 at 11, while debt
            // 13 wraps past 9000 and owes 2029 at 7.
            lineItem(debt, name + QStringLiteral(" balance"), Decimal(1500 + (i * 733) % 9000),
                     Decimal(4 + (i * 7) % 22), Decimal(3));
            // Odd-numbered debts carry a second, smaller balance at a higher range of rates, so 8
            // debts make 12 line items.
            if (i % 2)
                lineItem(debt, name + QStringLiteral(" cash"), Decimal(300 + (i * 97) % 900),
                         Decimal(20 + i % 5), Decimal(3));
        }
        for (int i = 0; i < shape.expenses; ++i) {
            auto *expense = insert<ManagedExpenseObject>(
                DataModel::Expense, QStringLiteral("Expense %1").arg(i, 3, 10, QLatin1Char('0')));
            schedule(expense, rule(Today.addDays(1 + i % 27)));
            expense->setPaymentSource(accountFor(i));
            expense->setAmount(Decimal(20 + (i * 13) % 60));
        }
        for (int i = 0; i < shape.transfers; ++i) {
            auto *transfer =
                insert<ManagedTransferObject>(DataModel::Transfer, QStringLiteral("Transfer %1").arg(i));
            schedule(transfer, rule(Today.addDays(2 + i)));
            transfer->setFromAccount(accountFor(0));
            // Skips the first account, which is the source, so no transfer goes back to where it
            // came from. With two accounts every transfer goes to the second.
            transfer->setToAccount(accounts.at(1 + i % (accounts.size() - 1)));
            transfer->setAmount(Decimal(50));
        }
        // A ledger's history: small deposits and withdrawals over the past years.
        for (int i = 0; i < shape.transactions; ++i)
            entry(m_budgets.at(i % m_budgets.size()),
                  i % 2 ? TransactionType::Withdrawal : TransactionType::Deposit, Decimal(10 + i % 7),
                  Today.addDays(-2 - i % 3000));
    }

    // The order of these members matters: the context is destroyed after the document services
    // that point to it, and the registry after both.
    ScopedRegistry m_scope;
    ObjectContext m_context;
    FakeDocumentServices m_document;
    QList<ManagedBudgetObject *> m_budgets;
};

Shape withDebts(int debts)
{
    // Everything but the debts is held at the typical size, so a change in the cost of an event
    // comes from the debts and the income scaled to them.
    Shape shape = Typical;
    shape.debts = debts;
    shape.accounts = 2;
    shape.incomes = 3;
    shape.expenses = 25;
    return shape;
}

// One plan, one core: events a second, and what a kept row holds.
void runStored(benchmark::State &state, const Shape &shape, int plan)
{
    // Set before the household is built, since building already initializes the schedules.
    Clock::setToday(Today);
    StoredHousehold stored(shape);
    qint64 events = 0;
    qint64 rows = 0;
    double bytesPerRow = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<ValueHousehold> household = stored.reportCopy();
        state.ResumeTiming();
        // A clock of its own for the time per event: it covers just the run, in elapsed time,
        // while the events/s rate is worked out from the time the benchmark library keeps.
        const auto start = std::chrono::steady_clock::now();
        Report report;
        // The rows are held through a pointer so they can be freed on their own further down,
        // while the report and household are still alive.
        auto result = std::make_unique<ReportRows>(
            report.runReport(plan, {}, QDate(), nullptr, false, household.get()));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        // SkipWithError doesn't leave a range-based loop by itself, hence the break.
        if (report.reportError()) {
            state.SkipWithError(report.reportError().localizedDescription().toUtf8().constData());
            break;
        }
        // The drop in heap use when the rows alone are freed is what they held. Measuring the
        // growth during the run would also count whatever else it had allocated.
        const size_t withRows = heapInUse();
        rows = result->size();
        result.reset();
        const size_t after = heapInUse();
        // The sizes are unsigned, so a heap that didn't shrink is taken as 0 and not as a huge
        // wrapped number; without rows there is nothing to divide by.
        if (rows)
            bytesPerRow = double(withRows > after ? withRows - after : 0) / double(rows);
        events += report.eventCount();
        // Released here and not at the end of the pass, where the timer would be running again.
        household.reset();
        state.ResumeTiming();
    }
    state.counters["events/s"] = benchmark::Counter(double(events), benchmark::Counter::kIsRate);
    // The target of 250,000 events a second equals 4,000 ns an event. A run without events reports
    // 0 and avoids the division.
    state.counters["ns/event"] = events ? seconds * 1e9 / double(events) : 0;
    state.counters["rows"] = double(rows);
    state.counters["bytes/row"] = bytesPerRow;
}

void BM_StoredTypicalOnePlan(benchmark::State &state)
{
    runStored(state, Typical, int(state.range(0)));
}
BENCHMARK(BM_StoredTypicalOnePlan)->Arg(1)->Arg(4)->Arg(17)->Arg(21)->Unit(benchmark::kMillisecond);

// The cost of one event as the household grows: flat is the aim.
void BM_StoredCostPerEvent(benchmark::State &state)
{
    runStored(state, withDebts(int(state.range(0))), 1);
}
// A fixed two passes for each size, so the library doesn't search for a count of its own.
BENCHMARK(BM_StoredCostPerEvent)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond)->Iterations(2);

// Every plan at once, each in its own report copy on its own worker, as the graph pane runs them.
void BM_StoredAllPlansInParallel(benchmark::State &state)
{
    Clock::setToday(Today);
    StoredHousehold stored(Typical);
    int failures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Every plan has its own copy, made one after another before the timer starts, so the
        // workers share no household.
        std::vector<std::unique_ptr<ValueHousehold>> copies;
        for (int plan = 0; plan < PlanCatalogue::PlanCount; ++plan)
            copies.push_back(stored.reportCopy());
        // Each worker writes only its own element. Separate ints may be written at the same time
        // without a lock, which the packed bits of a vector<bool> would not allow.
        std::vector<int> failed(PlanCatalogue::PlanCount);
        state.ResumeTiming();
        std::vector<std::thread> workers;
        // The plan number is captured by value because the loop goes on changing it while earlier
        // workers run. Starting the threads is part of the measured time.
        for (int plan = 0; plan < PlanCatalogue::PlanCount; ++plan)
            workers.emplace_back([&, plan] {
                Report report;
                report.runReport(plan, {}, QDate(), nullptr, false, copies[size_t(plan)].get());
                failed[size_t(plan)] = report.reportError() ? 1 : 0;
            });
        // All workers are joined before the timer is paused, so the time runs to the end of the
        // slowest plan, and their results are read only after that.
        for (std::thread &worker : workers)
            worker.join();
        state.PauseTiming();
        // Adds up over all passes, so one plan that fails every time counts once for each pass.
        for (int f : failed)
            failures += f;
        copies.clear();
        state.ResumeTiming();
    }
    state.counters["failedPlans"] = failures;
}
// Real time is what counts here: the main thread mostly waits, so its processor time would leave
// out the work of the others.
BENCHMARK(BM_StoredAllPlansInParallel)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Created before the benchmarks run and kept until main returns, so the application object
    // exists for all of them.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
