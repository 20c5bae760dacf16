#pragma once

#include "platform/Decimal.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <optional>

// What a debt line item remembers during a simulation, as plain values: its balance on each day
// something moved it (for rollbacks) and the charges that may still be inside their grace period.
// The stored line item holds one and a run's copy of a line item holds the same.
class LineItemHistory
{
public:
    // A charge bears no interest while its billing period plus the debt's grace periods is still
    // ahead of the debt's billing period.
    struct Charge
    {
        Decimal amount;
        QDate date;
        int billingPeriod = 0;
        friend bool operator==(const Charge &, const Charge &) = default;
    };

    // A fresh run from `start`: one entry for the distant past, no charges.
    void reset(const Decimal &start);
    // The balance on the day; after a rollback the day and every later one are written anew.
    void record(const Decimal &balance, const QDate &date);
    // The balance recorded last before the day; none when nothing was.
    std::optional<Decimal> balanceBefore(const QDate &date) const;
    // A rollback: the entries from here on stay until the next record, which drops them.
    void markStale() { m_stale = true; }
    bool isStale() const { return m_stale; }
    void setStale(bool stale) { m_stale = stale; }
    // Forgets the balances recorded and the charges made on the day and later; the entry of the
    // distant past stays. The charges made before the day count again as possibly inside their
    // grace period: the rollback also took the debt's billing period back, and the next interest
    // judges them anew.
    void discardFrom(const QDate &date);

    void addCharge(const Charge &charge) { m_charges.append(charge); }
    // `amount` less the charges still inside their grace period, never below zero; the charges
    // past it leave the list, kept aside for a rollback to before their grace ended.
    Decimal principalOutsideGrace(const Decimal &amount, int billingPeriod, int gracePeriods);

    const QMap<QDate, Decimal> &balances() const { return m_balances; }
    // The charges that may still be inside their grace period, oldest first.
    const QList<Charge> &charges() const { return m_charges; }

private:
    // Drops the charges made on the day and later, and takes the ones whose grace was over back
    // into the list, in the order they were made.
    void discardChargesFrom(const QDate &date);

    QMap<QDate, Decimal> m_balances;
    QList<Charge> m_charges;
    // The charges that left the list, oldest first: every one is older than those still in it.
    QList<Charge> m_pastGrace;
    bool m_stale = false;
};
