#include "finance/MonthlyObject.h"

void MonthlyObject::setUpFetched()
{
    ActionObject::setUpFetched();
    setPrimitive(AmountToEndOfMonthKey, QVariant::fromValue(Decimal()));
}
