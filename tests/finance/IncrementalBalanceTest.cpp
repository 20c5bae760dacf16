/*
 * Compares each budget's kept balance summary with one counted from its transactions, through
 * edits, undo, redo, freezing and rollback. The fixture records a small ledger for two budgets,
 * and expectKeptEqualsCounted refreshes both and checks them, then checks the account against the
 * sum of its parts. The parameterised test puts each entry of the Edits table through edit, undo
 * and redo. Three further tests cover long runs of changes and a rollback.
 */
#include "LedgerHousehold.h"

#include "platform/store/Predicate.h"

#include <functional>

// A budget keeps its balance summary from one change to the next instead of counting its whole
// ledger again. Whatever the edit, the kept summary must be the one a full count gives, to the
// cent, for the envelope, the other side of a transfer, the account and the ledger filter.
namespace {

using T = TransactionType;

const QDate Jan5{2026, 1, 5};
const QDate Jan9{2026, 1, 9};
const QDate Jan20{2026, 1, 20};
const QDate Feb2{2026, 2, 2};

// Compares decimals as text, so a failure prints both figures. Every key in decimalKeys must yield
// a value, since the result is dereferenced. The two date maps are compared whole, which also
// catches a day that should have vanished.
void expectSame(const BalanceSummary &kept, const BalanceSummary &counted, const char *what)
{
    SCOPED_TRACE(what);
    for (const QString &key : BalanceSummary::decimalKeys())
        EXPECT_EQ(kept.decimalForKey(key)->toString(), counted.decimalForKey(key)->toString())
            << key.toStdString();
    EXPECT_EQ(kept.dateDetails, counted.dateDetails);
    EXPECT_EQ(kept.dateDeltaDetails, counted.dateDeltaDetails);
}

class IncrementalBalance : public ::testing::Test
{
public:
    IncrementalBalance()
    {
        // A filter that keeps the uncleared transactions, as the ledger's range filter does.
        home.document.transactionsPredicate =
            Predicate::compare(QStringLiteral("cleared"), Predicate::Operator::Equal, 0);
        // The starting ledger gets an undo group of its own, so that undoing an edit later leaves
        // these records in place.
        undo()->beginUndoGrouping();
        deposit = home.record(bills, T::Deposit, "1200", Jan5, nullptr, ClearedState::Cleared);
        home.record(bills, T::Withdrawal, "45.10", Jan9);
        home.record(bills, T::Withdrawal, "19.99", Jan9, nullptr, ClearedState::Cleared);
        // This transfer is the link between the budgets: it takes 250 from bills and gives it to
        // food. With the 61.25 withdrawal below, food stands at 188.75, a figure two later tests
        // rely on.
        transfer = home.record(bills, T::Transfer, "250", Jan9, food);
        home.record(food, T::Withdrawal, "61.25", Jan20);
        home.record(bills, T::Charge, "5", Jan20); // marks the day only
        planned = home.record(bills, T::Withdrawal, "300", Feb2, nullptr, ClearedState::NotCleared, nullptr,
                              QStringLiteral("rent"), true);
        undo()->endUndoGrouping();
        home.context->processPendingChanges();
        refreshAll();
    }

    UndoManager *undo() { return home.context->undoManager(); }

    // A refresh of unknown cause, as after an undo: the kept ledgers catch up on what they heard.
    void refreshAll()
    {
        for (ManagedEnvelopeObject *envelope :
             {static_cast<ManagedEnvelopeObject *>(bills), static_cast<ManagedEnvelopeObject *>(food)})
            envelope->recalculateAuditedBalance();
    }

    // The reference figure: it starts from the envelope's transactions and applies the document's
    // predicate by hand, dropping those that do not match, which here means the cleared ones.
    SharedBalanceSummary counted(ManagedEnvelopeObject *envelope, bool filtered)
    {
        QList<ManagedTransactionObject *> set = envelope->associatedTransactions();
        if (filtered)
            set.removeIf([this](ManagedTransactionObject *t) {
                return !home.document.transactionsPredicate.evaluate(t);
            });
        return envelope->auditedBalanceForTransactions(set);
    }

