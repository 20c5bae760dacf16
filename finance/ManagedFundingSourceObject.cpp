#include "finance/ManagedFundingSourceObject.h"

#include "finance/ManagedBudgetObject.h"
#include "finance/ManagedIncomeObject.h"
#include "foundation/DataModel.h"

#include <QUuid>

QString ManagedFundingSourceObject::entityName()
{
    return DataModel::FundingSource;
}

ManagedBudgetObject *ManagedFundingSourceObject::envelope() const
{
    return toOneOf<ManagedBudgetObject>(EnvelopeKey);
}

void ManagedFundingSourceObject::setEnvelope(ManagedBudgetObject *budget)
{
    setToOneOf(EnvelopeKey, budget);
}

ManagedIncomeObject *ManagedFundingSourceObject::income() const
{
    return toOneOf<ManagedIncomeObject>(IncomeKey);
}

void ManagedFundingSourceObject::setIncome(ManagedIncomeObject *income)
{
    setToOneOf(IncomeKey, income);
}

void ManagedFundingSourceObject::awakeFromInsert()
{
    ManagedCorvalenObject::awakeFromInsert();
    setPrimitive(NameKey, QUuid::createUuid().toString(QUuid::WithoutBraces));
}
