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
