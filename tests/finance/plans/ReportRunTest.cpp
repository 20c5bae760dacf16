/*
 * Runs the report engine from start to finish over small households whose figures can be worked
 * out by hand, and checks the rows, dates, totals and errors it reports. A test adds accounts,
 * debts and scheduled items, then runs a plan by its number. When money or credit falls short, the
 * engine goes back and changes an earlier payment, or ends with an error and a row that describes
 * the failure. The household is expected back at its starting balances afterwards, which lets a
 * test run it a second time.
 */
#include "../../foundation/FakeDocumentServices.h"
#include "ReportRunFixture.h"

#include "finance/plans/Report.h"
#include "foundation/DocumentServices.h"
#include "platform/OverpaymentException.h"
#include "platform/store/ObjectContext.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace fake;
using namespace report_run;
using Money = ReportRow::Money;
using Flag = ReportRow::Flag;
using Text = ReportRow::Text;

// 10,000 at 6% a year over 36 months: the payment 304.22 from the annuity formula, interest
// rounded to cents each month, so the 36th payment is 304.18 and the interest 951.88.
TEST_F(ReportRun, FixedRateLoanFollowsItsAmortization)
{
    Account *checking = household.addAccount("Checking", dec("20000"));
    Debt *loan = household.addDebt("Car loan", checking, QDate(2027, 2, 1), dec("10000"), dec("6"));
    loan->fixedPayment = dec("304.22");

    // Plan 21 pays the fixed amount here and nothing extra, so the balance follows the plain loan
    // table.
    const ReportRows rows = run(21);

    ASSERT_FALSE(report.reportError()) << report.reportError().localizedDescription().toStdString();
    ASSERT_EQ(rows.size(), 36);
    const ReportRow &last = rows.last();
    EXPECT_EQ(last.date, QDate(2030, 1, 1));
    EXPECT_TRUE(last.flag(Flag::PaidOff));
    EXPECT_EQ(last.money(Money::Amount), dec("304.18"));
    EXPECT_EQ(last.money(Money::TotalInterestToDate), dec("951.88"));
    // Principal plus interest, 10,000 + 951.88, which equals 35 payments of 304.22 and the last of
    // 304.18.
    EXPECT_EQ(last.money(Money::TotalAmountToDate), dec("10951.88"));
    EXPECT_EQ(last.money(Money::TotalDebts), Decimal());
    EXPECT_EQ(last.money(Money::PercentOutstanding), Decimal());
    EXPECT_EQ(rows.first().money(Money::Interest), dec("50"));
    // The first payment covers 10,000 x 6% / 12 = 50 of interest, so 254.22 comes off the loan and
    // 9,745.78 remains.
    EXPECT_EQ(rows.first().money(Money::PercentOutstanding), dec("9745.78") / dec("10000"));
    EXPECT_EQ(report.outtaDebtOnDate(), QDate(2030, 1, 1));
    EXPECT_EQ(report.totalInterestPaid(), dec("951.88"));
    // Nothing was rolled back and retried along the way, so the numbering has no gaps.
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].order(), i);
    EXPECT_EQ(checking->balance(), dec("20000")) << "the household is rolled back";
    EXPECT_FALSE(report.running());
}

