/*
 * Runs recurring incomes, expenses and transfers one day at a time and checks the rows they answer
 * and the balances they leave. A test arranges the originals in home, calls startRun to copy them
 * into a report context, then calls performActionOnDate on the copies. Balances and the room left
 * in capped budgets live on those copies and carry over from call to call, so later expectations
 * build on earlier runs. The advance row test alone works on an original, without a run.
 */
#include "../LedgerHousehold.h"
#include "../RecurringFixture.h"

#include "finance/plans/ReportRow.h"
#include "platform/OutOfMoneyException.h"

namespace {

using T = ManagedTransactionObject;

using Type = TransactionType;
Decimal d(const char *text)
{
    return LedgerHousehold::d(text);
}

const QDate May1{2026, 5, 1};
const QDate Jun1{2026, 6, 1};

// Shortens each row to its event and an amount with two decimals, such as "Funding Food 200.00",
// so one list comparison covers the number, order and amounts of the rows.
QStringList eventsOf(const ActionObject::ReportRows &rows)
{
    QStringList events;
    for (const QVariantMap &row : rows)
        events.append(row.value("event").toString() + " " + row.value("amount").value<Decimal>().toString(2));
    return events;
}

// A document with a checking account (primary budget and the budgets the test adds) and an income
// of 1,000.00 into it; the test runs on copies in a report context, as a simulation does.
struct RecurringRun : ::testing::Test
{
    RecurringRun()
    {
        checking = home.account("Checking", 0);
        savings = home.account("Savings", 1);
        salary = home.insert<ManagedIncomeObject>(DataModel::Income, "Salary");
        RecurringFixture::setRule(salary, RecurringFixture::rule(RepeatRule::EveryMonth, May1));
        salary->moveToAccount(checking);
        salary->setAmount(d("1000"));
    }

    // Adds a budget to Checking and has the salary fund it. The funding source is added before it
    // is looked up, since the lookup's result is used at once.
    ManagedBudgetObject *budget(const QString &name, int order, const char *funding)
    {
        ManagedBudgetObject *budget = home.budget(checking, name, order);
        salary->addFundingSourceForEnvelope(budget);
        salary->fundingSourceForEnvelope(budget)->setAmount(d(funding));
        return budget;
    }

    // The maximum limits what the budget can take in: capped at 150, it grants a funding of 200
    // only 150. Call it before startRun, because a run sees only what was copied.
    ManagedBudgetObject *cappedBudget(const QString &name, int order, const char *funding,
                                      const char *maximum)
    {
        ManagedBudgetObject *capped = budget(name, order, funding);
        capped->setCapType(1);
        capped->setMaximum(d(maximum));
        return capped;
    }

    // Copies everything into a report context and starts a run there.
    void startRun(const char *checkingBalance = "0", const char *savingsBalance = "0")
    {
        // Pending edits are processed before the clone is taken, so the copy follows the test's
        // arrangements.
        home.context->processPendingChanges();
        scratch = home.context->cloneForReport();
        home.scope.registry.registerReportObjectContext(*scratch);
        // Budgets have an initializer of their own and are tried first; other action objects take
        // the one with a sort order. Objects that are neither stay as copied.
        for (ManagedObject *object : scratch->registeredObjects()) {
            if (auto *budget = dynamic_cast<ManagedBudgetObject *>(object))
                budget->initializeForReport(0, {});
            else if (auto *item = dynamic_cast<ActionObject *>(object))
                item->initializeForReportWithSortOrder(0, {});
        }
        // Opening balances are set last and on the copies only, so the originals in home keep
        // theirs.
        copy(checking)->setBalance(d(checkingBalance));
        copy(savings)->setBalance(d(savingsBalance));
    }

    // Finds the run's counterpart of an original by object id. It needs startRun first, because
    // scratch is null until then, and it answers null if the counterpart is not of type O.
    template <class O> O *copy(O *original) const
    {
        return dynamic_cast<O *>(scratch->objectWithId(original->objectId()));
    }

    LedgerHousehold home;
    ManagedAccountObject *checking = nullptr;
    ManagedAccountObject *savings = nullptr;
    ManagedIncomeObject *salary = nullptr;
    // Declared after home, so it is destroyed before the household it was cloned from.
    std::unique_ptr<ObjectContext> scratch;
};

} // namespace

