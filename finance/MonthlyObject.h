#pragma once

#include "foundation/ActionObject.h"

// Incomes and expenses: a recurring amount whose yearly and upcoming sums are derived from it.
class MonthlyObject : public ActionObject
{
public:
    static inline const PropertyKey AmountKey{"amount"};
    static inline const PropertyKey AmountToEndOfMonthKey{"amountToEndOfMonth"};

    Decimal amount() const { return decimalOf(AmountKey); }
    void setAmount(const Decimal &amount) { setDecimal(AmountKey, amount); }
    // Derived, kept in memory only; recomputed after every load.
    Decimal amountToEndOfMonth() const { return decimalOf(AmountToEndOfMonthKey); }
    void setAmountToEndOfMonth(const Decimal &amount) { setDecimal(AmountToEndOfMonthKey, amount); }

protected:
    void setUpFetched() override;
};
