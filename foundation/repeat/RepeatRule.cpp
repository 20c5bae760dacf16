/*
 * Keeps the weekday, day and month masks of a repeat rule in step with its next date, and works
 * out from them how often the rule falls due. A new date moves one bit in each mask; a new rule
 * restarts masks from nextDate, and both put dayIndex back to -1. Loading runs the stored fields
 * through the same rule setter, so they must be filled in first.
 */
#include "foundation/repeat/RepeatRule.h"

#include "foundation/repeat/RepeatCalendar.h"
#include "platform/Clock.h"

namespace {

// Moves the chosen bit along with the date: with just the 10th chosen, going to the 15th clears
// bit 9 and sets bit 14. If both days are chosen already, neither is dropped. An old position of
// -1 has no bit, so the new one is simply added.
void widen(quint32 &mask, int oldPosition, int newPosition)
{
    if (RepeatCalendar::hasBit(mask, newPosition))
        return;
    mask &= ~RepeatCalendar::encodeDay(oldPosition);
    mask |= RepeatCalendar::encodeDay(newPosition);
}

// An empty mask gives -1, which the caller's + 1 turns into day 0, below any real day.
int highestBit(quint32 mask, int bits)
{
    for (int bit = bits - 1; bit >= 0; --bit) {
        if (RepeatCalendar::hasBit(mask, bit))
            return bit;
    }
    return -1;
}

} // namespace

int RepeatRule::dayPosition(const QDate &date) const
{
    switch (customRepeatRule) {
    case MonthlyOnWeekdays:
        return RepeatCalendar::xthWeekdayForDate(date);
    case MonthlyOnLastWeekdays:
        return RepeatCalendar::lastXthWeekdayForDate(date);
    default:
        return date.day() - 1;
    }
}

void RepeatRule::setNextDate(const QDate &date)
{
    const QDate old = nextDate;
    nextDate = date;
    dayIndex = -1;
    if (!date.isValid())
        return;
    const bool hadOld = old.isValid();
    widen(daysOfMonth, hadOld ? dayPosition(old) : -1, dayPosition(date));
    widen(daysOfWeek, hadOld ? RepeatCalendar::weekday(old) - 1 : -1, RepeatCalendar::weekday(date) - 1);
    widen(monthsOfYear, hadOld ? old.month() - 1 : -1, date.month() - 1);
}

void RepeatRule::setRepeatRule(int rule, bool changeDays)
{
    const int previous = repeatRule;
    const int previousCustom = customRepeatRule;
    repeatRule = rule;
    // A new rule starts from nextDate again; an index of the old rule could repeat a date.
    dayIndex = -1;
    if (rule == Custom)
        return;
    // The first four standard rules share their number with the matching custom rule, so one
    // number sets both. Never is 4, which as a custom rule is MonthlyOnWeekdays; the flag stops
    // the day mask from being rewritten as a weekday code.
    setCustomRepeatRule(rule, rule == Never);
    repeatMultiplier = 1;
    if (!nextDate.isValid())
        return;
    if (changeDays) {
        const quint32 keptDays = daysOfMonth;
        resetMasksToNextDate();
        // "Every month on the 31st" loaded while due on 28 February must stay on the 31st.
        if (previousCustom == MonthlyOnDays || previousCustom == YearlyOnDays) {
            // With bit 30 kept and 28 February due, chosen is 31, above 28, so bit 30 is set
            // again. Due on 15 March, the reset to the 15th stands.
            const int chosen = highestBit(keptDays, 31) + 1;
            if (RepeatCalendar::isLastDayOfMonth(nextDate) && chosen > nextDate.day())
                daysOfMonth = RepeatCalendar::encodeDay(chosen - 1);
        }
        return;
    }
    // Without changeDays, the tests below restart a mask when the rule is newly picked and leave
    // it alone when the same rule is set again.
    if (rule == EveryWeek && previous != EveryWeek)
        daysOfWeek = RepeatCalendar::encodeDay(RepeatCalendar::weekday(nextDate) - 1);
    if ((rule == EveryMonth && previous != EveryMonth) || (rule == EveryYear && previous != EveryYear))
        daysOfMonth = RepeatCalendar::encodeDay(nextDate.day() - 1);
    if (rule == EveryYear && previous != EveryYear)
        monthsOfYear = RepeatCalendar::encodeDay(nextDate.month() - 1);
}

void RepeatRule::resetMasksToNextDate()
{
    daysOfWeek = RepeatCalendar::encodeDay(RepeatCalendar::weekday(nextDate) - 1);
    daysOfMonth = RepeatCalendar::encodeDay(nextDate.day() - 1);
    monthsOfYear = RepeatCalendar::encodeDay(nextDate.month() - 1);
}

void RepeatRule::setCustomRepeatRule(int rule, bool isNever)
{
    const int previous = customRepeatRule;
    customRepeatRule = rule;
    dayIndex = -1;
    if (isNever || !nextDate.isValid())
        return;
    // The bits of daysOfMonth change meaning with the rule: bit 9 is the 10th under MonthlyOnDays
    // but weekday code 9 under the weekday rules. Switching to one of these three therefore starts
    // again from nextDate.
    if (rule == MonthlyOnWeekdays && previous != MonthlyOnWeekdays)
        daysOfMonth = RepeatCalendar::encodeDay(RepeatCalendar::xthWeekdayForDate(nextDate));
    else if (rule == MonthlyOnLastWeekdays && previous != MonthlyOnLastWeekdays)
        daysOfMonth = RepeatCalendar::encodeDay(RepeatCalendar::lastXthWeekdayForDate(nextDate));
    else if (rule == MonthlyOnDays && previous != MonthlyOnDays)
        daysOfMonth = RepeatCalendar::encodeDay(nextDate.day() - 1);
}

