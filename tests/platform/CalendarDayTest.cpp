/*
 * Checks month arithmetic on plain dates with tables of cases, chosen around leap years and month
 * ends, where the length of a month changes the answer.
 */
#include "platform/CalendarDay.h"

#include <gtest/gtest.h>

// 1900 is divisible by 100 but not by 400 and so has a 28-day February, while 2000 is a leap year
// with 29.
TEST(CalendarDay, LastDayOfMonth)
{
    const struct
    {
        QDate day;
        int last;
    } cases[] = {
        {QDate(2024, 2, 1), 29},  {QDate(2024, 2, 29), 29},  {QDate(2023, 2, 14), 28},
        {QDate(2024, 1, 31), 31}, {QDate(2024, 4, 30), 30},  {QDate(1900, 2, 10), 28},
        {QDate(2000, 2, 10), 29}, {QDate(2024, 12, 31), 31},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CalendarDay::lastDayOfMonth(c.day), c.last) << c.day.toString(Qt::ISODate).toStdString();
}

TEST(CalendarDay, FirstOfMonth)
{
    EXPECT_EQ(CalendarDay::firstOfMonth(QDate(2024, 2, 29)), QDate(2024, 2, 1));
    EXPECT_EQ(CalendarDay::firstOfMonth(QDate(2024, 12, 1)), QDate(2024, 12, 1));
}

// The clamp applies to the target month alone. 31 January plus three months is 30 April; going
// month by month through 29 February would give 29 April.
TEST(CalendarDay, MonthStepsClampAtTheMonthEnd)
{
    const struct
    {
        QDate from;
        int months;
        QDate to;
    } cases[] = {
        {QDate(2024, 1, 31), 1, QDate(2024, 2, 29)},  {QDate(2023, 1, 31), 1, QDate(2023, 2, 28)},
        {QDate(2024, 3, 31), -1, QDate(2024, 2, 29)}, {QDate(2024, 1, 31), 3, QDate(2024, 4, 30)},
        {QDate(2024, 12, 15), 1, QDate(2025, 1, 15)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CalendarDay::addMonthsClamped(c.from, c.months), c.to);
}

TEST(CalendarDay, DistantBounds)
{
    EXPECT_EQ(CalendarDay::distantPast(), QDate(1, 1, 1));
    EXPECT_EQ(CalendarDay::distantFuture(), QDate(4001, 1, 1));
    EXPECT_LT(CalendarDay::distantPast(), QDate(1900, 1, 1));
}