// With no other budget to fund there is neither a funding row nor a reserve row, only the deposit
// from 100 to 1100.
TEST_F(RecurringRun, AnIncomeFundingOnlyItsPrimaryBudgetYieldsTheDepositAlone)
{
    startRun("100");
    const ActionObject::ReportRows rows = copy(salary)->performActionOnDate(May1, 0, {});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("startBalance").value<Decimal>(), d("100"));
    EXPECT_EQ(rows[0].value("finalBalance").value<Decimal>(), d("1100"));
    EXPECT_EQ(rows[0].value("nameLookup").toString(), "Salary");
}

// The income of 1000 is split into 200 for Food and the remaining 800, which is reported as
// reserved for the primary budget.
TEST_F(RecurringRun, OtherBudgetsAreFundedAndThePrimarysShareIsReserved)
{
    ManagedBudgetObject *food = budget("Food", 1, "200");
    startRun();
    const ActionObject::ReportRows rows = copy(salary)->performActionOnDate(May1, 0, {});
    EXPECT_EQ(eventsOf(rows), (QStringList{"Salary 1000.00", "Funding Food 200.00",
                                           "Reserving funds for debts and expenses 800.00"}));
    EXPECT_EQ(rows[1].value("finalBalance").value<Decimal>(), d("800")) << "the funding leaves the account";
    // The lookup name is that of the funding source, not of the budget it pays into.
    EXPECT_EQ(rows[1].value("nameLookup").toString(), salary->fundingSourceForEnvelope(food)->name());
    // The reserve row only reports a share: its start and final balance are equal, and the account
    // still holds 800 after it.
    EXPECT_TRUE(rows[2].value("isNotational").toBool());
    EXPECT_EQ(rows[2].value("startBalance"), rows[2].value("finalBalance"));
    EXPECT_EQ(copy(checking)->balance(), d("800"));
}

// The funding asks for 200 but the room is 150, so 150 is granted and 1000 - 150 = 850 is
// reserved.
TEST_F(RecurringRun, ACappedBudgetTakesNoMoreThanItsRoomAndTheRestIsReserved)
{
    cappedBudget("Holiday", 1, "200", "150");
    startRun();
    EXPECT_EQ(eventsOf(copy(salary)->performActionOnDate(May1, 0, {})),
              (QStringList{"Salary 1000.00", "Funding Holiday 150.00",
                           "Reserving funds for debts and expenses 850.00"}));
    // Full: no funding row, and with no other budget funded no reserve row either.
    EXPECT_EQ(eventsOf(copy(salary)->performActionOnDate(Jun1, 0, {})), (QStringList{"Salary 1000.00"}));
}

// The first run grants 100 of the 150 and leaves room for 50. A second run of the same day must
// grant 100 again, not the 50 left, and must leave the room at 50.
TEST_F(RecurringRun, ARerunOfTheDayGrantsTheSameWithoutUsingTheRoomTwice)
{
    ManagedBudgetObject *holiday = cappedBudget("Holiday", 1, "100", "150");
    startRun();
    const QStringList first = eventsOf(copy(salary)->performActionOnDate(May1, 0, {}));
    ASSERT_EQ(copy(holiday)->lastAvailableFunds(), d("50"));
    EXPECT_EQ(eventsOf(copy(salary)->performActionOnDate(May1, 0, {})), first);
    EXPECT_EQ(copy(holiday)->lastAvailableFunds(), d("50"));
}

// A day already granted to one income does not count as a rerun for another. Salary takes 100 of
// the 150, so Bonus gets 50 of the 100 it asks for and 500 - 50 = 450 is reserved.
TEST_F(RecurringRun, ASecondIncomeOnTheSameDayIsGrantedFromWhatRoomIsLeft)
{
    ManagedBudgetObject *holiday = cappedBudget("Holiday", 1, "100", "150");
    auto *bonus = home.insert<ManagedIncomeObject>(DataModel::Income, "Bonus");
    RecurringFixture::setRule(bonus, RecurringFixture::rule(RepeatRule::EveryMonth, May1));
    bonus->moveToAccount(checking);
    bonus->setAmount(d("500"));
    // The source's amount is set while arranging, since startRun copies it along with the income.
    bonus->fundingSourceForEnvelope(holiday)->setAmount(d("100"));
    startRun();
    EXPECT_EQ(eventsOf(copy(salary)->performActionOnDate(May1, 0, {})).at(1), "Funding Holiday 100.00");
    EXPECT_EQ(eventsOf(copy(bonus)->performActionOnDate(May1, 0, {})),
              (QStringList{"Bonus 500.00", "Funding Holiday 50.00",
                           "Reserving funds for debts and expenses 450.00"}));
    EXPECT_EQ(copy(holiday)->lastAvailableFunds(), d("0"));
}