    // The refresh has to come first, because undo and redo change the transactions without the
    // test telling the envelopes. The step name is added to any failure, as one test calls this up
    // to four times.
    void expectKeptEqualsCounted(const std::string &step)
    {
        SCOPED_TRACE(step);
        refreshAll();
        for (ManagedEnvelopeObject *envelope :
             {static_cast<ManagedEnvelopeObject *>(bills), static_cast<ManagedEnvelopeObject *>(food)}) {
            expectSame(*envelope->unfilteredCachedBalanceInfo(), *counted(envelope, false), "unfiltered");
            expectSame(*envelope->filteredCachedBalanceInfo(), *counted(envelope, true), "filtered");
        }
        // An archived budget counts for nothing in its account.
        const SharedBalanceSummary billsPart = counted(bills, false);
        const SharedBalanceSummary foodPart = food->isArchivedObject() ? nullptr : counted(food, false);
        // An archived food budget is passed to combine as a null pointer, which stands for no
        // contribution.
        expectSame(*checking->unfilteredCachedBalanceInfo(),
                   BalanceSummary::combine({billsPart.get(), foodPart.get()}), "account");
        EXPECT_EQ(checking->balance(), billsPart->balance + (foodPart ? foodPart->balance : Decimal()));
        const SharedBalanceSummary billsFiltered = counted(bills, true);
        const SharedBalanceSummary foodFiltered = food->isArchivedObject() ? nullptr : counted(food, true);
        expectSame(*checking->filteredCachedBalanceInfo(),
                   BalanceSummary::combine({billsFiltered.get(), foodFiltered.get()}), "account, filtered");
    }

