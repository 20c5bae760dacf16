/*
 * Scans period start dates and asks a caller-supplied function for the value on each, either
 * stopping at the first move away from the current value or keeping the largest.
 */
#include "finance/PlanMeasures.h"

#include "platform/CalendarDay.h"

#include <algorithm>

RateComparison PlanMeasures::nextChange(const Decimal &current, const PeriodStarts &starts,
                                        const DatedValue &valueOn, Direction direction)
{
    for (QList<QDate> lineItemStarts : starts) {
        std::sort(lineItemStarts.begin(), lineItemStarts.end());
        for (const QDate &start : lineItemStarts) {
            const Decimal value = valueOn(start);
            // With current 10, direction Up and the lists {March: 12, January: 9} and {February:
            // 15}, January fails and March returns 12; February is not reached, as its list comes
            // later.
            if (direction == Direction::Up ? value > current : value < current)
                return {start, value};
        }
    }
    return {CalendarDay::distantFuture(), current};
}

Decimal PlanMeasures::highestFuture(const Decimal &current, const PeriodStarts &starts, const QDate &nextDate,
                                    const DatedValue &valueOn)
{
    Decimal highest = current;
    for (const QList<QDate> &lineItemStarts : starts) {
        for (const QDate &start : lineItemStarts) {
            if (start <= nextDate)
                continue;
            const Decimal value = valueOn(start);
            if (value > highest)
                highest = value;
        }
    }
    return highest;
}
