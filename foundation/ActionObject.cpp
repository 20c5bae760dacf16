#include "foundation/ActionObject.h"

#include "foundation/DataModel.h"
#include "platform/store/ObjectContext.h"

QString ActionObject::entityName()
{
    return DataModel::ActionItem;
}

QList<ManagedObject *> ActionObject::createdTransactions() const
{
    return toMany(relationshipIndex(CreatedTransactionsKey)).toList();
}

QList<ManagedObject *> ActionObject::retrieveEntitiesNamed(const QString &entityName, ObjectContext &context)
{
    ObjectContext::Locker locker(context);
    return context.fetch(entityName, {}, descriptorToSortInOrder());
}
