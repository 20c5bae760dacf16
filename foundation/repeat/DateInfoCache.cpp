/*
 * Stores occurrences in a date-sorted map, with a list per date for records that differ in day
 * index.
 */
#include "foundation/repeat/DateInfoCache.h"

DateInfoPtr DateInfoCache::cacheDate(const QDate &date, qint32 dayIndex, quint32 repeatTimes)
{
    // The repeat count is no part of the identity: a record found here keeps its old count.
    if (DateInfoPtr existing = cachedDateInfoForDate(date, dayIndex))
        return existing;
    auto record = std::make_shared<DateInfo>();
    record->date = date;
    record->dayIndex = dayIndex;
    record->repeatTimes = repeatTimes;
    m_records[date].append(record);
    return record;
}

DateInfoPtr DateInfoCache::cachedDateInfoForDate(const QDate &date, std::optional<qint32> dayIndex) const
{
    auto found = m_records.constFind(date);
    if (found == m_records.constEnd() || found->isEmpty())
        return nullptr;
    if (!dayIndex)
        return found->last();
    for (const DateInfoPtr &record : *found) {
        if (record->dayIndex == *dayIndex)
            return record;
    }
    return nullptr;
}

QDate DateInfoCache::cachedDateBefore(const QDate &date) const
{
    // The lower bound is the first key on or after the date, so the key before it is the latest
    // earlier one.
    auto it = m_records.lowerBound(date);
    if (it == m_records.constBegin())
        return QDate();
    return std::prev(it).key();
}

int DateInfoCache::recordCount() const
{
    int count = 0;
    for (const auto &records : m_records)
        count += records.size();
    return count;
}

void DateInfoCache::clear()
{
    // Links between records are weak and expire once nobody else holds their targets.
    m_records.clear();
    m_pastDateReported = false;
}
