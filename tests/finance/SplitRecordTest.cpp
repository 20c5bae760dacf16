/*
 * Exercises transactions that are divided into parts, in two forms. Shopping sets up a withdrawal
 * whose split records may have splits of their own, with amounts climbing from the innermost split
 * to the transaction. CardPayment sets up a payment to a debt whose line item records each name a
 * destination envelope and so place the payment in that envelope's ledger. The tests add, change
 * and remove parts, then look at amounts, ledger membership, undo and deletion.
 */
#include "LedgerFixture.h"

namespace {

using T = ManagedTransactionObject;

using Type = TransactionType;

// A withdrawal of 80 from the account's primary budget, ready to be split.
struct Shopping
{
    // The initializers lean on each other, main on checking and receipt on main, so the fields
    // below must keep their order.
    explicit Shopping(Ledger &ledger)
        : checking(ledger.home.account("Checking", 0)), main(checking->primaryBudget()),
          receipt(ledger.make("groceries", main, Type::Withdrawal, 80))
    {
    }
    // The owner must be a transaction or another split record; the latter gives a subsplit.
    // Settling before the return lets a test read the resulting amounts at once.
    ManagedSplitRecord *split(Ledger &ledger, ManagedCorvalenObject *owner)
    {
        auto *made = ledger.home.insert<ManagedSplitRecord>(DataModel::SplitRecord);
        if (auto *transaction = dynamic_cast<T *>(owner))
            transaction->addSplitsObject(made);
        else
            dynamic_cast<ManagedSplitRecord *>(owner)->addSplitsObject(made);
        Ledger::settle();
        return made;
    }
    ManagedAccountObject *checking;
    ManagedBudgetObject *main;
    T *receipt;
};

TEST(SplitRecords, FirstSplitTakesTheWholeAmountAndTheTransactionFollowsItsSplits)
{
    Ledger ledger;
    Shopping s(ledger);
    ManagedSplitRecord *food = s.split(ledger, s.receipt);
    EXPECT_EQ(food->amount(), Decimal(80));
    EXPECT_TRUE(s.receipt->isComplex());
    // With a single split the transaction simply equals it, so 50 here pulls the receipt down from
    // 80 to 50. The second split starts at 0 and brings the sum back to 80 once it is set to 30.
    food->setValue(QVariant::fromValue(Decimal(50)), "amount");
    EXPECT_EQ(s.receipt->amount(), Decimal(50));
    ManagedSplitRecord *soap = s.split(ledger, s.receipt);
    EXPECT_EQ(soap->amount(), Decimal(0)) << "later splits start empty";
    soap->setAmount(Decimal(30));
    EXPECT_EQ(s.receipt->amount(), Decimal(80));
    EXPECT_EQ(food->immediateParent(), s.receipt);
    EXPECT_EQ(food->defaultName(), "Split Record");
}

TEST(SplitRecords, OnlyADirectSplitMayNotTurnTheTransactionNegative)
{
    Ledger ledger;
    Shopping s(ledger);
    ManagedSplitRecord *food = s.split(ledger, s.receipt);
    ManagedSplitRecord *fruit = s.split(ledger, food);
    // The first subsplit takes over its parent's whole amount, just as the first split does with
    // the transaction's.
    EXPECT_EQ(fruit->amount(), Decimal(80));
    EXPECT_EQ(fruit->defaultName(), "Subsplit Record");
    // As the only direct split, food at -81 would make the transaction -81, so the value is
    // refused. The same number passes on fruit, because the minimum is checked only one level
    // below the transaction.
    QVariant tooLow = QVariant::fromValue(Decimal(-81));
    Error error;
    EXPECT_FALSE(food->validateValue(tooLow, "amount", &error));
    EXPECT_EQ(error.localizedDescription(), "Fell short of minimum");
    EXPECT_EQ(error.code(), Error::ValidationCode);
    QVariant same = QVariant::fromValue(Decimal(-81));
    EXPECT_TRUE(fruit->validateValue(same, "amount", nullptr));
    // A missing amount is accepted, and validation writes 0 into the variant the caller passed in.
    QVariant missing;
    EXPECT_TRUE(food->validateValue(missing, "amount", nullptr));
    EXPECT_EQ(missing.value<Decimal>(), Decimal(0));
}

TEST(SplitRecords, SubSplitsClimbAndRemovingTheLastOneEmptiesTheSplit)
{
    Ledger ledger;
    Shopping s(ledger);
    ManagedSplitRecord *food = s.split(ledger, s.receipt);
    ManagedSplitRecord *fruit = s.split(ledger, food);
    ManagedSplitRecord *bread = s.split(ledger, food);
    // The second subsplit started at 0, so food becomes 80 + 5 = 85 and the receipt follows
    // through both levels.
    bread->setAmount(Decimal(5));
    EXPECT_EQ(food->amount(), Decimal(85));
    EXPECT_EQ(s.receipt->amount(), Decimal(85));
    food->removeSplitsObject(bread);
    EXPECT_EQ(s.receipt->amount(), Decimal(80));
    food->removeSplitsObject(fruit);
    EXPECT_EQ(food->amount(), Decimal(0));
    EXPECT_EQ(s.receipt->amount(), Decimal(0));
    // Food is at 0 by now. Giving the receipt an amount of its own shows that removing the last
    // split does not put the total back to 0.
    s.receipt->setAmount(Decimal(12));
    s.receipt->removeSplitsObject(food);
    EXPECT_FALSE(s.receipt->isComplex());
    EXPECT_EQ(s.receipt->amount(), Decimal(12)) << "removing the last split leaves the amount";
}

TEST(SplitRecords, AddingAndRemovingAreUndoable)
{
    Ledger ledger;
    Shopping s(ledger);
    ManagedSplitRecord *food = s.split(ledger, s.receipt);
    ledger.context().processPendingChanges();
    // Forgets the steps of the setup, so that the single undo below can only concern the removal.
    ledger.undo().removeAllActions();
    s.receipt->removeSplitsObject(food);
    EXPECT_FALSE(s.receipt->isComplex());
    ledger.undo().undo();
    EXPECT_EQ(s.receipt->splits(), QList<ManagedSplitRecord *>{food});
}

TEST(SplitRecords, ASplitDeletedBeforeItsFirstTurnIsLeftAlone)
{
    Ledger ledger;
    Shopping s(ledger);
    auto *made = ledger.home.insert<ManagedSplitRecord>(DataModel::SplitRecord);
    s.receipt->addSplitsObject(made);
    // The split is deleted before settle has run for it, so it must not take the 80 from the
    // receipt afterwards.
    ledger.context().deleteObject(made);
    ledger.context().processPendingChanges();
    Ledger::settle();
    EXPECT_EQ(s.receipt->amount(), Decimal(80));
}

// A payment of 300 from checking to a card that has two line items, its first envelope and
// Advances. The payment's own destination is the first envelope, which matters when records are
// removed.
struct CardPayment
{
    explicit CardPayment(Ledger &ledger)
        : checking(ledger.home.account("Checking", 0)), card(ledger.home.debt("Card", true)),
          purchases(card->envelopes().first()),
          advances(ledger.home.insert<ManagedLineItem>(DataModel::LineItem, "Advances")),
          payment(ledger.make("pay card", checking->primaryBudget(), Type::Payment, 300, purchases))
    {
        advances->setDebt(card);
    }
    // The destination is set before the record joins the payment, so the payment can enter the
    // right ledger as soon as the record is added.
    ManagedTransactionLineItemObject *part(Ledger &ledger, ManagedEnvelopeObject *to, int amount, int order)
    {
        auto *record = ledger.home.insert<ManagedTransactionLineItemObject>(DataModel::TransactionLineItem);
        record->setAmount(Decimal(amount));
        record->setValue(order, "order");
        record->setDestinationEnvelope(to);
        payment->addTransactionLineItemsObject(record);
        return record;
    }
    ManagedAccountObject *checking;
    ManagedDebtObject *card;
    ManagedEnvelopeObject *purchases;
    ManagedLineItem *advances;
    T *payment;
};

TEST(TransactionLineItems, RecordsJoinAndLeaveTheirLineItemsLedger)
{
    Ledger ledger;
    CardPayment c(ledger);
    ManagedTransactionLineItemObject *own = c.part(ledger, c.purchases, 200, 1);
    ManagedTransactionLineItemObject *other = c.part(ledger, c.advances, 100, 2);
    EXPECT_TRUE(c.advances->associatedTransactions().contains(c.payment));

    c.payment->removeTransactionLineItemsObject(other);
    EXPECT_FALSE(c.advances->associatedTransactions().contains(c.payment));
    // Advances knew the payment only through its record and loses it with that record. Purchases
    // keeps it even without one, since it is also the payment's destination.
    c.payment->removeTransactionLineItemsObject(own);
    EXPECT_TRUE(c.purchases->associatedTransactions().contains(c.payment))
        << "the payment's own destination keeps it";
}

TEST(TransactionLineItems, DroppingDeletesEveryRecord)
{
    Ledger ledger;
    CardPayment c(ledger);
    c.part(ledger, c.purchases, 200, 1);
    c.part(ledger, c.advances, 100, 2);
    c.payment->dropAllTransactionLineItems();
    ledger.context().processPendingChanges();
    EXPECT_TRUE(c.payment->transactionLineItems().isEmpty());
    EXPECT_TRUE(ledger.context().fetch(DataModel::TransactionLineItem).isEmpty());
    EXPECT_FALSE(c.advances->associatedTransactions().contains(c.payment));
}

TEST(TransactionLineItems, TheSelectedLineItemSeesItsOwnPart)
{
    Ledger ledger;
    CardPayment c(ledger);
    c.part(ledger, c.purchases, 200, 1);
    c.part(ledger, c.advances, 100, 2);
    // With Advances alone selected, the payment of 300 shows the 100 that went there. Two selected
    // line items leave no single part to show, and the amount reads 0.
    ledger.selection.selected = {c.advances};
    EXPECT_TRUE(c.payment->shouldDisplayLineItemInfo());
    EXPECT_EQ(c.payment->transactionLineItemAmount(), Decimal(100));
    ledger.selection.selected = {c.advances, c.purchases};
    EXPECT_FALSE(c.payment->shouldDisplayLineItemInfo()) << "only when it is the one selection";
    EXPECT_EQ(c.payment->transactionLineItemAmount(), Decimal(0));
}

} // namespace
