#include "finance/ManagedPaymentSourceObject.h"

#include "finance/ManagedExpenseObject.h"

QList<ManagedExpenseObject *> ManagedPaymentSourceObject::expenses() const
{
    return toManyOf<ManagedExpenseObject>(ExpensesKey);
}

QList<ManagedObject *> ManagedPaymentSourceObject::envelopeObjects() const
{
    return toMany(relationshipIndex(EnvelopesKey)).toList();
}
