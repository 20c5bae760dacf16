/*
 * Tests three helpers of a plan run on hand-built report rows. RunningTotals completes rows in
 * order with sums to date and takes them back on a rollback; ShortfallRecovery logs overpayments
 * and cuts them when money runs out; ConsistencyCheck compares each balance with the one it should
 * carry on from. RunningTotals and ShortfallRecovery keep state between calls, so the order of the
 * calls in their tests matters, and debtRow gives both their debt rows.
 */
#include "FakeHousehold.h"

#include "finance/plans/ConsistencyCheck.h"
#include "finance/plans/RunningTotals.h"
#include "finance/plans/ShortfallRecovery.h"

#include <gtest/gtest.h>

using namespace fake;
using Money = ReportRow::Money;
using Flag = ReportRow::Flag;
using Text = ReportRow::Text;

namespace {

// Builds a payment row of a debt paid from Checking, with no overpayment and nothing towards
// principal; tests that need an overpayment set it afterwards.
ReportRow debtRow(const QString &debt, const QDate &date, const char *interest, const char *payment,
                  bool visible)
{
    ReportRow row;
    row.date = date;
    row.setText(Text::OriginalEvent, debt);
    row.setText(Text::Account, "Checking");
    row.setFlag(Flag::IsDebt, true);
    row.setFlag(Flag::IsActiveDebt, true);
    row.setFlag(Flag::IsVisible, visible);
    // The to-date figure starts as the row's own interest, and complete raises it by what came
    // before: the 7 of a later row becomes 12 after an earlier 5.
    for (Money key : {Money::Interest, Money::InterestToDate})
        row.setMoney(key, dec(interest));
    for (Money key : {Money::DebtPayment, Money::AmountToDate})
        row.setMoney(key, dec(payment));
    for (Money key : {Money::Overpayment, Money::OverpaymentsToDate, Money::AmountTowardsPrincipal,
                      Money::AmountTowardsPrincipalToDate})
        row.setMoney(key, Decimal());
    return row;
}

} // namespace

TEST(RunningTotals, RollbackPastAnInvisibleRowTakesTheTotalsBack)
{
    Household household;
    household.addDebt("Loan", household.addAccount("Checking", dec("0")), QDate(2027, 1, 1), dec("100"),
                      dec("1"));
    RunningTotals totals;
    // Seeds the total debt and the balance of each debt by name before any row is completed.
    totals.start(&household, dec("100"), {{"Loan", dec("100")}});

    ReportRow first = debtRow("Loan", QDate(2027, 1, 1), "5", "20", true);
    totals.complete(first, nullptr);
    ReportRow quiet = debtRow("Loan", QDate(2027, 2, 1), "0", "0", false);
    totals.complete(quiet, &first);
    EXPECT_EQ(quiet.money(Money::TotalInterestToDate), dec("5"))
        << "an invisible row still carries the totals";
    ReportRow third = debtRow("Loan", QDate(2027, 3, 1), "7", "20", true);
    // The previous row handed in is the last visible one, not quiet. Total interest is 5 + 0 + 7 =
    // 12.
    totals.complete(third, &first);
    EXPECT_EQ(third.money(Money::TotalInterestToDate), dec("12"));
    EXPECT_EQ(third.money(Money::InterestToDate), dec("12"));

    // Roll back both kept rows: the totals start again from nothing.
    totals.pop(third);
    // Rows are popped newest first, the reverse of how they were completed. The invisible row is
    // not popped, and its zero amounts leave nothing to take back.
    totals.pop(first);
    ReportRow again = debtRow("Loan", QDate(2027, 1, 1), "3", "20", true);
    totals.complete(again, nullptr);
    // Had the rollback left the old sums in place, this would be 12 + 3 = 15 and the amount paid
    // to date 60 instead of 20.
    EXPECT_EQ(again.money(Money::TotalInterestToDate), dec("3"));
    EXPECT_EQ(again.money(Money::InterestToDate), dec("3"));
    EXPECT_EQ(again.money(Money::TotalAmountToDate), dec("20"));
}

