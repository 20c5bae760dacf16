#include "finance/ManagedTransferObject.h"

#include "finance/ManagedAccountObject.h"
#include "foundation/DataModel.h"

QString ManagedTransferObject::entityName()
{
    return DataModel::Transfer;
}

ManagedAccountObject *ManagedTransferObject::fromAccount() const
{
    return toOneOf<ManagedAccountObject>(FromAccountKey);
}

void ManagedTransferObject::setFromAccount(ManagedAccountObject *account)
{
    setToOneOf(FromAccountKey, account);
}

ManagedAccountObject *ManagedTransferObject::toAccount() const
{
    return toOneOf<ManagedAccountObject>(ToAccountKey);
}

void ManagedTransferObject::setToAccount(ManagedAccountObject *account)
{
    setToOneOf(ToAccountKey, account);
}

void ManagedTransferObject::setDefaultOrder()
{
    ActionObject::setDefaultOrder();
    setFromAccount(ManagedAccountObject::defaultAccountInContext(context()));
}

void ManagedTransferObject::setUpFetched()
{
    ActionObject::setUpFetched();
    if (isMissing(OvertransferKey))
        setPrimitive(OvertransferKey, QVariant::fromValue(qint64(0)));
}
