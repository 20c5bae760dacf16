#include "platform/CalendarDay.h"

QDate CalendarDay::firstOfMonth(const QDate &day)
{
    return QDate(day.year(), day.month(), 1);
}

int CalendarDay::lastDayOfMonth(const QDate &day)
{
    return day.daysInMonth();
}

QDate CalendarDay::addMonthsClamped(const QDate &day, int months)
{
    // QDate::addMonths already keeps the day when it exists and clamps it when it does not.
    return day.addMonths(months);
}
