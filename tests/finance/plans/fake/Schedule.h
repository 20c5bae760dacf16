#pragma once

// The in-memory household of the plan tests (FakeHousehold.h): the dates an item falls on.

#include "platform/CalendarDay.h"

#include <QDate>
#include <optional>

namespace fake {

// Every so many months or days from a first date, until an optional last date.
class Schedule
{
public:
    Schedule(QDate first, int months, int days = 0, QDate last = {})
        : m_first(first), m_next(first), m_months(months), m_days(days), m_last(last)
    {
    }
    QDate next() const { return m_next; }
    bool ended() const { return m_next == CalendarDay::distantFuture(); }
    void advance()
    {
        m_past.push_back(m_next);
        m_next = m_months ? CalendarDay::addMonthsClamped(m_next, m_months) : m_next.addDays(m_days);
        if (m_last.isValid() && m_next > m_last)
            m_next = CalendarDay::distantFuture();
    }
    void rollbackToBeforeDate(const QDate &date)
    {
        while (!m_past.empty() && m_past.back() >= date) {
            m_next = m_past.back();
            m_past.pop_back();
        }
    }
    void reset()
    {
        m_past.clear();
        m_next = m_first;
    }

private:
    QDate m_first, m_next;
    int m_months, m_days;
    QDate m_last;
    std::vector<QDate> m_past;
};

} // namespace fake
