/*
 * Covers edits to a transaction and the further changes they bring about in its destination, type,
 * creator, memo, balances and derived keys. Edits go through setValue with a key or through the
 * typed setters, and the tests then read the transaction and the objects linked to it. Tests of
 * undo first process the pending changes of their setup and empty the undo stack, so that one
 * undo() reverses just the edit. Two-sided transactions are also reduced to one side, with the
 * former other side recorded in the memo.
 */
#include "LedgerFixture.h"

#include "platform/CorvalenException.h"

namespace {

using T = ManagedTransactionObject;

using Type = TransactionType;

// Two budgets inside one account, so a transfer between them needs no second account. The checking
// member must stay declared first, because main and fun are built from it.
struct Books
{
    explicit Books(Ledger &ledger)
        : checking(ledger.home.account("Checking", 0)), main(checking->primaryBudget()),
          fun(ledger.budget(checking, "Fun"))
    {
    }
    ManagedAccountObject *checking;
    ManagedBudgetObject *main;
    ManagedBudgetObject *fun;
};

// A withdrawal has no destination, so changing the type must also clear the envelope on the other
// side. Both changes belong to one undo step: a single undo() brings back Transfer together with
// fun, and a single redo() removes both again.
TEST(TransactionEdit, TypeWithoutDestinationEmptiesItAndUndoRestoresBoth)
{
    Ledger ledger;
    Books b(ledger);
    T *transfer = ledger.make("move", b.main, Type::Transfer, 100, b.fun);
    // Flushes the changes made by the setup before the stack is emptied. Left pending, they could
    // end up in the same undo step as the edit, and undo() would then take back the transfer
    // itself.
    ledger.context().processPendingChanges();
    ledger.undo().removeAllActions();

    transfer->setValue(int(Type::Withdrawal), "type");
    EXPECT_EQ(transfer->type(), Type::Withdrawal);
    EXPECT_EQ(transfer->destinationEnvelope(), nullptr);
    // The relationship is kept from both ends, so the former destination must also lose the
    // transaction from its own list.
    EXPECT_FALSE(b.fun->recipientTransactions().contains(transfer));

    ledger.context().processPendingChanges();
    ledger.undo().undo();
    EXPECT_EQ(transfer->type(), Type::Transfer);
    EXPECT_EQ(transfer->destinationEnvelope(), b.fun);
    ledger.undo().redo();
    EXPECT_EQ(transfer->type(), Type::Withdrawal);
    EXPECT_EQ(transfer->destinationEnvelope(), nullptr);
}

TEST(TransactionEdit, DestinationOnAOneSidedTypeRaisesAndChangesNothing)
{
    Ledger ledger;
    Books b(ledger);
    T *withdrawal = ledger.make("groceries", b.main, Type::Withdrawal, 30);
    // Taken before the edit, because the level has to be compared with its starting value and not
    // with an assumed zero.
    const int groupsBefore = ledger.undo().groupingLevel();
    try {
        withdrawal->setValue(QVariant::fromValue<ManagedObject *>(b.fun), "destinationEnvelope");
        // Reached only if setValue returns normally. FAIL() leaves the test at once, so the checks
        // after the try block run only when the exception was caught.
        FAIL() << "no exception";
    } catch (const CorvalenException &e) {
        EXPECT_EQ(e.reason(), "Non-targetted transactions cannot have destination envelopes");
    }
    EXPECT_EQ(withdrawal->destinationEnvelope(), nullptr);
    // The exception leaves setValue in the middle of an edit. A group left open would swallow
    // later edits into the same undo step.
    EXPECT_EQ(ledger.undo().groupingLevel(), groupsBefore) << "the undo group was closed";
}

// A charge fits the card's envelope but not a budget. The move is still accepted, and the type
// gives way by becoming the budget's default. One undo() has to restore envelope and type
// together, since Charge would not be valid while the transaction is still in the budget.
TEST(TransactionEdit, NewEnvelopeThatRefusesTheTypeGivesItsDefaultAndUndoRestoresBoth)
{
    Ledger ledger;
    Books b(ledger);
    ManagedDebtObject *card = ledger.home.debt("Card", true);
    ManagedEnvelopeObject *cardItem = card->envelopes().first();
    T *charge = ledger.make("coffee", cardItem, Type::Charge, 30);
    ledger.context().processPendingChanges();
    ledger.undo().removeAllActions();

    // The default is asked of the budget instead of being written out, so the test holds whichever
    // type the budget prefers.
    const TransactionType budgetDefault = b.main->defaultTransactionType();
    charge->setValue(QVariant::fromValue<ManagedObject *>(b.main), "envelope");
    EXPECT_EQ(charge->envelope(), b.main);
    EXPECT_EQ(charge->type(), budgetDefault);
    EXPECT_TRUE(b.main->transactions().contains(charge));
    EXPECT_FALSE(cardItem->transactions().contains(charge));

    ledger.context().processPendingChanges();
    ledger.undo().undo();
    EXPECT_EQ(charge->envelope(), cardItem);
    EXPECT_EQ(charge->type(), Type::Charge);
}

// Zero counts as an empty amount. With 75 per transaction from the income, the deposit of 0
// becomes 75, while the deposit of 20 keeps its value.
TEST(TransactionEdit, CreatorFillsOnlyAnEmptyAmount)
{
    Ledger ledger(true);
    Books b(ledger);
    auto *salary = ledger.home.insert<ScriptedIncome>(DataModel::Income, "Salary");
    salary->amountPerTransaction = Decimal(75);
    T *empty = ledger.make("pay", b.main, Type::Deposit, 0);
    T *set = ledger.make("pay", b.main, Type::Deposit, 20);
    empty->setValue(QVariant::fromValue<ManagedObject *>(salary), "creator");
    set->setValue(QVariant::fromValue<ManagedObject *>(salary), "creator");
    EXPECT_EQ(empty->amount(), Decimal(75));
    EXPECT_EQ(set->amount(), Decimal(20));
    EXPECT_EQ(empty->creator(), salary);
}

// The new type wins over the creator: setType does not refuse the change but clears the link to
// the income.
TEST(TransactionEdit, TypeChangeDropsACreatorThatCannotMakeIt)
{
    Ledger ledger;
    Books b(ledger);
    auto *salary = ledger.home.insert<ManagedIncomeObject>(DataModel::Income, "Salary");
    T *deposit = ledger.make("pay", b.main, Type::Deposit, 10);
    deposit->setCreator(salary);
    deposit->setType(Type::Withdrawal); // incomes make deposits and transfers only
    EXPECT_EQ(deposit->creator(), nullptr);
}

TEST(TransactionEdit, NameChangeOfALoadedTransactionAsksForChartRefresh)
{
    Ledger ledger;
    Books b(ledger);
    T *deposit = ledger.make("pay", b.main, Type::Deposit, 10);
    // Creating the transaction may already have raised the flag, so it is lowered here to make the
    // later check depend on the rename alone.
    ledger.document.chartsMayNeedRefresh = false;
    deposit->setValue(QString("salary"), "name");
    EXPECT_EQ(deposit->name(), "salary");
    EXPECT_TRUE(ledger.document.chartsMayNeedRefresh);
}

// Simplifying turns a two-sided transaction into a one-sided one seen from the envelope passed in.
// The resulting type depends on which side is kept and what kind of envelope it is, and the memo
// names the side that was dropped.
TEST(TransactionEdit, SimplifyKeepsTheGivenSideAndSaysWhatItWas)
{
    Ledger ledger;
    Books b(ledger);
    ManagedDebtObject *card = ledger.home.debt("Card", true);
    ManagedEnvelopeObject *cardItem = card->envelopes().first();

    T *keptByCard = ledger.make("pay card", b.main, Type::Payment, 50, cardItem);
    // The card received the 50, so from its side the payment becomes a CashbackBonus, an incoming
    // type. The card's envelope also moves from destination to envelope, because a one-sided
    // transaction has no destination.
    keptByCard->simplifyTransactionFor(cardItem);
    EXPECT_EQ(keptByCard->type(), Type::CashbackBonus);
    EXPECT_EQ(keptByCard->envelope(), cardItem);
    EXPECT_EQ(keptByCard->destinationEnvelope(), nullptr);
    EXPECT_EQ(keptByCard->memo(), "Originally a Payment from " + b.main->combinedName());

    T *keptByBudget = ledger.make("pay card", b.main, Type::Payment, 50, cardItem);
    // With a memo already present, the note goes on a new line below it, so the user's own text is
    // kept. The wording is "to" here and "from" above, depending on which side was dropped.
    keptByBudget->setMemo("monthly");
    keptByBudget->simplifyTransactionFor(b.main);
    EXPECT_EQ(keptByBudget->type(), Type::Withdrawal);
    EXPECT_EQ(keptByBudget->envelope(), b.main);
    EXPECT_EQ(keptByBudget->destinationEnvelope(), nullptr);
    EXPECT_EQ(keptByBudget->memo(), "monthly\nOriginally a Payment to " + cardItem->combinedName());

    T *transfer = ledger.make("move", b.main, Type::Transfer, 5, b.fun);
    // Keeping the receiving budget of a transfer gives a Deposit, where the receiving card above
    // gave a CashbackBonus.
    transfer->simplifyTransactionFor(b.fun);
    EXPECT_EQ(transfer->type(), Type::Deposit);
    EXPECT_EQ(transfer->envelope(), b.fun);

    T *charge = ledger.make("coffee", cardItem, Type::Charge, 4);
    // The budget passed in is not a side of this charge at all, yet nothing is thrown, because the
    // type is settled before the envelope matters.
    charge->simplifyTransactionFor(b.fun); // one-sided types stay as they are
    EXPECT_EQ(charge->type(), Type::Charge);

    T *other = ledger.make("move", b.main, Type::Transfer, 5, b.fun);
    // The card's envelope is on neither side of this transfer, so there is no side to keep. The
    // destination and the empty memo show that the exception comes before any change to them.
    EXPECT_THROW(other->simplifyTransactionFor(cardItem), CorvalenException);
    EXPECT_EQ(other->destinationEnvelope(), b.fun);
    EXPECT_TRUE(other->memo().isEmpty());
}

} // namespace

