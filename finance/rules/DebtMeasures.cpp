/*
 * Works out a debt's interest, minimum payment and the figures derived from them, reading the debt
 * anew through its interface on each call and storing no result. Interest and minimums are
 * gathered line item by line item, then rounded, composed or capped for the debt as a whole. The
 * look-ahead methods hand the due date's value, the period starts and a function of the day to
 * PlanMeasures, so present and future values come from the same calculation.
 */
#include "finance/rules/DebtMeasures.h"

#include "finance/PlanMeasures.h"
#include "finance/rules/MinimumComposition.h"

using Direction = PlanMeasures::Direction;

Decimal DebtMeasures::interestAndFeeOnDate(const QDate &date) const
{
    Decimal sum;
    for (qsizetype i = 0; i < m_debt.lineItemCount(); ++i)
        sum += m_debt.lineItemInterest(i, date);
    // Rounding waits for the sum so that small parts are not lost: three line items of 0.004 make
    // 0.012, which gives 0.01, while rounding each first would give nothing.
    return sum.roundedToCents();
}

Decimal DebtMeasures::effectiveInterestRateOnDate(const QDate &date) const
{
    // The result is a fraction for the period, not a percentage: 12.50 on a balance of 1000 gives
    // 0.0125.
    return interestAndFeeOnDate(date) / m_debt.owed();
}

Decimal DebtMeasures::uncappedMinimumFeeOnDate(const QDate &date, const std::vector<Decimal> &pendingInterest) const
{
    MinimumComposition composition(m_debt.minimumComposition());
    // A list shorter than the line items is allowed, and those past its end count as having no
    // interest pending.
    for (qsizetype i = 0; i < m_debt.lineItemCount(); ++i)
        composition.add(m_debt.lineItemMinimum(
            i, date, size_t(i) < pendingInterest.size() ? pendingInterest[size_t(i)] : Decimal()));
    // The floor and the fees belong to the whole debt, so they come in once, after the line items
    // are composed.
    return composition.withFloorAndFees(m_debt.enforcedMinimum(), m_debt.additionalFees());
}

Decimal DebtMeasures::minimumFeeOnDate(const QDate &date) const
{
    // Each line item's minimum is taken on its balance with its own interest still to come.
    std::vector<Decimal> pending;
    pending.reserve(size_t(m_debt.lineItemCount()));
    Decimal interest;
    for (qsizetype i = 0; i < m_debt.lineItemCount(); ++i) {
        pending.push_back(m_debt.lineItemInterest(i, date));
        interest += pending.back();
    }
    // The line items get their interest unrounded, while the cap uses the rounded sum. With 20
    // owed and 0.304 of interest, a minimum of 25 comes down to 20.30.
    return MinimumComposition::capped(uncappedMinimumFeeOnDate(date, pending),
                                      m_debt.owed() + interest.roundedToCents());
}

Decimal DebtMeasures::minimumFeeAsPercentageOfBalance() const
{
    // Like the effective rate, this divides by the balance and needs a debt that owes something.
    return minimumFee() / m_debt.owed();
}

Decimal DebtMeasures::dolpScore() const
{
    const Decimal minimum = minimumFee();
    // The check keeps a zero minimum out of the division. A balance of 1200 with a minimum of 40
    // scores 30.
    return minimum.isPositive() ? m_debt.owed() / minimum : Decimal();
}

RateComparison DebtMeasures::nextEffectiveInterestRateIncreaseDate() const
{
    return PlanMeasures::nextChange(
        effectiveInterestRate(), m_debt.rateStarts(),
        [this](const QDate &day) { return effectiveInterestRateOnDate(day); }, Direction::Up);
}

RateComparison DebtMeasures::nextEffectiveInterestRateDecreaseDate() const
{
    return PlanMeasures::nextChange(
        effectiveInterestRate(), m_debt.rateStarts(),
        [this](const QDate &day) { return effectiveInterestRateOnDate(day); }, Direction::Down);
}

RateComparison DebtMeasures::nextInterestAndFeeIncreaseDate() const
{
    return PlanMeasures::nextChange(
        interestAndFee(), m_debt.rateStarts(), [this](const QDate &day) { return interestAndFeeOnDate(day); },
        Direction::Up);
}

RateComparison DebtMeasures::nextInterestAndFeeDecreaseDate() const
{
    return PlanMeasures::nextChange(
        interestAndFee(), m_debt.rateStarts(), [this](const QDate &day) { return interestAndFeeOnDate(day); },
        Direction::Down);
}

RateComparison DebtMeasures::nextMinimumFeeIncreaseDate() const
{
    // The minimum has its own list of starts, so the days tried here are those of the minimum
    // periods, not of the rate periods. The value on each of them still counts the interest due
    // that day.
    return PlanMeasures::nextChange(
        minimumFee(), m_debt.minimumStarts(), [this](const QDate &day) { return minimumFeeOnDate(day); },
        Direction::Up);
}

RateComparison DebtMeasures::nextMinimumFeeDecreaseDate() const
{
    return PlanMeasures::nextChange(
        minimumFee(), m_debt.minimumStarts(), [this](const QDate &day) { return minimumFeeOnDate(day); },
        Direction::Down);
}

Decimal DebtMeasures::highestFutureEffectiveInterestRate() const
{
    return PlanMeasures::highestFuture(effectiveInterestRate(), m_debt.rateStarts(), m_debt.dueDate(),
                                       [this](const QDate &day) { return effectiveInterestRateOnDate(day); });
}

Decimal DebtMeasures::highestFutureInterestAndFee() const
{
    return PlanMeasures::highestFuture(interestAndFee(), m_debt.rateStarts(), m_debt.dueDate(),
                                       [this](const QDate &day) { return interestAndFeeOnDate(day); });
}

Decimal DebtMeasures::highestFutureMinimumFee() const
{
    // The due date goes in along with its value because only period starts after it count as
    // future.
    return PlanMeasures::highestFuture(minimumFee(), m_debt.minimumStarts(), m_debt.dueDate(),
                                       [this](const QDate &day) { return minimumFeeOnDate(day); });
}