TEST_F(ReportRun, AvalancheAndSnowballPayDifferentCardsFirst)
{
    // Two equal households are built, so the plan number is the only difference between the runs.
    // The card with the lower balance also has the lower rate, which makes the two plans choose
    // opposite cards.
    const auto build = [](Household &h) {
        Account *checking = h.addAccount("Checking", dec("0"));
        h.add<Income>("Pay", checking, Schedule(QDate(2027, 1, 1), 1), dec("400"));
        h.addDebt("Big card", checking, QDate(2027, 1, 15), dec("3000"), dec("24"));
        h.addDebt("Small card", checking, QDate(2027, 1, 15), dec("600"), dec("9"));
    };
    Household snowballHome, avalancheHome;
    build(snowballHome);
    build(avalancheHome);
    Report snowball, avalanche;
    const ReportRows lowestBalance = snowball.runReport(4, {}, {}, nullptr, false, &snowballHome);
    const ReportRows highestRate = avalanche.runReport(1, {}, {}, nullptr, false, &avalancheHome);
    ASSERT_FALSE(snowball.reportError()) << snowball.reportError().localizedDescription().toStdString();
    ASSERT_FALSE(avalanche.reportError()) << avalanche.reportError().localizedDescription().toStdString();

    const ReportRow *smallFirst = paidOffRow(lowestBalance, "Small card");
    const ReportRow *bigLater = paidOffRow(lowestBalance, "Big card");
    const ReportRow *bigFirst = paidOffRow(highestRate, "Big card");
    const ReportRow *smallLater = paidOffRow(highestRate, "Small card");
    // A card that was not paid off gives a null pointer, so this has to stop the test before the
    // dates are read.
    ASSERT_TRUE(smallFirst && bigLater && bigFirst && smallLater);
    EXPECT_LT(smallFirst->date, bigLater->date);
    EXPECT_LT(bigFirst->date, smallLater->date);
    EXPECT_LT(*avalanche.totalInterestPaid(), *snowball.totalInterestPaid())
        << "paying the dearer card first costs less interest";
    // Both pay the whole 400 a month towards the cards, so they finish within a month of each other.
    EXPECT_LE(std::abs(snowball.outtaDebtOnDate().daysTo(avalanche.outtaDebtOnDate())), 31);
}

TEST_F(ReportRun, ShortfallIsResolvedByCuttingBackTheOverpayment)
{
    // The whole 1,000 first goes to the card on 5 January, which leaves nothing for the rent on
    // the 10th. The engine goes back, pays 1,000 - 300 = 700 instead, and the rent then takes the
    // account to exactly zero.
    Account *checking = household.addAccount("Checking", dec("1000"));
    household.add<Income>("Pay", checking, Schedule(QDate(2027, 2, 1), 1), dec("500"));
    Debt *card = household.addDebt("Card", checking, QDate(2027, 1, 5), dec("5000"), dec("12"));
    card->fees = dec("10");
    household.add<Expense>("Rent", checking, Schedule(QDate(2027, 1, 10), 1), dec("300"));

    const ReportRows rows = run(17, {}, QDate(2027, 2, 1));

    ASSERT_FALSE(report.reportError()) << report.reportError().localizedDescription().toStdString();
    const auto cardRows = rowsOf(rows, "Card");
    ASSERT_EQ(cardRows.size(), 1);
    // The payment with its fees gives up exactly what the rent needs; the fees stay paid.
    EXPECT_EQ(cardRows[0]->money(Money::Amount), dec("700"));
    EXPECT_EQ(cardRows[0]->money(Money::DebtPayment), dec("690"));
    const auto rent = rowsOf(rows, "Rent");
    ASSERT_EQ(rent.size(), 1);
    EXPECT_EQ(rent[0]->money(Money::AccountFinalBalance), Decimal());
    // The pay due on 1 February falls on the end date and yields no row.
    EXPECT_EQ(rows.size(), 2);
    // The card's first attempt used 0 and its second 1, so order numbers rise through the rows but
    // need not be consecutive or match their index.
    EXPECT_EQ(rent[0]->order(), 2) << "numbering carries on past the rolled-back rows";
    // The running total leaves out the fees: 700 - 10 = 690. Had the first attempt stayed in, it
    // would be larger.
    EXPECT_EQ(cardRows[0]->money(Money::TotalAmountToDate), dec("690"))
        << "the rolled-back payment is not counted";
}

