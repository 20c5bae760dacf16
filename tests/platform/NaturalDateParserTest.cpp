/*
 * Checks the reading of English date phrases against a clock fixed at 31 January 2024, so that
 * each relative phrase has one right answer. The clock's day is shared state that outlives a test,
 * so the fixture sets it before each test and resets it afterwards. One table pairs phrases with
 * their days; the other lists texts that must give no value.
 */
#include "platform/NaturalDateParser.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

class NaturalDateParserTest : public ::testing::Test
{
protected:
    // The 31st makes month steps clamp: "next month" gives 29 February 2024 and "in 13 months"
    // gives 28 February 2025.
    void SetUp() override { Clock::setToday(QDate(2024, 1, 31)); }
    void TearDown() override { Clock::resetToday(); }
};

TEST_F(NaturalDateParserTest, PhrasesCountFromTheClocksDay)
{
    const struct
    {
        const char *text;
        QDate day;
    } cases[] = {
        {"today", QDate(2024, 1, 31)},        {"Tomorrow", QDate(2024, 2, 1)},
        {"  YESTERDAY ", QDate(2024, 1, 30)}, {"next week", QDate(2024, 2, 7)},
        {"next month", QDate(2024, 2, 29)},   {"next  year", QDate(2025, 1, 31)},
        {"in 3 days", QDate(2024, 2, 3)},     {"in 1 day", QDate(2024, 2, 1)},
        {"in 2 weeks", QDate(2024, 2, 14)},   {"in 13 months", QDate(2025, 2, 28)},
        {"in 3 years", QDate(2027, 1, 31)},   {"3 days ago", QDate(2024, 1, 28)},
        {"1 month ago", QDate(2023, 12, 31)}, {"2 Weeks Ago", QDate(2024, 1, 17)},
    };
    for (const auto &c : cases) {
        const auto day = NaturalDateParser::parse(QString::fromLatin1(c.text));
        ASSERT_TRUE(day.has_value()) << c.text;
        EXPECT_EQ(*day, c.day) << c.text;
    }
}

TEST_F(NaturalDateParserTest, AnythingElseIsNotADate)
{
    // The whole text has to match, so "todayx" fails, and a well-formed phrase with a huge count
    // gives no value either.
    for (const char *text : {"", "soon", "next days", "in days", "in -3 days", "in 3 fortnights", "3 days",
                             "in 9999999 years", "in 3.5 days", "todayx"})
        EXPECT_FALSE(NaturalDateParser::parse(QString::fromLatin1(text)).has_value()) << text;
}
