#pragma once

#include <QString>
#include <QVariantMap>

class Error;
class ManagedObject;
class ObjectContext;

// What saving a run as the payment plan asks of the stored classes: finding the objects rows
// name, their envelopes, their ledger names, and making a transaction from creation keys. Kept
// behind this so the saver's rules can be tested with small fakes.
class PlanSaverObjects
{
public:
    virtual ~PlanSaverObjects() = default;

    // The object of that entity with that name; throws Exception "Cannot find %1 named %2" when
    // there is none.
    virtual ManagedObject *retrieveEntity(const QString &entityName, const QString &name,
                                          ObjectContext &context) = 0;
    // An account's primary budget, or the envelope a debt takes charges into; null when missing.
    // An account whose budgets include none marked primary throws rather than pick one.
    virtual ManagedObject *primaryEnvelope(ManagedObject *paymentSource) = 0;
    // The line item a debt's payments go to; null when it has none.
    virtual ManagedObject *paymentEnvelope(ManagedObject *debt) = 0;
    virtual ManagedObject *envelopeWithName(ManagedObject *debt, const QString &name) = 0;
    // The debt's line item that a run's row names by `key` (its object id); null when none is.
    virtual ManagedObject *envelopeWithKey(ManagedObject *debt, const QString &key) = 0;
    // The name the ledger shows for what the object creates.
    virtual QString transactionEventName(ManagedObject *creator) = 0;
    // Inserts a transaction made from creation keys into the context; null (with the reason in
    // *error) when it could not be made.
    virtual ManagedObject *createTransaction(const QVariantMap &keys, ObjectContext &context,
                                             Error *error) = 0;
};