// Follows two totals through three rows. Funds start at 1000, ignore the transfer's drop of 300
// and fall by the payment's 200 to 800. Debt falls from 500 to 300, so net worth is 800 - 300 =
// 500 and the part outstanding is 300 / 500 = 0.6.
TEST(RunningTotals, FundsAndDebtFollowTheRows)
{
    Household household;
    Account *checking = household.addAccount("Checking", dec("1000"));
    household.addDebt("Loan", checking, QDate(2027, 1, 1), dec("500"), dec("0"));
    RunningTotals totals;
    totals.start(&household, dec("500"), {{"Loan", dec("500")}});

    ReportRow income;
    income.setMoney(Money::AccountStartBalance, dec("1000"));
    income.setMoney(Money::AccountFinalBalance, dec("1200"));
    totals.complete(income, nullptr);
    EXPECT_EQ(income.money(Money::TotalFunds), dec("1000")) << "the first row takes the household's totals";
    EXPECT_EQ(income.money(Money::TotalDebtsCalculator), dec("500"));
    // A row that is no debt payment carries the debt total only under TotalDebtsCalculator;
    // TotalDebts stays unset rather than zero.
    EXPECT_FALSE(income.has(Money::TotalDebts));

    ReportRow transfer;
    transfer.setFlag(Flag::IsTransfer, true);
    transfer.setMoney(Money::AccountStartBalance, dec("1200"));
    transfer.setMoney(Money::AccountFinalBalance, dec("900"));
    totals.complete(transfer, &income);
    EXPECT_EQ(transfer.money(Money::TotalFunds), dec("1000")) << "a transfer moves no money out";

    ReportRow payment = debtRow("Loan", QDate(2027, 1, 1), "0", "200", true);
    payment.setMoney(Money::StartBalance, dec("500"));
    payment.setMoney(Money::FinalBalance, dec("300"));
    // The change in debt is given as a signed figure, so a payment of 200 is negative.
    payment.setMoney(Money::TotalDebtsDelta, dec("-200"));
    payment.setMoney(Money::AccountStartBalance, dec("900"));
    payment.setMoney(Money::AccountFinalBalance, dec("700"));
    totals.complete(payment, &transfer);
    EXPECT_EQ(payment.money(Money::TotalDebts), dec("300"));
    EXPECT_EQ(payment.money(Money::TotalFunds), dec("800"));
    EXPECT_EQ(payment.money(Money::NetWorth), dec("500"));
    EXPECT_EQ(payment.money(Money::PercentOutstanding), dec("0.6"));
    // The snapshot is dereferenced on the next line, so a missing one must end the test here.
    ASSERT_TRUE(payment.debtSnapshot());
    EXPECT_EQ(payment.debtSnapshot()->startingTotalDebt(), dec("500"));
    EXPECT_EQ(totals.currentTotalDebt(), dec("300"));
}

