/*
 * Resolves the two links of a payment share, the transaction it belongs to and the envelope it
 * goes to, through the typed to-one helpers; the setters change the link alone and recalculate no
 * balance.
 */
#include "finance/ManagedTransactionLineItemObject.h"

#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedTransactionObject.h"
#include "foundation/DataModel.h"

QString ManagedTransactionLineItemObject::entityName()
{
    return DataModel::TransactionLineItem;
}

ManagedEnvelopeObject *ManagedTransactionLineItemObject::destinationEnvelope() const
{
    return toOneOf<ManagedEnvelopeObject>(DestinationEnvelopeKey);
}

void ManagedTransactionLineItemObject::setDestinationEnvelope(ManagedEnvelopeObject *envelope)
{
    setToOneOf(DestinationEnvelopeKey, envelope);
}

ManagedTransactionObject *ManagedTransactionLineItemObject::transaction() const
{
    return toOneOf<ManagedTransactionObject>(TransactionKey);
}

void ManagedTransactionLineItemObject::setTransaction(ManagedTransactionObject *transaction)
{
    setToOneOf(TransactionKey, transaction);
}
