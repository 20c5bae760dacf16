/*
 * Drives the recurrence engine over a rule and a cache that each test owns. The engine works on
 * that same rule object, so edits made through it, or straight on the rule, show up in later
 * calls. Computed occurrences become linked records in the cache; advancing and rolling back move
 * the rule along that chain, and edits to the schedule empty it. An occurrence has a nominal date,
 * which the next step is counted from, and possibly a mapped date on which it really takes place.
 */
#include "RepeatTestSupport.h"

#include "foundation/repeat/NextDateEngine.h"
#include "foundation/repeat/RepeatCalendar.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Marks the end of a schedule. The engine still returns a record with this date, not a null
// pointer, and stepping on from it gives the same date again.
const QDate Never = RepeatCalendar::distantFuture();

struct Step
{
    QDate date;
    // The meaning depends on the rule: weekly rules use 0 for Sunday to 6 for Saturday, rules on
    // month days use the day number 1 to 31, and daily and weekday-code rules stay at 0. It
    // remembers the intended day when a short month cuts the date.
    qint32 index;
    QDate mapped = QDate(); // invalid: the occurrence must not be moved
    // Repetitions left after this occurrence; it stays 0 for rules that don't end by count.
    quint32 times = 0;
};

struct Case
{
    const char *name;
    RepeatRule rule;
    QDate from;
    qint32 index;
    // Remaining repetitions passed to the first call. The engine takes them as an argument, so a
    // counted case must give the number here as well as in its rule.
    quint32 times;
    Step steps[3];
};

// The month-day mask has two readings. Rules 2 and 3 take bit 0 as the 1st, while rules 4 and 5
// take bits 0 to 27 as weekday codes, so callers build it with days() or codes() to match the
// rule.
RepeatRule with(RepeatRule rule, quint32 weekdays, quint32 monthDays, quint32 months = 0)
{
    rule.daysOfWeek = weekdays;
    rule.daysOfMonth = monthDays;
    rule.monthsOfYear = months;
    return rule;
}

// Mode 1 picks the nearest weekday, 2 the one before, 3 the one after, and 4 the nearest within
// the same month; 0 leaves the date alone.
RepeatRule moved(RepeatRule rule, int closestWeekday)
{
    rule.closestWeekday = closestWeekday;
    return rule;
}

RepeatRule endingAfter(RepeatRule rule, quint32 times)
{
    rule.ends = RepeatRule::EndsAfterTimes;
    rule.repeatTimes = times;
    return rule;
}

RepeatRule endingOn(RepeatRule rule, const QDate &endDate)
{
    rule.ends = RepeatRule::EndsOnDate;
    rule.endDate = endDate;
    return rule;
}

// Both rule fields get the same number, whereas customRule() sets repeatRule to Custom and puts
// the number in customRepeatRule alone.
RepeatRule standard(int rule, quint32 monthDays = 0, quint32 months = 0)
{
    RepeatRule r;
    r.repeatRule = rule;
    r.customRepeatRule = rule;
    r.daysOfMonth = monthDays;
    r.monthsOfYear = months;
    return r;
}

