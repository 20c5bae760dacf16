#include "StoredRunHousehold.h"

#include <cmath>

// A run over a stored household pays a stored loan: the payoff month and the interest must be
// the ones a plain amortization gives.
namespace {

using Money = ReportRow::Money;

struct Amortization
{
    int payments = 0;
    qint64 interestCents = 0;
};

// A month's interest in whole cents, an exact half cent going to the even cent.
qint64 monthlyInterest(qint64 balanceCents, int aprPercent)
{
    const qint64 n = balanceCents * aprPercent;
    const qint64 whole = n / 1200;
    const qint64 twice = 2 * (n % 1200);
    return whole + ((twice > 1200 || (twice == 1200 && whole % 2 != 0)) ? 1 : 0);
}

// Month by month in whole cents, each month's interest rounded half to even.
Amortization amortize(qint64 balanceCents, int aprPercent, qint64 paymentCents)
{
    Amortization result;
    while (balanceCents > 0) {
        const qint64 interest = monthlyInterest(balanceCents, aprPercent);
        result.interestCents += interest;
        balanceCents += interest - std::min(paymentCents, balanceCents + interest);
        ++result.payments;
    }
    return result;
}

Decimal cents(qint64 amount)
{
    return Decimal::parse(QString::number(amount / 100) + QLatin1Char('.') +
                          QStringLiteral("%1").arg(amount % 100, 2, 10, QLatin1Char('0')));
}

} // namespace

TEST(StoredRunLoan, PaysOffInTheMonthAndWithTheInterestOfTheAmortization)
{
    struct Case
    {
        const char *balance;
        qint64 balanceCents;
        const char *apr;
        int aprPercent;
        const char *payment;
        qint64 paymentCents;
    };
    const Case cases[] = {{"10000", 1000000, "12", 12, "500", 50000},
                          {"2500.55", 250055, "18", 18, "123.45", 12345},
                          {"800", 80000, "0", 0, "75", 7500},
                          // 12.345 the first month, 12.34 half to even where half up gives 12.35
                          {"1234.50", 123450, "12", 12, "100", 10000},
                          // 9.535 on the last full month's 457.68 at 25 %: 9.54
                          {"457.68", 45768, "25", 25, "150", 15000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.balance);
        StoredRunHousehold home;
        home.deposit("100000");
        ManagedDebtObject *loan = home.debt(QStringLiteral("Car loan"), c.balance, c.apr, c.payment);
        auto household = home.reportCopy();

        Report report;
        const ReportRows rows =
            report.runReport(PlanCatalogue::MinimumOnly, {}, {}, nullptr, false, household.get());
        ASSERT_FALSE(report.reportError()) << report.reportError().localizedDescription().toStdString();

        const Amortization expected = amortize(c.balanceCents, c.aprPercent, c.paymentCents);
        if (c.aprPercent > 0) {
            // The closed form agrees on the number of payments.
            const double r = c.aprPercent / 1200.0;
            const double n = -std::log(1 - r * c.balanceCents / c.paymentCents) / std::log(1 + r);
            EXPECT_EQ(expected.payments, int(std::ceil(n)));
        }
        const ReportRows paid = StoredRunHousehold::debtRows(rows);
        ASSERT_EQ(paid.size(), expected.payments);
        const QDate payoff = StoredRunHousehold::FirstDue.addMonths(expected.payments - 1);
        EXPECT_EQ(paid.last().date, payoff);
        EXPECT_TRUE(paid.last().flag(ReportRow::Flag::PaidOff));
        EXPECT_EQ(paid.last().text(ReportRow::Text::Event), "Car loan paid off");
        EXPECT_EQ(report.outtaDebtOnDate(), payoff);
        EXPECT_EQ(report.totalInterestPaid(), cents(expected.interestCents));

        Decimal interest, paidIn;
        for (const ReportRow &row : paid) {
            interest += row.moneyOrZero(Money::Interest);
            paidIn += row.moneyOrZero(Money::DebtPayment);
            EXPECT_LE(row.moneyOrZero(Money::Amount), cents(c.paymentCents)) << "never beyond the minimum";
        }
        EXPECT_EQ(interest, cents(expected.interestCents));
        EXPECT_EQ(paidIn, cents(c.balanceCents + expected.interestCents));
        EXPECT_EQ(paid.last().money(Money::AccountFinalBalance),
                  Decimal::parse(u"100000") - cents(c.balanceCents + expected.interestCents));

        EXPECT_EQ(loan->nextDate(), StoredRunHousehold::FirstDue) << "the document's loan never moved";
        EXPECT_EQ(loan->balance(), Decimal::parse(QString::fromLatin1(c.balance)));
    }
}
