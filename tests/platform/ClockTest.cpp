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
    const QDate before = QDate::currentDate();
    const QDate today = Clock::today();
    const QDate after = QDate::currentDate();
    EXPECT_TRUE(today == before || today == after);
}

TEST_F(ClockTest, PinnedDayHoldsOnEveryThreadUntilReset)
{
    Clock::setToday(QDate(2024, 3, 1));
    QDate seenByWorker;
    std::thread([&] { seenByWorker = Clock::today(); }).join();

    EXPECT_EQ(Clock::today(), QDate(2024, 3, 1));
    EXPECT_EQ(seenByWorker, QDate(2024, 3, 1));
    Clock::resetToday();
    EXPECT_NE(Clock::today(), QDate(2024, 3, 1));
}

TEST_F(ClockTest, PinnedInstantIsKeptInUtc)
{
    const QDateTime eastern(QDate(2024, 3, 1), QTime(23, 30), QTimeZone(-5 * 3600));
    Clock::setNowUtc(eastern);

    EXPECT_EQ(Clock::nowUtc().timeSpec(), Qt::UTC);
    EXPECT_EQ(Clock::nowUtc(), QDateTime(QDate(2024, 3, 2), QTime(4, 30), Qt::UTC));
    Clock::resetNowUtc();
    EXPECT_LT(qAbs(Clock::nowUtc().secsTo(QDateTime::currentDateTimeUtc())), 5);
}
