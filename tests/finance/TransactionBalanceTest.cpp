/*
 * Checks envelope balances against real budgets as transactions are created, edited, applied,
 * turned back into plans and undone. Only transactions that are not planned count: a transfer
 * takes from its envelope and adds to its destination, and a change to any of these properties
 * must move the amount on both sides. The later tests cover a budget's maximum, an overdraft and
 * the stored form of the deposit type.
 */
#include "LedgerFixture.h"

namespace {

using T = ManagedTransactionObject;

using Type = TransactionType;

// Every edit of a transaction leaves both envelopes' ledger balances right, and so does undoing it.
TEST(TransactionBalances, EditsAndTheirUndoKeepBothEnvelopesCurrent)
{
    Ledger ledger;
    ManagedAccountObject *checking = ledger.home.account("Checking", 0);
    ManagedBudgetObject *main = checking->primaryBudget();
    ManagedBudgetObject *fun = ledger.budget(checking, "Fun");
    ManagedBudgetObject *rent = ledger.budget(checking, "Rent");
    ledger.make("pay day", main, Type::Deposit, 1000);
    T *t = ledger.make("move", main, Type::Transfer, 100, fun);
    ledger.context().processPendingChanges();
    // Forgets the setup, so the undo steps recorded from here on match the edits in the table one
    // for one.
    ledger.undo().removeAllActions();

    // One edit and the balances expected after it. The edits build on each other, so their order
    // matters.
    struct Step
    {
        const char *what;
        std::function<void()> edit;
        int main, fun, rent;
    };
    // The pay day of 1000 less the transfer of 100 gives the starting row. Raising it to 150
    // leaves main 850; rent then takes over the 150 from fun. As a withdrawal it no longer reaches
    // a destination, and moved to fun it frees main and leaves fun at -150. As a plan it counts
    // nowhere.
    const Step steps[] = {
        {"start", [] {}, 900, 100, 0},
        {"amount", [&] { t->setValue(QVariant::fromValue(Decimal(150)), "amount"); }, 850, 150, 0},
        {"destination",
         [&] { t->setValue(QVariant::fromValue<ManagedObject *>(rent), "destinationEnvelope"); }, 850, 0,
         150},
        {"type", [&] { t->setValue(int(Type::Withdrawal), "type"); }, 850, 0, 0},
        {"envelope", [&] { t->setValue(QVariant::fromValue<ManagedObject *>(fun), "envelope"); }, 1000, -150,
         0},
        {"planned again", [&] { t->setValue(true, "future"); }, 1000, 0, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.edit();
        // Processing after each edit keeps the edits apart as separate undo steps, which the
        // second loop relies on.
        ledger.context().processPendingChanges();
        EXPECT_EQ(main->balance(), Decimal(step.main));
        EXPECT_EQ(fun->balance(), Decimal(step.fun));
        EXPECT_EQ(rent->balance(), Decimal(step.rent));
    }
    // The last row is already in force, so the walk back begins one row earlier. Six rows make
    // five undos, from index 4 down to 0; the first row edits nothing and needs none. The balances
    // are read right after each undo, without processing changes first.
    for (int i = int(std::size(steps)) - 2; i >= 0; --i) {
        SCOPED_TRACE(std::string("undo back to ") + steps[i].what);
        ledger.undo().undo();
        EXPECT_EQ(main->balance(), Decimal(steps[i].main));
        EXPECT_EQ(fun->balance(), Decimal(steps[i].fun));
        EXPECT_EQ(rent->balance(), Decimal(steps[i].rent));
    }
}

TEST(TransactionBalances, ApplyingEntersTheBalancesAndUnapplyingLeavesThem)
{
    Ledger ledger;
    ManagedAccountObject *checking = ledger.home.account("Checking", 0);
    ManagedBudgetObject *main = checking->primaryBudget();
    ManagedBudgetObject *fun = ledger.budget(checking, "Fun");
    ledger.make("pay day", main, Type::Deposit, 500);
    // A plan of 80 leaves both balances alone. Applying it moves them to 420 and 80, and making it
    // a plan again restores 500 and 0.
    T *planned = ledger.make("plan", main, Type::Transfer, 80, fun, true);
    EXPECT_EQ(main->balance(), Decimal(500));
    EXPECT_EQ(fun->balance(), Decimal(0));
    EXPECT_TRUE(planned->applyToLedger());
    EXPECT_EQ(main->balance(), Decimal(420));
    EXPECT_EQ(fun->balance(), Decimal(80));
    planned->setFuture(true);
    EXPECT_EQ(main->balance(), Decimal(500));
    EXPECT_EQ(fun->balance(), Decimal(0));
}

TEST(TransactionBalances, AFullBudgetTakesOnlyTheRoomLeftWhenAPlannedTransferIsApplied)
{
    Ledger ledger;
    ManagedAccountObject *checking = ledger.home.account("Checking", 0);
    ManagedBudgetObject *main = checking->primaryBudget();
    ManagedBudgetObject *vacation = ledger.budget(checking, "Vacation");
    // With 450 already saved, the maximum of 500 leaves room for 50. The planned 120 is therefore
    // corrected to 50, which fills the budget exactly.
    vacation->setMaximum(Decimal(500));
    ledger.make("pay day", main, Type::Deposit, 2000);
    ledger.make("saved", main, Type::Transfer, 450, vacation);
    T *planned = ledger.make("plan", main, Type::Transfer, 120, vacation, true);
    const QVariantMap check = planned->canApplyTransactionWithError(nullptr);
    EXPECT_TRUE(check.value(T::ReturnCodeKey).toBool());
    EXPECT_EQ(check.value(T::CorrectionKey).value<Decimal>(), Decimal(50));
    EXPECT_TRUE(planned->applyToLedger());
    EXPECT_EQ(planned->amount(), Decimal(50));
    EXPECT_EQ(vacation->balance(), Decimal(500));
    // The plan had no memo, so the explanation stands at its very beginning.
    EXPECT_TRUE(planned->memo().startsWith("Budget Vacation would be overfunded."));
}

} // namespace

namespace {

TEST(TransactionBalances, AnOverdraftIsAWarningNotARefusal)
{
    Ledger ledger;
    ManagedBudgetObject *main = ledger.home.account("Checking", 0)->primaryBudget();
    QVariantMap values{{"name", "too much"},
                       {"type", int(TransactionType::Withdrawal)},
                       {"amount", QVariant::fromValue(Decimal(50))},
                       {"envelope", QVariant::fromValue<ManagedObject *>(main)}};
    Error error;
    auto *made = ManagedTransactionObject::createTransactionWithDictionary(values, &error, &ledger.context());
    // The budget is empty, so the withdrawal takes it to -50. A returned transaction and a filled
    // error can thus occur together, and a caller must not take the error alone for a failure.
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(error.isNull()) << "the overdraft is reported";
    EXPECT_EQ(main->balance(), Decimal(-50));
}

} // namespace

namespace {

TEST(TransactionBalances, ADepositKeepsItsTypeForFetchesOnTheStoredValue)
{
    Ledger ledger;
    ManagedBudgetObject *main = ledger.home.account("Checking", 0)->primaryBudget();
    QVariantMap values{{"name", "wages"},
                       {"type", int(TransactionType::Deposit)},
                       {"amount", QVariant::fromValue(Decimal(120))},
                       {"envelope", QVariant::fromValue<ManagedObject *>(main)}};
    Error error;
    auto *made = ManagedTransactionObject::createTransactionWithDictionary(values, &error, &ledger.context());
    ASSERT_NE(made, nullptr);
    // Deposit is 0, which is also what a missing value reads as; it must still be stored.
    EXPECT_TRUE(made->primitiveValue("type").isValid());
    // The value alone would prove little, since an absent type also converts to 0; it counts only
    // together with the validity check above.
    EXPECT_EQ(made->primitiveValue("type").toInt(), int(TransactionType::Deposit));
}

} // namespace
