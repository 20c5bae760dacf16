#pragma once

#include <QDate>
#include <QVariantMap>
#include <optional>

// The days a ledger date filter covers: an explicit start and end when the filter names them,
// otherwise a number of days back from today (0 all of the past, -2 everything, planned
// transactions included). The explicit ends are what a chart's range keeps even when the data
// stops short of them.
struct LedgerDateWindow
{
    static inline const QString RangeFilterKey = QStringLiteral("rangeFilter");
    static inline const QString StartDateKey = QStringLiteral("startDate");
    static inline const QString EndDateKey = QStringLiteral("endDate");
    static constexpr int AllTime = 0;
    static constexpr int WithPlan = -2;

    QDate start;
    QDate end;
    bool includesPlannedTransactions = false;
    std::optional<QDate> explicitStart;
    std::optional<QDate> explicitEnd;

    static LedgerDateWindow fromFilter(const QVariantMap &filter, const QDate &today);
    bool contains(const QDate &day) const { return day >= start && day <= end; }
};
