/*
 * Pins down what a new object holds in two stages: straight after insertion, and after
 * setDefaultOrder has been called. Insertion supplies today's date and the model's defaults, while
 * setDefaultOrder adds name, position, account and, for accounts and debts, the first child
 * objects. Positions and numbers depend on what the owner already contains, so a budget,
 * transaction or split must be attached to its owner before setDefaultOrder is called.
 */
#include "Household.h"

#include <QUuid>

namespace {

// Nothing but insert is called here, so every value checked comes from insertion alone.
TEST(InsertDefaults, NewObjectsStartFromTodayAndTheirOwnDefaults)
{
    Household home;
    auto *income = home.insert<ManagedIncomeObject>(DataModel::Income);
    EXPECT_EQ(income->nextDate(), Household::Today);
    EXPECT_TRUE(income->loaded());

    auto *transaction = home.insert<ManagedTransactionObject>(DataModel::Transaction);
    EXPECT_EQ(transaction->date(), Household::Today);
    EXPECT_EQ(transaction->hasFundsToApply(), 0);
    EXPECT_EQ(transaction->probableFundsToApply(), 0);
    EXPECT_TRUE(transaction->newlyAdded());

    for (const QString &entity : {DataModel::Rate, DataModel::MinimumPayment})
        EXPECT_EQ(home.insert<ManagedRateObject>(entity)->startDate(), Household::Today)
            << entity.toStdString();

    // Funding sources get a generated name. QUuid::fromString returns a null id for text it cannot
    // parse, so a non-null result shows the name is a UUID.
    const QString first = home.insert<ManagedFundingSourceObject>(DataModel::FundingSource)->name();
    const QString second = home.insert<ManagedFundingSourceObject>(DataModel::FundingSource)->name();
    EXPECT_FALSE(QUuid::fromString(first).isNull()) << first.toStdString();
    EXPECT_NE(first, second);
}

TEST(InsertDefaults, ModelDefaultsOfANewObject)
{
    Household home;
    auto *account = home.insert<ManagedAccountObject>(DataModel::Account);
    auto *debt = home.insert<ManagedDebtObject>(DataModel::Debt);
    auto *budget = home.insert<ManagedBudgetObject>(DataModel::Budget);
    EXPECT_TRUE(account->liquid());
    EXPECT_EQ(account->overdraftApr(), Decimal(0));
    EXPECT_EQ(debt->billingPeriod(), Decimal(1));
    EXPECT_EQ(debt->dayIndex(), -1);
    EXPECT_EQ(debt->repeatMultiplier(), 1);
    EXPECT_FALSE(debt->isRevolving());
    // Missing means "no limit" here, not zero.
    EXPECT_EQ(debt->maximumPayment(), std::nullopt);
    // The limit stays missing only until the debt becomes revolving, when it is filled in with
    // zero.
    EXPECT_EQ(debt->creditLimit(), std::nullopt);
    EXPECT_EQ(budget->maximum(), std::nullopt);
}

// Four accounts arranged so that a wrong choice shows: Closed comes first but is archived,
// Brokerage is not liquid, Everyday is the first to qualify, and Spare qualifies too but comes
// later.
class DefaultOrder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home.account("Closed", 0, true, true);
        home.account("Brokerage", 1, false);
        everyday = home.account("Everyday", 2);
        home.account("Spare", 3);
    }
    Household home;
    ManagedAccountObject *everyday = nullptr;
};

TEST_F(DefaultOrder, ScheduledItemsTakeTheFirstLiquidUnarchivedAccount)
{
    auto *income = home.insert<ManagedIncomeObject>(DataModel::Income);
    auto *expense = home.insert<ManagedExpenseObject>(DataModel::Expense);
    auto *transfer = home.insert<ManagedTransferObject>(DataModel::Transfer);
    income->setDefaultOrder();
    expense->setDefaultOrder();
    transfer->setDefaultOrder();
    EXPECT_EQ(income->account(), everyday);
    EXPECT_EQ(expense->paymentSource(), everyday);
    EXPECT_EQ(transfer->fromAccount(), everyday);
    // Only the source is filled in; using the same default for both ends would move money from an
    // account to itself.
    EXPECT_EQ(transfer->toAccount(), nullptr);
    EXPECT_EQ(income->name(), "New Income 1");
    // An expense answers its payment source for both account and debt.
    EXPECT_EQ(expense->value("account").value<ManagedObject *>(), everyday);
    // The debt key returns an account here, so callers must check the type of what they receive.
    EXPECT_EQ(expense->value("debt").value<ManagedObject *>(), everyday);
}

