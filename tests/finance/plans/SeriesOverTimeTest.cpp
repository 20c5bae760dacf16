/*
 * Hand-written dictionary rows go through ReportSeries::reportOverTimeFromReport, and each
 * resulting series is compared as one line of text. A series holds one value for each month from
 * the first row to the last; the last row of a month decides, and a month without rows repeats the
 * value before. The fixture gives the three debts a fixed order, so series 0, 1 and 2 belong to
 * Car, Card and Loan wherever there is one series per debt. Rows refer to a debt by its name
 * alone, which lets the tests do without a run.
 */
#include "finance/plans/DictionaryRowSeries.h"
#include "finance/plans/ReportSeries.h"

#include "../Household.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The dictionaries hold typed Decimal values and not text, so the expected strings depend on how
// Decimal prints, not on how a row was written.
QVariant money(const char *text)
{
    return QVariant::fromValue(Decimal::parse(QString::fromLatin1(text)));
}

// A debt row carrying every running total the charts read.
QVariantMap debtRow(const QDate &date, const QString &debt, const char *start, const char *final,
                    const char *totalDebts, const char *interestToDate, const char *totalInterest)
{
    // The amount, principal and funds totals are fillers here. A test that reads them puts its own
    // values in after the call.
    return {{"date", date},
            {"originalEvent", debt},
            {"isDebt", true},
            {"startBalance", money(start)},
            {"finalBalance", money(final)},
            {"totalDebts", money(totalDebts)},
            {"interestToDate", money(interestToDate)},
            {"totalInterestToDate", money(totalInterest)},
            {"totalAmountToDate", money("0")},
            {"totalAmountTowardsPrincipalToDate", money("0")},
            {"totalFunds", money("100")}};
}

// An empty series gives an empty string, which is how the tests tell a debt without rows from one
// standing at zero.
QString text(const QList<Decimal> &series)
{
    QStringList values;
    for (const Decimal &value : series)
        values.append(value.toString());
    return values.join(' ');
}

class SeriesOverTime : public ::testing::Test
{
protected:
    // The orders are set outright, so the list of debts, and with it every series index below,
    // does not hang on the order of creation.
    SeriesOverTime()
    {
        car = household.debt("Car", false);
        card = household.debt("Card", true);
        loan = household.debt("Loan", false);
        car->setOrder(0);
        card->setOrder(1);
        loan->setOrder(2);
    }

    Household household;
    ManagedDebtObject *car, *card, *loan;
};

} // namespace

TEST_F(SeriesOverTime, MonthsWithoutRowsRepeatAndLateOrMissingDebtsAreFilled)
{
    // Car pays in January and April; Card first appears in March; Loan never has a row.
    const DictionaryRowSeries rows({
        debtRow({2026, 1, 10}, "Car", "1000", "900", "1500", "5", "5"),
        debtRow({2026, 1, 25}, "Car", "900", "800", "1400", "9", "9"),
        debtRow({2026, 3, 5}, "Card", "500", "450", "1250", "2", "11"),
        debtRow({2026, 4, 10}, "Car", "800", "700", "1150", "12", "14"),
    });
    const QList<ManagedObject *> debts = ReportSeries::debtsInContext(*household.context);
    // Stops the test if the order is different, since every index below relies on it.
    ASSERT_EQ(debts, (QList<ManagedObject *>{car, card, loan}));

    const ReportSeries::OverTime balances =
        ReportSeries::reportOverTimeFromReport(rows, ReportSeries::Balances, false, debts);
    EXPECT_EQ(balances.debts, debts);
    ASSERT_EQ(balances.series.size(), 3);
    // January has 900 and then 800, and the later row counts. February has no rows and March only
    // one of Card's, so 800 is repeated until April brings 700.
    EXPECT_EQ(text(balances.series[0]), "800 800 800 700");
    // The months before Card's first row take that row's start balance of 500, not its final one.
    // March then gives 450 and April repeats it.
    EXPECT_EQ(text(balances.series[1]), "500 500 450 450");
    // Loan keeps its place in the list with an empty series, so that series and debts still match
    // by index.
    EXPECT_EQ(text(balances.series[2]), "");

    const ReportSeries::OverTime interest =
        ReportSeries::reportOverTimeFromReport(rows, ReportSeries::Interest, false, debts);
    // Interest is already a running total in the rows, so January is 9, the later value, and not 5
    // + 9.
    EXPECT_EQ(text(interest.series[0]), "9 9 9 12");
    // Before the first row interest is filled with zero, where a balance takes its start value:
    // nothing had been paid yet, but the debt was there.
    EXPECT_EQ(text(interest.series[1]), "0 0 2 2");

    const ReportSeries::OverTime total =
        ReportSeries::reportOverTimeFromReport(rows, ReportSeries::Balances, true, debts);
    EXPECT_TRUE(total.debts.isEmpty());
    ASSERT_EQ(total.series.size(), 1);
    // Read from the rows' own totalDebts and not added up from the debts: in January the series
    // above give 800 + 500 = 1300, while the total says 1400.
    EXPECT_EQ(text(total.series[0]), "1400 1400 1250 1150");
}