namespace {

// Collects the key paths whose values really changed. A derived key can be announced because
// something it depends on was set, even though its own value stays the same; comparing old and new
// leaves such notices out.
class Watcher : public Observer
{
public:
    void observeValueForKeyPath(const QString &keyPath, Observable *, const ValueChange &change) override
    {
        if (change.oldValue != change.newValue)
            changed.append(keyPath);
    }
    QStringList changed;
};

// Setting one stored key must also announce the keys computed from it. Turning a deposit into a
// withdrawal changes its name, its direction and its colour from green to red, while the list of
// possible types and the overpayment keep their values.
TEST(TransactionEdit, DerivedKeysAreAnnouncedWithWhatTheyDependOn)
{
    Ledger ledger;
    ManagedBudgetObject *main = ledger.home.account("Checking", 0)->primaryBudget();
    T *t = ledger.make("pay", main, Type::Deposit, 10);
    t->setNewlyApplied(false);
    Watcher watcher;
    watcher.observeObject(t, {"typeName", "incomingEvent", "eventColor", "transactionTypes", "overpayment"});
    t->setValue(int(Type::Withdrawal), "type");
    // The order in which dependent keys are announced is not part of the check, so the list is
    // sorted before it is compared.
    watcher.changed.sort();
    EXPECT_EQ(watcher.changed, (QStringList{"eventColor", "incomingEvent", "typeName"}));
    watcher.changed.clear();
    // A withdrawal of 0 is still outgoing and has the same type name, so the colour is the only
    // watched value that changes.
    t->setValue(QVariant::fromValue(Decimal(0)), "amount");
    EXPECT_EQ(watcher.changed, QStringList{"eventColor"}) << "red turns gray";
    watcher.changed.clear();
    t->setValue(-1, "hasFundsToApply");
    t->setValue(true, "future");
    EXPECT_EQ(t->value("typeName").toString(), "Withdrawal");
    // The codes are those of Deposit, Withdrawal, Transfer and Payment, the types offered for a
    // transaction in this budget.
    EXPECT_EQ(t->value("transactionTypes").toList(), (QVariantList{0, 1, 2, 3}));
    EXPECT_FALSE(t->value("incomingEvent").toBool());
    // The watcher is declared after the ledger and so is destroyed first; it is detached while
    // both still exist.
    watcher.stopObservingObject(t);
}

TEST(TransactionEdit, ClearingByTheCheckBoxAndMovingTheDate)
{
    Ledger ledger;
    ManagedBudgetObject *main = ledger.home.account("Checking", 0)->primaryBudget();
    T *t = ledger.make("pay", main, Type::Deposit, 10);
    t->setValue(1, "clearedByInterface");
    EXPECT_EQ(t->cleared(), ClearedState::Cleared);
    EXPECT_EQ(t->value("clearedByInterface").toInt(), 1);
    // Lowered after the clearing edit, so that a raised flag can only come from the change of
    // date.
    ledger.document.chartsMayNeedRefresh = false;
    t->setValue(QDate(2026, 5, 1), "date");
    EXPECT_EQ(t->date(), QDate(2026, 5, 1));
    EXPECT_TRUE(ledger.document.chartsMayNeedRefresh);
}

// The document keeps the integer: the typed accessors write and read that same integer, both
// ways, and what the balances count as cleared follows it.
TEST(TransactionEdit, TheClearedStateIsStoredAsItsInteger)
{
    const struct
    {
        ClearedState state;
        int stored;
        bool countsAsCleared;
    } cases[] = {{ClearedState::Mixed, -1, true},
                 {ClearedState::NotCleared, 0, false},
                 {ClearedState::Cleared, 1, true}};
    for (const auto &c : cases) {
        // A fresh ledger for each state keeps the balance down to one deposit: 10 when the state
        // counts as cleared, otherwise zero. Mixed counts as cleared here although its stored
        // integer is negative.
        Ledger ledger;
        ManagedBudgetObject *main = ledger.home.account("Checking", 0)->primaryBudget();
        T *t = ledger.make("pay", main, Type::Deposit, 10);
        t->setCleared(c.state);
        EXPECT_EQ(t->value("cleared").toLongLong(), c.stored) << c.stored;
        EXPECT_EQ(t->value("clearedByInterface").toLongLong(), c.stored) << c.stored;
        ledger.context().processPendingChanges();
        main->recalculateAuditedBalance();
        EXPECT_EQ(main->unfilteredCachedBalanceInfo()->clearedBalance,
                  c.countsAsCleared ? Decimal(10) : Decimal())
            << c.stored;
        // Back to NotCleared first, so that for the states stored as -1 and 1 the following write
        // of the integer has to make the change itself.
        t->setCleared(ClearedState::NotCleared);
        t->setValue(QVariant::fromValue(qint64(c.stored)), "cleared");
        EXPECT_EQ(t->cleared(), c.state) << c.stored;
    }
}

} // namespace

