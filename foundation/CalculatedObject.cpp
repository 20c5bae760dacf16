#include "foundation/CalculatedObject.h"

#include "platform/Clock.h"

void CalculatedObject::awakeFromInsert()
{
    ManagedCorvalenObject::awakeFromInsert();
    setPrimitive(StartDateKey, Clock::today());
}

void CalculatedObject::awakeFromFetch()
{
    ManagedCorvalenObject::awakeFromFetch();
    if (isMissing(InterestAccruedKey))
        setPrimitive(InterestAccruedKey, false);
}
