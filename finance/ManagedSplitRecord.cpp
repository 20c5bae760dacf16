#include "finance/ManagedSplitRecord.h"

#include "finance/ManagedTransactionObject.h"
#include "foundation/DataModel.h"

QString ManagedSplitRecord::entityName()
{
    return DataModel::SplitRecord;
}

ManagedTransactionObject *ManagedSplitRecord::parent() const
{
    return toOneOf<ManagedTransactionObject>(ParentKey);
}

void ManagedSplitRecord::setParent(ManagedTransactionObject *transaction)
{
    setToOneOf(ParentKey, transaction);
}

ManagedSplitRecord *ManagedSplitRecord::splitParent() const
{
    return toOneOf<ManagedSplitRecord>(SplitParentKey);
}

void ManagedSplitRecord::setSplitParent(ManagedSplitRecord *split)
{
    setToOneOf(SplitParentKey, split);
}

QList<ManagedSplitRecord *> ManagedSplitRecord::splits() const
{
    return toManyOf<ManagedSplitRecord>(SplitsKey);
}

QString ManagedSplitRecord::defaultName() const
{
    return splitParent() ? QStringLiteral("Subsplit Record") : QStringLiteral("Split Record");
}

int ManagedSplitRecord::suggestOrder() const
{
    if (const ManagedSplitRecord *owner = splitParent())
        return nextOrderAmong(owner->toMany(owner->relationshipIndex(SplitsKey)).toList());
    if (const ManagedTransactionObject *owner = parent())
        return nextOrderAmong(owner->toMany(owner->entity()->relationshipIndex(SplitsKey)).toList());
    return 0;
}
