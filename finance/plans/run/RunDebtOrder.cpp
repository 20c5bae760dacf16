/*
 * Keeps a run's debts ranked in a set of slot numbers, sorted by the keys each slot was given when
 * placed. moved() only notes a slot; startDay() then takes the noted slots out and puts those that
 * owe back under new keys. During the day ranking() and allowOverpayment() walk the set, pass over
 * debts that no longer owe and go on to those joined() finds. allowOverpayment() and joined() read
 * the plan without testing for it, so startDay() has to come first.
 */
#include "finance/plans/run/RunDebtOrder.h"

#include "finance/plans/run/RunDebt.h"

#include <algorithm>

namespace {

bool owes(const RunDebt &debt)
{
    return !debt.isArchived() && debt.balance().isPositive();
}

} // namespace

bool RunDebtOrder::Before::operator()(size_t a, size_t b) const
{
    const std::span<const DebtOrdering::SortKey> keys = DebtOrdering::sortDescriptors(*order->m_plan);
    const DebtOrdering::Keys &ka = order->m_slots[a].keys;
    const DebtOrdering::Keys &kb = order->m_slots[b].keys;
    if (DebtOrdering::before(keys, ka, kb))
        return true;
    if (DebtOrdering::before(keys, kb, ka))
        return false;
    // Without this tie-break the set would take two debts with equal keys for the same element and
    // refuse the second.
    return a < b;
}

void RunDebtOrder::watch(const std::vector<RunDebt *> &debts)
{
    m_slots.clear();
    for (size_t i = 0; i < debts.size(); ++i) {
        m_slots.push_back({debts[i], {}});
        debts[i]->watchedBy(this, i);
    }
    clear();
}

void RunDebtOrder::clear()
{
    m_order.clear();
    m_places.assign(m_slots.size(), m_order.end());
    m_moved.clear();
    for (size_t i = 0; i < m_slots.size(); ++i) {
        m_slots[i].placed = false;
        m_slots[i].moved = true;
        m_moved.push_back(i);
    }
    m_plan.reset();
}

void RunDebtOrder::moved(size_t slot)
{
    Slot &moving = m_slots[slot];
    if (moving.moved)
        return;
    // The flag keeps a slot in the list once however often its debt moves; a repeat would make
    // joined() return the debt twice.
    moving.moved = true;
    m_moved.push_back(slot);
}

void RunDebtOrder::place(size_t slot)
{
    Slot &placing = m_slots[slot];
    if (placing.placed) {
        // The slot must leave the set before its keys change, since the set compares through those
        // keys.
        m_order.erase(m_places[slot]);
        placing.placed = false;
    }
    placing.moved = false;
    if (!owes(*placing.debt))
        return;
    placing.keys = DebtOrdering::keysOf(*placing.debt, *m_plan);
    m_places[slot] = m_order.insert(slot).first;
    placing.placed = true;
}

void RunDebtOrder::startDay(int plan)
{
    // An unset plan differs from every number, so the first day also starts from clear().
    if (m_plan != plan) {
        clear();
        m_plan = plan;
    }
    for (size_t slot : m_moved)
        place(slot);
    m_moved.clear();
}

QList<OrderedDebt *> RunDebtOrder::joined() const
{
    std::vector<size_t> since;
    // A debt that still has a place is already in the ranking, even if it moved today.
    for (size_t slot : m_moved)
        if (!m_slots[slot].placed && owes(*m_slots[slot].debt))
            since.push_back(slot);
    std::sort(since.begin(), since.end());
    QList<OrderedDebt *> debts;
    for (size_t slot : since)
        debts << m_slots[slot].debt;
    return debts.isEmpty() ? debts : DebtOrdering::sorted(debts, *m_plan);
}

QList<OrderedDebt *> RunDebtOrder::ranking() const
{
    QList<OrderedDebt *> ranked;
    ranked.reserve(qsizetype(m_order.size()));
    for (size_t slot : m_order)
        if (owes(*m_slots[slot].debt))
            ranked << m_slots[slot].debt;
    ranked << joined();
    return ranked;
}

bool RunDebtOrder::allowOverpayment(const RunDebt &debt) const
{
    if (const std::optional<bool> byPlan = DebtOrdering::overpaymentByPlan(*m_plan))
        return *byPlan;
    // Most days the answer is the first debt of the account: the walk stops there.
    for (size_t slot : m_order) {
        const RunDebt &candidate = *m_slots[slot].debt;
        if (!owes(candidate))
            continue;
        if (const std::optional<bool> answer = DebtOrdering::overpaymentGiven(debt, candidate))
            return *answer;
    }
    for (const OrderedDebt *candidate : joined())
        if (const std::optional<bool> answer = DebtOrdering::overpaymentGiven(debt, *candidate))
            return *answer;
    return false;
}
