#pragma once

#include "finance/plans/DebtOrdering.h"

#include <QList>
#include <optional>
#include <set>
#include <vector>

class OrderedDebt;
class RunDebt;

// The plan's order of a run's outstanding debts, kept from one day to the next. A debt takes its
// place again only after it moved, and only when the next day begins, by its state then: each
// day's ranking judges every debt on its state at the start of that day, and costs O(log N) for
// each debt that moved since the day before, not a sort of them all.
class RunDebtOrder
{
public:
    RunDebtOrder() = default;
    RunDebtOrder(const RunDebtOrder &) = delete;
    RunDebtOrder &operator=(const RunDebtOrder &) = delete;

    // The debts in stored order, archived ones included (they never owe and never rank); each
    // reports its moves here from now on. Nothing is placed until the first day begins.
    void watch(const std::vector<RunDebt *> &debts);
    // Forgets the order: the next day begins with every debt placed afresh.
    void clear();

    // A day of the run under the plan begins.
    void startDay(int plan);
    // The plan of the day under way; none before the first day or after clear().
    std::optional<int> plan() const { return m_plan; }
    // Heard from a debt whose state changed.
    void moved(size_t slot);

    // The day's ranking: the debts that owed at its start, in the plan's order, less those paid
    // off since; then those that came to owe since (a charge), in the plan's order among them.
    QList<OrderedDebt *> ranking() const;
    // Whether the plan lets the debt take extra money today: the first debt of its paying account
    // in the day's ranking that takes it all.
    bool allowOverpayment(const RunDebt &debt) const;

private:
    struct Slot
    {
        RunDebt *debt;
        DebtOrdering::Keys keys; // as placed
        bool placed = false;
        bool moved = true;
    };
    // Index order of the slots by their keys, ties by stored order: a stable sort's order.
    struct Before
    {
        const RunDebtOrder *order;
        bool operator()(size_t a, size_t b) const;
    };

    void place(size_t slot);
    // Those that came to owe today, in the plan's order.
    QList<OrderedDebt *> joined() const;

    std::vector<Slot> m_slots;
    std::set<size_t, Before> m_order{Before{this}};
    std::vector<std::set<size_t, Before>::iterator> m_places;
    std::vector<size_t> m_moved;
    std::optional<int> m_plan;
};
