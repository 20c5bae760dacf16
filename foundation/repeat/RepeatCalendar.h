#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// Calendar arithmetic of the repeat rules: weekday codes, month-end stepping and the far-off days
// that stand for "never". Weekdays are numbered 1 Sunday ... 7 Saturday throughout the rules.
class RepeatCalendar
{
public:
    static QDate distantFuture();
    static QDate distantPast();
    static bool isDistantFuture(const QDate &date) { return !date.isValid() || date >= distantFuture(); }

    static int weekday(const QDate &date); // 1 Sunday ... 7 Saturday
    static int lastDayOfMonth(const QDate &date);
    static bool isLastDayOfMonth(const QDate &date) { return date.day() == lastDayOfMonth(date); }
    // Day `day` of the month `months` after the date's month, cut to that month's last day.
    static QDate dayInMonthAfter(const QDate &date, int months, int day);

    // Bit of a mask position; positions below 0 have no bit.
    static quint32 encodeDay(int position);
    static bool hasBit(quint32 mask, int position)
    {
        return position >= 0 && position < 32 && (mask >> position) & 1u;
    }
    static int bitCount(quint32 mask, int bits);

    // Weekday codes: the position of a date's weekday in its month, counted from the start or from
    // the end. The corrected forms fold a fifth week onto the fourth so that they fit 0 to 27.
    static int forwardCode(const QDate &date);
    static int lastCode(const QDate &date);
    static int xthWeekdayForDate(const QDate &date, bool withCorrection = true);
    static int lastXthWeekdayForDate(const QDate &date, bool withCorrection = true);

    static const QStringList &weekdayNames(); // "Sunday" ... "Saturday"
    static const QStringList &monthNames();   // "January" ... "December"
};
