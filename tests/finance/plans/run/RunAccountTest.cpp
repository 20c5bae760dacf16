#include "finance/plans/run/RunAccount.h"
#include "platform/OutOfMoneyException.h"

#include <gtest/gtest.h>

// A bank account's money in a run: the withdrawals that must stop at the minimum balance, the
// month's interest and fee, and the journal a rollback goes back to.
namespace {

Decimal d(const char *text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

RunAccount account(const char *balance, const char *minimum = "0", const char *apr = "0",
                   const char *overdraftApr = "0", const char *annualFee = "0")
{
    RunAccount a(QStringLiteral("Checking"), d(balance),
                 {d(minimum), d(apr), d(overdraftApr), d(annualFee), d("12")});
    a.startRun(d(balance));
    return a;
}

TEST(RunAccount, AWithdrawalBelowTheMinimumRaisesWithTheShortfallAndMovesNothing)
{
    struct Case
    {
        const char *balance, *minimum, *amount;
        bool raises;
        const char *shortBy;
    } cases[] = {
        {"100", "0", "100", false, ""}, // down to the minimum exactly
        {"100", "0", "100.01", true, "0.01"}, {"100", "50", "60", true, "10"},
        {"-20", "-100", "70", false, ""}, // an overdraft allowed down to -100
        {"-20", "-100", "90", true, "10"},
    };
    for (const Case &c : cases) {
        RunAccount a = account(c.balance, c.minimum);
        if (!c.raises) {
            a.withdraw(d(c.amount), QDate(2026, 5, 1));
            EXPECT_EQ(a.balance(), d(c.balance) - d(c.amount)) << c.amount;
            continue;
        }
        try {
            a.withdraw(d(c.amount), QDate(2026, 5, 1));
            ADD_FAILURE() << "no shortfall for " << c.amount;
        } catch (const OutOfMoneyException &e) {
            EXPECT_EQ(e.userInfo().value(QStringLiteral("amount")).value<Decimal>(), d(c.shortBy));
            EXPECT_EQ(e.userInfo().value(QStringLiteral("accountBalance")).value<Decimal>(), d(c.balance));
            EXPECT_EQ(e.userInfo().value(QStringLiteral("withdrawal")).value<Decimal>(), d(c.amount));
            EXPECT_EQ(e.userInfo().value(QStringLiteral("date")).toDate(), QDate(2026, 5, 1));
        }
        EXPECT_EQ(a.balance(), d(c.balance)) << "a refused withdrawal moved money";
    }
}

TEST(RunAccount, FundsForAMinimumPaymentAreNeverLessThanTheMinimum)
{
    EXPECT_EQ(account("500", "100").availableFundsForMinimumPayment(d("50")), d("400"));
    EXPECT_EQ(account("120", "100").availableFundsForMinimumPayment(d("50")), d("50"));
    EXPECT_EQ(account("80", "100").availableFundsForMinimumPayment(d("50")), d("50"));
}

TEST(RunAccount, InterestGoesByTheRateOfTheBalancesSignAndAnExactHalfCentRoundsToEven)
{
    // 12 periods a year: 1,000 at 6 % earns 5; -1,000 at 18 % overdraft owes 15.
    EXPECT_EQ(account("1000", "-5000", "6", "18").interest(), d("5"));
    EXPECT_EQ(account("-1000", "-5000", "6", "18").interest(), d("-15"));
    // 1.25 at 12 % is 0.0125 a month: the half cent goes to the even 0.01.
    EXPECT_EQ(account("1.25", "0", "12").interest(), d("0.01"));
    EXPECT_EQ(account("1.75", "0", "12").interest(), d("0.02"));
}

TEST(RunAccount, OnlyTheAccrualThatCrossesTheMinimumRaises)
{
    RunAccount a = account("10", "5", "0", "0", "120"); // a fee of 10 a month
    EXPECT_THROW(a.accrueInterestAndFee(QDate(2026, 5, 1)), OutOfMoneyException);
    EXPECT_EQ(a.balance(), d("10"));
    RunAccount below = account("3", "5", "0", "0", "120");
    const RunAccount::Accrual accrual = below.accrueInterestAndFee(QDate(2026, 5, 1));
    EXPECT_EQ(accrual.fee, d("10"));
    EXPECT_EQ(below.balance(), d("-7"));
}

TEST(RunAccount, ARollbackReturnsToTheLastBalanceBeforeTheDayAndForgetsTheUndoneDays)
{
    RunAccount a = account("100");
    a.deposit(d("50"), QDate(2026, 5, 1));
    a.withdraw(d("20"), QDate(2026, 5, 10));
    a.deposit(d("5"), QDate(2026, 5, 20));
    a.rollbackToBeforeDate(QDate(2026, 5, 10));
    EXPECT_EQ(a.balance(), d("150"));
    // The next entry cuts the journal at its day: the undone 20th is gone.
    a.deposit(d("1"), QDate(2026, 5, 15));
    EXPECT_EQ(a.journal().back().first, QDate(2026, 5, 15).toJulianDay());
    EXPECT_EQ(a.journal().back().second, d("151"));
    a.rollbackToBeforeDate(QDate(2026, 5, 21));
    EXPECT_EQ(a.balance(), d("151"));
    // Before every entry: the balance the run started from.
    a.rollbackToBeforeDate(QDate(2026, 1, 1));
    EXPECT_EQ(a.balance(), d("100"));
}

TEST(RunAccount, ATransferMovesMoneyOnlyBetweenTwoAccounts)
{
    RunAccount from = account("100");
    RunAccount to = account("0");
    from.transfer(d("40"), &to, QDate(2026, 5, 1));
    from.transfer(d("40"), &from, QDate(2026, 5, 1));
    from.transfer(d("40"), nullptr, QDate(2026, 5, 1));
    EXPECT_EQ(from.balance(), d("60"));
    EXPECT_EQ(to.balance(), d("40"));
    EXPECT_THROW(from.transfer(d("61"), &to, QDate(2026, 5, 2)), OutOfMoneyException);
    EXPECT_EQ(to.balance(), d("40"));
}

} // namespace
