/*
 * Runs the finance model's named fetch templates against one small household and compares the
 * names that come back. Each test gets a fresh fixture, whose SetUp stocks the context with live
 * and archived items and a few transactions. The tests then go through fetch, which fills in a
 * template's variables, executes it and returns sorted names. The expected lists are therefore
 * alphabetical and say nothing about the order a template itself yields.
 */
#include "Household.h"

#include "platform/Exception.h"

namespace {

class FetchTemplates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both account flags occur in all four combinations, as do the debts' revolving and
        // archived flags, so a template that mixes up two conditions returns a wrong list.
        checking = home.account("Checking", 0);
        home.account("Savings", 1, false);
        home.account("Old Savings", 2, false, true);
        home.account("Closed Checking", 3, true, true);
        home.debt("Card", true);
        home.debt("Loan", false);
        home.debt("Old Card", true, true);
        home.debt("Old Loan", false, true);

        // The next dates straddle Today, 15 March: Rent on the 12th, Salary on the day itself,
        // Saving on the 16th. Gym is overdue since the 5th but archived, so it shows that being
        // past is not enough.
        rent = home.insert<ManagedExpenseObject>(DataModel::Expense, "Rent");
        rent->setNextDate(Household::Today.addDays(-3));
        auto *salary = home.insert<ManagedIncomeObject>(DataModel::Income, "Salary");
        salary->setNextDate(Household::Today);
        auto *gym = home.insert<ManagedExpenseObject>(DataModel::Expense, "Gym");
        gym->setNextDate(Household::Today.addDays(-10));
        gym->setArchived(true);
        auto *saving = home.insert<ManagedTransferObject>(DataModel::Transfer, "Saving");
        saving->setNextDate(Household::Today.addDays(1));

        ManagedEnvelopeObject *budget = checking->primaryBudget();
        // Due is 20 March. Each of the last three transactions differs from the planned rent in
        // one respect: not future, a month later (20 April), or without a creator.
        const QDate due = Household::Today.addDays(5);
        home.transaction("Rent planned", budget, TransactionType::Withdrawal, due, true, nullptr, rent);
        home.transaction("Rent planned twice", budget, TransactionType::Withdrawal, due, true, nullptr, rent);
        home.transaction("Rent paid", budget, TransactionType::Withdrawal, due, false, nullptr, rent);
        home.transaction("Rent later", budget, TransactionType::Withdrawal, due.addMonths(1), true, nullptr,
                         rent);
        home.transaction("Coffee", budget, TransactionType::Withdrawal, due, true);
    }

    QStringList fetch(const QString &name, const QVariantMap &variables)
    {
        return Household::namesOf(
            home.context->executeFetchRequest(home.context->fetchRequestFromTemplate(name, variables)));
    }

    Household home;
    ManagedAccountObject *checking = nullptr;
    ManagedExpenseObject *rent = nullptr;
};

// Kept in sorted order to match fetch. The comparison is exact, so a primary budget or a debt's
// line item turning up among the action items would fail too.
const QStringList unarchivedItems{"Card", "Checking", "Loan", "Rent", "Salary", "Saving", "Savings"};

TEST_F(FetchTemplates, ScheduledItems)
{
    EXPECT_EQ(fetch(DataModel::ActionItemsTemplate, {}), unarchivedItems);
    EXPECT_EQ(fetch(DataModel::UnarchivedActionItemsTemplate, {}), unarchivedItems);
    // Accounts and debts fall due on the first of next month and later; only the others are past.
    EXPECT_EQ(fetch(DataModel::PastActionItemsTemplate, {{"NOW", Household::Today}}),
              (QStringList{"Rent", "Salary"}));
}

TEST_F(FetchTemplates, AccountsAndDebtsByFlagAndArchiveState)
{
    struct Case
    {
        bool flag, archived;
        QStringList accounts, debts;
    };
    // A false flag means no restriction rather than the opposite: liquid false returns Checking
    // and Savings alike. In the same way, archived true adds the archived items to the live ones.
    const Case cases[] = {
        {true, false, {"Checking"}, {"Card"}},
        {false, false, {"Checking", "Savings"}, {"Card", "Loan"}},
        {true, true, {"Checking", "Closed Checking"}, {"Card", "Old Card"}},
        {false,
         true,
         {"Checking", "Closed Checking", "Old Savings", "Savings"},
         {"Card", "Loan", "Old Card", "Old Loan"}},
    };
    for (const Case &c : cases) {
        const QString label = QStringLiteral("flag %1, archived %2").arg(c.flag).arg(c.archived);
        EXPECT_EQ(fetch(DataModel::LiquidAccountsTemplate, {{"liquid", c.flag}, {"archived", c.archived}}),
                  c.accounts)
            << label.toStdString();
        EXPECT_EQ(
            fetch(DataModel::RevolvingDebtsTemplate, {{"isRevolving", c.flag}, {"archived", c.archived}}),
            c.debts)
            << label.toStdString();
    }
}

TEST_F(FetchTemplates, ThePaymentPlanAndRelatedTransactions)
{
    EXPECT_EQ(fetch(DataModel::FutureTransactionsTemplate, {{"future", true}}),
              (QStringList{"Coffee", "Rent later", "Rent planned", "Rent planned twice"}));
    // CREATOR is wrapped as a ManagedObject pointer, because a QVariant remembers the exact
    // pointer type it was made with. Date, creator and future flag must all match, which leaves
    // just the two planned rents of 20 March.
    const QVariantMap related{{"DATE", Household::Today.addDays(5)},
                              {"CREATOR", QVariant::fromValue<ManagedObject *>(rent)},
                              {"FUTURE", true}};
    EXPECT_EQ(fetch(DataModel::RelatedTransactionsTemplate, related),
              (QStringList{"Rent planned", "Rent planned twice"}));
}

TEST_F(FetchTemplates, VariableNamesAreExact)
{
    EXPECT_THROW(fetch(DataModel::FutureTransactionsTemplate, {{"FUTURE", true}}), Exception);
    // Two of the three variables are right here; the lower-case date alone must make the fetch
    // throw instead of matching nothing.
    EXPECT_THROW(fetch(DataModel::RelatedTransactionsTemplate,
                       {{"date", Household::Today},
                        {"CREATOR", QVariant::fromValue<ManagedObject *>(rent)},
                        {"FUTURE", true}}),
                 Exception);
}

TEST_F(FetchTemplates, PendingArchivingIsSeenAtOnce)
{
    // The fetch follows with no save or processPendingChanges between. Checking was the one liquid
    // account not archived, so the list becomes empty.
    checking->setArchived(true);
    EXPECT_EQ(fetch(DataModel::LiquidAccountsTemplate, {{"liquid", true}, {"archived", false}}),
              QStringList{});
    EXPECT_FALSE(fetch(DataModel::ActionItemsTemplate, {}).contains("Checking"));
}

} // namespace
