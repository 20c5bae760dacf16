/*
 * Checks a schedule by stepping it through small monthly and weekly rules and reading two dates
 * after each move: nextDate, where the rule puts the occurrence, and eventDate, where it takes
 * place once a weekend or a mapping has moved it. Each schedule takes a rule, is initialized for a
 * run, and only then advances or rolls back. Tables hold the expected dates, and a rolled-back
 * schedule is also compared with a fresh one brought to the same date.
 */
#include "finance/plans/run/RunSchedule.h"
#include "foundation/repeat/RepeatCalendar.h"

#include <gtest/gtest.h>

// A run's copy of an item's repeat rule: the dates it moves along, where weekends move them, when
// the rule ends, and the rollback back to before a day.
namespace {

RepeatRule monthlyFrom(const QDate &next)
{
    RepeatRule rule;
    rule.nextDate = next;
    rule.setRepeatRule(RepeatRule::EveryMonth, true);
    return rule;
}

RepeatRule weeklyFrom(const QDate &next)
{
    RepeatRule rule;
    rule.nextDate = next;
    rule.setRepeatRule(RepeatRule::EveryWeek, true);
    return rule;
}

// The rule is taken by value and handed back changed. The count is of repeats after the first
// date: with 2 from 15 January come 15 February and 15 March, and then the end.
RepeatRule endingAfter(RepeatRule rule, quint32 times)
{
    rule.ends = RepeatRule::EndsAfterTimes;
    rule.repeatTimes = times;
    return rule;
}

// An occurrence past the end date is dropped: with an end of 1 March, 15 February still comes, but
// 15 March does not.
RepeatRule endingOn(RepeatRule rule, const QDate &end)
{
    rule.ends = RepeatRule::EndsOnDate;
    rule.endDate = end;
    return rule;
}

// With this setting Sunday 1 February 2026 takes place on Monday the 2nd, while Wednesday 1 April
// stays where it is. Only the event date moves; the next date remains the 1st.
RepeatRule movedToFollowingWeekday(RepeatRule rule)
{
    rule.closestWeekday = 3;
    return rule;
}

// A rule that has run out has this far-off date as its next one, so it sorts after every real
// occurrence.
const QDate Ended = RepeatCalendar::distantFuture();

TEST(RunSchedule, AdvancesAlongTheRuleAndItsEnd)
{
    struct Case
    {
        const char *what;
        RepeatRule rule;
        QList<QDate> dates;      // the next date after each advance
        QList<QDate> eventDates; // where each takes place
    } cases[] = {
        {"monthly on the 15th",
         monthlyFrom({2026, 1, 15}),
         {{2026, 2, 15}, {2026, 3, 15}, {2026, 4, 15}},
         {{2026, 2, 15}, {2026, 3, 15}, {2026, 4, 15}}},
        {"weekly on Fridays",
         weeklyFrom({2026, 1, 2}),
         {{2026, 1, 9}, {2026, 1, 16}, {2026, 1, 23}},
         {{2026, 1, 9}, {2026, 1, 16}, {2026, 1, 23}}},
        {"two more times",
         endingAfter(monthlyFrom({2026, 1, 15}), 2),
         {{2026, 2, 15}, {2026, 3, 15}, Ended},
         {{2026, 2, 15}, {2026, 3, 15}, Ended}},
        {"until the 1st of March",
         endingOn(monthlyFrom({2026, 1, 15}), {2026, 3, 1}),
         {{2026, 2, 15}, Ended, Ended},
         {{2026, 2, 15}, Ended, Ended}},
        {"the 1st, moved off Sundays",
         movedToFollowingWeekday(monthlyFrom({2026, 1, 1})),
         {{2026, 2, 1}, {2026, 3, 1}, {2026, 4, 1}},
         {{2026, 2, 2}, {2026, 3, 2}, {2026, 4, 1}}},
    };
    for (Case &c : cases) {
        RunSchedule schedule(c.rule);
        schedule.initializeForReport(0);
        for (qsizetype i = 0; i < c.dates.size(); ++i) {
            // Some rules end before the last step, and advancing them again must leave them ended:
            // the one until 1 March expects the end twice.
            schedule.advance();
            EXPECT_EQ(schedule.nextDate(), c.dates.at(i)) << c.what << " step " << i;
            EXPECT_EQ(schedule.eventDate(), c.eventDates.at(i)) << c.what << " step " << i;
        }
        EXPECT_EQ(schedule.hasEnded(), c.dates.last() == Ended) << c.what;
    }
}

// Every case first advances four times, so a monthly rule from 15 January stands at 15 May. A
// rollback to a later day has nothing to undo and stays there, and one to before the first date
// stops at that first date.
TEST(RunSchedule, ARollbackReturnsToTheFirstOccurrenceOnOrAfterTheDay)
{
    struct Case
    {
        const char *what;
        RepeatRule rule;
        QDate rollbackTo;
        QDate next, event;
    } cases[] = {
        {"between two dates", monthlyFrom({2026, 1, 15}), {2026, 3, 10}, {2026, 3, 15}, {2026, 3, 15}},
        {"on a date", monthlyFrom({2026, 1, 15}), {2026, 3, 15}, {2026, 3, 15}, {2026, 3, 15}},
        {"a day after it", monthlyFrom({2026, 1, 15}), {2026, 3, 16}, {2026, 4, 15}, {2026, 4, 15}},
        {"before the run began", monthlyFrom({2026, 1, 15}), {2025, 6, 1}, {2026, 1, 15}, {2026, 1, 15}},
        {"after every occurrence met",
         monthlyFrom({2026, 1, 15}),
         {2027, 1, 1},
         {2026, 5, 15},
         {2026, 5, 15}},
        // By where an occurrence takes place: the Sunday the 1st of February is paid on the 2nd.
        {"onto a moved date",
         movedToFollowingWeekday(monthlyFrom({2026, 1, 1})),
         {2026, 2, 2},
         {2026, 2, 1},
         {2026, 2, 2}},
        {"past a moved date",
         movedToFollowingWeekday(monthlyFrom({2026, 1, 1})),
         {2026, 2, 3},
         {2026, 3, 1},
         {2026, 3, 2}},
        {"a counted rule gets its count back",
         endingAfter(monthlyFrom({2026, 1, 15}), 4),
         {2026, 2, 1},
         {2026, 2, 15},
         {2026, 2, 15}},
    };
    for (Case &c : cases) {
        RunSchedule schedule(c.rule);
        schedule.initializeForReport(0);
        for (int i = 0; i < 4; ++i)
            schedule.advance();
        schedule.rollbackToBeforeDate(c.rollbackTo);
        EXPECT_EQ(schedule.nextDate(), c.next) << c.what;
        EXPECT_EQ(schedule.eventDate(), c.event) << c.what;
        // Going on from there meets the same dates again.
        RunSchedule fresh(c.rule);
        fresh.initializeForReport(0);
        // Brings an untouched schedule to the same occurrence by advancing alone. The loop ends
        // because a rollback lands on a date the rule itself meets.
        while (fresh.nextDate() < schedule.nextDate())
            fresh.advance();
        // Equal counts show that the rollback gave back the repeats it undid; otherwise a counted
        // rule would end too early on the way forward.
        EXPECT_EQ(fresh.repeatTimes(), schedule.repeatTimes()) << c.what;
        schedule.advance();
        fresh.advance();
        EXPECT_EQ(schedule.nextDate(), fresh.nextDate()) << c.what;
        EXPECT_EQ(schedule.eventDate(), fresh.eventDate()) << c.what;
    }
}

TEST(RunSchedule, EachRunStartsFromTheRuleAsItWasRead)
{
    RunSchedule schedule(endingAfter(monthlyFrom({2026, 1, 15}), 1));
    schedule.initializeForReport(3);
    // With one repeat, the first advance reaches 15 February and the second ends the rule. The
    // next initialization must bring back both the first date and the count.
    schedule.advance();
    schedule.advance();
    ASSERT_TRUE(schedule.hasEnded());
    schedule.initializeForReport(4);
    EXPECT_EQ(schedule.nextDate(), QDate(2026, 1, 15));
    EXPECT_EQ(schedule.repeatTimes(), 1u);
    EXPECT_EQ(schedule.reportSortOrder(), 4);
    EXPECT_TRUE(schedule.isActiveOn({2026, 1, 1}));
}

TEST(RunSchedule, AMappingMovesEachLaterOccurrenceOnce)
{
    RunSchedule schedule(monthlyFrom({2026, 1, 15}));
    schedule.initializeForReport(0);
    int calls = 0;
    schedule.setMapping(
        [&calls](DateInfo &record, const QDate &previous) {
            // Counted ahead of the check below, so a needless second call for the same occurrence
            // would show even though it moves nothing.
            ++calls;
            if (!record.mappedEventDateToIncome) {
                record.mappedEventDate = record.date.addDays(-5);
                record.mappedEventDateToIncome = true;
            }
            EXPECT_TRUE(previous.isValid());
        },
        false);
    schedule.mapNextOccurrence({2026, 1, 10});
    EXPECT_EQ(schedule.eventDate(), QDate(2026, 1, 10));
    schedule.advance();
    EXPECT_EQ(schedule.eventDate(), QDate(2026, 2, 10));
    // Back at January, the event date is still the mapped 10th, and the next advance meets 10
    // February again. The count of two, one call for each month, shows that both came from what
    // was mapped before.
    schedule.rollbackToBeforeDate({2026, 1, 1});
    EXPECT_EQ(schedule.eventDate(), QDate(2026, 1, 10));
    schedule.advance();
    EXPECT_EQ(schedule.eventDate(), QDate(2026, 2, 10));
    EXPECT_EQ(calls, 2);
}

} // namespace
