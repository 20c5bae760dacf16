/*
 * Converts bit masks to lists of numbers and back for days of the month, weekdays and months of
 * the year, and checks the cache behind the conversion. Days of the month are one-based, so bit 0
 * is day 1; weekdays and months are zero-based. Bits beyond 31, 7 or 12 entries are dropped on the
 * way out.
 */
#include "foundation/repeat/MonthIntToArrayTransformer.h"
#include "foundation/repeat/WeekIntToArrayTransformer.h"
#include "foundation/repeat/YearIntToArrayTransformer.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

TEST(MaskTransformers, ForwardAndReverse)
{
    const MonthIntToArrayTransformer month;
    const WeekIntToArrayTransformer week;
    const YearIntToArrayTransformer year;
    EXPECT_EQ(month.transformedValue(5u).toList(), (QVariantList{1, 3}));
    EXPECT_EQ(month.entries(0xFFFFFFFFu).size(), 31); // bit 31 is no day
    EXPECT_EQ(week.transformedValue(0x41u).toList(), (QVariantList{0, 6}));
    EXPECT_EQ(week.entries(0xFFu).size(), 7);
    EXPECT_EQ(year.transformedValue(0x801u).toList(), (QVariantList{0, 11}));

    EXPECT_EQ(month.reverseTransformedValue(QVariantList{}).toUInt(), 0u);
    // Days 1, 3 and 31 set bits 0, 2 and 30, which is 0x40000005.
    EXPECT_EQ(month.reverseTransformedValue(QVariantList{1, 3, 31}).toUInt(), 0x40000005u);
    EXPECT_EQ(week.reverseTransformedValue(QVariantList{0, 6}).toUInt(), 0x41u);
    EXPECT_EQ(year.reverseTransformedValue(QVariantList{11}).toUInt(), 0x800u);
    EXPECT_TRUE(MonthIntToArrayTransformer::allowsReverseTransformation());
}

TEST(MaskTransformers, CacheEachValueButNotAMissingOne)
{
    const WeekIntToArrayTransformer week;
    EXPECT_TRUE(week.transformedValue(QVariant()).toList().isEmpty());
    // A missing value gives an empty list without an entry in the cache. Zero gives an entry of
    // its own, so 3, 3 and 0 make two.
    EXPECT_EQ(week.cachedValueCount(), 0);
    week.transformedValue(3u);
    week.transformedValue(3u);
    week.transformedValue(0u);
    EXPECT_EQ(week.cachedValueCount(), 2);
}

TEST(MaskTransformers, SharedInstancesServeSeveralThreads)
{
    const MonthIntToArrayTransformer &month = MonthIntToArrayTransformer::shared();
    const YearIntToArrayTransformer &year = YearIntToArrayTransformer::shared();
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        // t is copied, since the loop changes it while threads run. Each thread counts in its own
        // element, which needs no lock, and the values 7919 * mask + t differ between threads.
        threads.emplace_back([&, t] {
            for (quint32 mask = 0; mask < 2000; ++mask) {
                const quint32 value = mask * 7919u + quint32(t);
                if (month.mask(month.entries(value)) != (value & 0x7FFFFFFFu) ||
                    year.mask(year.entries(value)) != (value & 0xFFFu))
                    ++wrong[t];
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

} // namespace
