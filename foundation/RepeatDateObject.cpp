#include "foundation/RepeatDateObject.h"

#include "platform/Clock.h"

void RepeatDateObject::awakeFromInsert()
{
    ManagedCorvalenObject::awakeFromInsert();
    setUpInserted();
    m_loaded = true;
}

void RepeatDateObject::awakeFromFetch()
{
    ManagedCorvalenObject::awakeFromFetch();
    setUpFetched();
    m_loaded = true;
}

void RepeatDateObject::setUpInserted()
{
    setPrimitive(NextDateKey, Clock::today());
}

void RepeatDateObject::setUpFetched()
{
    // Where the current occurrence stands is worked out afresh after every load.
    setPrimitive(DayIndexKey, QVariant::fromValue(qint64(-1)));
    const QDate next = nextDate();
    if (isMissing(MonthsOfYearKey) && next.isValid())
        setPrimitive(MonthsOfYearKey, QVariant::fromValue(qint64(1) << (next.month() - 1)));
    if (ends() == 0 && !isMissing(EndDateKey))
        setPrimitive(EndDateKey, QVariant());
    if (isMissing(RepeatTimesKey))
        setPrimitive(RepeatTimesKey, QVariant::fromValue(qint64(0)));
    if (isMissing(ClosestWeekdayKey))
        setPrimitive(ClosestWeekdayKey, QVariant::fromValue(qint64(0)));
    if (isMissing(MapEventDateToIncomeKey))
        setPrimitive(MapEventDateToIncomeKey, false);
}

RepeatRule RepeatDateObject::repeatRuleFields() const
{
    RepeatRule rule;
    rule.nextDate = nextDate();
    rule.repeatRule = repeatRule();
    rule.customRepeatRule = customRepeatRule();
    rule.repeatMultiplier = repeatMultiplier();
    rule.daysOfWeek = quint32(daysOfWeek());
    rule.daysOfMonth = quint32(daysOfMonth());
    rule.monthsOfYear = quint32(monthsOfYear());
    rule.ends = ends();
    rule.endDate = endDate();
    rule.repeatTimes = quint32(repeatTimes());
    rule.dayIndex = dayIndex();
    rule.closestWeekday = closestWeekday();
    rule.mappedEventDate = mappedEventDate();
    return rule;
}

namespace {
template <class Value, class Setter> void storeIfChanged(const Value &stored, const Value &wanted, Setter set)
{
    if (stored != wanted)
        set(wanted);
}
} // namespace

void RepeatDateObject::setRepeatRuleFields(const RepeatRule &rule)
{
    storeIfChanged(nextDate(), rule.nextDate, [this](const QDate &v) { setNextDate(v); });
    storeIfChanged(repeatRule(), rule.repeatRule, [this](int v) { setRepeatRule(v); });
    storeIfChanged(customRepeatRule(), rule.customRepeatRule, [this](int v) { setCustomRepeatRule(v); });
    storeIfChanged(repeatMultiplier(), rule.repeatMultiplier, [this](int v) { setRepeatMultiplier(v); });
    storeIfChanged(daysOfWeek(), int(rule.daysOfWeek), [this](int v) { setDaysOfWeek(v); });
    storeIfChanged(daysOfMonth(), int(rule.daysOfMonth), [this](int v) { setDaysOfMonth(v); });
    storeIfChanged(monthsOfYear(), int(rule.monthsOfYear), [this](int v) { setMonthsOfYear(v); });
    storeIfChanged(ends(), rule.ends, [this](int v) { setEnds(v); });
    storeIfChanged(endDate(), rule.endDate, [this](const QDate &v) { setEndDate(v); });
    storeIfChanged(repeatTimes(), int(rule.repeatTimes), [this](int v) { setRepeatTimes(v); });
    storeIfChanged(dayIndex(), int(rule.dayIndex), [this](int v) { setDayIndex(v); });
    storeIfChanged(closestWeekday(), rule.closestWeekday, [this](int v) { setClosestWeekday(v); });
    storeIfChanged(mappedEventDate(), rule.mappedEventDate,
                   [this](const QDate &v) { setMappedEventDate(v); });
}
