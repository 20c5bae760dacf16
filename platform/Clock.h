#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

// The one place that reads the current day and instant, so that tests can pin both.
//
// Stored dates are calendar days (QDate): no time of day and no zone. That is why there is no
// separate "GMT midnight" and "local" form of a day here: a day at midnight GMT and the same
// day in the local calendar are simply one QDate. The only zone-dependent question is which day
// it is now, and the answer is the local calendar day, read here and nowhere else.
class Clock
{
public:
    // The local calendar day, or the pinned day; with no day pinned, the local day of the pinned
    // instant when there is one.
    static QDate today();
    static void setToday(const QDate &day);
    static void resetToday();
    // The calendar day an instant falls on in a zone; today() is this for now and the system zone.
    static QDate dayOf(const QDateTime &instant, const QTimeZone &zone);

    // The current instant in UTC (backup times), or the pinned instant.
    static QDateTime nowUtc();
    static void setNowUtc(const QDateTime &instant);
    static void resetNowUtc();
};
