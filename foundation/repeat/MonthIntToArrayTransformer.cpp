/*
 * Provides the one shared instance, built on the first call.
 */
#include "foundation/repeat/MonthIntToArrayTransformer.h"

const MonthIntToArrayTransformer &MonthIntToArrayTransformer::shared()
{
    static const MonthIntToArrayTransformer instance;
    return instance;
}