namespace {

// Simplifying for the card takes the payment out of the budget, so its balance is the full 500
// from pay day. After the undo the payment of 50 counts again and leaves 450, which shows that
// balances follow the undo as well as the fields.
TEST(TransactionEdit, UndoingASimplifyRestoresBothSides)
{
    Ledger ledger;
    ManagedAccountObject *checking = ledger.home.account("Checking", 0);
    ManagedBudgetObject *main = checking->primaryBudget();
    ManagedEnvelopeObject *cardItem = ledger.home.debt("Card", true)->envelopes().first();
    ledger.make("pay day", main, Type::Deposit, 500);
    T *payment = ledger.make("pay card", main, Type::Payment, 50, cardItem);
    ledger.context().processPendingChanges();
    ledger.undo().removeAllActions();
    // The explicit group ties the changes of type, envelope, destination and memo into one step,
    // so a single undo() restores them all.
    ledger.undo().beginUndoGrouping();
    payment->simplifyTransactionFor(cardItem);
    ledger.undo().endUndoGrouping();
    EXPECT_EQ(main->balance(), Decimal(500));

    ledger.undo().undo();
    EXPECT_EQ(payment->type(), Type::Payment);
    EXPECT_EQ(payment->envelope(), main);
    EXPECT_EQ(payment->destinationEnvelope(), cardItem);
    EXPECT_TRUE(payment->memo().isEmpty());
    EXPECT_EQ(main->balance(), Decimal(450));
}

} // namespace
