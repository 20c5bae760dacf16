#pragma once

#include "platform/Decimal.h"

#include <QDate>
#include <QList>
#include <optional>

// One value of a chart series. A missing value is a gap in the line. The date is the day the
// value stands for, shown in the hover text; a point without one shows the date under it.
struct GraphPoint
{
    std::optional<Decimal> value;
    QDate date;

    friend bool operator==(const GraphPoint &, const GraphPoint &) = default;
};

using GraphLine = QList<GraphPoint>;
