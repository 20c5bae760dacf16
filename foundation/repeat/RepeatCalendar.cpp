/*
 * Holds the stateless date arithmetic behind the repeat rules: weekday numbers from Sunday as 1,
 * month steps, and codes that join a weekday with its week in the month.
 */
#include "foundation/repeat/RepeatCalendar.h"

#include "platform/CalendarDay.h"

#include <algorithm>

QDate RepeatCalendar::distantFuture()
{
    return CalendarDay::distantFuture();
}

QDate RepeatCalendar::distantPast()
{
    return CalendarDay::distantPast();
}

int RepeatCalendar::weekday(const QDate &date)
{
    return date.dayOfWeek() % 7 + 1; // Qt counts Monday 1 ... Sunday 7
}

int RepeatCalendar::lastDayOfMonth(const QDate &date)
{
    return CalendarDay::lastDayOfMonth(date);
}

QDate RepeatCalendar::dayInMonthAfter(const QDate &date, int months, int day)
{
    // Stepping from the first of the month keeps the month right whatever the day. January 31 plus
    // one month with day 31 gives February's last day.
    const QDate first = QDate(date.year(), date.month(), 1).addMonths(months);
    return first.addDays(std::clamp(day, 1, first.daysInMonth()) - 1);
}

quint32 RepeatCalendar::encodeDay(int position)
{
    // The range check keeps the shift within 32 bits.
    if (position < 0 || position > 31)
        return 0;
    return 1u << position;
}

int RepeatCalendar::bitCount(quint32 mask, int bits)
{
    int count = 0;
    for (int bit = 0; bit < bits; ++bit)
        count += hasBit(mask, bit) ? 1 : 0;
    return count;
}

int RepeatCalendar::forwardCode(const QDate &date)
{
    // The second Tuesday gives 2 + 7 = 9. Days 29 to 31 give 28 or more, outside the 28 codes a
    // rule can choose.
    return (weekday(date) - 1) + 7 * ((date.day() - 1) / 7);
}

int RepeatCalendar::lastCode(const QDate &date)
{
    // The last Sunday to Saturday give 21 to 27, and each week earlier takes off 7, so a fifth
    // weekday from the end is negative.
    return 20 + weekday(date) - 7 * ((lastDayOfMonth(date) - date.day()) / 7);
}

int RepeatCalendar::xthWeekdayForDate(const QDate &date, bool withCorrection)
{
    const int code = forwardCode(date);
    // The correction counts a fifth weekday as the fourth: 30 becomes 23.
    return withCorrection && code >= 28 ? code - 7 : code;
}

int RepeatCalendar::lastXthWeekdayForDate(const QDate &date, bool withCorrection)
{
    const int code = lastCode(date);
    return withCorrection && code < 0 ? code + 7 : code;
}

const QStringList &RepeatCalendar::weekdayNames()
{
    static const QStringList names{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                   "Thursday", "Friday", "Saturday"};
    return names;
}

const QStringList &RepeatCalendar::monthNames()
{
    static const QStringList names{"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
    return names;
}
