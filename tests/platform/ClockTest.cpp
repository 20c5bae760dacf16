/*
 * Checks a clock whose current day and current instant can each be pinned for tests. today() uses
 * a pinned day first, then the local day of a pinned instant, then the real date. The pins are
 * shared by all threads and last until reset, so the fixture removes both after each test.
 */
#include "platform/Clock.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <thread>

class ClockTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        Clock::resetToday();
        Clock::resetNowUtc();
    }
};

TEST_F(ClockTest, TodayIsTheLocalCalendarDay)
{
    // The date is read on both sides of the call because midnight may pass in between.
    const QDate before = QDate::currentDate();
    const QDate today = Clock::today();
    const QDate after = QDate::currentDate();
    EXPECT_TRUE(today == before || today == after);
}

TEST_F(ClockTest, TheDayIsTheZonesNotGreenwichs)
{
    const struct
    {
        QDateTime utc;
        int offsetHours;
        QDate day;
    } cases[] = {
        // 23:30 on 1 March five hours west: Greenwich is already on 2 March.
        {QDateTime(QDate(2024, 3, 2), QTime(4, 30), Qt::UTC), -5, QDate(2024, 3, 1)},
        // 00:30 on 2 March one hour east: Greenwich is still on 1 March.
        {QDateTime(QDate(2024, 3, 1), QTime(23, 30), Qt::UTC), 1, QDate(2024, 3, 2)},
        {QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC), 0, QDate(2024, 3, 1)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Clock::dayOf(c.utc, QTimeZone(c.offsetHours * 3600)), c.day) << c.offsetHours;
}

TEST_F(ClockTest, PinnedDayHoldsOnEveryThreadUntilReset)
{
    Clock::setToday(QDate(2024, 3, 1));
    QDate seenByWorker;
    // Joining before the comparison makes the worker's write to seenByWorker visible here.
    std::thread([&] { seenByWorker = Clock::today(); }).join();

    EXPECT_EQ(Clock::today(), QDate(2024, 3, 1));
    EXPECT_EQ(seenByWorker, QDate(2024, 3, 1));
    Clock::resetToday();
    EXPECT_NE(Clock::today(), QDate(2024, 3, 1));
}

TEST_F(ClockTest, PinnedInstantIsKeptInUtc)
{
    // 23:30 on 1 March at five hours west is 04:30 UTC on 2 March, so the pin must convert the
    // time and not just relabel it.
    const QDateTime eastern(QDate(2024, 3, 1), QTime(23, 30), QTimeZone(-5 * 3600));
    Clock::setNowUtc(eastern);

    EXPECT_EQ(Clock::nowUtc().timeSpec(), Qt::UTC);
    EXPECT_EQ(Clock::nowUtc(), QDateTime(QDate(2024, 3, 2), QTime(4, 30), Qt::UTC));
    Clock::resetNowUtc();
    EXPECT_LT(qAbs(Clock::nowUtc().secsTo(QDateTime::currentDateTimeUtc())), 5);
}

TEST_F(ClockTest, PinnedInstantPinsTheLocalDayToo)
{
    const QDateTime instant(QDate(2031, 7, 14), QTime(12, 0), Qt::UTC);
    Clock::setNowUtc(instant);
    // The expected day is computed with the system's zone because noon UTC is already the next day
    // in zones more than twelve hours ahead.
    EXPECT_EQ(Clock::today(), Clock::dayOf(instant, QTimeZone::systemTimeZone()));
    QDate seenByWorker;
    std::thread([&] { seenByWorker = Clock::today(); }).join();
    EXPECT_EQ(seenByWorker, Clock::today());

    // A pinned day still wins over the instant's day.
    Clock::setToday(QDate(2024, 3, 1));
    EXPECT_EQ(Clock::today(), QDate(2024, 3, 1));
    // Removing the pinned day uncovers the instant's day again, so the two pins are held and reset
    // independently.
    Clock::resetToday();
    EXPECT_EQ(Clock::today(), Clock::dayOf(instant, QTimeZone::systemTimeZone()));

    Clock::resetNowUtc();
    EXPECT_NE(Clock::today(), Clock::dayOf(instant, QTimeZone::systemTimeZone()));
}