// A negative room of 30 means the budget holds 30 too much. Its funding row turns negative, and
// the account ends at 1000 + 30 = 1030.
TEST_F(RecurringRun, ABudgetAboveItsMaximumGivesTheExcessBack)
{
    ManagedBudgetObject *holiday = cappedBudget("Holiday", 1, "200", "150");
    startRun();
    // Set on the copy after startRun, because the room belongs to the run and not to the original
    // budget.
    copy(holiday)->setLastAvailableFunds(d("-30"));
    EXPECT_EQ(eventsOf(copy(salary)->performActionOnDate(May1, 0, {})),
              (QStringList{"Salary 1000.00", "Funding Holiday -30.00",
                           "Reserving funds for debts and expenses 1030.00"}));
    EXPECT_EQ(copy(checking)->balance(), d("1030"));
}

// The deposit brings the account to 1000, but funding Food would leave 800, under the minimum of
// 900.
TEST_F(RecurringRun, FundingBelowTheMinimumBalanceRaises)
{
    budget("Food", 1, "200");
    checking->setMinimumBalance(d("900"));
    startRun();
    EXPECT_THROW(copy(salary)->performActionOnDate(May1, 0, {}), OutOfMoneyException);
}

TEST_F(RecurringRun, AnExpensePaysFromItsAccountAndRaisesWhenItRunsShort)
{
    auto *rent = home.insert<ManagedExpenseObject>(DataModel::Expense, "Rent");
    RecurringFixture::setRule(rent, RecurringFixture::rule(RepeatRule::EveryMonth, May1));
    rent->setPaymentSource(checking);
    rent->setAmount(d("400"));
    startRun("500");
    // The unmapped date passed in differs from the day of the action, so the check below proves it
    // reaches the row from the options.
    const ActionObject::ReportRows rows =
        copy(rent)->performActionOnDate(May1, 0, {{"unmappedEventDate", Jun1}});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("finalBalance").value<Decimal>(), d("100"));
    EXPECT_FALSE(rows[0].value("paidFromDebt").toBool());
    EXPECT_EQ(rows[0].value("unmappedEventDate").toDate(), Jun1);
    // The first payment left 100, which cannot cover another 400, so this call must raise instead
    // of answering a row.
    EXPECT_THROW(copy(rent)->performActionOnDate(Jun1, 0, {}), OutOfMoneyException);
}

// LeavingAmount reads the transfer's 300 as what stays behind, on top of the account's minimum of
// 100. From 1000 that moves 1000 - 300 - 100 = 600, leaving 400 in Checking and raising Savings
// from 200 to 800.
TEST_F(RecurringRun, ATransfersRowsFollowItsRule)
{
    auto *sweep = home.insert<ManagedTransferObject>(DataModel::Transfer, "Sweep");
    RecurringFixture::setRule(sweep, RecurringFixture::rule(RepeatRule::EveryMonth, May1));
    sweep->setFromAccount(checking);
    sweep->setToAccount(savings);
    sweep->setAmount(d("300"));
    sweep->setOvertransfer(TransferRules::LeavingAmount);
    checking->setMinimumBalance(d("100"));
    startRun("1000", "200");
    const ActionObject::ReportRows rows = copy(sweep)->performActionOnDate(May1, 0, {});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("event").toString(), "Sweep/withdrawal");
    EXPECT_EQ(rows[0].value("amount").value<Decimal>(), d("600"));
    // Under this rule the whole 600 counts as overpayment, not just a part above some base amount.
    EXPECT_EQ(rows[0].value("overpayment").value<Decimal>(), d("600"));
    EXPECT_TRUE(rows[0].value("hasOverpayment").toBool());
    EXPECT_EQ(rows[0].value("finalBalance").value<Decimal>(), d("400"));
    EXPECT_EQ(rows[1].value("event").toString(), "Sweep/deposit");
    EXPECT_EQ(rows[1].value("startBalance").value<Decimal>(), d("200"));
    EXPECT_EQ(rows[1].value("finalBalance").value<Decimal>(), d("800"));
    EXPECT_EQ(rows[1].value("icalString").toString(), "");

    // Nothing left above the floor: both rows are hidden.
    const ActionObject::ReportRows none = copy(sweep)->performActionOnDate(Jun1, 0, {{"amount", "minimum"}});
    // Checking still holds 400, exactly what must stay, so nothing moves. Two rows are answered
    // all the same, and only their visibility tells that nothing happened.
    EXPECT_FALSE(none[0].value("isVisible").toBool());
    EXPECT_FALSE(none[1].value("isVisible").toBool());
}

