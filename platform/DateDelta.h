#pragma once

#include <QDate>
#include <QString>

// An amount of calendar time to add to a day. Instances come from a per-thread cache and are
// shared by every caller on that thread, so they are immutable.
class DateDelta
{
public:
    static const DateDelta &with(long years, long months, long days);
    static const DateDelta &with(long years, long months, long days, long hours, long minutes, long seconds);

    long years() const { return m_years; }
    long months() const { return m_months; }
    long days() const { return m_days; }
    long hours() const { return m_hours; }
    long minutes() const { return m_minutes; }
    long seconds() const { return m_seconds; }

    // Years and months first, clamped at the month's end, then days. A day has no time of day,
    // so the time fields count only in whole days.
    QDate addTo(const QDate &day) const;

    // The text the cache keys on: "years-months-days hours:minutes:seconds".
    QString cacheKey() const;

    DateDelta(long years, long months, long days, long hours, long minutes, long seconds);

private:
    long m_years;
    long m_months;
    long m_days;
    long m_hours;
    long m_minutes;
    long m_seconds;
};
