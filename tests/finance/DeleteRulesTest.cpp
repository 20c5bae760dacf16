/*
 * Builds one small household in which accounts, debts, items, a payment and its splits refer to
 * each other, then deletes single objects and checks what goes with them. SetUp runs before each
 * test, so each starts from the same links. Deletions go through remove, and gone then asks the
 * context whether an object is still registered. Survivors are checked as well: a reference to a
 * deleted object has to read null, and a list has to have dropped it.
 */
#include "Household.h"

namespace {

class Relationships : public ::testing::Test
{
protected:
    void SetUp() override
    {
        checking = home.account("Checking", 0);
        savings = home.account("Savings", 1);
        card = home.debt("Card", true);
        salary = home.insert<ManagedIncomeObject>(DataModel::Income, "Salary");
        salary->setAccount(checking);
        funding = home.insert<ManagedFundingSourceObject>(DataModel::FundingSource);
        funding->setIncome(salary);
        funding->setEnvelope(checking->primaryBudget());
        rent = home.insert<ManagedExpenseObject>(DataModel::Expense, "Rent");
        rent->setPaymentSource(checking);
        card->setAccount(checking);
        // Relies on home.debt handing back a debt that already has a line item, since first() must
        // not be called on an empty list.
        lineItem = card->envelopes().first();
        rate = home.insert<ManagedRateObject>(DataModel::Rate);
        rate->setEnvelope(lineItem);

        // The payment hangs from three objects at once: the paying budget, the receiving line item
        // and rent as its creator. The tests delete each side in turn, and only losing the budget
        // may take the payment along.
        payment = home.transaction("Card payment", checking->primaryBudget(), TransactionType::Payment,
                                   Household::Today, false, lineItem, rent);
        // Tied to both the payment and the line item, so losing either one has to remove it.
        part = home.insert<ManagedTransactionLineItemObject>(DataModel::TransactionLineItem);
        part->setTransaction(payment);
        part->setDestinationEnvelope(lineItem);
        split = home.insert<ManagedSplitRecord>(DataModel::SplitRecord, "Food");
        split->setParent(payment);
        // Linked through setSplitParent, not setParent, so payment->splits() lists only the outer
        // split.
        subsplit = home.insert<ManagedSplitRecord>(DataModel::SplitRecord, "Fruit");
        subsplit->setSplitParent(split);
    }

    // Only looks the pointer up and never follows it, so it can be asked about an object that has
    // been deleted.
    bool gone(ManagedObject *object) const { return !home.context->registeredObjects().contains(object); }
    void remove(ManagedObject *object)
    {
        home.context->deleteObject(object);
        home.context->processPendingChanges();
    }