// A weekday code is week * 7 + weekday, with Sunday as 0: code 22 is 3 * 7 + 1, the fourth Monday.
// Rule 5 counts its weeks from the end of the month, so code 26 is the last Friday and code 0 the
// fourth to last Sunday. March 2026 has Sundays on 1, 8, 15, 22 and 29, which makes that the 8th.
const std::vector<Case> &cases()
{
    // A multiplier skips whole periods, not single occurrences. Every 2 weeks on Monday and
    // Wednesday goes from Monday 2 March to the 4th in the same week, then jumps to the 16th. A
    // day the month lacks is cut to its last day while the index stays: the 31st falls on 28
    // February with index 31, so March returns to the 31st. End dates are inclusive, so a rule
    // ending on 10 March still yields the 10th before Never.
    static const std::vector<Case> table = {
        {"daily",
         customRule(0),
         ymd(2026, 3, 9),
         0,
         0,
         {{ymd(2026, 3, 10), 0}, {ymd(2026, 3, 11), 0}, {ymd(2026, 3, 12), 0}}},
        {"every 3 days",
         customRule(0, 3),
         ymd(2026, 3, 9),
         0,
         0,
         {{ymd(2026, 3, 12), 0}, {ymd(2026, 3, 15), 0}, {ymd(2026, 3, 18), 0}}},
        {"every 2 weeks on Monday and Wednesday",
         with(customRule(1, 2), days({2, 4}), 0),
         ymd(2026, 3, 2),
         1,
         0,
         {{ymd(2026, 3, 4), 3}, {ymd(2026, 3, 16), 1}, {ymd(2026, 3, 18), 3}}},
        {"every week on Friday",
         with(customRule(1), days({6}), 0),
         ymd(2026, 1, 2),
         5,
         0,
         {{ymd(2026, 1, 9), 5}, {ymd(2026, 1, 16), 5}, {ymd(2026, 1, 23), 5}}},
        {"monthly on the 31st keeps its day after a short month",
         with(customRule(2), 0, days({31})),
         ymd(2026, 1, 31),
         31,
         0,
         {{ymd(2026, 2, 28), 31}, {ymd(2026, 3, 31), 31}, {ymd(2026, 4, 30), 31}}},
        {"monthly on the 1st and 31st wraps into the next month",
         with(customRule(2), 0, days({1, 31})),
         ymd(2026, 1, 31),
         31,
         0,
         {{ymd(2026, 2, 1), 1}, {ymd(2026, 2, 28), 31}, {ymd(2026, 3, 1), 1}}},
        {"monthly on the 31st from a cut day with no index",
         with(customRule(2), 0, days({31})),
         ymd(2026, 2, 28),
         -1,
         0,
         {{ymd(2026, 3, 31), 31}, {ymd(2026, 4, 30), 31}, {ymd(2026, 5, 31), 31}}},
        {"every 3 months on the 31st",
         with(customRule(2, 3), 0, days({31})),
         ymd(2026, 3, 31),
         31,
         0,
         {{ymd(2026, 6, 30), 31}, {ymd(2026, 9, 30), 31}, {ymd(2026, 12, 31), 31}}},
        {"every year from a leap day",
         standard(RepeatRule::EveryYear, days({29}), days({2})),
         ymd(2024, 2, 29),
         29,
         0,
         {{ymd(2025, 2, 28), 29}, {ymd(2026, 2, 28), 29}, {ymd(2027, 2, 28), 29}}},
        {"every year reaches the next leap day",
         standard(RepeatRule::EveryYear, days({29}), days({2})),
         ymd(2027, 2, 28),
         29,
         0,
         {{ymd(2028, 2, 29), 29}, {ymd(2029, 2, 28), 29}, {ymd(2030, 2, 28), 29}}},
        {"yearly in January and July",
         with(customRule(3), 0, days({15}), days({1, 7})),
         ymd(2026, 7, 15),
         15,
         0,
         {{ymd(2027, 1, 15), 15}, {ymd(2027, 7, 15), 15}, {ymd(2028, 1, 15), 15}}},
        {"every 2 years in January and July",
         with(customRule(3, 2), 0, days({15}), days({1, 7})),
         ymd(2026, 7, 15),
         15,
         0,
         {{ymd(2028, 1, 15), 15}, {ymd(2028, 7, 15), 15}, {ymd(2030, 1, 15), 15}}},
        {"every 2 months on the first Monday",
         with(customRule(4, 2), 0, codes({1})),
         ymd(2026, 2, 2),
         0,
         0,
         {{ymd(2026, 4, 6), 0}, {ymd(2026, 6, 1), 0}, {ymd(2026, 8, 3), 0}}},
        {"fourth Monday skips a fifth Monday",
         with(customRule(4), 0, codes({22})),
         ymd(2026, 3, 23),
         0,
         0,
         {{ymd(2026, 4, 27), 0}, {ymd(2026, 5, 25), 0}, {ymd(2026, 6, 22), 0}}},
        {"every 2 months does not run into the next month",
         with(customRule(4, 2), 0, codes({0, 27})),
         ymd(2026, 2, 28),
         0,
         0,
         {{ymd(2026, 4, 5), 0}, {ymd(2026, 4, 25), 0}, {ymd(2026, 6, 7), 0}}},
        {"last Friday",
         with(customRule(5), 0, codes({26})),
         ymd(2026, 1, 30),
         0,
         0,
         {{ymd(2026, 2, 27), 0}, {ymd(2026, 3, 27), 0}, {ymd(2026, 4, 24), 0}}},
        {"fourth to last Sunday skips the first of five Sundays",
         with(customRule(5), 0, codes({0})),
         ymd(2026, 2, 1),
         0,
         0,
         {{ymd(2026, 3, 8), 0}, {ymd(2026, 4, 5), 0}, {ymd(2026, 5, 10), 0}}},
        {"closest weekday in the same month",
         moved(with(customRule(2), 0, days({14})), 4),
         ymd(2026, 2, 14),
         14,
         0,
         {{ymd(2026, 3, 14), 14, ymd(2026, 3, 13)},
          {ymd(2026, 4, 14), 14, ymd(2026, 4, 14)},
          {ymd(2026, 5, 14), 14, ymd(2026, 5, 14)}}},
        {"following weekday",
         moved(with(customRule(2), 0, days({14})), 3),
         ymd(2026, 2, 14),
         14,
         0,
         {{ymd(2026, 3, 14), 14, ymd(2026, 3, 16)},
          {ymd(2026, 4, 14), 14, ymd(2026, 4, 14)},
          {ymd(2026, 5, 14), 14, ymd(2026, 5, 14)}}},
        {"weekly rules are never moved",
         moved(with(customRule(1), days({7}), 0), 1),
         ymd(2026, 3, 7),
         6,
         0,
         {{ymd(2026, 3, 14), 6}, {ymd(2026, 3, 21), 6}, {ymd(2026, 3, 28), 6}}},
        {"ends after two more times",
         endingAfter(customRule(0), 2),
         ymd(2026, 3, 9),
         0,
         2,
         {{ymd(2026, 3, 10), 0, {}, 1}, {ymd(2026, 3, 11), 0, {}, 0}, {Never, 0, {}, 0}}},
        {"ends on a date",
         endingOn(customRule(0), ymd(2026, 3, 10)),
         ymd(2026, 3, 9),
         0,
         0,
         {{ymd(2026, 3, 10), 0}, {Never, 0}, {Never, 0}}},
        {"never", standard(RepeatRule::Never), ymd(2026, 3, 9), 0, 0, {{Never, 0}, {Never, 0}, {Never, 0}}},
        {"unknown custom rule", customRule(6), ymd(2026, 3, 9), 0, 0, {{Never, 0}, {Never, 0}, {Never, 0}}},
    };
    return table;
}

