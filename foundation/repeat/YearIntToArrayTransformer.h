#pragma once

#include "foundation/repeat/DateComponentToArrayTransformer.h"

// Mask bits to entries: the month index 0 January ... 11 December.
class YearIntToArrayTransformer : public DateComponentToArrayTransformer
{
public:
    YearIntToArrayTransformer() : DateComponentToArrayTransformer(12, 0) {}

    // The instance registered under this class's name; shared by every thread.
    static const YearIntToArrayTransformer &shared();
};
