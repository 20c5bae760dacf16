#include "finance/ManagedIncomeObject.h"

#include "finance/ManagedAccountObject.h"
#include "finance/ManagedFundingSourceObject.h"
#include "foundation/DataModel.h"

QString ManagedIncomeObject::entityName()
{
    return DataModel::Income;
}

ManagedAccountObject *ManagedIncomeObject::account() const
{
    return toOneOf<ManagedAccountObject>(AccountKey);
}

void ManagedIncomeObject::setAccount(ManagedAccountObject *account)
{
    setToOneOf(AccountKey, account);
}

QList<ManagedFundingSourceObject *> ManagedIncomeObject::fundingSources() const
{
    return toManyOf<ManagedFundingSourceObject>(FundingSourcesKey);
}

void ManagedIncomeObject::setDefaultOrder()
{
    MonthlyObject::setDefaultOrder();
    setAccount(ManagedAccountObject::defaultAccountInContext(context()));
}
