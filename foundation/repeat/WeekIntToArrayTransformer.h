#pragma once

#include "foundation/repeat/DateComponentToArrayTransformer.h"

// Mask bits to entries: the weekday index 0 Sunday ... 6 Saturday.
class WeekIntToArrayTransformer : public DateComponentToArrayTransformer
{
public:
    WeekIntToArrayTransformer() : DateComponentToArrayTransformer(7, 0) {}

    // The instance registered under this class's name; shared by every thread.
    static const WeekIntToArrayTransformer &shared();
};
