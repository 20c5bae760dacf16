/*
 * Checks the plan catalogue's lookups, the order that each plan gives a set of debts, and the
 * search for a measure's next change and highest future value. The ordering tests fill in debts by
 * hand, sort them by plan number and compare the names that come back; the overpayment test passes
 * the sorted list on, because a debt is judged by what stands ahead of it there. The measure test
 * needs no debts: it supplies a current value, period starts and a lookup function. Lists hold
 * bare pointers to debts on the test's stack, so a debt must outlive any list it is in.
 */
#include "finance/plans/PlanCatalogue.h"
#include "finance/PlanMeasures.h"
#include "finance/plans/DebtOrdering.h"
#include "finance/plans/OrderedDebt.h"
#include "platform/CalendarDay.h"

#include <gtest/gtest.h>

#include <QHash>

namespace {

Decimal dec(const char *text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

// A debt whose measures are set by hand.
class HandDebt : public OrderedDebt
{
public:
    // Debts built without an account share account 0 and so compete for the same overpayment.
    explicit HandDebt(QString name, int account = 0) : name(std::move(name)), account(account) {}
    // A measure that was not set reads as a default Decimal, so debts without it tie and the
    // plan's next key decides.
    Decimal decimalMeasure(DebtMeasure m) const override { return decimals.value(int(m)); }
    RateComparison dateMeasure(DebtMeasure m) const override
    {
        // A missing date reads as the distant future, which puts a debt with no coming change
        // behind those that have one.
        return dates.value(int(m), RateComparison{CalendarDay::distantFuture(), Decimal()});
    }
    const void *payingAccount() const override
    {
        // This is a made-up address that serves only as an identity to compare and must not be
        // dereferenced. Adding 1 keeps account 0 from turning into a null pointer.
        return reinterpret_cast<const void *>(intptr_t(account + 1));
    }
    std::optional<Decimal> maximumPayment() const override { return maximum; }

    QString name;
    int account;
    QHash<int, Decimal> decimals;
    QHash<int, RateComparison> dates;
    // Empty means the debt has no cap on its payment.
    std::optional<Decimal> maximum;
};

QStringList names(const QList<OrderedDebt *> &debts)
{
    QStringList list;
    // The cast in this loop is unchecked, so the list may hold nothing but HandDebt objects.
    for (OrderedDebt *d : debts)
        list << static_cast<HandDebt *>(d)->name;
    return list;
}

} // namespace

TEST(PlanCatalogue, NamesClassesAndColours)
{
    EXPECT_EQ(PlanCatalogue::availableReports().size(), 22);
    EXPECT_EQ(PlanCatalogue::nameOfReport(0), "Lowest interest payment plan");
    EXPECT_EQ(PlanCatalogue::nameOfReport(18), "Lowest Minimum Fee/balance ratio plan");
    EXPECT_EQ(PlanCatalogue::nameOfReport(21), "Minimum fee only payment plan");
    // Plans are numbered 0 to 21, so 22 is the first number past the end; it yields an empty name.
    EXPECT_EQ(PlanCatalogue::nameOfReport(22), QString());

    // Indexed by plan number: plan 1 expects class 0, and plan 21 alone expects class 3.
    const int expected[] = {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 2, 2, 1, 2, 2, 1, 0, 3};
    for (int plan = 0; plan < 22; ++plan)
        EXPECT_EQ(PlanCatalogue::speedOfReport(plan), expected[plan]) << plan;
    // Numbers outside the catalogue, on either side, fall into class 2, which plans 14, 15, 17 and
    // 18 also have.
    EXPECT_EQ(PlanCatalogue::speedOfReport(-1), 2);
    EXPECT_EQ(PlanCatalogue::speedOfReport(22), 2);
    EXPECT_EQ(PlanCatalogue::speedOfReport(-7), 2);

    // Plans 18 and 0 share a colour although their classes are 2 and 1, so a colour does not
    // identify a class.
    EXPECT_EQ(PlanCatalogue::colorOfReport(18), PlanCatalogue::colorOfReport(0));
    EXPECT_NE(PlanCatalogue::colorOfReport(1), PlanCatalogue::colorOfReport(0));
}

TEST(DebtOrdering, EveryPlanSortsByItsKeys)
{
    using Measure = DebtMeasure;
    // Here first is the measure a plan must compare before its other keys, and ascending says
    // whether the smaller value leads.
    struct Case
    {
        int plan;
        Measure first;
        bool ascending;
    };
    const Case cases[] = {
        {0, Measure::EffectiveInterestRate, true},
        {1, Measure::EffectiveInterestRate, false},
        {2, Measure::HighestFutureEffectiveInterestRate, true},
        {3, Measure::HighestFutureEffectiveInterestRate, false},
        {4, Measure::Balance, true},
        {5, Measure::Balance, false},
        {6, Measure::InterestAndFee, true},
        {7, Measure::InterestAndFee, false},
        {8, Measure::HighestFutureInterestAndFee, true},
        {9, Measure::HighestFutureInterestAndFee, false},
        {10, Measure::MinimumFee, true},
        {11, Measure::MinimumFee, false},
        {12, Measure::HighestFutureMinimumFee, true},
        {13, Measure::HighestFutureMinimumFee, false},
        {14, Measure::Order, true},
        {15, Measure::Order, true},
        {16, Measure::Order, true},
        {17, Measure::Order, true},
        {18, Measure::MinimumFeeAsPercentageOfBalance, false},
        {19, Measure::DolpScore, true},
        {20, Measure::DolpScore, false},
        {21, Measure::Order, true},
    };
    for (const Case &c : cases) {
        // The two debts differ in the leading measure alone, 300 against 900; their other measures
        // tie at the defaults.
        HandDebt small("small"), large("large");
        small.decimals[int(c.first)] = dec("300");
        large.decimals[int(c.first)] = dec("900");
        // Given in the "wrong" order for ascending plans, so a plan that ignores its key fails.
        const QList<OrderedDebt *> sorted = DebtOrdering::sorted({&large, &small}, c.plan);
        const QStringList want = c.ascending ? QStringList{"small", "large"} : QStringList{"large", "small"};
        EXPECT_EQ(names(sorted), want) << "plan " << c.plan;
        // For a descending plan the input already stands in the wanted order, so the sort would
        // look right even if the key were ignored. Checking the leading key itself covers that
        // case.
        EXPECT_EQ(DebtOrdering::sortDescriptors(c.plan).front().measure, c.first) << c.plan;
    }
    EXPECT_TRUE(DebtOrdering::sortDescriptors(22).empty());
}

TEST(DebtOrdering, TieBreaksByDatesThenHighestFuture)
{
    using Measure = DebtMeasure;
    HandDebt soon("soon"), late("late"), never("never");
    // With all three rates equal at 12, the date of the next decrease has to separate them.
    for (HandDebt *d : {&soon, &late, &never})
        d->decimals[int(Measure::EffectiveInterestRate)] = dec("12");
    soon.dates[int(Measure::NextEffectiveInterestRateDecreaseDate)] = {QDate(2027, 3, 1), dec("8")};
    late.dates[int(Measure::NextEffectiveInterestRateDecreaseDate)] = {QDate(2028, 3, 1), dec("8")};
    EXPECT_EQ(names(DebtOrdering::sorted({&never, &late, &soon}, 0)), (QStringList{"soon", "late", "never"}));

    // Neither drops: the lower highest future rate first.
    HandDebt a("a"), b("b");
    // Current rates and decrease dates tie at their defaults, so plan 0 moves on to this key and
    // puts 15 before 20.
    a.decimals[int(Measure::HighestFutureEffectiveInterestRate)] = dec("20");
    b.decimals[int(Measure::HighestFutureEffectiveInterestRate)] = dec("15");
    EXPECT_EQ(names(DebtOrdering::sorted({&a, &b}, 0)), (QStringList{"b", "a"}));

    // Date keys run earliest first even in a descending plan; same date, larger amount first.
    HandDebt up1("up1"), up2("up2");
    up1.dates[int(Measure::NextEffectiveInterestRateIncreaseDate)] = {QDate(2027, 1, 1), dec("14")};
    up2.dates[int(Measure::NextEffectiveInterestRateIncreaseDate)] = {QDate(2027, 1, 1), dec("18")};
    EXPECT_EQ(names(DebtOrdering::sorted({&up1, &up2}, 1)), (QStringList{"up2", "up1"}));

    // Equal under every key: the given (stored) order stays.
    HandDebt x("x"), y("y");
    // This holds only while the sort is stable.
    EXPECT_EQ(names(DebtOrdering::sorted({&x, &y}, 4)), (QStringList{"x", "y"}));
}

TEST(DebtOrdering, OverpaymentGoesToTheFirstDebtOfEachAccount)
{
    HandDebt small("small", 0), large("large", 0), other("other", 1);
    small.decimals[int(DebtMeasure::Balance)] = dec("300");
    large.decimals[int(DebtMeasure::Balance)] = dec("900");
    other.decimals[int(DebtMeasure::Balance)] = dec("5000");
    // Plan 4 gives small (300), large (900), other (5000); the first two share an account.
    const QList<OrderedDebt *> sorted = DebtOrdering::sorted({&large, &small, &other}, 4);

    EXPECT_TRUE(DebtOrdering::allowOverpayment(small, sorted, 4));
    EXPECT_FALSE(DebtOrdering::allowOverpayment(large, sorted, 4));
    EXPECT_TRUE(DebtOrdering::allowOverpayment(other, sorted, 4)) << "each account has its own first debt";

    // The cap is set after sorting, yet the list need not be rebuilt: it holds pointers, so the
    // next call sees the new value.
    small.maximum = dec("200");
    EXPECT_TRUE(DebtOrdering::allowOverpayment(large, sorted, 4))
        << "a capped debt ahead lets the next one in";

    for (int plan : {15, 16, 17})
        EXPECT_TRUE(DebtOrdering::allowOverpayment(large, sorted, plan)) << plan;
    // Plan 21 pays minimum fees only, so even the first debt of an account gets nothing extra.
    EXPECT_FALSE(DebtOrdering::allowOverpayment(small, sorted, 21));

    HandDebt paidOff("paid", 0);
    EXPECT_FALSE(DebtOrdering::allowOverpayment(paidOff, sorted, 4)) << "not outstanding";
}

TEST(PlanMeasures, NextChangeAndHighestFuture)
{
    // Rates by period start: 2025-06-01 at 18 (in the past), 2027-01-01 at 9, 2028-01-01 at 22.
    const QHash<QDate, Decimal> rates{
        {QDate(2025, 6, 1), dec("18")}, {QDate(2027, 1, 1), dec("9")}, {QDate(2028, 1, 1), dec("22")}};
    const auto valueOn = [&](const QDate &d) { return rates.value(d); };
    // The starts are deliberately out of date order. The first one listed, at 22, is also above
    // 12, but the upward search must return the earliest rise, 18 in 2025.
    const PlanMeasures::PeriodStarts starts{{QDate(2028, 1, 1), QDate(2025, 6, 1), QDate(2027, 1, 1)}};
    const Decimal current = dec("12");

    const RateComparison up = PlanMeasures::nextChange(current, starts, valueOn, PlanMeasures::Direction::Up);
    EXPECT_EQ(up.date, QDate(2025, 6, 1)) << "a period that started last year still counts";
    EXPECT_EQ(up.amount, dec("18"));
    const RateComparison down =
        PlanMeasures::nextChange(current, starts, valueOn, PlanMeasures::Direction::Down);
    EXPECT_EQ(down.date, QDate(2027, 1, 1));

    // After 2026-12-01 the values 9 and 22 remain, and 22 beats the current 12.
    EXPECT_EQ(PlanMeasures::highestFuture(current, starts, QDate(2026, 12, 1), valueOn), dec("22"));
    // The limit is exclusive: the period starting on 2028-01-01 is not after that date, so nothing
    // is left and the current 12 comes back.
    EXPECT_EQ(PlanMeasures::highestFuture(current, starts, QDate(2028, 1, 1), valueOn), current)
        << "only periods after the next date";

    // Without periods the answer is still usable: the distant future paired with the unchanged
    // current value.
    const RateComparison none = PlanMeasures::nextChange(current, {}, valueOn, PlanMeasures::Direction::Up);
    EXPECT_EQ(none.date, CalendarDay::distantFuture());
    EXPECT_EQ(none.amount, current);
    EXPECT_EQ(PlanMeasures::highestFuture(current, {}, QDate(2026, 1, 1), valueOn), current);
}
