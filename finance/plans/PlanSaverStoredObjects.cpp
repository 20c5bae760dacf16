#include "finance/plans/PlanSaverStoredObjects.h"

#include "foundation/DataModel.h"
#include "platform/Error.h"
#include "platform/Exception.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/OrderedObjectSet.h"
#include "platform/store/Predicate.h"
#include "platform/store/SortDescriptor.h"

#include <algorithm>

namespace {

const QString NameKey = QStringLiteral("name");

ManagedObject *objectOf(const QVariant &value)
{
    return value.value<ManagedObject *>();
}

QList<ManagedObject *> membersOf(const ManagedObject *owner, const QString &key)
{
    QList<ManagedObject *> members;
    for (const QVariant &member : owner->value(key).toList())
        if (ManagedObject *object = objectOf(member))
            members.append(object);
    return members;
}

// A debt's line items that still count, in the debt's order.
QList<ManagedObject *> unarchivedLineItems(const ManagedObject *debt)
{
    QList<ManagedObject *> items;
    for (ManagedObject *item : membersOf(debt, QStringLiteral("envelopes")))
        if (!item->value(QStringLiteral("archived")).toBool())
            items.append(item);
    std::stable_sort(items.begin(), items.end(), [](const ManagedObject *a, const ManagedObject *b) {
        return a->value(QStringLiteral("order")).toInt() < b->value(QStringLiteral("order")).toInt();
    });
    return items;
}

bool isKind(const ManagedObject *object, const QString &entityName)
{
    const EntityDescription *entity = object->entity();
    for (; entity; entity = entity->parent())
        if (entity->name() == entityName)
            return true;
    return false;
}

} // namespace

ManagedObject *PlanSaverStoredObjects::retrieveEntity(const QString &entityName, const QString &name,
                                                      ObjectContext &context)
{
    const QList<ManagedObject *> found =
        context.fetch(entityName, Predicate::compare(NameKey, Predicate::Operator::Equal, name), {}, 1);
    if (found.isEmpty())
        throw Exception(QStringLiteral("NSGenericException"),
                        QStringLiteral("Cannot find %1 named %2").arg(entityName, name));
    return found.first();
}

ManagedObject *PlanSaverStoredObjects::primaryEnvelope(ManagedObject *paymentSource)
{
    if (!paymentSource)
        return nullptr;
    if (isKind(paymentSource, DataModel::Debt)) {
        if (ManagedObject *purchases = objectOf(paymentSource->value(QStringLiteral("purchaseEnvelope"))))
            return purchases;
        return paymentEnvelope(paymentSource);
    }
    for (ManagedObject *budget : membersOf(paymentSource, QStringLiteral("envelopes")))
        if (budget->value(QStringLiteral("primaryEnvelope")).toBool())
            return budget;
    return nullptr;
}

// The first line item still in use, in the debt's order.
ManagedObject *PlanSaverStoredObjects::paymentEnvelope(ManagedObject *debt)
{
    const QList<ManagedObject *> items = debt ? unarchivedLineItems(debt) : QList<ManagedObject *>{};
    return items.isEmpty() ? nullptr : items.first();
}

ManagedObject *PlanSaverStoredObjects::envelopeWithName(ManagedObject *debt, const QString &name)
{
    if (!debt)
        return nullptr;
    for (ManagedObject *item : unarchivedLineItems(debt))
        if (item->value(NameKey).toString() == name)
            return item;
    return nullptr;
}

QString PlanSaverStoredObjects::transactionEventName(ManagedObject *creator)
{
    if (!creator)
        return {};
    if (isKind(creator, DataModel::FundingSource)) {
        const ManagedObject *income = objectOf(creator->value(QStringLiteral("income")));
        const ManagedObject *budget = objectOf(creator->value(QStringLiteral("envelope")));
        return QStringLiteral("%1 funding for %2")
            .arg(income ? income->value(NameKey).toString() : QString(),
                 budget ? budget->value(NameKey).toString() : QString());
    }
    return creator->value(NameKey).toString();
}

ManagedObject *PlanSaverStoredObjects::createTransaction(const QVariantMap &keys, ObjectContext &context,
                                                         Error *error)
{
    // A destination is refused while the type is still a one-sided one, so the envelope and the
    // type go in before the destination, and everything else after them.
    static const QStringList leadingKeys{QStringLiteral("envelope"), QStringLiteral("type"),
                                         QStringLiteral("destinationEnvelope")};
    QStringList order;
    for (const QString &key : leadingKeys)
        if (keys.contains(key))
            order.append(key);
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        if (!leadingKeys.contains(it.key()))
            order.append(it.key());

    ManagedObject *transaction = context.insertNewObject(DataModel::Transaction);
    for (const QString &key : order) {
        if (!transaction->entity()->hasProperty(key)) {
            context.deleteObject(transaction);
            if (error)
                *error = Error::withMessage(QStringLiteral("A transaction has no value named %1").arg(key));
            return nullptr;
        }
        transaction->setValue(keys.value(key), key);
    }
    return transaction;
}