TEST_F(SeriesOverTime, RowsOfOneMonthGiveOneValuePerSeries)
{
    // The first and the last day of May, so both edges of a month must fall into the same one.
    const DictionaryRowSeries rows({
        debtRow({2026, 5, 1}, "Car", "1000", "900", "1500", "5", "5"),
        debtRow({2026, 5, 31}, "Card", "500", "400", "1400", "3", "8"),
    });
    const QList<ManagedObject *> debts = ReportSeries::debtsInContext(*household.context);
    // Counts through the enum as integers, which needs the report types to lie without gaps
    // between Balances and BankBalance.
    for (int type = ReportSeries::Balances; type <= ReportSeries::BankBalance; ++type) {
        for (bool justTotal : {true, false}) {
            const ReportSeries::OverTime result =
                ReportSeries::reportOverTimeFromReport(rows, type, justTotal, debts);
            for (int i = 0; i < result.series.size(); ++i) {
                // Index 2 means Loan only where there is one series per debt. A total, or the
                // split of interest and principal, is not laid out by debt.
                const bool debtWithoutRows =
                    !justTotal && type != ReportSeries::InterestVersusPrincipal && i == 2;
                EXPECT_EQ(result.series[i].size(), debtWithoutRows ? 0 : 1)
                    << "type " << type << " total " << justTotal << " series " << i;
            }
        }
    }
}

TEST_F(SeriesOverTime, InterestAgainstPrincipalGivesLabelsThenPrincipalThenInterest)
{
    QVariantMap first = debtRow({2026, 1, 10}, "Car", "1000", "900", "1500", "5", "5");
    // The figures agree with each other: 100 paid less 95 of principal is the 5 of interest, and
    // in February 200 less 191 is 9.
    first["totalAmountTowardsPrincipalToDate"] = money("95");
    first["totalAmountToDate"] = money("100");
    QVariantMap second = debtRow({2026, 2, 10}, "Car", "900", "800", "1400", "9", "9");
    second["totalAmountTowardsPrincipalToDate"] = money("191");
    second["totalAmountToDate"] = money("200");
    const DictionaryRowSeries rows({first, second});

    const ReportSeries::OverTime split = ReportSeries::reportOverTimeFromReport(
        rows, ReportSeries::InterestVersusPrincipal, false, ReportSeries::debtsInContext(*household.context));
    EXPECT_EQ(split.labels, (QStringList{"Principal", "Interest"}));
    EXPECT_TRUE(split.debts.isEmpty());
    ASSERT_EQ(split.series.size(), 2);
    EXPECT_EQ(text(split.series[0]), "95 191");
    EXPECT_EQ(text(split.series[1]), "5 9");

    // No debts are passed, because the total is read from the rows' running totals.
    const ReportSeries::OverTime total =
        ReportSeries::reportOverTimeFromReport(rows, ReportSeries::InterestVersusPrincipal, true, {});
    EXPECT_EQ(text(total.series[0]), "100 200");
}

TEST_F(SeriesOverTime, BankBalanceReadsEveryRowAndSkipsRowsWithoutTotals)
{
    // A row that is no debt payment and lacks the debt keys. Its 2100 is followed by the payment's
    // 2000 in the same month, so January ends at 2000.
    QVariantMap income{{"date", QDate(2026, 1, 3)},
                       {"originalEvent", "Salary"},
                       {"isDebt", false},
                       {"totalFunds", money("2100")}};
    QVariantMap payment = debtRow({2026, 1, 20}, "Car", "1000", "900", "1500", "5", "5");
    payment["totalFunds"] = money("2000");
    QVariantMap later = debtRow({2026, 3, 20}, "Car", "900", "800", "1400", "9", "9");
    later["totalFunds"] = money("1700");
    // An error row of a shortfall carries no running totals.
    QVariantMap shortfall{{"date", QDate(2026, 4, 2)}, {"originalEvent", "Rent"}, {"outOfMoney", true}};
    const DictionaryRowSeries rows({income, payment, later, shortfall});

    const ReportSeries::OverTime total =
        ReportSeries::reportOverTimeFromReport(rows, ReportSeries::BankBalance, true, {});
    // February repeats January's 2000. The April row has no totalFunds and adds no month, so there
    // are three values and not four with a zero or a repeat at the end.
    EXPECT_EQ(text(total.series[0]), "2000 2000 1700");

    const ReportSeries::OverTime perDebt = ReportSeries::reportOverTimeFromReport(
        rows, ReportSeries::BankBalance, false, ReportSeries::debtsInContext(*household.context));
    ASSERT_EQ(perDebt.series.size(), 3);
    // Asked for by debt, the funds appear under the debt whose rows carry them; Card has no rows
    // and stays empty.
    EXPECT_EQ(text(perDebt.series[0]), "2000 2000 1700");
    EXPECT_EQ(text(perDebt.series[1]), "");
}
