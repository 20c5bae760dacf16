/*
 * Hands out shared amounts of calendar time and adds them to days. Both forms of with end in one
 * lookup keyed by the text of all six fields. The time fields are summed to seconds and floored to
 * whole days before the date moves.
 */
#include "platform/DateDelta.h"

#include "platform/ThreadCache.h"

#include <unordered_map>

namespace {
// Node-based, so a reference handed out stays valid while the cache grows.
using DeltaCache = std::unordered_map<QString, DateDelta>;

long floorDiv(long value, long divisor)
{
    // Integer division cuts toward zero, so an inexact negative result is lowered by one: -3600 /
    // 86400 gives 0 and becomes -1, the day before.
    const long quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}
} // namespace

DateDelta::DateDelta(long years, long months, long days, long hours, long minutes, long seconds)
    : m_years(years), m_months(months), m_days(days), m_hours(hours), m_minutes(minutes), m_seconds(seconds)
{
}

const DateDelta &DateDelta::with(long years, long months, long days)
{
    return with(years, months, days, 0, 0, 0);
}

const DateDelta &DateDelta::with(long years, long months, long days, long hours, long minutes, long seconds)
{
    DeltaCache &cache = ThreadCache::object<DeltaCache>(
        QStringLiteral("DateDelta"), QStringLiteral("deltaDateDictionary"), [] { return DeltaCache(); });
    const DateDelta wanted(years, months, days, hours, minutes, seconds);
    return cache.try_emplace(wanted.cacheKey(), wanted).first->second;
}

QString DateDelta::cacheKey() const
{
    return QString::asprintf("%ld-%ld-%ld %ld:%ld:%ld", m_years, m_months, m_days, m_hours, m_minutes,
                             m_seconds);
}

QDate DateDelta::addTo(const QDate &day) const
{
    const long timeSeconds = m_hours * 3600 + m_minutes * 60 + m_seconds;
    const long totalDays = m_days + floorDiv(timeSeconds, 86400);
    // A single step of months clamps once: 29 February 2024 plus a year and a month is 29 March
    // 2025, not the 28th.
    return day.addMonths(static_cast<int>(m_years * 12 + m_months)).addDays(totalDays);
}
