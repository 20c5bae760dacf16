/*
 * Checks that equal date offsets are interned per thread and that adding one to a date clamps at
 * month ends. Identity is tested by address, so callers may hold the returned references while the
 * cache grows. The date table then fixes the order of the steps.
 */
#include "platform/DateDelta.h"

#include <gtest/gtest.h>
#include <thread>

TEST(DateDelta, SameFieldsOnOneThreadShareOneInstance)
{
    const DateDelta &a = DateDelta::with(0, 1, 0);
    // Left-out time fields count as zero, so both spellings must reach the same cached object.
    const DateDelta &b = DateDelta::with(0, 1, 0, 0, 0, 0);
    const DateDelta &other = DateDelta::with(0, 0, 1);

    EXPECT_EQ(&a, &b);
    EXPECT_NE(&a, &other);
    EXPECT_EQ(a.cacheKey(), QStringLiteral("0-1-0 0:0:0"));
    // Minus signs stay beside the separators, which gives the double dash before 3.
    EXPECT_EQ(DateDelta::with(-1, 2, -3, 4, 5, 6).cacheKey(), QStringLiteral("-1-2--3 4:5:6"));
    // Growing the cache must not move what callers already hold.
    for (long d = 0; d < 200; ++d)
        DateDelta::with(0, 0, d + 1000);
    EXPECT_EQ(&DateDelta::with(0, 1, 0), &a);
    EXPECT_EQ(a.months(), 1);
}

TEST(DateDelta, EachThreadHasItsOwnInstance)
{
    const DateDelta *mine = &DateDelta::with(0, 0, 7);
    const DateDelta *theirs = nullptr;
    std::thread([&] { theirs = &DateDelta::with(0, 0, 7); }).join();
    EXPECT_NE(mine, theirs);
}

TEST(DateDelta, AddsMonthsWithClampingThenDays)
{
    // Years and months are summed before clamping: 29 February 2024 plus 13 months is 29 March
    // 2025. Stepping the year first would clamp to 28 February and end on 28 March.
    const struct
    {
        QDate from;
        long y, m, d, h;
        QDate to;
    } cases[] = {
        {QDate(2024, 1, 31), 0, 1, 0, 0, QDate(2024, 2, 29)},
        {QDate(2024, 1, 31), 0, 1, 1, 0, QDate(2024, 3, 1)}, // clamp first, then the day
        {QDate(2024, 2, 29), 1, 0, 0, 0, QDate(2025, 2, 28)},
        {QDate(2024, 2, 29), 1, 1, 0, 0, QDate(2025, 3, 29)}, // years and months step together
        {QDate(2024, 3, 1), 0, 0, -1, 0, QDate(2024, 2, 29)},
        {QDate(2024, 3, 1), 0, 0, 0, 48, QDate(2024, 3, 3)},
        {QDate(2024, 3, 1), 0, 0, 0, -1, QDate(2024, 2, 29)}, // part of a day back is the day before
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DateDelta::with(c.y, c.m, c.d, c.h, 0, 0).addTo(c.from), c.to)
            << DateDelta::with(c.y, c.m, c.d, c.h, 0, 0).cacheKey().toStdString();
    }
}
