#pragma once

#include "platform/Decimal.h"

#include <optional>

class ManagedBudgetObject;

// A budget as the incomes that fund it see it in a run: a capped budget (cap type 1) takes no
// more than the room below its maximum, which shrinks with each grant of the run.
class RunBudget
{
public:
    RunBudget(int capType, const std::optional<Decimal> &maximum, const Decimal &balance);
    static RunBudget fromStored(ManagedBudgetObject &budget);

    bool isCapped() const { return m_capType == 1; }
    // The room left; none for a budget without a cap, or before its account starts the run.
    std::optional<Decimal> room() const { return m_room; }
    // Each run starts with the room between the budget's balance and its maximum.
    void startRun();
    // What a grant may give of `asked`, and the room it uses.
    Decimal grant(const Decimal &asked);

private:
    int m_capType;
    std::optional<Decimal> m_maximum;
    Decimal m_balance;
    std::optional<Decimal> m_room;
};
