#pragma once

// The in-memory household of the plan tests (FakeHousehold.h): a balance and its dated changes.

#include "platform/Decimal.h"

#include <QDate>
#include <vector>

namespace fake {

inline Decimal dec(const char *text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

// A balance with its dated changes.
class Journal
{
public:
    explicit Journal(Decimal opening = {}) : m_opening(opening), m_balance(opening) {}
    const Decimal &balance() const { return m_balance; }
    void add(const QDate &date, const Decimal &delta)
    {
        m_entries.push_back({date, delta});
        m_balance += delta;
    }
    void rollbackToBeforeDate(const QDate &date)
    {
        while (!m_entries.empty() && m_entries.back().first >= date) {
            m_balance -= m_entries.back().second;
            m_entries.pop_back();
        }
    }
    void reset()
    {
        m_entries.clear();
        m_balance = m_opening;
    }

private:
    Decimal m_opening;
    Decimal m_balance;
    std::vector<std::pair<QDate, Decimal>> m_entries;
};

} // namespace fake