TEST(NextDateEngine, WalksEveryRuleThreeOccurrencesAhead)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        // The engine writes to the rule it is given, and the table is const and shared, so each
        // case works on a copy.
        RepeatRule rule = c.rule;
        // A new cache per case keeps records computed under one rule from answering for another.
        DateInfoCache cache;
        NextDateEngine engine(rule, cache);
        DateInfoPtr record = engine.dateAfter(c.from, c.index, c.times);
        for (const Step &step : c.steps) {
            ASSERT_TRUE(record);
            EXPECT_EQ(record->date, step.date);
            EXPECT_EQ(record->dayIndex, step.index);
            EXPECT_EQ(record->mappedEventDate, step.mapped);
            EXPECT_EQ(record->repeatTimes, step.times);
            // Later steps start from the record itself, which carries the nominal date, index and
            // remaining count. Starting from the mapped date would let a weekend move shift the
            // whole series.
            record = engine.dateAfterDateInfo(*record);
        }
    }
}

TEST(NextDateEngine, ChainReusesComputedOccurrencesUntilTheRuleChanges)
{
    RepeatRule rule = with(customRule(2), 0, days({15}));
    rule.nextDate = ymd(2026, 3, 15);
    DateInfoCache cache;
    NextDateEngine engine(rule, cache);
    engine.initializeForReport(-1);

    DateInfoPtr first = engine.dateAfter(rule.nextDate, -1, 0);
    // Comparing the pointers shows that the second call returns the very same record, not an equal
    // one computed again.
    EXPECT_EQ(engine.dateAfter(rule.nextDate, -1, 0), first);
    EXPECT_EQ(cache.cachedDateInfoForDate(rule.nextDate, -1)->subsequent(), first);
    EXPECT_EQ(cache.cachedDates(), (QList<QDate>{ymd(2026, 3, 15), ymd(2026, 4, 15)}));

    for (const char *key : {"nextDate", "daysOfMonth", "ends", "endDate", "repeatTimes", "closestWeekday"}) {
        SCOPED_TRACE(key);
        // The previous pass left the cache empty, so it has to be refilled here or the count of 0
        // would prove nothing about this key.
        engine.dateAfter(rule.nextDate, -1, 0);
        engine.valueChanged(QString::fromLatin1(key));
        EXPECT_EQ(cache.recordCount(), 0);
    }
    engine.dateAfter(rule.nextDate, -1, 0);
    // A key that doesn't affect the schedule must leave the computed record in place.
    engine.valueChanged(QStringLiteral("name"));
    EXPECT_EQ(cache.recordCount(), 1);
}

