/*
 * Keeps balances by day and splits charges into those that may still be in grace and those past
 * it. principalOutsideGrace moves charges from the first list to the second as billing periods go
 * by, and discarding from a day brings the older ones back. A rollback either discards at once or
 * sets the stale flag and leaves the clearing to the next record.
 */
#include "finance/rules/LineItemHistory.h"

#include "platform/CalendarDay.h"

#include <algorithm>

void LineItemHistory::reset(const Decimal &start)
{
    m_balances = {{CalendarDay::distantPast(), start}};
    m_charges.clear();
    m_pastGrace.clear();
}

void LineItemHistory::record(const Decimal &balance, const QDate &date)
{
    if (m_stale) {
        // A rollback left the history of this day and later stale: the run writes it anew.
        m_stale = false;
        m_balances.erase(m_balances.lowerBound(date), m_balances.end());
        discardChargesFrom(date);
    }
    // A second record on the same day replaces the first, so a day keeps its last balance.
    m_balances.insert(date, balance);
}

std::optional<Decimal> LineItemHistory::balanceBefore(const QDate &date) const
{
    auto it = m_balances.lowerBound(date);
    if (it == m_balances.begin())
        return std::nullopt;
    --it;
    return it.value();
}

void LineItemHistory::discardFrom(const QDate &date)
{
    auto from = m_balances.lowerBound(date);
    // When every entry falls on the day or later, the first one is spared, so balanceBefore still
    // finds a starting balance for later days.
    if (from == m_balances.begin() && from != m_balances.end())
        ++from;
    m_balances.erase(from, m_balances.end());
    discardChargesFrom(date);
}

void LineItemHistory::discardChargesFrom(const QDate &date)
{
    const auto madeFrom = [&date](const Charge &charge) { return charge.date >= date; };
    m_charges.removeIf(madeFrom);
    if (m_pastGrace.isEmpty())
        return;
    m_pastGrace.removeIf(madeFrom);
    m_charges = m_pastGrace + m_charges;
    m_pastGrace.clear();
}

Decimal LineItemHistory::principalOutsideGrace(const Decimal &amount, int billingPeriod, int gracePeriods)
{
    // Most line items take no charges: no list to rebuild then.
    if (m_charges.isEmpty())
        return amount;
    Decimal principal = amount;
    QList<Charge> stillInGrace;
    for (const Charge &charge : std::as_const(m_charges)) {
        // A charge of period 3 with 2 grace periods is left out in period 4 (5 > 4) and bears
        // interest from period 5.
        if (charge.billingPeriod + gracePeriods > billingPeriod) {
            principal = std::max(principal - charge.amount, Decimal());
            stillInGrace.append(charge);
        } else {
            m_pastGrace.append(charge);
        }
    }
    m_charges = stillInGrace;
    return principal;
}
