#pragma once

#include "finance/plans/PlanSaverObjects.h"

// The saver's questions answered by the stored classes themselves: the scheduled items' own
// lookup by name, the payment sources' and debts' own choice of envelope, and the transaction
// class's own creation, so a planned transaction has the envelopes, order and balances of one
// made in the ledger.
class PlanSaverStoredObjects : public PlanSaverObjects
{
public:
    ManagedObject *retrieveEntity(const QString &entityName, const QString &name,
                                  ObjectContext &context) override;
    ManagedObject *primaryEnvelope(ManagedObject *paymentSource) override;
    ManagedObject *paymentEnvelope(ManagedObject *debt) override;
    ManagedObject *envelopeWithName(ManagedObject *debt, const QString &name) override;
    ManagedObject *envelopeWithKey(ManagedObject *debt, const QString &key) override;
    QString transactionEventName(ManagedObject *creator) override;
    // Refuses keys creation would silently drop, and an envelope that is not one, rather than
    // writing a transaction that lacks them.
    ManagedObject *createTransaction(const QVariantMap &keys, ObjectContext &context, Error *error) override;
};