TEST(ShortfallRecovery, PerEventOptionsAndLogs)
{
    Household household;
    Account *checking = household.addAccount("Checking", dec("0"));
    Account *savings = household.addAccount("Savings", dec("0"));
    Debt *card = household.addDebt("Card", checking, QDate(2027, 1, 5), dec("1000"), dec("0"));
    Debt *other = household.addDebt("Other", savings, QDate(2027, 1, 5), dec("1000"), dec("0"));
    ShortfallRecovery recovery;

    ReportRow paid = debtRow("Card", QDate(2027, 1, 5), "0", "400", true);
    paid.setMoney(Money::Amount, dec("410"));
    // Of the 410 paid, 350 is overpayment, which leaves 60 as the least this event can be cut to.
    paid.setMoney(Money::Overpayment, dec("350"));
    recovery.logOverpayment(card, paid);
    ReportRow later = paid;
    later.date = QDate(2027, 2, 5);
    recovery.logOverpayment(card, later);
    recovery.logOverpayment(other, later);

    // The newest overpayment covers the need: only it is cut, by the need.
    const auto date = recovery.recoverFromOutOfMoney({card}, dec("100"), QDate(2027, 2, 9));
    // The answer is the date of the oldest payment that was cut, here the newer entry alone,
    // because its 350 covers the need of 100.
    EXPECT_EQ(date, QDate(2027, 2, 5));
    // 410 - 100 = 310. The January payment has no override, since it was not touched.
    EXPECT_EQ(recovery.overrideFor(QDate(2027, 2, 5), "Card"), dec("310"));
    EXPECT_FALSE(recovery.overrideFor(QDate(2027, 1, 5), "Card"));
    // Minimum-only days lie strictly between the cut payment and the shortfall: February 6 to 8.
    // The 5th has its own reduced amount and the 9th is free again.
    EXPECT_FALSE(recovery.isMinimumOnly(QDate(2027, 2, 5)));
    EXPECT_TRUE(recovery.isMinimumOnly(QDate(2027, 2, 6)));
    EXPECT_TRUE(recovery.isMinimumOnly(QDate(2027, 2, 8)));
    EXPECT_FALSE(recovery.isMinimumOnly(QDate(2027, 2, 9)));

    EventOptions payoff;
    payoff.payoffOutOfOrder = true;
    // The override adds its payment to the options passed in; payoffOutOfOrder must come through
    // unchanged.
    const EventOptions options = recovery.eventOptions(*card, QDate(2027, 2, 5), payoff);
    EXPECT_EQ(options.payment, EventOptions::Payment::Amount);
    EXPECT_EQ(options.amount, dec("310"));
    EXPECT_TRUE(options.payoffOutOfOrder);
    EXPECT_FALSE(options.cannotBeReduced);
    EXPECT_EQ(options.unmappedEventDate, card->nextDate());
    // The minimum-only span holds for Other too, although the recovery was asked to cut only Card.
    EXPECT_EQ(recovery.eventOptions(*other, QDate(2027, 2, 7), {}).payment,
              EventOptions::Payment::MinimumOnly);
    EXPECT_EQ(recovery.eventOptions(*other, QDate(2027, 3, 7), {}).payment, EventOptions::Payment::Own)
        << "a day no recovery touched";

    // A rollback forgets every account's overpayments from its date on.
    recovery.dropLogEntriesFrom(QDate(2027, 2, 1));
    // Checking keeps its January 5 entry and loses that of February 5, while Savings had only the
    // February one.
    EXPECT_EQ(recovery.log("Checking").size(), 1);
    EXPECT_TRUE(recovery.log("Savings").isEmpty());

    // A larger need cuts every entry back to its minimum, fees kept.
    const auto oldest = recovery.recoverFromOutOfMoney({card}, dec("5000"), QDate(2027, 3, 1));
    EXPECT_EQ(oldest, QDate(2027, 1, 5));
    // The need of 5000 exceeds the single entry left, so its whole overpayment goes: 410 - 350 =
    // 60.
    EXPECT_EQ(recovery.overrideFor(QDate(2027, 1, 5), "Card"), dec("60"));
    // A cut entry cannot be used again, so even a need of 1 gets an empty answer.
    EXPECT_FALSE(recovery.recoverFromOutOfMoney({card}, dec("1"), QDate(2027, 3, 1)))
        << "nothing left to cut";
}