TEST_F(ReportRun, ShortfallWithNothingToCutEndsWithOutOfMoney)
{
    // The fixed payment of 50 leaves 50 for a rent of 300. That payment holds no overpayment to
    // cut back, so the run has to end.
    Account *checking = household.addAccount("Checking", dec("100"));
    Debt *loan = household.addDebt("Loan", checking, QDate(2027, 1, 5), dec("1000"), dec("5"));
    loan->fixedPayment = dec("50");
    household.add<Expense>("Rent", checking, Schedule(QDate(2027, 1, 10), 1), dec("300"));

    const ReportRows rows = run(21);

    const Error error = report.reportError();
    EXPECT_EQ(error.code(), 96);
    EXPECT_EQ(error.domain(), Error::CocoaDomain);
    EXPECT_TRUE(error.localizedDescription().startsWith("You ran out of money\nChecking is short by "));
    EXPECT_TRUE(error.localizedDescription().contains("'Report Troubleshooting'"));
    ASSERT_EQ(rows.size(), 2);
    // The failed item gets a row of its own at the end, with the amount it tried to pay and the
    // balance it found, so the reader can see where the money ran out.
    const ReportRow &errorRow = rows.last();
    EXPECT_TRUE(errorRow.flag(Flag::OutOfMoney));
    EXPECT_EQ(errorRow.money(Money::Amount), dec("300"));
    EXPECT_EQ(errorRow.money(Money::AccountStartBalance), dec("50"));
    EXPECT_EQ(errorRow.order(), 1);
    EXPECT_TRUE(errorRow.text(Text::Event).startsWith("Rent - short by "));
    EXPECT_EQ(household.rollbacks, 1);
}

TEST_F(ReportRun, ChargeOverTheLimitRaisesTheEarlierPayment)
{
    Account *checking = household.addAccount("Checking", dec("2000"));
    Debt *card = household.addDebt("Card", checking, QDate(2027, 1, 5), dec("900"), dec("0"));
    card->limit = dec("1000");
    // The schedule ends on its first day, so there is a single charge and one shortage of credit
    // to resolve.
    household.add<Expense>("Groceries", checking, Schedule(QDate(2027, 1, 10), 1, 0, QDate(2027, 1, 10)),
                           dec("400"), card);

    const ReportRows rows = run(21, {}, QDate(2027, 1, 31));

    ASSERT_FALSE(report.reportError()) << report.reportError().localizedDescription().toStdString();
    const auto payments = rowsOf(rows, "Card");
    ASSERT_EQ(payments.size(), 1);
    // Minimum 25 leaves 125 of credit; the 400 charge is over by 275, so the payment becomes 300.
    EXPECT_EQ(payments[0]->money(Money::Amount), dec("300"));
    EXPECT_EQ(payments[0]->money(Money::Overpayment), Decimal()) << "a raised payment cannot be cut back";
    ASSERT_EQ(rowsOf(rows, "Groceries").size(), 1);
    // 900 - 300 + 400 = 1,000, exactly the limit: the payment is raised by no more than the charge
    // needs.
    EXPECT_EQ(rowsOf(rows, "Groceries")[0]->money(Money::AvailableCredit), dec("0"));
}

TEST_F(ReportRun, ChargeOverTheLimitBeforeAnyPaymentEnds)
{
    Account *checking = household.addAccount("Checking", dec("2000"));
    // The card is due on the 15th, after the charge on the 10th, so no earlier payment exists to
    // raise. The charge would bring the card to 1,300 against a limit of 1,000.
    Debt *card = household.addDebt("Card", checking, QDate(2027, 1, 15), dec("900"), dec("0"));
    card->limit = dec("1000");
    household.add<Expense>("Groceries", checking, Schedule(QDate(2027, 1, 10), 1), dec("400"), card);

    const ReportRows rows = run(21);

    EXPECT_EQ(report.reportError().code(), 29);
    EXPECT_TRUE(
        report.reportError().localizedDescription().startsWith("Cannot pay Groceries\nCannot charge "));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].flag(Flag::OutOfMoney));
}

TEST_F(ReportRun, EndDateAndEmptyHouseholds)
{
    Account *checking = household.addAccount("Checking", dec("5000"));
    household.add<Income>("Pay", checking, Schedule(QDate(2027, 3, 1), 1), dec("100"));
    CountingCache cache;
    report.setCache(&cache);
    EXPECT_TRUE(run(4, {}, QDate(2027, 2, 1)).isEmpty()) << "an end date before every event";
    EXPECT_FALSE(report.reportError());
    // A run without rows or errors is still a finished result, so it is handed to the cache.
    EXPECT_EQ(cache.stores, 1);

    // No debt at all: every active item runs once, then the wind-down pass, whose rows are cut.
    const ReportRows rows = run(4);
    EXPECT_FALSE(report.reportError());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].date, QDate(2027, 3, 1));

    Household empty;
    EXPECT_TRUE(report.runReport(4, {}, {}, nullptr, false, &empty).isEmpty());
    EXPECT_FALSE(report.reportError());
}

