#pragma once

#include "foundation/ManagedCorvalenObject.h"

class ManagedTransactionObject;

// A split of a transaction, or a sub-split of a split.
class ManagedSplitRecord : public ManagedCorvalenObject
{
public:
    static inline const PropertyKey AmountKey{"amount"};
    static inline const PropertyKey ParentKey{"parent"};
    static inline const PropertyKey SplitParentKey{"splitParent"};
    static inline const PropertyKey SplitsKey{"splits"};

    static QString entityName();

    Decimal amount() const { return decimalOf(AmountKey); }
    void setAmount(const Decimal &amount) { setDecimal(AmountKey, amount); }
    ManagedTransactionObject *parent() const;
    void setParent(ManagedTransactionObject *transaction);
    ManagedSplitRecord *splitParent() const;
    void setSplitParent(ManagedSplitRecord *split);
    QList<ManagedSplitRecord *> splits() const;

    // "Split Record" for a split of a transaction, "Subsplit Record" for a split of a split.
    QString defaultName() const override;
    // Counted among the splits of its parent.
    int suggestOrder() const override;
};