    Household home;
    ManagedAccountObject *checking = nullptr, *savings = nullptr;
    ManagedDebtObject *card = nullptr;
    ManagedIncomeObject *salary = nullptr;
    ManagedFundingSourceObject *funding = nullptr;
    ManagedExpenseObject *rent = nullptr;
    ManagedLineItem *lineItem = nullptr;
    ManagedRateObject *rate = nullptr;
    ManagedTransactionObject *payment = nullptr;
    ManagedTransactionLineItemObject *part = nullptr;
    ManagedSplitRecord *split = nullptr, *subsplit = nullptr;
};

// SetUp mostly sets the single reference on one side of a link; the lists read here are the other
// side, which has to follow by itself.
TEST_F(Relationships, BothSidesOfEveryLinkAgree)
{
    EXPECT_EQ(checking->incomes(), QList{salary});
    EXPECT_EQ(checking->primaryBudget()->fundingSources(), QList{funding});
    EXPECT_EQ(salary->fundingSources(), QList{funding});
    EXPECT_EQ(checking->expenses(), QList{rent});
    EXPECT_EQ(checking->debts(), QList{card});
    EXPECT_EQ(lineItem->rates(), QList{rate});
    EXPECT_EQ(payment->transactionLineItems(), QList{part});
    EXPECT_EQ(split->splits(), QList{subsplit});
    EXPECT_EQ(payment->splits(), QList{split});
    EXPECT_EQ(rent->createdTransactions(), QList<ManagedObject *>{payment});
    EXPECT_EQ(lineItem->recipientTransactions(), QList<ManagedObject *>{payment});

    // Moving an expense to another payment source takes it out of the first one's list.
    rent->setPaymentSource(savings);
    EXPECT_TRUE(checking->expenses().isEmpty());
    EXPECT_EQ(savings->expenses(), QList{rent});

    // One line item buys for one debt at a time.
    card->setPurchaseEnvelope(lineItem);
    ManagedDebtObject *other = home.debt("Other", true);
    other->setPurchaseEnvelope(lineItem);
    EXPECT_EQ(card->purchaseEnvelope(), nullptr);
    EXPECT_EQ(lineItem->value("purchasingDebt").value<ManagedObject *>(), other);

    checking->setSecondaryFunding(savings);
    EXPECT_EQ(savings->value("secondaryFundingFor").toList().size(), 1);
}

// The deletion runs down a chain: account, budget, payment, then part, split and subsplit. Salary,
// rent and card merely point at the account, so they stay and lose the reference.
TEST_F(Relationships, DeletingAnAccountTakesItsBudgetsAndTheirLedgerAlong)
{
    // Fetched first, because the account cannot be asked for its budget once it is deleted.
    ManagedBudgetObject *budget = checking->primaryBudget();
    remove(checking);
    EXPECT_TRUE(gone(budget));
    EXPECT_TRUE(gone(funding)); // a share of a budget that no longer exists
    EXPECT_TRUE(gone(payment)); // recorded in that budget
    EXPECT_TRUE(gone(part));
    EXPECT_TRUE(gone(split));
    EXPECT_TRUE(gone(subsplit));
    EXPECT_FALSE(gone(salary));
    EXPECT_EQ(salary->account(), nullptr);
    EXPECT_TRUE(salary->fundingSources().isEmpty());
    EXPECT_EQ(rent->paymentSource(), nullptr);
    EXPECT_EQ(card->account(), nullptr);
    EXPECT_TRUE(rent->createdTransactions().isEmpty());
    EXPECT_TRUE(lineItem->recipientTransactions().isEmpty());
    EXPECT_TRUE(lineItem->transactionLineItems().isEmpty());
}

TEST_F(Relationships, DeletingADebtTakesItsLineItemsAndPeriodsAlong)
{
    remove(card);
    EXPECT_TRUE(gone(lineItem));
    EXPECT_TRUE(gone(rate));
    EXPECT_TRUE(gone(part));     // the share this line item received
    EXPECT_FALSE(gone(payment)); // still in the paying budget's ledger
    EXPECT_EQ(payment->destinationEnvelope(), nullptr);
    EXPECT_TRUE(payment->transactionLineItems().isEmpty());
    EXPECT_TRUE(checking->debts().isEmpty());
}

// The three deletions share one graph and their order matters: payment has to be the last to go,
// since the first step checks that it outlives its creator.
TEST_F(Relationships, DeletingItemsAndTransactions)
{
    remove(rent);
    EXPECT_FALSE(gone(payment)); // the ledger keeps what an item created
    EXPECT_EQ(payment->creator(), nullptr);

    remove(salary);
    EXPECT_TRUE(gone(funding));
    EXPECT_TRUE(checking->primaryBudget()->fundingSources().isEmpty());

    remove(payment);
    EXPECT_TRUE(gone(part));
    EXPECT_TRUE(gone(split));
    EXPECT_TRUE(gone(subsplit));
    EXPECT_TRUE(lineItem->transactionLineItems().isEmpty());
    EXPECT_TRUE(checking->primaryBudget()->transactions().isEmpty());
}

// Deletion runs down the split chain but not up it.
TEST_F(Relationships, DeletingASplitTakesItsSubsplitsOnly)
{
    remove(split);
    EXPECT_TRUE(gone(subsplit));
    EXPECT_FALSE(gone(payment));
    EXPECT_TRUE(payment->splits().isEmpty());
}

} // namespace
