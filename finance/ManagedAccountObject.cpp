#include "finance/ManagedAccountObject.h"

#include "finance/ManagedBudgetObject.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedIncomeObject.h"
#include "finance/ManagedTransferObject.h"
#include "foundation/DataModel.h"
#include "platform/CalendarDay.h"
#include "platform/Clock.h"
#include "platform/store/ObjectContext.h"

QString ManagedAccountObject::entityName()
{
    return DataModel::Account;
}

ManagedAccountObject *ManagedAccountObject::defaultAccountInContext(ObjectContext *context)
{
    if (!context)
        return nullptr;
    for (ManagedObject *object : retrieveEntitiesNamed(DataModel::Account, *context)) {
        auto *account = dynamic_cast<ManagedAccountObject *>(object);
        if (account && account->liquid() && !account->isArchivedObject())
            return account;
    }
    return nullptr;
}

QList<ManagedBudgetObject *> ManagedAccountObject::envelopes() const
{
    return toManyOf<ManagedBudgetObject>(EnvelopesKey);
}

ManagedBudgetObject *ManagedAccountObject::primaryBudget() const
{
    for (ManagedBudgetObject *budget : envelopes())
        if (budget->primaryEnvelope() && !budget->isDeleted())
            return budget;
    return nullptr;
}

QList<ManagedIncomeObject *> ManagedAccountObject::incomes() const
{
    return toManyOf<ManagedIncomeObject>(IncomesKey);
}

QList<ManagedDebtObject *> ManagedAccountObject::debts() const
{
    return toManyOf<ManagedDebtObject>(DebtsKey);
}

QList<ManagedTransferObject *> ManagedAccountObject::transfersFrom() const
{
    return toManyOf<ManagedTransferObject>(TransfersFromKey);
}

QList<ManagedTransferObject *> ManagedAccountObject::transfersTo() const
{
    return toManyOf<ManagedTransferObject>(TransfersToKey);
}

ManagedAccountObject *ManagedAccountObject::secondaryFunding() const
{
    return toOneOf<ManagedAccountObject>(SecondaryFundingKey);
}

void ManagedAccountObject::setSecondaryFunding(ManagedAccountObject *account)
{
    setToOneOf(SecondaryFundingKey, account);
}

void ManagedAccountObject::setDefaultOrder()
{
    ManagedPaymentSourceObject::setDefaultOrder();
    setNextDate(CalendarDay::addMonthsClamped(CalendarDay::firstOfMonth(Clock::today()), 1));
    ensurePrimaryBudget();
}

bool ManagedAccountObject::addDefaultEnvelope()
{
    if (!context())
        return false;
    auto *budget = dynamic_cast<ManagedBudgetObject *>(context()->insertNewObject(DataModel::Budget));
    if (!budget)
        return false;
    budget->setName(PrimaryBudgetName);
    budget->setPrimaryEnvelope(true);
    addObject(budget, EnvelopesKey);
    budget->createOrder();
    return true;
}

bool ManagedAccountObject::ensurePrimaryBudget()
{
    return primaryBudget() ? false : addDefaultEnvelope();
}

void ManagedAccountObject::setUpFetched()
{
    ManagedPaymentSourceObject::setUpFetched();
    if (isMissing(LiquidKey))
        setPrimitive(LiquidKey, true);
    if (isMissing(OverdraftAprKey))
        setPrimitive(OverdraftAprKey, QVariant::fromValue(Decimal()));
}
