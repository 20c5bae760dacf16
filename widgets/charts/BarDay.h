#pragma once

#include "platform/Decimal.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QMap>

// One day (or month) of a cash-flow chart: the credits stacked upward from the origin line and
// the debits hanging below it, one segment per charted series. The totals are the feeder's, for
// its value range; the chart does not read them.
struct BarDay
{
    struct Segment
    {
        Decimal amount; // positive
        QColor color;

        friend bool operator==(const Segment &, const Segment &) = default;
    };

    QList<Segment> credits;
    QList<Segment> debits;
    Decimal creditTotal;
    Decimal debitTotal;

    friend bool operator==(const BarDay &, const BarDay &) = default;
};

using BarDays = QMap<QDate, BarDay>;
