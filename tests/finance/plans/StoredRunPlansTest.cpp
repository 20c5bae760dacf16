/*
 * Runs plans over stored debts that share one income and checks who is paid first, what it costs
 * and that the account stays at or above zero. A helper builds a new household for each plan and
 * sums its debt rows, so the two plans can be compared on equal terms. The last test puts a bill
 * after the loan's due date, so the extra payment has to leave room for it.
 */
#include "StoredRunHousehold.h"

// Stored debts competing for one account's money: the plan decides who gets the extra, and a
// shortfall later in the month is met by taking back part of an extra payment.
namespace {

using Money = ReportRow::Money;
using Flag = ReportRow::Flag;
using Text = ReportRow::Text;

constexpr int Avalanche = 1; // highest rate first
constexpr int Snowball = 4;  // lowest balance first

struct Outcome
{
    QStringList paidOffOrder;
    Decimal interest;
    Decimal paid;
    QDate debtFree;
};

Outcome run(int plan)
{
    StoredRunHousehold home;
    home.income("400");
    home.debt(QStringLiteral("Visa"), "3000", "24", "60");
    home.debt(QStringLiteral("Store card"), "1000", "12", "30");
    auto household = home.reportCopy();
    Report report;
    const ReportRows rows = report.runReport(plan, {}, {}, nullptr, false, household.get());
    // A fatal assertion can only be used in a function returning void, so this one records the
    // failure and carries on.
    EXPECT_FALSE(report.reportError()) << report.reportError().localizedDescription().toStdString();

    Outcome outcome;
    for (const ReportRow &row : StoredRunHousehold::debtRows(rows)) {
        outcome.interest += row.moneyOrZero(Money::Interest);
        outcome.paid += row.moneyOrZero(Money::DebtPayment);
        if (row.flag(Flag::PaidOff))
            outcome.paidOffOrder << row.text(Text::OriginalEvent);
        EXPECT_GE(row.moneyOrZero(Money::AccountFinalBalance), Decimal()) << "the account never overdraws";
    }
    outcome.debtFree = report.outtaDebtOnDate();
    EXPECT_EQ(report.totalInterestPaid(), outcome.interest);
    return outcome;
}

} // namespace

TEST(StoredRunPlans, AvalancheAndSnowballPayOffInTheirOwnOrderAndTheHighRateFirstCostsLess)
{
    const Outcome avalanche = run(Avalanche);
    const Outcome snowball = run(Snowball);

    // In the first month the avalanche keeps 30 of the 400 for the store card and offers Visa 370;
    // the snowball keeps 60 for Visa and offers the store card 340.
    EXPECT_EQ(avalanche.paidOffOrder, QStringList({"Visa", "Store card"}));
    EXPECT_EQ(snowball.paidOffOrder, QStringList({"Store card", "Visa"}));
    EXPECT_LT(avalanche.interest, snowball.interest);
    // Equal dates are allowed, because a saving in interest can be too small to bring the last
    // payment a month forward.
    EXPECT_LE(avalanche.debtFree, snowball.debtFree);
    for (const Outcome *outcome : {&avalanche, &snowball}) {
        // An invalid date sorts before every valid one, so the comparison above would pass for an
        // avalanche that never became debt free.
        EXPECT_TRUE(outcome->debtFree.isValid());
        EXPECT_EQ(outcome->paid, Decimal::parse(u"4000") + outcome->interest) << "every cent owed is paid";
    }
}

TEST(StoredRunPlans, ABillAfterAnExtraPaymentIsMetByCuttingTheExtraBack)
{
    StoredRunHousehold home;
    home.income("1000");
    home.debt(QStringLiteral("Loan"), "5000", "12", "100");
    home.expense(QStringLiteral("Rent"), "700", QDate(2026, 4, 10));
    auto household = home.reportCopy();

    Report report;
    const ReportRows rows =
        report.runReport(Avalanche, {}, QDate(2026, 6, 30), nullptr, false, household.get());
    ASSERT_FALSE(report.reportError()) << report.reportError().localizedDescription().toStdString();

    // Each month the loan may take what rent leaves over, never the rent itself.
    int rents = 0;
    for (const ReportRow &row : rows) {
        EXPECT_GE(row.moneyOrZero(Money::AccountFinalBalance), Decimal())
            << row.date.toString().toStdString();
        if (row.text(Text::OriginalEvent) == "Rent")
            ++rents;
    }
    EXPECT_EQ(rents, 3);
    const ReportRows loan = StoredRunHousehold::debtRows(rows);
    ASSERT_EQ(loan.size(), 3);
    // Of the 1,000 paid in, 700 is needed for rent, which leaves 300: the minimum of 100 and 200
    // extra. Interest is 5,000 × 12 / 1200 = 50, so the balance becomes 5,000 + 50 - 300 = 4,750.
    EXPECT_EQ(loan[0].money(Money::Amount), Decimal::parse(u"300"));
    EXPECT_EQ(loan[0].money(Money::Overpayment), Decimal::parse(u"200"));
    EXPECT_EQ(loan[0].money(Money::FinalBalance), Decimal::parse(u"4750"));
}
