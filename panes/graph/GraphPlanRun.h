#pragma once

#include "platform/Decimal.h"
#include "widgets/charts/GraphPoint.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What one plan's run gave the graph pane: its monthly total series (dated month by month), the
// figure the best bet compares, its first and last row dates, and how it ended.
struct GraphPlanRun
{
    int plan = -1;
    QString name;
    QColor color;

    bool hasRows = false;
    GraphLine total;
    // Total interest at the last row, or total funds for the bank balance graph; none when the
    // last row lacks it.
    std::optional<Decimal> lastValue;
    QDate firstRowDate;
    QDate lastRowDate;
    // The split by debt (or into principal and interest), made only when one plan is graphed.
    QList<GraphLine> split;
    QStringList splitNames;
    QList<QColor> splitColors;
    QDate payoffDate;

    QString errorText; // empty: ended without error
    bool cancelled = false;

    bool failed() const { return !errorText.isEmpty(); }
    // Only a run that ended on its own, without an error, may be named the best bet.
    bool mayBeBest() const { return hasRows && !failed() && !cancelled && lastValue.has_value(); }
};
