/*
 * Covers how a rule keeps its day, weekday and month masks in step with its next date when it is
 * edited, switched, loaded or created. Most tests set fields directly, call one method and inspect
 * the masks; the loading test also advances through an engine to show that the repaired rule
 * yields the right following date. Occurrence counts are tested apart from any date.
 */
#include "RepeatTestSupport.h"

#include "foundation/repeat/DateInfoCache.h"
#include "foundation/repeat/NextDateEngine.h"
#include "foundation/repeat/RepeatRule.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

RepeatRule monthlyOn(quint32 monthDays, const QDate &next)
{
    RepeatRule rule = customRule(RepeatRule::MonthlyOnDays);
    rule.daysOfMonth = monthDays;
    rule.nextDate = next;
    return rule;
}

TEST(RepeatRule, EditingTheNextDateWidensTheMasks)
{
    RepeatRule rule = monthlyOn(days({1, 15}), ymd(2026, 3, 15));
    rule.dayIndex = 15;
    // The edit swaps the bit of the old day, 15, for 20 and leaves the 1st alone. Index 15 no
    // longer names a selected day, so it goes back to -1.
    rule.setNextDate(ymd(2026, 3, 20));
    EXPECT_EQ(rule.daysOfMonth, days({1, 20}));
    EXPECT_EQ(rule.dayIndex, -1);

    rule = monthlyOn(days({1, 15}), ymd(2026, 3, 15));
    // The 1st is already selected, so moving there keeps the 15th as well.
    rule.setNextDate(ymd(2026, 4, 1));
    EXPECT_EQ(rule.daysOfMonth, days({1, 15}));
    EXPECT_EQ(rule.monthsOfYear, days({4})); // the old month is replaced, like the old day
}

TEST(RepeatRule, ChoosingARuleResetsOnlyWhatChanged)
{
    RepeatRule rule = customRule(RepeatRule::WeeklyOnDays, 3);
    rule.daysOfWeek = days({2, 5});
    rule.nextDate = ymd(2026, 3, 2); // a Monday
    // The custom field already says weekly, yet the change of repeatRule still resets the
    // multiplier from 3 to 1 and narrows the mask to the next date's Monday.
    rule.setRepeatRule(RepeatRule::EveryWeek);
    EXPECT_EQ(rule.customRepeatRule, RepeatRule::WeeklyOnDays);
    EXPECT_EQ(rule.repeatMultiplier, 1);
    EXPECT_EQ(rule.daysOfWeek, days({2}));

    rule.daysOfWeek = days({2, 5});
    // Choosing the rule already in force is no change, so a second selected weekday survives.
    rule.setRepeatRule(RepeatRule::EveryWeek);
    EXPECT_EQ(rule.daysOfWeek, days({2, 5}));

    rule.daysOfMonth = days({9});
    rule.setRepeatRule(RepeatRule::Never);
    // Never still writes a valid-looking value to the custom field, so that field alone can't tell
    // whether the rule repeats.
    EXPECT_EQ(rule.customRepeatRule, RepeatRule::MonthlyOnWeekdays);
    EXPECT_EQ(rule.daysOfMonth, days({9})); // "Never" leaves the masks alone
}

TEST(RepeatRule, CustomWeekdayRulesTakeTheNextDatesCode)
{
    RepeatRule rule = monthlyOn(days({29}), ymd(2026, 3, 29)); // the fifth Sunday
    rule.setCustomRepeatRule(RepeatRule::MonthlyOnWeekdays);
    // Codes cover four weeks, so a fifth Sunday is stored as the fourth: 3 * 7 + 0 = 21.
    EXPECT_EQ(rule.daysOfMonth, codes({21}));

    rule = monthlyOn(days({27}), ymd(2026, 3, 27)); // the last Friday
    rule.setCustomRepeatRule(RepeatRule::MonthlyOnLastWeekdays);
    EXPECT_EQ(rule.daysOfMonth, codes({26}));

    rule.setCustomRepeatRule(RepeatRule::YearlyOnDays);
    // The mask value is right under both readings: bit 26 is the code for the last Friday, and as
    // a month day it is the 27th, the day of the next date.
    EXPECT_EQ(rule.daysOfMonth, codes({26}));
}

