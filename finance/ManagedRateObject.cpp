#include "finance/ManagedRateObject.h"

#include "finance/ManagedLineItem.h"
#include "foundation/DataModel.h"

bool ManagedRateObject::isInterestRate() const
{
    return entity()->name() == DataModel::Rate;
}

bool ManagedRateObject::isMinimumPayment() const
{
    return entity()->name() == DataModel::MinimumPayment;
}

ManagedLineItem *ManagedRateObject::envelope() const
{
    return toOneOf<ManagedLineItem>(EnvelopeKey);
}

void ManagedRateObject::setEnvelope(ManagedLineItem *lineItem)
{
    setToOneOf(EnvelopeKey, lineItem);
}