// Counts the engine's callbacks. The engine gets it by pointer, and tests that don't watch the
// callbacks leave that argument out.
struct CountingHooks : RepeatHooks
{
    int refreshes = 0;
    QList<QPair<QDate, bool>> pastDates;
    void refreshUpcomingAmount() override { ++refreshes; }
    void nextDateTooFarInPast(const QDate &date, bool advanced) override
    {
        pastDates.append({date, advanced});
    }
};

TEST(NextDateEngine, EditsEmptyTheCachesAndRefreshTheAmounts)
{
    RepeatRule rule = customRule(0);
    rule.nextDate = ymd(2026, 3, 9);
    DateInfoCache cache;
    CountingHooks hooks;
    NextDateEngine engine(rule, cache, &hooks);

    engine.dateAfter(rule.nextDate, 0, 0);
    // Switching to an end date with none set takes the next date, 9 March, as the end. The
    // following day is then already too late.
    engine.setEnds(RepeatRule::EndsOnDate);
    EXPECT_EQ(cache.recordCount(), 0);
    EXPECT_EQ(rule.endDate, ymd(2026, 3, 9));
    // The new end takes effect at once, not at the next simulation.
    EXPECT_EQ(engine.dateAfter(rule.nextDate, 0, 0)->date, Never);

    engine.setEnds(RepeatRule::NeverEnds);
    EXPECT_FALSE(rule.endDate.isValid());
    engine.valueChanged(QStringLiteral("closestWeekday"));
    // Two setEnds() calls and one valueChanged() make three refreshes; the dateAfter() calls in
    // between add none.
    EXPECT_EQ(hooks.refreshes, 3);
}

TEST(NextDateEngine, RuleChangeStartsAfreshFromTheNextDate)
{
    // Weekly on Wednesday, index 3; as a monthly rule the stale 3 would read as the 3rd.
    RepeatRule rule = with(customRule(1), days({4}), 0);
    rule.nextDate = ymd(2026, 3, 4);
    rule.dayIndex = 3;
    DateInfoCache cache;
    NextDateEngine engine(rule, cache);
    // Switching to month days also takes the day from the next date, 4 March, so the following
    // occurrence is 4 April. An index of -1 tells the engine to work out its place from the date.
    engine.setCustomRepeatRule(RepeatRule::MonthlyOnDays);
    EXPECT_EQ(rule.dayIndex, -1);
    EXPECT_EQ(engine.advanceToNextDate(), ymd(2026, 4, 4));

    // Set by hand so that the reset to -1 below can be credited to setRepeatRule().
    rule.dayIndex = 4;
    engine.setRepeatRule(RepeatRule::EveryWeek);
    EXPECT_EQ(rule.dayIndex, -1);
}

TEST(NextDateEngine, AdvancesAndRollsBackAlongTheChain)
{
    RepeatRule rule = endingAfter(with(customRule(2), 0, days({14})), 5);
    rule.closestWeekday = 1;
    rule.nextDate = ymd(2026, 2, 14);
    DateInfoCache cache;
    NextDateEngine engine(rule, cache);
    engine.initializeForReport(3);
    EXPECT_EQ(cache.reportSortOrder(), 3);
    EXPECT_EQ(rule.mappedEventDate, ymd(2026, 2, 13)); // a Saturday moved to Friday

    // Three steps from 14 February reach 14 May and bring the remaining count from 5 down to 2.
    // Rolling back must give those repetitions back.
    engine.advanceToNextDate();
    engine.advanceToNextDate();
    engine.advanceToNextDate();
    EXPECT_EQ(rule.nextDate, ymd(2026, 5, 14));
    EXPECT_EQ(rule.repeatTimes, 2u);

    EXPECT_EQ(engine.rollbackToBeforeDate(ymd(2026, 3, 14)), ymd(2026, 4, 14));
    EXPECT_EQ(rule.repeatTimes, 3u);
    // The second occurrence takes place on Friday the 13th, before the 14th: the walk stops there.
    EXPECT_EQ(rule.mappedEventDate, ymd(2026, 4, 14));
    // The 14 March occurrence takes place on the 13th, which is not before the 13th, so it is now
    // included. The one before it, on 13 February, is too early, and the walk goes no further.
    EXPECT_EQ(engine.rollbackToBeforeDate(ymd(2026, 3, 13)), ymd(2026, 3, 14));
    EXPECT_EQ(rule.mappedEventDate, ymd(2026, 3, 13));
    EXPECT_EQ(engine.rollbackToLastDate(), ymd(2026, 2, 14));
    EXPECT_EQ(engine.rollbackToLastDate(), ymd(2026, 2, 14)); // nothing earlier is cached
    // A date earlier than the whole chain stops at the oldest cached occurrence.
    EXPECT_EQ(engine.rollbackToBeforeDate(ymd(2000, 1, 1)), ymd(2026, 2, 14));

    const int records = cache.recordCount();
    // Starting again from 14 February, the walk passes 14 March and 14 April and stops at 14 May,
    // the first date after 20 April. These records were built by the earlier advances, so the
    // count must not grow.
    engine.advancePastDate(ymd(2026, 4, 20));
    EXPECT_EQ(rule.nextDate, ymd(2026, 5, 14));
    EXPECT_EQ(cache.recordCount(), records); // re-run after a rollback reuses the chain
}

