#include "finance/ManagedEnvelopeObject.h"

#include "finance/ManagedPaymentSourceObject.h"

QList<ManagedObject *> ManagedEnvelopeObject::transactions() const
{
    return toMany(relationshipIndex(TransactionsKey)).toList();
}

QList<ManagedObject *> ManagedEnvelopeObject::recipientTransactions() const
{
    return toMany(relationshipIndex(RecipientTransactionsKey)).toList();
}

QList<ManagedObject *> ManagedEnvelopeObject::transactionLineItems() const
{
    return toMany(relationshipIndex(TransactionLineItemsKey)).toList();
}

int ManagedEnvelopeObject::suggestOrder() const
{
    const ManagedPaymentSourceObject *owner = paymentSource();
    return owner ? nextOrderAmong(owner->envelopeObjects()) : 0;
}

QVariant ManagedEnvelopeObject::value(const QString &key) const
{
    if (key == PaymentSourceKey)
        return QVariant::fromValue(static_cast<ManagedObject *>(paymentSource()));
    return ManagedCorvalenObject::value(key);
}
