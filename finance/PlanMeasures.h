#pragma once

#include "finance/RateComparison.h"

#include <QDate>
#include <QList>
#include <functional>

// The tie-break measures of the plan orderings, over the start dates of a debt's rate or
// minimum-payment periods (one list per line item, archived ones included).
class PlanMeasures
{
public:
    enum class Direction { Up, Down };
    using DatedValue = std::function<Decimal(const QDate &)>;
    using PeriodStarts = QList<QList<QDate>>;

    // The first period start (line item by line item, each by start date) whose value moves from
    // `current` in the direction; every period counts, also one that started in the past. The
    // distant future with `current` when none does.
    static RateComparison nextChange(const Decimal &current, const PeriodStarts &starts,
                                     const DatedValue &valueOn, Direction direction);

    // The highest of `current` and the values at period starts later than `nextDate`.
    static Decimal highestFuture(const Decimal &current, const PeriodStarts &starts, const QDate &nextDate,
                                 const DatedValue &valueOn);
};
