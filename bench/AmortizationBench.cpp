// From the request to the rows of the debt pane's amortization table for a 30-year mortgage
// (360 monthly payments): the snapshot, the worker's private in-memory store, the minimum-payment
// run over it and the rows taken into the table. Target: < 100 ms.
#include "PaneBenchFixture.h"

#include "finance/ManagedDebtObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/ManagedRateObject.h"
#include "foundation/DataModel.h"
#include "foundation/repeat/RepeatRule.h"
#include "panes/ArrayController.h"
#include "panes/DebtViewController.h"
#include "panes/amortization/AmortizationTableController.h"
#include "platform/store/ObjectContext.h"

#include <QEventLoop>

namespace {

// Owns a document with one mortgage and a debt pane that has it selected. The pane is laid out and
// shown once in the constructor, so the timed requests start from a pane already on screen.
struct Pane : PaneBenchFixture
{
    Pane()
    {
        Error error;
        document = CorvalenDocument::newDocument(&error);
        document->makeWindow();
        mortgage = addMortgage(*document->managedObjectContext());
        pane = std::make_unique<DebtViewController>(*document);
        pane->view()->resize(1000, 640);
        pane->view()->show();
        // A run that the selection sets off is waited out here, so it can't spill into the first
        // timed request.
        pane->associatedObjectsController()->setSelectedObjects({mortgage});
        settle();
    }

    // 250,000.00 at 6 % over 30 years: 1,498.88 a month.
    static ManagedDebtObject *addMortgage(ObjectContext &context)
    {
        // In the first month 6 % a year on 250,000.00 is 1,250.00 of interest, which leaves 248.88
        // of the 1,498.88 payment for the principal. The rate and the minimum both start on
        // 2026-12-01, before the first due date of 2027-02-01, so the first payment finds both in
        // force.
        auto *debt = static_cast<ManagedDebtObject *>(context.insertNewObject(DataModel::Debt));
        debt->setName(QStringLiteral("Mortgage"));
        RepeatRule rule;
        rule.nextDate = QDate(2027, 2, 1);
        rule.repeatMultiplier = 1;
        rule.setRepeatRule(RepeatRule::EveryMonth, true);
        debt->setRepeatRuleFields(rule);
        auto *item = static_cast<ManagedLineItem *>(context.insertNewObject(DataModel::LineItem));
        item->setName(QStringLiteral("Principal"));
        debt->addEnvelopesObject(item);
        auto *rate = static_cast<ManagedRateObject *>(context.insertNewObject(DataModel::Rate));
        item->addRatesObject(rate);
        rate->setStartDate(QDate(2026, 12, 1));
        rate->setApr(Decimal(6));
        auto *minimum = static_cast<ManagedRateObject *>(context.insertNewObject(DataModel::MinimumPayment));
        item->addMinimumFeesObject(minimum);
        minimum->setStartDate(QDate(2026, 12, 1));
        minimum->setMonthlyFee(Decimal::parse(u"1498.88"));
        item->setAdjustingBalance(Decimal(250000));
        context.processPendingChanges();
        return debt;
    }

    // Keeps the event loop turning until no run is in progress, and returns at once if there is
    // none. The state is tested again after each jobEnded, so a run that follows the ended one is
    // waited for too.
    void settle()
    {
        AmortizationTableController *table = pane->amortization();
        while (table->runningAmortizationTable()) {
            QEventLoop loop;
            QObject::connect(table, &AmortizationTableController::jobEnded, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }

    // One request to the rows in the table; answers how many.
    qsizetype requestToRows()
    {
        pane->chooseAmortizationTableWithTag(0);
        settle();
        return pane->amortization()->amortizationTable().size();
    }

    // Declared before the pane, which is built on a reference to it: members are destroyed in
    // reverse order, so the pane goes first.
    std::shared_ptr<CorvalenDocument> document;
    ManagedDebtObject *mortgage = nullptr;
    std::unique_ptr<DebtViewController> pane;
};

Pane &pane()
{
    static Pane p;
    return p;
}

void BM_MortgageRequestToRows(benchmark::State &state)
{
    Pane &p = pane();
    qsizetype rows = 0;
    for (auto _ : state)
        rows = p.requestToRows();
    state.counters["rows"] = double(rows);
}
// Wall time is what counts here: the run is made on a worker while this thread waits in an event
// loop, and this thread's CPU time would leave that work out.
BENCHMARK(BM_MortgageRequestToRows)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runPaneBenchmarks(argc, argv);
}