// The withdrawal and the deposit of 300 meet in one account, so the balance is back at 1000 after
// both rows.
TEST_F(RecurringRun, ATransferToItsOwnAccountMovesNothingButStillAnswersTwoRows)
{
    auto *loop = home.insert<ManagedTransferObject>(DataModel::Transfer, "Loop");
    RecurringFixture::setRule(loop, RecurringFixture::rule(RepeatRule::EveryMonth, May1));
    loop->setFromAccount(checking);
    loop->setToAccount(checking);
    loop->setAmount(d("300"));
    startRun("1000");
    EXPECT_EQ(copy(loop)->performActionOnDate(May1, 0, {}).size(), 2);
    EXPECT_EQ(copy(checking)->balance(), d("1000"));
}

// Balances come from recorded transactions here, not from a run. On the 5th only the first deposit
// counts, so the offer is 1000 - 300 = 700; counting the 500 of the 10th as well would give 1200.
TEST_F(RecurringRun, ATransfersAdvanceRowOffersWhatItsRuleGivesFromThatDaysBalances)
{
    home.record(checking->primaryBudget(), Type::Deposit, "1000", QDate(2026, 3, 1));
    home.record(checking->primaryBudget(), Type::Deposit, "500", QDate(2026, 3, 10));
    auto *sweep = home.insert<ManagedTransferObject>(DataModel::Transfer, "Sweep");
    RecurringFixture::setRule(sweep, RecurringFixture::rule(RepeatRule::EveryMonth, QDate(2026, 3, 5)));
    sweep->setFromAccount(checking);
    sweep->setToAccount(savings);
    sweep->setAmount(d("300"));
    sweep->setOvertransfer(TransferRules::LeavingAmount);
    DateInfo fifth{QDate(2026, 3, 5)};
    const AdvancingRows rows = sweep->advancingCallbackWithDateInfo(fifth);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->value(AdvancingProxyDictionary::AmountKey).value<Decimal>(), d("700"))
        << "1,000.00 on the 5th, leaving 300.00";
    EXPECT_EQ(rows[0]->value(AdvancingProxyDictionary::EventKey).toString(), "Sweep : Checking -> Savings");
}

// In May Holiday takes its 150 and 1000 - 100 - 150 = 750 is reserved. In June it is full and gets
// no row, so 1000 - 100 = 900 is reserved; the reserve row still appears because Food was funded.
TEST_F(RecurringRun, AFullCappedBudgetsFundingIsReservedWhenAnotherBudgetIsFunded)
{
    cappedBudget("Holiday", 1, "200", "150");
    budget("Food", 2, "100");
    startRun();
    EXPECT_EQ(eventsOf(copy(salary)->performActionOnDate(May1, 0, {})),
              (QStringList{"Salary 1000.00", "Funding Food 100.00", "Funding Holiday 150.00",
                           "Reserving funds for debts and expenses 750.00"}));
    EXPECT_EQ(eventsOf(copy(salary)->performActionOnDate(Jun1, 0, {})),
              (QStringList{"Salary 1000.00", "Funding Food 100.00",
                           "Reserving funds for debts and expenses 900.00"}));
}

// Rows pass through ReportRow and back to a map, and each key they started with must return with
// an equal value. Income and transfer rows are both used, as they carry different keys.
TEST_F(RecurringRun, TheRunKeepsEveryKeyOfTheRowsColoursIncluded)
{
    budget("Food", 1, "200");
    auto *sweep = home.insert<ManagedTransferObject>(DataModel::Transfer, "Sweep");
    RecurringFixture::setRule(sweep, RecurringFixture::rule(RepeatRule::EveryMonth, May1));
    sweep->setFromAccount(checking);
    sweep->setToAccount(savings);
    sweep->setAmount(d("100"));
    startRun("1000");
    ActionObject::ReportRows rows = copy(salary)->performActionOnDate(May1, 0, {});
    rows += copy(sweep)->performActionOnDate(May1, 0, {});
    for (const QVariantMap &row : rows) {
        const QVariantMap kept = ReportRow::fromVariantMap(row).toVariantMap();
        // Walks the original's keys, so a dropped key shows up as an invalid value, while keys
        // that ReportRow adds are not checked.
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            EXPECT_EQ(kept.value(it.key()), it.value())
                << row.value("event").toString().toStdString() << " " << it.key().toStdString();
    }
}