// Two logged overpayments of 350 each (payments of 410): the newest is cut first, and only when
// it cannot cover the need is the older one cut too.
TEST(ShortfallRecovery, TheNewestOverpaymentThatCoversTheNeedIsTheLastCut)
{
    // The cases sit on both sides of the 350 the newest entry can give. For 349.99 it keeps 410 -
    // 349.99 = 60.01; for 350.01 it drops to 60 and the missing 0.01 comes from the older one, 410
    // - 0.01 = 409.99.
    struct Case
    {
        const char *needed;
        QDate rollback;
        const char *newest;
        // Empty means the older payment must have no override at all, which differs from an
        // override equal to its full amount.
        std::optional<Decimal> older;
    } cases[] = {
        {"349.99", QDate(2027, 2, 5), "60.01", std::nullopt},
        {"350", QDate(2027, 2, 5), "60", std::nullopt}, // covered exactly
        {"350.01", QDate(2027, 1, 5), "60", dec("409.99")},
    };
    for (const Case &c : cases) {
        Household household;
        Account *checking = household.addAccount("Checking", dec("0"));
        Debt *card = household.addDebt("Card", checking, QDate(2027, 1, 5), dec("1000"), dec("0"));
        // Built anew for each case, since a recovery uses up the overpayments it cuts.
        ShortfallRecovery recovery;
        ReportRow paid = debtRow("Card", QDate(2027, 1, 5), "0", "400", true);
        paid.setMoney(Money::Amount, dec("410"));
        paid.setMoney(Money::Overpayment, dec("350"));
        recovery.logOverpayment(card, paid);
        ReportRow later = paid;
        later.date = QDate(2027, 2, 5);
        recovery.logOverpayment(card, later);

        EXPECT_EQ(recovery.recoverFromOutOfMoney({card}, dec(c.needed), QDate(2027, 2, 9)), c.rollback)
            << c.needed;
        EXPECT_EQ(recovery.overrideFor(QDate(2027, 2, 5), "Card"), dec(c.newest)) << c.needed;
        EXPECT_EQ(recovery.overrideFor(QDate(2027, 1, 5), "Card"), c.older) << c.needed;
    }
}

TEST(ConsistencyCheck, BalancesMustCarryOn)
{
    // A debt row carries the debt's balance and is paid from Checking. Any other row carries an
    // account balance under its own name; with fromDebt set, that name is a debt's, so its
    // balances belong to the debt's chain.
    const auto row = [](bool debt, const char *name, const char *start, const char *final,
                        bool fromDebt = false) {
        ReportRow r;
        r.setFlag(Flag::IsDebt, debt);
        r.setFlag(Flag::PaidFromDebt, fromDebt);
        r.setText(Text::OriginalEvent, name);
        r.setText(Text::Account, debt ? QString("Checking") : QString(name));
        if (debt) {
            r.setMoney(Money::StartBalance, dec(start));
            r.setMoney(Money::FinalBalance, dec(final));
        } else {
            r.setMoney(Money::AccountStartBalance, dec(start));
            r.setMoney(Money::AccountFinalBalance, dec(final));
        }
        return r;
    };
    struct Case
    {
        const char *what;
        ReportRows rows;
        bool ok;
    };
    // A pair passes when a row starts where the last one of the same name ended. Values are
    // compared as numbers, so 5 and 5.00 agree. The charge case runs 100 to 80, 80 to 120, 120 to
    // 0; starting the charge at 90 after 80 breaks the chain.
    const Case cases[] = {
        {"no rows", {}, true},
        {"continuous debt", {row(true, "Card", "100", "80"), row(true, "Card", "80", "60")}, true},
        {"gap in a debt", {row(true, "Card", "100", "80"), row(true, "Card", "75", "60")}, false},
        {"gap in an account",
         {row(false, "Checking", "100", "80"), row(false, "Checking", "90", "60")},
         false},
        {"5 equals 5.00", {row(false, "Checking", "100", "5"), row(false, "Checking", "5.00", "1")}, true},
        {"charge continues the debt",
         {row(true, "Card", "100", "80"), row(false, "Card", "80", "120", true),
          row(true, "Card", "120", "0")},
         true},
        {"charge breaks the debt",
         {row(true, "Card", "100", "80"), row(false, "Card", "90", "120", true)},
         false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ConsistencyCheck::consistencyCheckReportRows(c.rows), c.ok) << c.what;
}