    // The members below are initialised from home and from one another in declaration order, so
    // home must stay first and checking must precede its budgets.
    LedgerHousehold home;
    ManagedAccountObject *checking = home.account(QStringLiteral("Checking"), 0);
    ManagedBudgetObject *bills = home.primary(checking);
    ManagedBudgetObject *food = home.budget(checking, QStringLiteral("Food"), 1);
    ManagedTransactionObject *deposit = nullptr;
    ManagedTransactionObject *transfer = nullptr;
    ManagedTransactionObject *planned = nullptr;
};

// The name becomes part of the test's name, so it must be unique and limited to letters, digits
// and underscores. The function reaches into the fixture, which is why the fixture's members are
// public.
struct Edit
{
    const char *name;
    std::function<void(IncrementalBalance &, LedgerHousehold &)> apply;
};

// Adds the parameter to the same fixture, so the plain tests further down can use the base without
// one.
class IncrementalBalanceEdits : public IncrementalBalance, public ::testing::WithParamInterface<Edit>
{
};

TEST_P(IncrementalBalanceEdits, KeptSummaryEqualsAFullCountAfterTheEditItsUndoAndItsRedo)
{
    expectKeptEqualsCounted("before");
    // The edit forms one undo group however many changes it makes, so a single undo must return to
    // the starting figures and a single redo must restore the edited ones.
    undo()->beginUndoGrouping();
    GetParam().apply(*this, home);
    undo()->endUndoGrouping();
    home.context->processPendingChanges();
    expectKeptEqualsCounted("after the edit");
    undo()->undo();
    expectKeptEqualsCounted("after undo");
    undo()->redo();
    expectKeptEqualsCounted("after redo");
}

const Edit Edits[] = {
    {"AddBeforeEverything",
     [](IncrementalBalance &f, LedgerHousehold &h) {
         // Dated 6 December, before the first record, so the running balance of every later day
         // shifts by 10.01.
         h.record(f.bills, T::Deposit, "10.01", Jan5.addDays(-30));
     }},
    {"AddAfterEverything",
     [](IncrementalBalance &f, LedgerHousehold &h) {
         h.record(f.bills, T::Withdrawal, "3.50", Feb2.addDays(9));
     }},
    {"AddInTheMiddleOnABusyDay",
     [](IncrementalBalance &f, LedgerHousehold &h) {
         // Three records already share 9 January in this budget. This one is cleared, so it
         // changes the unfiltered summary but not the filtered one.
         h.record(f.bills, T::Deposit, "0.99", Jan9, nullptr, ClearedState::Cleared);
     }},
    {"AddOnANewDayInTheMiddle",
     [](IncrementalBalance &f, LedgerHousehold &h) { h.record(f.food, T::Deposit, "12", Jan9.addDays(3)); }},
    {"AddATransferBetweenBudgets",
     [](IncrementalBalance &f, LedgerHousehold &h) {
         // Runs against the fixture's own transfer, so each budget is now both a source and a
         // destination.
         h.record(f.food, T::Transfer, "7.25", Jan20, f.bills);
     }},
    {"MoveADateEarlier",
     [](IncrementalBalance &f, LedgerHousehold &) { f.transfer->setDate(Jan5.addDays(-1)); }},
    {"MoveADateOntoABusyDay", [](IncrementalBalance &f, LedgerHousehold &) { f.deposit->setDate(Jan20); }},
    {"ChangeAnAmount",
     [](IncrementalBalance &f, LedgerHousehold &) { f.transfer->setAmount(Decimal(1000)); }},
    {"ChangeAType", [](IncrementalBalance &f, LedgerHousehold &) { f.deposit->setType(T::Withdrawal); }},
    {"MakeItInvalid", [](IncrementalBalance &f, LedgerHousehold &) { f.deposit->setType(T::Invalid); }},
    {"AmountToZero", [](IncrementalBalance &f, LedgerHousehold &) { f.deposit->setAmount(Decimal()); }},
    {"DeleteOne",
     [](IncrementalBalance &f, LedgerHousehold &h) {
         h.context->deleteObject(f.transfer);
         h.context->processPendingChanges();
     }},
    {"DeleteTheOnlyOneOfItsDay",
     [](IncrementalBalance &f, LedgerHousehold &h) {
         // The deposit is the one record of 5 January, so the day itself must drop out of the date
         // maps and come back on undo.
         h.context->deleteObject(f.deposit);
         h.context->processPendingChanges();
     }},
    {"ClearFromTheLedger",
     [](IncrementalBalance &f, LedgerHousehold &) {
         // Clearing moves the transfer out of the filtered set while the unfiltered one keeps it.
         f.transfer->setClearedByInterface(ClearedState::Cleared);
     }},
    {"UnclearDirectly",
     [](IncrementalBalance &f, LedgerHousehold &) { f.deposit->setCleared(ClearedState::NotCleared); }},
    {"ApplyAPlannedOne",
     [](IncrementalBalance &f, LedgerHousehold &) { LedgerHousehold::apply(f.planned, true); }},
    {"UnapplyOne",
     [](IncrementalBalance &f, LedgerHousehold &) { LedgerHousehold::apply(f.deposit, false); }},
    {"MoveToTheOtherBudget",
     [](IncrementalBalance &f, LedgerHousehold &) { f.deposit->setEnvelope(f.food); }},
    {"RedirectATransfer",
     [](IncrementalBalance &f, LedgerHousehold &) { f.transfer->setDestinationEnvelope(f.bills); }},
    {"ArchiveTheEmptiedBudget",
     [](IncrementalBalance &f, LedgerHousehold &h) {
         // Food holds 250 less 61.25, so this withdrawal brings it to exactly zero before it is
         // archived.
         h.record(f.food, T::Withdrawal, "188.75", Jan20);
         f.food->setArchived(true);
     }},
};

INSTANTIATE_TEST_SUITE_P(Edits, IncrementalBalanceEdits, ::testing::ValuesIn(Edits),
                         [](const ::testing::TestParamInfo<Edit> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(IncrementalBalance, ManyEditsInARowKeepTheSameFigures)
{
    // Edits that each touch the running balance of every later day, one after another.
    for (int i = 0; i < 40; ++i) {
        // The dates jump back and forth within 45 days: i = 6 lands on 16 February, i = 7 on 9
        // January. Additions thus fall before existing days as well as after them.
        ManagedTransactionObject *t =
            home.record(i % 2 ? bills : food, i % 3 ? T::Withdrawal : T::Deposit,
                        QByteArray::number(i + 0.37, 'f', 2).constData(), Jan5.addDays((i * 7) % 45), nullptr,
                        i % 4 == 0 ? ClearedState::Cleared : ClearedState::NotCleared);
        // Some records are changed again right after being added. For i = 35 both apply: it moves
        // from 25 January to 9 February and its amount goes from 35.37 to 38.37.
        if (i % 5 == 0)
            t->setDate(Jan5.addDays(i));
        if (i % 7 == 0)
            t->setAmount(t->amount() + Decimal(3));
    }
    expectKeptEqualsCounted("after 40 edits");
}

TEST_F(IncrementalBalance, ABatchMadeWhileFrozenIsCountedWhenThawed)
{
    // More changes than are worth replaying one by one: the thawed envelope counts them afresh.
    bills->setCanRecalculateBalance(false);
    // The 75 deposits and 75 withdrawals of 1.05 cancel out, so the final balance alone would not
    // reveal a batch skipped as a whole; the figures per day do.
    for (int i = 0; i < 150; ++i)
        home.record(bills, i % 2 ? T::Withdrawal : T::Deposit, "1.05", Jan5.addDays(i % 60), nullptr,
                    i % 3 == 0 ? ClearedState::Cleared : ClearedState::NotCleared);
    bills->setCanRecalculateBalance(true);
    expectKeptEqualsCounted("after the batch");
    // After the fresh count, an ordinary change must again be carried forward correctly from the
    // new figures.
    home.record(bills, T::Withdrawal, "2", Jan9);
    expectKeptEqualsCounted("after one more");
}

TEST_F(IncrementalBalance, RollbackBringsBackTheSavedFigures)
{
    Error error;
    // The save fixes the state that rollback returns to. Without it the fixture's own records
    // would still be unsaved changes.
    ASSERT_TRUE(home.context->save(&error));
    transfer->setAmount(Decimal(7));
    home.record(food, T::Deposit, "99", Jan20);
    home.context->rollback();
    expectKeptEqualsCounted("after rollback");
    // A fixed figure, 250 less 61.25, since the kept and the counted summary could otherwise agree
    // on a wrong state. The 99 deposit must be gone and the transfer back from 7 to 250.
    EXPECT_EQ(food->balance().toString(), QStringLiteral("188.75"));
}

} // namespace
