#pragma once

#include "finance/plans/PlanSaverObjects.h"

// The saver's questions answered from the stored objects' own keys and relationships.
class PlanSaverStoredObjects : public PlanSaverObjects
{
public:
    ManagedObject *retrieveEntity(const QString &entityName, const QString &name,
                                  ObjectContext &context) override;
    ManagedObject *primaryEnvelope(ManagedObject *paymentSource) override;
    ManagedObject *paymentEnvelope(ManagedObject *debt) override;
    ManagedObject *envelopeWithName(ManagedObject *debt, const QString &name) override;
    QString transactionEventName(ManagedObject *creator) override;
    ManagedObject *createTransaction(const QVariantMap &keys, ObjectContext &context, Error *error) override;
};
