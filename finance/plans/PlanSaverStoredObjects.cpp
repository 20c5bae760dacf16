/*
 * Passes each of the saver's questions to the stored class that can answer it, picked by the
 * object's runtime type. An object of the wrong type, or null, gives a null pointer or an empty
 * name rather than an exception, so those answers have to be checked. Creation is the one path
 * with rules of its own: the keys are screened first, and those that pass go to the transaction
 * class unchanged. Nothing is remembered between calls.
 */
#include "finance/plans/PlanSaverStoredObjects.h"

#include "finance/ManagedDebtObject.h"
#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedFundingSourceObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/ManagedPaymentSourceObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/plans/StoredDebtSubject.h"
#include "foundation/ActionObject.h"
#include "foundation/DataModel.h"
#include "platform/Error.h"
#include "platform/store/ObjectContext.h"

namespace {

// What creation reads besides its creation keys.
const QStringList &placementKeys()
{
    // Built at the first call, so the key names are not read while static objects of other source
    // files may still be under construction.
    static const QStringList keys{ManagedTransactionObject::DateKey.name(),
                                  ManagedTransactionObject::EnvelopeKey.name(),
                                  ManagedTransactionObject::DestinationEnvelopeKey.name()};
    return keys;
}

// The reason the keys cannot make a transaction, or nothing when they can.
QString refusal(const QVariantMap &keys)
{
    // The map is sorted by key, so with several unknown names the reason gives the first in that
    // order.
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        if (!ManagedTransactionObject::creationKeys().contains(it.key()) &&
            !placementKeys().contains(it.key()))
            return QStringLiteral("A new transaction takes no value named %1").arg(it.key());
    // An absent or null envelope passes, so keys that name just one of the two envelopes are not
    // refused here.
    for (const PropertyKey *key :
         {&ManagedTransactionObject::EnvelopeKey, &ManagedTransactionObject::DestinationEnvelopeKey}) {
        const ManagedObject *given = keys.value(key->name()).value<ManagedObject *>();
        if (given && !dynamic_cast<const ManagedEnvelopeObject *>(given))
            return QStringLiteral("The %1 of a transaction must be a budget or a line item").arg(key->name());
    }
    return {};
}

} // namespace

ManagedObject *PlanSaverStoredObjects::retrieveEntity(const QString &entityName, const QString &name,
                                                      ObjectContext &context)
{
    // Funding sources are named by their income and budget, so they answer for themselves.
    if (entityName == DataModel::FundingSource)
        return ManagedFundingSourceObject::retrieveEntity(entityName, name, &context);
    return ActionObject::retrieveEntity(entityName, name, &context);
}

ManagedObject *PlanSaverStoredObjects::primaryEnvelope(ManagedObject *paymentSource)
{
    auto *source = dynamic_cast<ManagedPaymentSourceObject *>(paymentSource);
    // Null can mean that the object is no payment source or that the source has no such envelope;
    // the result does not tell which.
    return source ? source->primaryEnvelope() : nullptr;
}

ManagedObject *PlanSaverStoredObjects::paymentEnvelope(ManagedObject *debt)
{
    auto *owner = dynamic_cast<ManagedDebtObject *>(debt);
    return owner ? owner->paymentEnvelope() : nullptr;
}

ManagedObject *PlanSaverStoredObjects::envelopeWithName(ManagedObject *debt, const QString &name)
{
    auto *owner = dynamic_cast<ManagedDebtObject *>(debt);
    return owner ? owner->envelopeWithName(name) : nullptr;
}

ManagedObject *PlanSaverStoredObjects::envelopeWithKey(ManagedObject *debt, const QString &key)
{
    auto *owner = dynamic_cast<ManagedDebtObject *>(debt);
    if (!owner)
        return nullptr;
    // The search covers unarchived line items alone, so the key of an archived one gives null.
    // Keys are compared as StoredDebtSubject forms them, which must stay the form the rows carry.
    for (ManagedLineItem *item : owner->unarchivedSortedEnvelopes())
        if (StoredDebtSubject::keyOf(item) == key)
            return item;
    return nullptr;
}

QString PlanSaverStoredObjects::transactionEventName(ManagedObject *creator)
{
    // Funding sources are asked before the general case, so one that is also an ActionObject still
    // answers with its own name.
    if (auto *source = dynamic_cast<ManagedFundingSourceObject *>(creator))
        return source->transactionEventName();
    if (auto *item = dynamic_cast<ActionObject *>(creator))
        return item->transactionEventName();
    return {};
}

ManagedObject *PlanSaverStoredObjects::createTransaction(const QVariantMap &keys, ObjectContext &context,
                                                         Error *error)
{
    // An empty reason means the keys are acceptable. Otherwise creation is never reached and the
    // context is left untouched.
    if (const QString reason = refusal(keys); !reason.isEmpty()) {
        if (error)
            *error = Error::withMessage(reason);
        return nullptr;
    }
    return ManagedTransactionObject::createTransactionWithDictionary(keys, error, &context);
}
