// The ledger pane of a large document: the demo household with 50,000 ledger entries spread
// over its budgets and line items across five years, and a saved payment plan. Showing the pane
// (outline, both lists, funds check, chart and totals), applying a search typed into its field,
// and applying one planned transaction.
// Targets: < 200 ms, < 50 ms, < 10 ms.
#include "PaneBenchFixture.h"

#include "document/DemoHousehold.h"
#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/TransactionTypes.h"
#include "finance/plans/CompactRowSeries.h"
#include "finance/plans/PlanSaver.h"
#include "finance/plans/PlanSaverStoredObjects.h"
#include "finance/plans/Report.h"
#include "foundation/ActionObject.h"
#include "foundation/DataModel.h"
#include "panes/ledger/LedgerViewController.h"
#include "panes/ledger/TransactionArrayController.h"
#include "platform/UndoManager.h"
#include "platform/store/ObjectContext.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

namespace {

constexpr int TransactionCount = 50000;

// Needs the demo household in the context already: entries are dealt in turn to the budgets
// fetched here, and with none the remainder by envelopes.size() would divide by zero.
void fillLedger(ObjectContext &context, const QDate &today)
{
    QList<ManagedEnvelopeObject *> envelopes;
    for (ManagedObject *object : context.fetch(DataModel::Budget))
        envelopes.append(static_cast<ManagedEnvelopeObject *>(object));
    // The leading null leaves a share of the entries without a creator, and keeps the list from
    // being empty, so the remainder taken below is valid even with no incomes or expenses.
    QList<ActionObject *> creators{nullptr};
    for (const QString &entity : {DataModel::Income, DataModel::Expense})
        for (ManagedObject *object : context.fetch(entity))
            creators.append(static_cast<ActionObject *>(object));
    // The flag stays off for the whole insert loop; each budget gets it back just before its one
    // explicit recalculation at the end.
    for (ManagedEnvelopeObject *envelope : envelopes)
        envelope->setCanRecalculateBalance(false);
    const QDate start = today.addYears(-5);
    for (int i = 0; i < TransactionCount; ++i) {
        auto *t = static_cast<ManagedTransactionObject *>(context.insertNewObject(DataModel::Transaction));
        const bool in = i % 3 == 0;
        t->setType(in ? TransactionType::Deposit : TransactionType::Withdrawal);
        // Amounts run from 1.00 to 10.96: entry 0 gives 100 / 100, entry 996 gives 1096 / 100, and
        // entry 997 starts over.
        t->setAmount(Decimal(int64_t(100 + i % 997)) / Decimal(100));
        // Integer division spreads the entries in date order, about 27 a day. With today fixed at
        // 1 January 2027, entry 49,999 gets 91,298,174 / 50,000 = 1825 days after 1 January 2022,
        // which is 31 December 2026, so no entry is dated today or later.
        t->setDate(start.addDays((i * 1826LL) / TransactionCount));
        t->setCleared(i % 4 == 0 ? ClearedState::NotCleared : ClearedState::Cleared);
        // 300 is a multiple of both 3 and 4, so entries that share a name share type and cleared
        // state too: each "Entry 17" is a cleared withdrawal.
        t->setName(QStringLiteral("Entry %1").arg(i % 300));
        t->setCreator(creators[i % creators.size()]);
        envelopes[i % envelopes.size()]->addTransactionsObject(t);
    }
    for (ManagedEnvelopeObject *envelope : envelopes) {
        envelope->setCanRecalculateBalance(true);
        envelope->recalculateAuditedBalance();
    }
}

struct Window : PaneBenchFixture
{
    Window()
    {
        // The fixture's constructor has already run, so this goes to its temporary settings file.
        UserDefaults::standard().setValue(0, QStringLiteral("backupFrequency"));
        document = savedAndReopened(QStringLiteral("Large.cvl3"), [](CorvalenDocument &fresh) {
            fresh.managedObjectContext()->undoManager()->disableUndoRegistration();
            DemoHousehold::build(*fresh.managedObjectContext(), Clock::today());
            fillLedger(*fresh.managedObjectContext(), Clock::today());
            fresh.setMetadataValue(true, QStringLiteral("auditedBalances"));
        });
        savePlan();
        Error error;
        document->saveDocument(&error);
    }

    // Runs plan 0 for two years ahead and stores its rows as the payment plan. The run holds only
    // a pointer to the series, so the series must live until the call returns.
    void savePlan()
    {
        Report report;
        report.setDocument(document.get());
        const ReportRows rows = report.runReport(0, {}, Clock::today().addYears(2), nullptr, false);
        CompactRowSeries series(rows);
        PlanSaver::Run run;
        run.rows = &series;
        run.parameters = {{QStringLiteral("sortOrder"), 0}};
        PlanSaverStoredObjects objects;
        PlanSaver::createTransactionsForDocument(*document, run, nullptr, objects);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<LedgerViewController> showPane()
    {
        auto pane = std::make_unique<LedgerViewController>(*document);
        document->window()->setCentralWidget(nullptr);
        pane->view()->resize(1200, 760);
        pane->view()->show();
        pane->initializeView();
        pane->activateView();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return pane;
    }

    std::shared_ptr<CorvalenDocument> document;
};

// Built on first use, because its widgets need the QApplication that runPaneBenchmarks creates.
// The benchmarks call it before their loops, so filling and saving are not timed, and they share
// one document.
Window &window()
{
    static Window w;
    return w;
}

void BM_ShowLedgerPane(benchmark::State &state)
{
    Window &w = window();
    qsizetype rows = 0;
    for (auto _ : state) {
        std::unique_ptr<LedgerViewController> pane = w.showPane();
        rows = pane->transactionsArrayController()->arrangedModel()->rowCount();
        state.PauseTiming();
        pane->deactivateView();
        pane.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
    state.counters["transactions"] = TransactionCount;
}
BENCHMARK(BM_ShowLedgerPane)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_ApplySearch(benchmark::State &state)
{
    Window &w = window();
    std::unique_ptr<LedgerViewController> pane = w.showPane();
    const QStringList searches{QStringLiteral("Entry 17"), QStringLiteral("march"), QStringLiteral("4.56")};
    int i = 0;
    qsizetype rows = 0;
    for (auto _ : state) {
        // Twelve iterations go through the three texts four times; the reported row count is that
        // of the last one, "4.56".
        pane->searchField()->setText(searches.at(i++ % searches.size()));
        QCoreApplication::processEvents();
        rows = pane->transactionsArrayController()->arrangedModel()->rowCount();
    }
    state.counters["rows"] = double(rows);
    pane->searchField()->clear();
    pane->deactivateView();
}
BENCHMARK(BM_ApplySearch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(12);

void BM_ApplyOnePlannedTransaction(benchmark::State &state)
{
    Window &w = window();
    std::unique_ptr<LedgerViewController> pane = w.showPane();
    TransactionArrayController &plan = *pane->futureTransactionsController();
    UndoManager &undo = *w.document->managedObjectContext()->undoManager();
    for (auto _ : state) {
        state.PauseTiming();
        plan.setSelectedObjects({plan.arrangedObjectAt(0)});
        state.ResumeTiming();
        plan.applySelectedTransactions(false, false);
        state.PauseTiming();
        // Undone while the timer is paused, so that each iteration applies to the same plan
        // instead of one that has already been worked on.
        undo.undo();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    pane->deactivateView();
}
BENCHMARK(BM_ApplyOnePlannedTransaction)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return runPaneBenchmarks(argc, argv);
}
