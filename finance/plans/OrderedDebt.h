#pragma once

#include "finance/plans/DebtMeasure.h"
#include "finance/RateComparison.h"
#include "platform/Decimal.h"

#include <optional>

// What the plan orderings and the overpayment rule ask of a debt. The stored debt answers it
// from its line items and rate periods; the measures are read fresh on every sort.
class OrderedDebt
{
public:
    virtual ~OrderedDebt() = default;

    virtual Decimal decimalMeasure(DebtMeasure measure) const = 0;
    virtual RateComparison dateMeasure(DebtMeasure measure) const = 0;
    // Debts compete for extra money only with debts paid from the same account.
    virtual const void *payingAccount() const = 0;
    virtual std::optional<Decimal> maximumPayment() const = 0;
};
