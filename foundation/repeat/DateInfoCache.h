#pragma once

#include "foundation/repeat/DateInfo.h"

#include <QList>
#include <QMap>
#include <optional>

// The occurrences an object has computed, by date and then by day index, in the order they were
// made. Within a simulation it only grows, so that a re-run after a rollback reuses its links.
class DateInfoCache
{
public:
    // The record of (date, index), made when missing; an existing one is returned unchanged.
    DateInfoPtr cacheDate(const QDate &date, qint32 dayIndex, quint32 repeatTimes);
    // The record with that index, or the date's last record when no index is given.
    DateInfoPtr cachedDateInfoForDate(const QDate &date, std::optional<qint32> dayIndex = std::nullopt) const;

    QList<QDate> cachedDates() const { return m_records.keys(); }
    bool contains(const QDate &date) const { return m_records.contains(date); }
    // The latest cached date before the given one; invalid when there is none.
    QDate cachedDateBefore(const QDate &date) const;
    QDate firstDate() const { return m_records.isEmpty() ? QDate() : m_records.firstKey(); }
    int recordCount() const;

    // Empties the records; the report sort order stays.
    void clear();

    int reportSortOrder() const { return m_reportSortOrder; }
    void setReportSortOrder(int order) { m_reportSortOrder = order; }

    // The too-far-in-the-past notice is given once per filling of the cache.
    bool pastDateReported() const { return m_pastDateReported; }
    void setPastDateReported() { m_pastDateReported = true; }

private:
    QMap<QDate, QList<DateInfoPtr>> m_records;
    int m_reportSortOrder = -1;
    bool m_pastDateReported = false;
};