TEST_F(ReportRun, NegativeReceivingAccountRunsIntoTheFiftyYearLimit)
{
    Account *checking = household.addAccount("Checking", dec("-1000"), dec("-100000"));
    // Pay and rent cancel out at 1 a month, so the account stays near -1,000 and the run never
    // reaches a state in which it could finish.
    household.add<Income>("Pay", checking, Schedule(QDate(2027, 1, 1), 1), dec("1"));
    household.add<Expense>("Rent", checking, Schedule(QDate(2027, 1, 2), 1), dec("1"));
    run(4);
    EXPECT_EQ(report.reportError().code(), 38);
}

// The run gives up on the first event fifty years from today or later; one the day before still runs.
TEST_F(ReportRun, TheFiftyYearLimitStartsOnItsDay)
{
    const QDate limit = Start.addYears(50);
    struct Case
    {
        QDate second;
        // Both cases end with the same error, so the date of the last row is what tells them
        // apart. A second pay on 31 December 2076 still gives a row; on 1 January 2077 it does
        // not, and the row from the first day stays the last.
        QDate lastRow;
    } cases[] = {{limit.addDays(-1), limit.addDays(-1)}, {limit, Start}};
    for (const Case &c : cases) {
        Household indebted;
        Account *checking = indebted.addAccount("Checking", dec("-1000"), dec("-100000"));
        // With no months and a gap in days, the second occurrence lands exactly on the day under
        // test: 18,262 days after the start for the first case and 18,263 for the second. A single
        // payment of 1 leaves the account below zero, so the run keeps going until the limit.
        indebted.add<Income>("Pay", checking, Schedule(Start, 0, int(Start.daysTo(c.second))), dec("1"));
        const ReportRows rows = report.runReport(4, {}, {}, nullptr, false, &indebted);
        EXPECT_EQ(report.reportError().code(), 38) << c.second.toString(Qt::ISODate).toStdString();
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows.last().date, c.lastRow) << c.second.toString(Qt::ISODate).toStdString();
    }
}

// ---- the mends ----

namespace {

// An income that, like an item mapped to an earlier date, moves its first date when initialised.
class EarlyIncome : public Income
{
public:
    using Income::Income;
    void initializeForReport(int plan, const QVariantMap &options) override
    {
        Income::initializeForReport(plan, options);
        // The schedule is replaced after the base class has initialised, so nothing done there can
        // undo the earlier date.
        m_schedule = Schedule(QDate(2027, 1, 2), 1);
    }
};

} // namespace

TEST_F(ReportRun, FirstEventIsTheEarliestAfterInitialising)
{
    Account *checking = household.addAccount("Checking", dec("0"));
    household.add<Income>("A pay", checking, Schedule(QDate(2027, 2, 1), 1), dec("10"));
    // This item is added with 1 March but moves to 2 January once initialised. A first day chosen
    // before that would be 1 February, and the January pay would be missed. The three rows are 2
    // January, 1 February and 2 February.
    household.add<EarlyIncome>("B pay", checking, Schedule(QDate(2027, 3, 1), 1), dec("10"));
    const ReportRows rows = run(4, {}, QDate(2027, 2, 15));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].date, QDate(2027, 1, 2));
    EXPECT_EQ(rows[0].text(Text::Event), "B pay");
    EXPECT_EQ(rows[1].date, QDate(2027, 2, 1));
}

TEST_F(ReportRun, PlanNumbersOutsideTheCatalogueAreRefused)
{
    Account *checking = household.addAccount("Checking", dec("5000"));
    household.addDebt("Loan", checking, QDate(2027, 1, 5), dec("100"), dec("5"));
    // 22 is one past plan 21, which other tests run.
    for (int plan : {-1, 22}) {
        EXPECT_TRUE(run(plan).isEmpty()) << plan;
        EXPECT_EQ(report.reportError().code(), 29) << plan;
        // A refused plan must also leave the report idle, or it would look busy though nothing
        // runs.
        EXPECT_FALSE(report.running());
    }
}