TEST_F(DefaultOrder, ANewAccountGetsItsPrimaryBudgetAndTheFirstOfNextMonth)
{
    auto *account = home.insert<ManagedAccountObject>(DataModel::Account);
    account->setDefaultOrder();
    // The fixture's accounts hold positions 0 to 3, so the next is 4, while the name counts from
    // one and says 5.
    EXPECT_EQ(account->order(), 4);
    EXPECT_EQ(account->name(), "New Bank Account 5");
    // Today is in March, so the first of the following month is 1 April.
    EXPECT_EQ(account->nextDate(), QDate(2026, 4, 1));
    // Calling first on an empty list is not allowed, so a wrong size has to end the test here.
    ASSERT_EQ(account->envelopes().size(), 1);
    ManagedBudgetObject *budget = account->envelopes().first();
    EXPECT_EQ(budget->name(), "Debts and Expenses");
    EXPECT_TRUE(budget->primaryEnvelope());
    EXPECT_EQ(budget->order(), 0);
    EXPECT_EQ(account->primaryBudget(), budget);
}

// A new debt must be usable at once, so one call builds the whole chain: debt, line item, one rate
// and one minimum payment, each linked to its owner.
TEST_F(DefaultOrder, ANewDebtGetsOneLineItemWithItsPeriodsAndTheDefaultAccount)
{
    auto *debt = home.insert<ManagedDebtObject>(DataModel::Debt);
    debt->setDefaultOrder();
    EXPECT_EQ(debt->name(), "New Debt 1");
    EXPECT_EQ(debt->account(), everyday);
    ASSERT_EQ(debt->envelopes().size(), 1);
    ManagedLineItem *lineItem = debt->envelopes().first();
    EXPECT_EQ(lineItem->name(), "New Line Item 1");
    EXPECT_EQ(lineItem->order(), 0);
    EXPECT_EQ(lineItem->debt(), debt);
    ASSERT_EQ(lineItem->rates().size(), 1);
    ASSERT_EQ(lineItem->minimumFees().size(), 1);
    // Interest rates and minimum payments share the class ManagedRateObject, so each list is
    // checked for the right kind.
    EXPECT_TRUE(lineItem->rates().first()->isInterestRate());
    EXPECT_TRUE(lineItem->minimumFees().first()->isMinimumPayment());
    EXPECT_EQ(lineItem->rates().first()->envelope(), lineItem);
}

TEST_F(DefaultOrder, EnvelopesCountAmongTheirOwnersEnvelopes)
{
    auto *second = home.insert<ManagedBudgetObject>(DataModel::Budget);
    // Comes before setDefaultOrder because the position is counted within this account. Its
    // primary budget already holds 0, which leaves 1 and the name ending in 2.
    second->setAccount(everyday);
    second->setDefaultOrder();
    EXPECT_EQ(second->order(), 1);
    EXPECT_EQ(second->name(), "New Budget 2");
}

} // namespace

namespace {

TEST(PartsOrder, TransactionsAndSplitsCountAmongTheirOwnersParts)
{
    Household home;
    ManagedAccountObject *checking = home.account("Checking", 0);
    ManagedAccountObject *savings = home.account("Savings", 1);
    ManagedEnvelopeObject *main = checking->primaryBudget();
    // The gap between 0 and 4 is deliberate: the next position is the highest plus one, 5, whereas
    // counting the two transactions would give 2.
    for (int order : {0, 4})
        home.transaction("old", main, TransactionType::Deposit, Household::Today)->setOrder(order);
    // Position 40 belongs to another account's budget and must not affect the result.
    home.transaction("elsewhere", savings->primaryBudget(), TransactionType::Deposit, Household::Today)
        ->setOrder(40);

    ManagedTransactionObject *added = home.transaction({}, main, TransactionType::Deposit, Household::Today);
    added->setName(QString());
    added->setDefaultOrder();
    EXPECT_EQ(added->order(), 5);

    // Splits are counted within their transaction, so numbering starts afresh at position 0 in
    // spite of the transaction's own 5.
    auto *split = home.insert<ManagedSplitRecord>(DataModel::SplitRecord);
    split->setParent(added);
    split->setDefaultOrder();
    EXPECT_EQ(split->order(), 0);
    EXPECT_EQ(split->name(), "New Split Record 1");
    auto *second = home.insert<ManagedSplitRecord>(DataModel::SplitRecord);
    second->setParent(added);
    second->setDefaultOrder();
    EXPECT_EQ(second->name(), "New Split Record 2");
    auto *subsplit = home.insert<ManagedSplitRecord>(DataModel::SplitRecord);
    // Linked through the split parent instead of the transaction, so it is counted among that
    // split's parts: position 0 and number 1 again, although the transaction already has two
    // splits.
    subsplit->setSplitParent(split);
    subsplit->setDefaultOrder();
    EXPECT_EQ(subsplit->order(), 0);
    EXPECT_EQ(subsplit->name(), "New Subsplit Record 1");
}

} // namespace
