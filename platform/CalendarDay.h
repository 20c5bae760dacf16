#pragma once

#include <QDate>

// Month arithmetic on calendar days (Gregorian, no zone; see Clock for why no zone is needed).
class CalendarDay
{
public:
    static QDate firstOfMonth(const QDate &day);
    // The number of the month's last day, 28 to 31.
    static int lastDayOfMonth(const QDate &day);
    // Month steps clamp at the month's end: 31 January plus one month is the last of February.
    static QDate addMonthsClamped(const QDate &day, int months);

    // The stand-ins for "no lower bound" and "no upper bound" in date ranges.
    static QDate distantPast() { return QDate(1, 1, 1); }
    static QDate distantFuture() { return QDate(4001, 1, 1); }
};
