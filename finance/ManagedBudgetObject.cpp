#include "finance/ManagedBudgetObject.h"

#include "finance/ManagedAccountObject.h"
#include "finance/ManagedFundingSourceObject.h"
#include "foundation/DataModel.h"

QString ManagedBudgetObject::entityName()
{
    return DataModel::Budget;
}

ManagedAccountObject *ManagedBudgetObject::account() const
{
    return toOneOf<ManagedAccountObject>(AccountKey);
}

void ManagedBudgetObject::setAccount(ManagedAccountObject *account)
{
    setToOneOf(AccountKey, account);
}

QList<ManagedFundingSourceObject *> ManagedBudgetObject::fundingSources() const
{
    return toManyOf<ManagedFundingSourceObject>(FundingSourcesKey);
}

ManagedPaymentSourceObject *ManagedBudgetObject::paymentSource() const
{
    return account();
}