TEST(NextDateEngine, EachOccurrenceTakesPlaceOnItsOwnMappedDateOrElseItsDate)
{
    // Weekly from Friday 1 May, the first occurrence moved back to an income on 28 April (as an
    // income mapping does), the third moved to 14 May; the others are not moved at all.
    RepeatRule rule = customRule(0, 7);
    rule.nextDate = ymd(2026, 5, 1);
    DateInfoCache cache;
    NextDateEngine engine(rule, cache);
    // Puts the record for the next date into the cache; the lookup below dereferences it without a
    // check.
    engine.initializeForReport(0);
    DateInfoPtr first = cache.cachedDateInfoForDate(ymd(2026, 5, 1));
    first->mappedEventDate = ymd(2026, 4, 28);
    // The mapping is set in both places because the rule holds that of its current occurrence,
    // while the record keeps it for a later rollback.
    rule.mappedEventDate = ymd(2026, 4, 28);
    DateInfoPtr second = engine.dateAfter(ymd(2026, 5, 1), rule.dayIndex, 0);
    // Records are shared with the cache, so a mapping written through the returned pointer is
    // found again when the rule advances to 15 May.
    engine.dateAfter(second->date, second->dayIndex, 0)->mappedEventDate = ymd(2026, 5, 14);

    // The unmapped dates matter as much as the mapped one: on reaching 22 May, the 14 May mapping
    // has to be cleared, not carried over.
    const struct
    {
        QDate next;
        QDate mapped;
    } steps[] = {
        {ymd(2026, 5, 8), QDate()},
        {ymd(2026, 5, 15), ymd(2026, 5, 14)},
        {ymd(2026, 5, 22), QDate()},
    };
    for (const auto &step : steps) {
        engine.advanceToNextDate();
        EXPECT_EQ(rule.nextDate, step.next);
        EXPECT_EQ(rule.mappedEventDate, step.mapped) << step.next.toString(Qt::ISODate).toStdString();
    }
    // Walking back restores each occurrence's own mapping too.
    engine.rollbackToLastDate();
    EXPECT_EQ(rule.mappedEventDate, ymd(2026, 5, 14));
    engine.rollbackToLastDate();
    EXPECT_EQ(rule.mappedEventDate, QDate());
    engine.rollbackToLastDate();
    EXPECT_EQ(rule.mappedEventDate, ymd(2026, 4, 28));
}

TEST(NextDateEngine, AdvancePastDateStepsOnlyWhileOnOrBefore)
{
    RepeatRule rule = customRule(0, 7);
    rule.nextDate = ymd(2026, 3, 9);
    DateInfoCache cache;
    NextDateEngine engine(rule, cache);
    EXPECT_EQ(engine.advancePastDate(ymd(2026, 3, 8)), ymd(2026, 3, 9));
    // A next date equal to the given date is stepped over, so the result is strictly later than
    // the argument.
    EXPECT_EQ(engine.advancePastDate(ymd(2026, 3, 9)), ymd(2026, 3, 16));

    // Assigning replaces the contents of the object the engine already refers to. With one
    // repetition left, the walk runs out long before 2030 and must end at Never.
    rule = endingAfter(customRule(0), 1);
    rule.nextDate = ymd(2026, 3, 9);
    EXPECT_EQ(engine.advancePastDate(ymd(2030, 1, 1)), Never);
}