void RepeatRule::setEnds(int value)
{
    ends = value;
    // Calling this again puts the end back to the next date, so a chosen endDate has to be set
    // afterwards.
    endDate = value != NeverEnds ? nextDate : QDate();
}

void RepeatRule::awakeFromInsert(const QDate &today)
{
    // A fresh rule has empty masks, so 10 March 2026, a Tuesday, leaves weekday bit 2, day bit 9
    // and month bit 2.
    setNextDate(today);
}

void RepeatRule::awakeFromInsert()
{
    awakeFromInsert(Clock::today());
}

void RepeatRule::awakeFromFetch()
{
    dayIndex = -1;
    // A standard rule gets its masks rebuilt from nextDate here. A custom rule returns early with
    // the stored ones, which is why an empty month mask is looked for separately.
    setRepeatRule(repeatRule, true);
    // The store keeps no "missing" for a mask; an empty month mask is taken as missing.
    if (monthsOfYear == 0 && nextDate.isValid())
        monthsOfYear = RepeatCalendar::encodeDay(nextDate.month() - 1);
    if (ends == NeverEnds)
        endDate = QDate();
}

bool RepeatRule::hasEnded() const
{
    // An invalid date counts as distant future, so a rule without a next date has ended.
    return RepeatCalendar::isDistantFuture(nextDate);
}

bool RepeatRule::isActiveOn(const QDate &today) const
{
    if (repeatRule == Never && (RepeatCalendar::isDistantFuture(nextDate) || nextDate < today))
        return false;
    switch (ends) {
    case NeverEnds:
        return true;
    case EndsOnDate:
        // Both today and the next date must lie within the end: ending on 31 March with the next
        // date on 5 April, the rule is inactive on 20 March already.
        return !endDate.isValid() || (endDate >= today && nextDate <= endDate);
    default:
        // Counted occurrences: active while some remain.
        return !hasEnded();
    }
}

bool RepeatRule::movesOffWeekends() const
{
    return (customRepeatRule == MonthlyOnDays || customRepeatRule == YearlyOnDays) && closestWeekday > 0;
}

// A yearly average: every 2 weeks on Monday and Thursday gives 2 * 52 / 2 = 52. The end date and
// the occurrences left play no part.
double RepeatRule::repeatTimesPerYear() const
{
    if (repeatRule == 0 && repeatMultiplier == 0 && customRepeatRule == 0)
        return 0;
    // Never has to be turned away here, since its custom number would be counted as a monthly
    // weekday rule.
    if (repeatRule < 0 || repeatRule > Custom || repeatRule == Never)
        return 0;
    // A multiplier below 1 is outside the data model; an infinite count would poison every amount.
    if (repeatMultiplier < 1)
        return 0;
    const double n = repeatMultiplier;
    const double weekdays = RepeatCalendar::bitCount(daysOfWeek, 7);
    const double days = RepeatCalendar::bitCount(daysOfMonth, 31);
    const double months = RepeatCalendar::bitCount(monthsOfYear, 12);
    switch (customRepeatRule) {
    case Daily:
        return 365.0 / n;
    case WeeklyOnDays:
        return weekdays * (52.0 / n);
    case MonthlyOnDays:
    case MonthlyOnWeekdays:
    case MonthlyOnLastWeekdays:
        return days * (12.0 / n);
    case YearlyOnDays:
        return (months * days) / n;
    default:
        return 0;
    }
}

// Takes a month as 30 days or 4 weeks and cuts off fractions: every 3 weeks on one day gives 1,
// every 2 months on one day gives 0. The first test also keeps a multiplier below 1 away from the
// divisions.
unsigned RepeatRule::repeatTimesPerMonth() const
{
    if (repeatTimesPerYear() == 0)
        return 0;
    const double n = repeatMultiplier;
    switch (customRepeatRule) {
    case Daily:
        return unsigned(30.0 / n);
    case WeeklyOnDays:
        return unsigned(RepeatCalendar::bitCount(daysOfWeek, 7) * (4.0 / n));
    case MonthlyOnDays:
    case MonthlyOnWeekdays:
    case MonthlyOnLastWeekdays:
        return unsigned(RepeatCalendar::bitCount(daysOfMonth, 31) * (1.0 / n));
    default:
        return 0;
    }
}

const QStringList &RepeatRule::cacheDefiningKeys()
{
    // The end fields and the weekend move change the occurrences as much as the rule does.
    static const QStringList keys{"nextDate",   "repeatMultiplier", "repeatRule",    "customRepeatRule",
                                  "daysOfWeek", "daysOfMonth",      "monthsOfYear",  "ends",
                                  "endDate",    "repeatTimes",      "closestWeekday"};
    return keys;
}

bool RepeatRule::isCacheDefiningKey(const QString &key)
{
    return cacheDefiningKeys().contains(key);
}
