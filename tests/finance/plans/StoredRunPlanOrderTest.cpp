#include "StoredRunHousehold.h"

#include <algorithm>
#include <functional>

// Every plan on a household kept in a file: the debt a plan names first must get the extra money
// even when the user's own order puts it last. The expected figures come from a small month by
// month model in whole cents, written here apart from the engine.
namespace {

using Money = ReportRow::Money;
using Flag = ReportRow::Flag;
using Text = ReportRow::Text;

struct Owed
{
    QString name;
    qint64 balance; // cents
    int apr;        // percent a year
    qint64 minimum; // cents, the fixed minimum payment
};

// Half to even, as money is rounded everywhere.
qint64 interestOf(qint64 balance, int apr)
{
    const qint64 n = balance * apr;
    qint64 q = n / 1200;
    const qint64 twice = 2 * (n % 1200);
    if (twice > 1200 || (twice == 1200 && q % 2 != 0))
        ++q;
    return q;
}

qint64 minimumOf(const Owed &debt)
{
    return std::min(debt.minimum, debt.balance + interestOf(debt.balance, debt.apr));
}

// What a plan ranks by, on a debt as it stands at the start of a day; smaller comes first.
using Rank = std::function<double(const Owed &)>;

double rate(const Owed &d)
{
    return double(interestOf(d.balance, d.apr)) / double(d.balance);
}

const Rank Rates[] = {
    rate,
    [](const Owed &d) { return -rate(d); },
    [](const Owed &d) { return double(d.balance); },
    [](const Owed &d) { return -double(d.balance); },
    [](const Owed &d) { return double(interestOf(d.balance, d.apr)); },
    [](const Owed &d) { return -double(interestOf(d.balance, d.apr)); },
    [](const Owed &d) { return double(minimumOf(d)); },
    [](const Owed &d) { return -double(minimumOf(d)); },
    [](const Owed &d) { return -double(minimumOf(d)) / double(d.balance); },
    [](const Owed &d) { return double(d.balance) / double(minimumOf(d)); },
    [](const Owed &d) { return -double(d.balance) / double(minimumOf(d)); },
    [](const Owed &) { return 0.0; }, // the user's order
};
enum RankBy {
    RateUp,
    RateDown,
    BalanceUp,
    BalanceDown,
    InterestUp,
    InterestDown,
    MinimumUp,
    MinimumDown,
    RatioDown,
    DolpUp,
    DolpDown,
    UserOrder
};

enum class Extra { First, Everyone, EvenSplit, None };

struct Outcome
{
    QStringList paidOff;
    int months = 0;
    qint64 interest = 0;
};

// One income and every debt due on the first of the month; the first debt in line takes what the
// later debts' minimums leave, and a debt paid off hands the rest of the day's money on.
Outcome model(std::vector<Owed> debts, qint64 income, RankBy by, Extra extra)
{
    Outcome outcome;
    qint64 cash = 0;
    for (int month = 0; month < 600; ++month) {
        cash += income;
        std::vector<Owed *> line;
        for (Owed &d : debts)
            if (d.balance > 0)
                line.push_back(&d);
        if (line.empty())
            break;
        ++outcome.months;
        std::stable_sort(line.begin(), line.end(),
                         [by](const Owed *a, const Owed *b) { return Rates[by](*a) < Rates[by](*b); });
        std::vector<qint64> minimums;
        for (const Owed *d : line)
            minimums.push_back(minimumOf(*d));
        for (size_t k = 0; k < line.size(); ++k) {
            Owed &d = *line[k];
            const qint64 interest = interestOf(d.balance, d.apr);
            outcome.interest += interest;
            d.balance += interest;
            qint64 later = 0;
            for (size_t j = k + 1; j < line.size(); ++j)
                later += minimums[j];
            const bool firstStanding = std::all_of(line.begin(), line.begin() + qsizetype(k),
                                                   [](const Owed *o) { return o->balance <= 0; });
            qint64 pay = minimums[k];
            if (extra == Extra::Everyone || (extra == Extra::First && firstStanding)) {
                pay = std::max(pay, cash - later);
            } else if (extra == Extra::EvenSplit) {
                const qint64 outstanding =
                    std::count_if(debts.begin(), debts.end(), [](const Owed &o) { return o.balance > 0; });
                const qint64 spare = std::max(cash, minimums[k]) - minimumOf(d);
                if (spare > 0) {
                    const qint64 twice = 2 * spare % (2 * outstanding);
                    qint64 share = spare / outstanding;
                    if (twice > outstanding || (twice == outstanding && share % 2 != 0))
                        ++share;
                    pay = minimums[k] + share;
                }
            }
            pay = std::min(pay, d.balance);
            cash -= pay;
            d.balance -= pay;
            if (d.balance == 0)
                outcome.paidOff << d.name;
        }
    }
    return outcome;
}

struct PlanCase
{
    int plan;
    RankBy by;
    Extra extra;
    const char *first; // the debt the plan puts first at the start
};

// The plans whose keys tie on these debts past the first key still have one deciding key.
const PlanCase Plans[] = {
    {0, RateUp, Extra::First, "Low"},           {1, RateDown, Extra::First, "High"},
    {2, RateUp, Extra::First, "Low"},           {3, RateDown, Extra::First, "High"},
    {4, BalanceUp, Extra::First, "High"},       {5, BalanceDown, Extra::First, "Low"},
    {6, InterestUp, Extra::First, "Low"},       {7, InterestDown, Extra::First, "High"},
    {8, InterestUp, Extra::First, "Low"},       {9, InterestDown, Extra::First, "High"},
    {10, MinimumUp, Extra::First, "Low"},       {11, MinimumDown, Extra::First, "High"},
    {12, MinimumUp, Extra::First, "Low"},       {13, MinimumDown, Extra::First, "High"},
    {14, UserOrder, Extra::First, nullptr},     {15, UserOrder, Extra::None, nullptr},
    {16, UserOrder, Extra::EvenSplit, nullptr}, {17, UserOrder, Extra::Everyone, nullptr},
    {18, RatioDown, Extra::First, "High"},      {19, DolpUp, Extra::First, "High"},
    {20, DolpDown, Extra::First, "Low"},        {21, UserOrder, Extra::None, nullptr},
};

// Low: 5,000 at 5 % with 100 a month; High: 4,000 at 25 % with 150. `lowFirst` is the user's order.
std::vector<Owed> debtsInOrder(bool lowFirst, qint64 highBalance = 400000)
{
    const Owed low{QStringLiteral("Low"), 500000, 5, 10000};
    const Owed high{QStringLiteral("High"), highBalance, 25, 15000};
    return lowFirst ? std::vector<Owed>{low, high} : std::vector<Owed>{high, low};
}

QString cents(qint64 amount)
{
    return QStringLiteral("%1.%2").arg(amount / 100).arg(amount % 100, 2, 10, QLatin1Char('0'));
}

struct Ran
{
    Outcome outcome;
    QString error;
    QString firstExtra; // the debt that took money beyond its minimum first
};

template <class Household> Ran runIn(const std::vector<Owed> &debts, qint64 income, int plan)
{
    StoredRunHousehold home;
    home.income(cents(income).toLatin1().constData());
    for (const Owed &d : debts)
        home.debt(d.name, cents(d.balance).toLatin1().constData(),
                  QString::number(d.apr).toLatin1().constData(), cents(d.minimum).toLatin1().constData());
    auto household = home.savedAndReopenedReportCopy<Household>();
    Ran ran;
    if (!household) {
        ran.error = QStringLiteral("no report copy");
        return ran;
    }
    Report report;
    const ReportRows rows = report.runReport(plan, {}, {}, nullptr, false, household.get());
    ran.error = report.reportError().localizedDescription();
    QDate last;
    Decimal interest;
    for (const ReportRow &row : StoredRunHousehold::debtRows(rows)) {
        interest += row.moneyOrZero(Money::Interest);
        if (row.date != last) {
            last = row.date;
            ++ran.outcome.months;
        }
        if (row.flag(Flag::PaidOff))
            ran.outcome.paidOff << row.text(Text::OriginalEvent);
        if (ran.firstExtra.isEmpty() && row.moneyOrZero(Money::Overpayment).isPositive())
            ran.firstExtra = row.text(Text::OriginalEvent);
    }
    ran.outcome.interest = (interest * Decimal(100)).toInt64();
    if (report.totalInterestPaid() != interest)
        ran.error += QStringLiteral(" (the run's total interest differs from its rows')");
    return ran;
}

// The run as the program makes it, over the household's values; the stored household's own run
// must come out the same.
Ran runStored(const std::vector<Owed> &debts, qint64 income, int plan)
{
    Ran ran = runIn<ValueHousehold>(debts, income, plan);
    const Ran stored = runIn<ContextHousehold>(debts, income, plan);
    if (stored.outcome.months != ran.outcome.months || stored.outcome.interest != ran.outcome.interest ||
        stored.outcome.paidOff != ran.outcome.paidOff || stored.firstExtra != ran.firstExtra ||
        stored.error != ran.error)
        ran.error += QStringLiteral(" (the stored household's run differs)");
    return ran;
}

} // namespace

