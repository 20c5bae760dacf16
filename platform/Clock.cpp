#include "platform/Clock.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
// Pinned values are process-wide so that a test pins the day for workers it starts too.
QMutex pinLock;
std::optional<QDate> pinnedDay;
std::optional<QDateTime> pinnedInstant;
} // namespace

QDate Clock::today()
{
    QMutexLocker locker(&pinLock);
    if (pinnedDay)
        return *pinnedDay;
    // A pinned instant pins the day it falls on too, so that a test pins "now" end to end.
    return dayOf(pinnedInstant ? *pinnedInstant : QDateTime::currentDateTimeUtc(),
                 QTimeZone::systemTimeZone());
}

QDate Clock::dayOf(const QDateTime &instant, const QTimeZone &zone)
{
    return instant.toTimeZone(zone).date();
}

void Clock::setToday(const QDate &day)
{
    QMutexLocker locker(&pinLock);
    pinnedDay = day;
}

void Clock::resetToday()
{
    QMutexLocker locker(&pinLock);
    pinnedDay.reset();
}

QDateTime Clock::nowUtc()
{
    QMutexLocker locker(&pinLock);
    if (pinnedInstant)
        return *pinnedInstant;
    return QDateTime::currentDateTimeUtc();
}

void Clock::setNowUtc(const QDateTime &instant)
{
    QMutexLocker locker(&pinLock);
    pinnedInstant = instant.toUTC();
}

void Clock::resetNowUtc()
{
    QMutexLocker locker(&pinLock);
    pinnedInstant.reset();
}