TEST(NextDateEngine, YearGuardAdvancesOnlyTwoDigitYears)
{
    RepeatRule rule = customRule(0);
    DateInfoCache cache;
    CountingHooks hooks;
    NextDateEngine engine(rule, cache, &hooks);

    // Year 26 is read as 2026 before the next day is computed, while 1999 below is reported but
    // kept as it is.
    EXPECT_EQ(engine.dateAfter(ymd(26, 3, 15), 0, 0)->date, ymd(2026, 3, 16));
    EXPECT_EQ(engine.dateAfter(ymd(27, 3, 15), 0, 0)->date, ymd(2027, 3, 16));
    ASSERT_EQ(hooks.pastDates.size(), 1); // once per filling of the cache
    EXPECT_EQ(hooks.pastDates[0], qMakePair(ymd(26, 3, 15), true));

    // Emptying the cache allows a second report, this time with false because the year was not
    // advanced.
    cache.clear();
    EXPECT_EQ(engine.dateAfter(ymd(1999, 3, 15), 0, 0)->date, ymd(1999, 3, 16));
    ASSERT_EQ(hooks.pastDates.size(), 2);
    EXPECT_EQ(hooks.pastDates[1], qMakePair(ymd(1999, 3, 15), false));

    EXPECT_EQ(
        NextDateEngine::pastDateMessage("Rent", "3/15/26", true),
        "Rent is set to next occur at 3/15/26. That can't be right.\nAdvancing 2000 years and hoping for the "
        "best.\nYou should double check its next event date.");
}

TEST(NextDateEngine, WeekendMovesAndHelpers)
{
    struct Move
    {
        QDate date;
        int rule;
        QDate expected;
    };
    // Saturday 1 August and Sunday 31 May show mode 4 at the month edges: the nearest weekdays, 31
    // July and 1 June, lie outside the month, so it goes the other way. Modes 0 and 5 and a Friday
    // change nothing.
    const Move moves[] = {
        {ymd(2026, 3, 14), 1, ymd(2026, 3, 13)}, {ymd(2026, 3, 15), 1, ymd(2026, 3, 16)},
        {ymd(2026, 3, 15), 2, ymd(2026, 3, 13)}, {ymd(2026, 3, 14), 3, ymd(2026, 3, 16)},
        {ymd(2026, 8, 1), 4, ymd(2026, 8, 3)},   {ymd(2026, 5, 31), 4, ymd(2026, 5, 29)},
        {ymd(2026, 3, 14), 0, ymd(2026, 3, 14)}, {ymd(2026, 3, 14), 5, ymd(2026, 3, 14)},
        {ymd(2026, 3, 13), 1, ymd(2026, 3, 13)},
    };
    for (const Move &m : moves)
        EXPECT_EQ(NextDateEngine::closestWeekdateTo(m.date, m.rule), m.expected)
            << m.date.toString(Qt::ISODate).toStdString();

    // The search looks for the next set bit above the start and wraps at 7: from 3 it finds 5, and
    // from 5 it wraps to 1. A lone bit comes back to itself after a full lap, and an empty mask
    // returns the start value.
    EXPECT_EQ(NextDateEngine::nextDayAfter(3, codes({1, 5}), 7), 5);
    EXPECT_EQ(NextDateEngine::nextDayAfter(5, codes({1, 5}), 7), 1);
    EXPECT_EQ(NextDateEngine::nextDayAfter(5, codes({5}), 7), 5);
    EXPECT_EQ(NextDateEngine::nextDayAfter(-1, 0, 7), -1);
    EXPECT_EQ(NextDateEngine::advanceDateToFirstOfNextMonth(ymd(2026, 11, 15)), ymd(2026, 12, 1));
    EXPECT_EQ(NextDateEngine::advanceDateToFirstOfNextMonth(ymd(2026, 12, 15)), ymd(2027, 1, 1));
}

TEST(NextDateEngine, EmptyMasksStillAnswerAfterTheDate)
{
    for (int custom : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(custom);
        RepeatRule rule = customRule(custom);
        DateInfoCache cache;
        NextDateEngine engine(rule, cache);
        // With no day selected, the result is only required to be later than the start; a date
        // that stood still would trap code that advances in a loop.
        EXPECT_GT(engine.dateAfter(ymd(2026, 3, 9), -1, 0)->date, ymd(2026, 3, 9));
    }
}

} // namespace