TEST(StoredRunPlanOrder, HighestRateFirstSendsTheExtraToTheHighRateDebtStoredSecond)
{
    // 5,000 each at 5 % and 25 %, minimums 100 and 150, 350 a month more: worked by hand, the
    // high-rate debt first takes 19 months and 950.26 of interest; the low first 20 and 1,685.34.
    const std::vector<Owed> debts{{QStringLiteral("Low"), 500000, 5, 10000},
                                  {QStringLiteral("High"), 500000, 25, 15000}};
    const Ran ran = runStored(debts, 60000, 1);
    EXPECT_EQ(ran.error, QString());
    EXPECT_EQ(ran.firstExtra, "High");
    EXPECT_EQ(ran.outcome.months, 19);
    EXPECT_EQ(ran.outcome.interest, 95026);
    EXPECT_EQ(ran.outcome.paidOff, QStringList({"High", "Low"}));

    const Ran lowest = runStored(debts, 60000, 0);
    EXPECT_EQ(lowest.outcome.months, 20);
    EXPECT_EQ(lowest.outcome.interest, 168534);

    // The model agrees with the figures worked by hand.
    EXPECT_EQ(model(debts, 60000, RateDown, Extra::First).interest, 95026);
    EXPECT_EQ(model(debts, 60000, RateUp, Extra::First).interest, 168534);
}