TEST_F(ReportRun, DebtStartingInCreditDoesNotHoldOffThePayoff)
{
    Account *checking = household.addAccount("Checking", dec("5000"));
    household.add<Income>("Pay", checking, Schedule(QDate(2027, 1, 1), 1), dec("100"));
    // The card starts 50 in credit, so the 70 charge on the 10th leaves 20 owed. The payment on
    // the 15th clears that, which makes it the debt-free date.
    Debt *card = household.addDebt("Card", checking, QDate(2027, 1, 15), dec("-50"), dec("0"));
    card->minimumFloor = dec("20");
    household.add<Expense>("Shoes", checking, Schedule(QDate(2027, 1, 10), 1, 0, QDate(2027, 1, 10)),
                           dec("70"), card);

    const ReportRows rows = run(4);

    ASSERT_FALSE(report.reportError()) << report.reportError().localizedDescription().toStdString();
    EXPECT_EQ(report.outtaDebtOnDate(), QDate(2027, 1, 15));
    const auto shoes = rowsOf(rows, "Shoes");
    ASSERT_EQ(shoes.size(), 1);
    EXPECT_EQ(shoes[0]->money(Money::TotalDebts), dec("20")) << "only the part above zero is owed";
}

TEST_F(ReportRun, EscrowErrorNamesTheAttemptedPaymentAndShortfall)
{
    Account *checking = household.addAccount("Checking", dec("5000"));
    Debt *mortgage = household.addDebt("Mortgage", checking, QDate(2027, 1, 5), dec("90000"), dec("4"));
    // The maximum of 180 cannot cover an escrow of 250, so the payment fails by 70. The error
    // message gives the attempted 180, while the row's event text gives the missing 70.
    mortgage->escrow = dec("250");
    mortgage->maximum = dec("180");

    const ReportRows rows = run(15);

    EXPECT_EQ(report.reportError().code(), 29);
    const QString message = report.reportError().localizedDescription();
    EXPECT_TRUE(message.startsWith("Mortgage's payment of ")) << message.toStdString();
    EXPECT_TRUE(message.contains("180")) << message.toStdString();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].text(Text::Event).startsWith("Mortgage - short by "));
    EXPECT_TRUE(rows[0].text(Text::Event).contains("70")) << rows[0].text(Text::Event).toStdString();
}

TEST_F(ReportRun, RecoveryThatChangesNothingEnds)
{
    // Plan 15 pays the maximum whatever it is asked, so cutting the payment back frees nothing.
    Account *checking = household.addAccount("Checking", dec("400"));
    // The card takes 300 of the 400, so the rent is short by 200. A second attempt pays 300 again
    // and meets the same shortage, so the engine has to notice the lack of progress instead of
    // retrying forever.
    Debt *card = household.addDebt("Card", checking, QDate(2027, 1, 5), dec("5000"), dec("0"));
    card->maximum = dec("300");
    household.add<Expense>("Rent", checking, Schedule(QDate(2027, 1, 10), 1), dec("300"));
    run(15);
    EXPECT_EQ(report.reportError().code(), 96);

    // The same for a charge over the limit: the raised payment is not paid either.
    Household second;
    Account *account = second.addAccount("Checking", dec("5000"));
    Debt *limited = second.addDebt("Card", account, QDate(2027, 1, 5), dec("900"), dec("0"));
    limited->limit = dec("1000");
    // The payment of 50 leaves 150 of credit for a charge of 400. Covering it would take a payment
    // of 300, which the maximum does not allow.
    limited->maximum = dec("50");
    second.add<Expense>("Groceries", account, Schedule(QDate(2027, 1, 10), 1), dec("400"), limited);
    Report again;
    again.runReport(15, {}, {}, nullptr, false, &second);
    EXPECT_EQ(again.reportError().code(), 29);
    EXPECT_TRUE(again.reportError().localizedDescription().startsWith("Cannot pay Groceries"));
}

