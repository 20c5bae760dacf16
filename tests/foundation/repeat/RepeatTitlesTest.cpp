/*
 * Holds the English wording of repeat rules to exact strings: menu entries, titles of custom
 * rules, the phrases inside them and the lists offered to an editor. Each test hands a rule or a
 * number to RepeatTitles and compares the returned text or list entries. Two numberings run side
 * by side: days() takes one-based days, where weekday 1 is Sunday, while codes() takes zero-based
 * positions, week times seven plus weekday, where weekday 0 is Sunday. Keep them apart when adding
 * a row.
 */
#include "RepeatTestSupport.h"

#include "foundation/repeat/RepeatTitles.h"

#include <gtest/gtest.h>

namespace {

// Custom 1 reads the weekday mask, 2 to 5 read monthDays, and 3 reads months as well; 0 needs no
// mask. The due date is the same for each rule, so titles differ by the arguments alone.
RepeatRule titled(int custom, int multiplier, quint32 weekdays, quint32 monthDays, quint32 months = 0,
                  int closest = 0)
{
    RepeatRule rule = customRule(custom, multiplier);
    rule.daysOfWeek = weekdays;
    rule.daysOfMonth = monthDays;
    rule.monthsOfYear = months;
    rule.closestWeekday = closest;
    rule.nextDate = ymd(2026, 8, 21);
    return rule;
}

TEST(RepeatTitles, MenuEntriesNameTheNextDate)
{
    RepeatRule rule;
    rule.nextDate = ymd(2026, 8, 21);
    rule.daysOfMonth = days({21});
    EXPECT_EQ(RepeatTitles::repeatRules(rule),
              (QStringList{"Every day", "Every week on Friday", "Every month on the 21st",
                           "Every year on August 21st", "Never", "More Options..."}));

    // Due on a cut month end, the rule is still named after its own day.
    rule.nextDate = ymd(2026, 2, 28);
    rule.daysOfMonth = days({31});
    EXPECT_EQ(RepeatTitles::repeatRules(rule).at(2), "Every month on the 31st");
}

TEST(RepeatTitles, CustomTitles)
{
    struct Title
    {
        RepeatRule rule;
        const char *expected;
    };
    // A multiplier of 0 reads like 1, as in "every week on Sunday". Codes split by seven: 19 is 2
    // * 7 + 5, the 3rd Friday for custom 4. Custom 5 counts the groups from the end, so 15, 2 * 7
    // + 1, is the 2nd to last Monday. The unknown kind 8 falls back to the plain menu text.
    const Title titles[] = {
        {titled(0, 1, 0, 0), "Custom...every day"},
        {titled(0, 3, 0, 0), "Custom...every 3 days"},
        {titled(1, 2, days({5, 2}), 0), "Custom...every 2 weeks on Monday, Thursday"},
        {titled(1, 0, days({1}), 0), "Custom...every week on Sunday"},
        {titled(2, 1, 0, days({15, 1})), "Custom...every month on the 1st, 15th"},
        {titled(2, 2, 0, days({1, 15}), 0, 3),
         "Custom...every 2 months on the weekdays following the 1st, 15th"},
        {titled(2, 1, 0, days({1}), 0, 1), "Custom...every month on the weekday closest to the 1st"},
        {titled(3, 1, 0, days({4}), days({7})), "Custom...every year on the 4th of July"},
        {titled(3, 2, 0, days({1, 15}), days({7, 1}), 4),
         "Custom...every 2 years on the weekdays in the same month closest to the 1st, 15th of January, "
         "July"},
        {titled(4, 1, 0, codes({19, 1})), "Custom...every month on the 1st Monday, 3rd Friday"},
        // Ascending mask order: the second to last Monday (code 15) before the last Friday (code 26).
        {titled(5, 1, 0, codes({26, 15})), "Custom...every month on the 2nd to last Monday, last Friday"},
        {titled(5, 3, 0, codes({0})), "Custom...every 3 months on the 4th to last Sunday"},
        {titled(8, 1, 0, 0), "More Options..."},
    };
    for (const Title &title : titles)
        EXPECT_EQ(RepeatTitles::repeatRuleCustomString(title.rule), title.expected);
}

TEST(RepeatTitles, OrdinalsAndPhrases)
{
    // 11 to 13 take "th" although they end in 1, 2 and 3; from 21 on the last digit decides again.
    const std::pair<unsigned, const char *> ordinals[] = {
        {1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},   {10, "10th"}, {11, "11th"}, {12, "12th"},
        {13, "13th"}, {20, "20th"}, {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {30, "30th"}, {31, "31st"},
    };
    for (const auto &[number, text] : ordinals)
        EXPECT_EQ(RepeatTitles::makeOrdinal(number), text);
    EXPECT_EQ(RepeatTitles::makeReverseOrdinal(1), "last");
    EXPECT_EQ(RepeatTitles::makeReverseOrdinal(2), "2nd to last");
    EXPECT_EQ(RepeatTitles::makeReverseOrdinal(3), "3rd to last");
    EXPECT_EQ(RepeatTitles::makeReverseOrdinal(4), "4th to last");
    EXPECT_EQ(RepeatTitles::closestWeekdateStringForRule(2), "previous to the");
    EXPECT_TRUE(RepeatTitles::closestWeekdateStringForRule(0).isNull());
    EXPECT_TRUE(RepeatTitles::closestWeekdateStringForRule(5).isNull());
}

TEST(RepeatTitles, EditorChoices)
{
    const QVariantList days = RepeatTitles::allDaysInMonth(RepeatRule::YearlyOnDays);
    ASSERT_EQ(days.size(), 31);
    EXPECT_EQ(days.last().toMap(), (QVariantMap{{"rank", 31}, {"name", 31}}));

    // Ranks are the code plus one. Index 7 opens the second of four groups of seven, hence 2nd
    // from the start and 3rd from the end.
    const QVariantList codes = RepeatTitles::allDaysInMonth(RepeatRule::MonthlyOnLastWeekdays);
    ASSERT_EQ(codes.size(), 28);
    EXPECT_EQ(codes.at(7).toMap(),
              (QVariantMap{{"rank", 8}, {"forwardName", "2nd"}, {"backwardName", "3rd"}}));
    EXPECT_EQ(codes.at(27).toMap(),
              (QVariantMap{{"rank", 28}, {"forwardName", "4th"}, {"backwardName", "last"}}));

    // Month and weekday ranks start at 0, unlike the ranks of days above.
    const QVariantList months = RepeatTitles::allMonthsInYear();
    ASSERT_EQ(months.size(), 12);
    EXPECT_EQ(months.at(11).toMap(), (QVariantMap{{"name", "Dec"}, {"rank", 11}}));
    const QVariantList weekdays = RepeatTitles::allDaysInWeek();
    ASSERT_EQ(weekdays.size(), 7);
    EXPECT_EQ(weekdays.at(4).toMap(), (QVariantMap{{"name", "T"}, {"rank", 4}}));
}

} // namespace
