#pragma once

#include "foundation/repeat/DateComponentToArrayTransformer.h"

// Mask bits to entries: the day number 1 to 31 (or weekday code + 1).
class MonthIntToArrayTransformer : public DateComponentToArrayTransformer
{
public:
    MonthIntToArrayTransformer() : DateComponentToArrayTransformer(31, 1) {}

    // The instance registered under this class's name; shared by every thread.
    static const MonthIntToArrayTransformer &shared();
};