TEST(StoredRunPlanOrder, EveryPlanRanksTheStoredDebtsAsItsNameSays)
{
    for (const PlanCase &c : Plans) {
        SCOPED_TRACE(Report::nameOfReport(c.plan).toStdString());
        // The debt the plan wants first is stored last; the user's order plans keep Low first.
        const bool lowFirst = !c.first || QString::fromLatin1(c.first) == "High";
        const std::vector<Owed> debts = debtsInOrder(lowFirst);
        const Outcome expected = model(debts, 60000, c.by, c.extra);
        const Ran ran = runStored(debts, 60000, c.plan);
        EXPECT_EQ(ran.error, QString());
        if (c.first) {
            EXPECT_EQ(ran.firstExtra, c.first);
        }
        EXPECT_EQ(ran.outcome.paidOff, expected.paidOff);
        EXPECT_EQ(ran.outcome.months, expected.months);
        EXPECT_EQ(cents(ran.outcome.interest), cents(expected.interest));
    }
}

TEST(StoredRunPlanOrder, NearlyEqualBalancesUnderTheSmallestFirstStillTakeTheExtra)
{
    // Each debt, once its own interest is on, must not see the other as the smaller one.
    struct Case
    {
        const char *what;
        qint64 highBalance;
        const char *first;
    };
    const Case cases[] = {{"equal balances: the user's first", 500000, "High"},
                          {"a cent apart: the smaller", 500001, "Low"},
                          {"a cent the other way", 499999, "High"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Owed> debts = debtsInOrder(false, c.highBalance);
        const Outcome expected = model(debts, 60000, BalanceUp, Extra::First);
        const Ran ran = runStored(debts, 60000, 4);
        EXPECT_EQ(ran.error, QString());
        EXPECT_EQ(ran.firstExtra, c.first);
        EXPECT_EQ(ran.outcome.months, expected.months);
        EXPECT_EQ(cents(ran.outcome.interest), cents(expected.interest));
    }
}
