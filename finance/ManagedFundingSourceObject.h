#pragma once

#include "foundation/ManagedCorvalenObject.h"

class ManagedBudgetObject;
class ManagedIncomeObject;

// The part of each occurrence of an income that goes to one budget of its account. Its name is a
// unique identifier that report rows use as a lookup key.
class ManagedFundingSourceObject : public ManagedCorvalenObject
{
public:
    static inline const PropertyKey AmountKey{"amount"};
    static inline const PropertyKey EnvelopeKey{"envelope"};
    static inline const PropertyKey IncomeKey{"income"};

    static QString entityName();

    Decimal amount() const { return decimalOf(AmountKey); }
    void setAmount(const Decimal &amount) { setDecimal(AmountKey, amount); }
    ManagedBudgetObject *envelope() const;
    void setEnvelope(ManagedBudgetObject *budget);
    ManagedIncomeObject *income() const;
    void setIncome(ManagedIncomeObject *income);

    void awakeFromInsert() override;
};