TEST(RepeatRule, LoadingKeepsAMonthEndDay)
{
    struct Load
    {
        const char *name;
        int standard;
        quint32 storedDays;
        QDate next;
        quint32 expectedDays;
        QDate expectedAfter;
    };
    // Loading narrows a standard rule's mask to the next date's day, unless that date is a month
    // end which cut a later stored day. Thus 31 survives 28 February but becomes 15 on 15 March.
    const Load loads[] = {
        {"monthly 31st due in February", RepeatRule::EveryMonth, days({31}), ymd(2026, 2, 28), days({31}),
         ymd(2026, 3, 31)},
        {"monthly 30th due on 30 April", RepeatRule::EveryMonth, days({30}), ymd(2026, 4, 30), days({30}),
         ymd(2026, 5, 30)},
        {"yearly leap day due in a plain year", RepeatRule::EveryYear, days({29}), ymd(2027, 2, 28),
         days({29}), ymd(2028, 2, 29)},
        {"mask widened by an edit is narrowed", RepeatRule::EveryMonth, days({10, 20}), ymd(2026, 3, 20),
         days({20}), ymd(2026, 4, 20)},
        {"a day before the month end is no cut day", RepeatRule::EveryMonth, days({31}), ymd(2026, 3, 15),
         days({15}), ymd(2026, 4, 15)},
    };
    for (const Load &load : loads) {
        SCOPED_TRACE(load.name);
        RepeatRule rule;
        rule.repeatRule = load.standard;
        rule.customRepeatRule = load.standard;
        rule.daysOfMonth = load.storedDays;
        rule.monthsOfYear = days({load.next.month()});
        rule.nextDate = load.next;
        // A leftover index that fits none of these cases, to show that loading discards it.
        rule.dayIndex = 7;
        DateInfoCache cache;
        NextDateEngine engine(rule, cache);
        engine.awakeFromFetch();
        EXPECT_EQ(rule.daysOfMonth, load.expectedDays);
        EXPECT_EQ(rule.dayIndex, -1);
        EXPECT_EQ(engine.advanceToNextDate(), load.expectedAfter);
    }
}

TEST(RepeatRule, LoadingFillsMissingFieldsAndDropsAStrayEndDate)
{
    RepeatRule rule = monthlyOn(days({5}), ymd(2026, 6, 5));
    rule.monthsOfYear = 0;
    // The rule is not set to end on a date, so loading must clear this value.
    rule.endDate = ymd(2027, 1, 1);
    rule.awakeFromFetch();
    EXPECT_EQ(rule.monthsOfYear, days({6}));
    EXPECT_FALSE(rule.endDate.isValid());
    EXPECT_EQ(rule.customRepeatRule, RepeatRule::MonthlyOnDays); // a custom rule is left as it is

    RepeatRule fresh;
    Clock::setToday(ymd(2026, 6, 5));
    fresh.awakeFromInsert();
    // The clock override is global, so it is lifted as soon as the new rule has read it.
    Clock::resetToday();
    EXPECT_EQ(fresh.nextDate, ymd(2026, 6, 5));
    EXPECT_EQ(fresh.daysOfMonth, days({5}));
    EXPECT_EQ(fresh.daysOfWeek, days({6})); // a Friday
}

TEST(RepeatRule, OccurrencesPerYearAndMonth)
{
    struct Count
    {
        const char *name;
        RepeatRule rule;
        double perYear;
        unsigned perMonth;
    };
    auto make = [](int repeatRule, int custom, int multiplier, quint32 weekdays, quint32 monthDays,
                   quint32 months) {
        RepeatRule rule;
        rule.repeatRule = repeatRule;
        rule.customRepeatRule = custom;
        rule.repeatMultiplier = multiplier;
        rule.daysOfWeek = weekdays;
        rule.daysOfMonth = monthDays;
        rule.monthsOfYear = months;
        return rule;
    };
    // Two days every 3 months make 12 / 3 * 2 = 8 a year, but 2 / 3 a month, which the
    // whole-number count turns into 0. A multiplier of 0 gives 0 instead of a division by zero,
    // and Never gives 0 even with masks set.
    const Count counts[] = {
        {"daily", make(0, 0, 1, 0, 0, 0), 365, 30},
        {"every 2 weeks on two days", make(5, 1, 2, days({2, 5}), 0, 0), 52, 4},
        {"weekly on two days", make(1, 1, 1, days({2, 5}), 0, 0), 104, 8},
        {"every 3 months on two days", make(5, 2, 3, 0, days({1, 15}), 0), 8, 0},
        {"last weekday codes count like days", make(5, 5, 1, 0, codes({26}), 0), 12, 1},
        {"yearly on one day of two months", make(5, 3, 1, 0, days({15}), days({1, 7})), 2, 0},
        {"never", make(4, 4, 1, days({2}), days({2}), days({2})), 0, 0},
        {"all zero", make(0, 0, 0, 0, 0, 0), 0, 0},
        {"no multiplier", make(5, 0, 0, 0, 0, 0), 0, 0},
        {"unknown custom rule", make(5, 9, 1, 0, 0, 0), 0, 0},
    };
    for (const Count &count : counts) {
        SCOPED_TRACE(count.name);
        EXPECT_DOUBLE_EQ(count.rule.repeatTimesPerYear(), count.perYear);
        EXPECT_EQ(count.rule.repeatTimesPerMonth(), count.perMonth);
    }
}

} // namespace
