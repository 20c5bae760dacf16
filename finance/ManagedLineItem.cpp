#include "finance/ManagedLineItem.h"

#include "finance/ManagedDebtObject.h"
#include "finance/ManagedRateObject.h"
#include "foundation/DataModel.h"
#include "platform/store/ObjectContext.h"

QString ManagedLineItem::entityName()
{
    return DataModel::LineItem;
}

ManagedLineItem *ManagedLineItem::sunsetDestination() const
{
    return toOneOf<ManagedLineItem>(SunsetDestinationKey);
}

void ManagedLineItem::setSunsetDestination(ManagedLineItem *lineItem)
{
    setToOneOf(SunsetDestinationKey, lineItem);
}

ManagedDebtObject *ManagedLineItem::debt() const
{
    return toOneOf<ManagedDebtObject>(DebtKey);
}

void ManagedLineItem::setDebt(ManagedDebtObject *debt)
{
    setToOneOf(DebtKey, debt);
}

QList<ManagedRateObject *> ManagedLineItem::rates() const
{
    return toManyOf<ManagedRateObject>(RatesKey);
}

QList<ManagedRateObject *> ManagedLineItem::minimumFees() const
{
    return toManyOf<ManagedRateObject>(MinimumFeesKey);
}

ManagedPaymentSourceObject *ManagedLineItem::paymentSource() const
{
    return debt();
}

QString ManagedLineItem::defaultName() const
{
    return QStringLiteral("Line Item");
}

void ManagedLineItem::setDefaultOrder()
{
    ManagedEnvelopeObject::setDefaultOrder();
    if (!context())
        return;
    if (ManagedObject *rate = context()->insertNewObject(DataModel::Rate))
        addObject(rate, RatesKey);
    if (ManagedObject *minimum = context()->insertNewObject(DataModel::MinimumPayment))
        addObject(minimum, MinimumFeesKey);
}
