/*
 * Builds the shared year transformer on first use, once for all threads.
 */
#include "foundation/repeat/YearIntToArrayTransformer.h"

const YearIntToArrayTransformer &YearIntToArrayTransformer::shared()
{
    static const YearIntToArrayTransformer instance;
    return instance;
}
