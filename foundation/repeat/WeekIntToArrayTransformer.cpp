/*
 * Builds the shared week transformer on first use, once for all threads.
 */
#include "foundation/repeat/WeekIntToArrayTransformer.h"

const WeekIntToArrayTransformer &WeekIntToArrayTransformer::shared()
{
    static const WeekIntToArrayTransformer instance;
    return instance;
}
