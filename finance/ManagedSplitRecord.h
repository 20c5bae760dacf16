#pragma once

#include "foundation/ManagedCorvalenObject.h"
#include "platform/store/KeyTable.h"

class ManagedTransactionObject;

// A split of a transaction, or a sub-split of a split, for the user's own bookkeeping. Whatever
// has splits takes the sum of their amounts as its own amount.
class ManagedSplitRecord : public ManagedCorvalenObject
{
public:
    static inline const PropertyKey AmountKey{"amount"};
    static inline const PropertyKey ParentKey{"parent"};
    static inline const PropertyKey SplitParentKey{"splitParent"};
    static inline const PropertyKey SplitsKey{"splits"};

    ~ManagedSplitRecord() override;

    static QString entityName();

    Decimal amount() const { return decimalOf(AmountKey); }
    // Stores the amount and lets the parent and the split parent follow.
    void setAmount(const Decimal &amount);
    ManagedTransactionObject *parent() const;
    void setParent(ManagedTransactionObject *transaction);
    ManagedSplitRecord *splitParent() const;
    void setSplitParent(ManagedSplitRecord *split);
    QList<ManagedSplitRecord *> splits() const;
    // The transaction or split this one divides.
    ManagedCorvalenObject *immediateParent() const;

    // "Split Record" for a split of a transaction, "Subsplit Record" for a split of a split.
    QString defaultName() const override;
    // Counted among the splits of its parent.
    int suggestOrder() const override;

    // The first split of a parent starts with the parent's whole amount.
    void learnFromParent();
    void learnFromChildren();
    void addSplitsObject(ManagedSplitRecord *split);
    void removeSplitsObject(ManagedSplitRecord *split);

    bool validateAmount(QVariant &value, Error *error);
    bool validateValue(QVariant &value, const QString &key, Error *error) override;
    static const KeyTable<ManagedSplitRecord> &keyTable();
    void setValue(const QVariant &value, const QString &key) override;

    // "S<name>\n$<amount>\n"; negated when written under an outgoing transaction, so the split
    // lines carry the sign of the transaction's total.
    QString qifString() const override;
    QString qifString(bool negate) const;

    void awakeFromInsert() override;
};
