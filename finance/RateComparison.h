#pragma once

#include "platform/Decimal.h"

#include <QDate>

// A dated value that a debt's rate, fee or minimum changes to. Orders by date, earlier first; on
// the same date the larger amount comes first.
struct RateComparison
{
    QDate date;
    Decimal amount;

    int compare(const RateComparison &other) const
    {
        if (date != other.date)
            return date < other.date ? -1 : 1;
        return -amount.compare(other.amount);
    }
    friend bool operator==(const RateComparison &a, const RateComparison &b) { return a.compare(b) == 0; }
};