TEST_F(ReportRun, RunningTheSameReportAgainResetsItsResults)
{
    Account *checking = household.addAccount("Checking", dec("100"));
    Debt *loan = household.addDebt("Loan", checking, QDate(2027, 1, 5), dec("1000"), dec("5"));
    loan->fixedPayment = dec("500");
    run(21);
    EXPECT_EQ(report.reportError().code(), 96);
    // Only the opening balance changes between the runs. The error from the first must be cleared
    // at the second, or a good run would still report it.
    checking->journal = Journal(dec("100000"));
    run(21);
    EXPECT_FALSE(report.reportError());
    EXPECT_TRUE(report.outtaDebtOnDate().isValid());
}

// ---- the document ----

TEST_F(ReportRun, RecordsTheRunAndShowsSheetsOnlyWithAlerts)
{
    FakeDocumentServices document;
    report.setDocument(&document);
    Account *checking = household.addAccount("Checking", dec("100"));
    household.addAccount("Holiday fund", dec("-40"));
    Debt *loan = household.addDebt("Loan", checking, QDate(2027, 1, 5), dec("1000"), dec("5"));
    loan->fixedPayment = dec("500");

    report.runReport(21, {{"payoffOutOfOrder", true}}, QDate(2028, 1, 1), nullptr, false, &household);
    // Pending events are delivered before the document is read, so that updates posted to the
    // event loop have arrived.
    QCoreApplication::processEvents();
    const QVariantMap last = document.metadata.value("lastReportRun").toMap();
    EXPECT_EQ(last.value("sortOrder").toInt(), 21);
    EXPECT_EQ(last.value("endDate").toDate(), QDate(2028, 1, 1));
    EXPECT_TRUE(last.value("reportOptions").toMap().value("payoffOutOfOrder").toBool());
    EXPECT_EQ(report.reportError().code(), 96);
    EXPECT_TRUE(document.sheets.isEmpty()) << "no alerts asked for";

    report.runReport(21, {}, {}, nullptr, true, &household);
    QCoreApplication::processEvents();
    ASSERT_EQ(document.sheets.size(), 1);
    EXPECT_TRUE(document.sheets[0].startsWith("Out of money: "));
    // The sheet names 'Scenario Troubleshooting', whereas the error's own description says 'Report
    // Troubleshooting'; the two texts differ and are checked apart.
    EXPECT_TRUE(document.sheets[0].contains("'Scenario Troubleshooting'"));
    // The record of the last run is replaced, not merged: options from the run before must not
    // linger when this one has none.
    EXPECT_FALSE(document.metadata.value("lastReportRun").toMap().contains("reportOptions"));

    // A clean run warns about accounts that nothing is paid into and that end below zero.
    document.sheets.clear();
    checking->journal = Journal(dec("100000"));
    report.runReport(21, {}, {}, nullptr, true, &household);
    QCoreApplication::processEvents();
    ASSERT_FALSE(report.reportError());
    ASSERT_EQ(document.sheets.size(), 1);
    EXPECT_TRUE(document.sheets[0].startsWith("Warning: "));
    // Checking is not paid into either, but it ends above zero and so is not listed after the
    // holiday fund. The shared formatter builds the expected amount, which keeps the check
    // independent of the local currency style.
    EXPECT_TRUE(document.sheets[0].endsWith("\nHoliday fund will be " +
                                            CurrencyFormatter::shared().format(dec("-40"))));
}

namespace {

class BrokenIncome : public Income
{
public:
    using Income::Income;
    QList<ReportRow> performActionOnDate(const QDate &date, int plan, const EventOptions &options) override
    {
        // The pay is booked before the throw, so the household has already changed when the
        // exception leaves and the rollback has something to undo.
        Income::performActionOnDate(date, plan, options);
        throw OverpaymentException("Cannot overpay");
    }
};

} // namespace

TEST_F(ReportRun, OtherExceptionsRollBackAndPassOn)
{
    Account *checking = household.addAccount("Checking", dec("100"));
    household.add<BrokenIncome>("Pay", checking, Schedule(QDate(2027, 1, 1), 1), dec("10"));
    // An exception that is not a shortage the engine can mend reaches the caller instead of
    // becoming a report error. The report must still stop running, and the account must return
    // from 110 to 100.
    EXPECT_THROW(run(4), OverpaymentException);
    EXPECT_FALSE(report.running());
    EXPECT_EQ(household.rollbacks, 1);
    EXPECT_EQ(checking->balance(), dec("100"));
}
