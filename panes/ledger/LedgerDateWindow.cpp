/*
 * Turns a ledger filter's settings into one span of days, letting explicit dates win over the
 * planned range and the planned range over a count of days back from today.
 */
#include "panes/ledger/LedgerDateWindow.h"

#include "platform/CalendarDay.h"

LedgerDateWindow LedgerDateWindow::fromFilter(const QVariantMap &filter, const QDate &today)
{
    LedgerDateWindow window;
    const QDate start = filter.value(StartDateKey).toDate();
    const QDate end = filter.value(EndDateKey).toDate();
    if (start.isValid() || end.isValid()) {
        window.start = start.isValid() ? start : CalendarDay::distantPast();
        window.end = end.isValid() ? end : CalendarDay::distantFuture();
        if (start.isValid())
            window.explicitStart = start;
        if (end.isValid())
            window.explicitEnd = end;
        return window;
    }
    // A missing key reads as 0, the same as AllTime.
    const int range = filter.value(RangeFilterKey).toInt();
    if (range == WithPlan) {
        window.start = CalendarDay::distantPast();
        window.end = CalendarDay::distantFuture();
        window.includesPlannedTransactions = true;
        return window;
    }
    window.end = today;
    // A range of 7 on the 20th starts on the 13th: eight days, since contains() counts both ends.
    window.start = range > 0 ? today.addDays(-range) : CalendarDay::distantPast();
    if (range > 0)
        window.explicitStart = window.start;
    if (range >= 0)
        window.explicitEnd = today;
    return window;
}
