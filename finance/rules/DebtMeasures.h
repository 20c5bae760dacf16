#pragma once

#include "finance/RateComparison.h"
#include "finance/rules/Composition.h"
#include "platform/Decimal.h"

#include <QDate>
#include <QList>
#include <optional>
#include <vector>

// What a debt is measured by, worked out from its line items: the interest and fees of the period
// due on a day, the minimum it asks then, the effective rate, the highest each of them reaches at
// a later period start and the first period start at which it moves up or down, the minimum as a
// share of the balance and the dolp score. The stored debt and the run's value debt both answer
// the payment plans by these rules, each over its own line items.
class DebtMeasures
{
public:
    // One list per line item, archived ones included: the start dates of its rate or minimum
    // periods, archived periods included.
    using PeriodStarts = QList<QList<QDate>>;

    // What the measures read of a debt. The line items are its unarchived ones; asking a line
    // item's interest may let it forget charges whose grace period is over.
    class Debt
    {
    public:
        virtual ~Debt() = default;
        // Every line item's balance, archived ones included.
        virtual Decimal owed() const = 0;
        virtual QDate dueDate() const = 0;
        virtual qsizetype lineItemCount() const = 0;
        // The line item's interest and fee of the period due on the day, on its balance.
        virtual Decimal lineItemInterest(qsizetype index, const QDate &date) = 0;
        // What the line item's minimum rule asks on its balance with `pendingInterest` to come.
        virtual Decimal lineItemMinimum(qsizetype index, const QDate &date, const Decimal &pendingInterest) = 0;
        // How the line items' minimums combine, the enforced floor and the fees added to every minimum.
        virtual Composition minimumComposition() const = 0;
        virtual std::optional<Decimal> enforcedMinimum() const = 0;
        virtual Decimal additionalFees() const = 0;
        virtual PeriodStarts rateStarts() const = 0;
        virtual PeriodStarts minimumStarts() const = 0;
    };

    explicit DebtMeasures(Debt &debt) : m_debt(debt) {}

    // The line items' interest and fees, summed and then rounded to cents.
    Decimal interestAndFeeOnDate(const QDate &date) const;
    Decimal interestAndFee() const { return interestAndFeeOnDate(m_debt.dueDate()); }
    // Divides by the balance: only for debts that owe something.
    Decimal effectiveInterestRateOnDate(const QDate &date) const;
    Decimal effectiveInterestRate() const { return effectiveInterestRateOnDate(m_debt.dueDate()); }
    // The line items' minimums composed, with the floor and the fees, not capped: each line item
    // with its interest still to come (by index), as a debt's event asks before adding it.
    Decimal uncappedMinimumFeeOnDate(const QDate &date, const std::vector<Decimal> &pendingInterest) const;
    // The same on the interest of the period due on the day, at most what is owed with it.
    Decimal minimumFeeOnDate(const QDate &date) const;
    Decimal minimumFee() const { return minimumFeeOnDate(m_debt.dueDate()); }
    Decimal minimumFeeAsPercentageOfBalance() const;
    // The balance over the minimum; nothing without a minimum.
    Decimal dolpScore() const;

    // The first period start at which the measure moves up or down from its value on the due
    // date; the distant future with that value when none does.
    RateComparison nextEffectiveInterestRateIncreaseDate() const;
    RateComparison nextEffectiveInterestRateDecreaseDate() const;
    RateComparison nextInterestAndFeeIncreaseDate() const;
    RateComparison nextInterestAndFeeDecreaseDate() const;
    RateComparison nextMinimumFeeIncreaseDate() const;
    RateComparison nextMinimumFeeDecreaseDate() const;
    // The highest of the value on the due date and its values at later period starts.
    Decimal highestFutureEffectiveInterestRate() const;
    Decimal highestFutureInterestAndFee() const;
    Decimal highestFutureMinimumFee() const;

private:
    Debt &m_debt;
};
