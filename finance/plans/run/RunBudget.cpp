/*
 * Caps what a run puts into a budget: startRun() works out the room and each grant() lowers it.
 * startRun() has to come before the first grant, or even a capped budget gives all that is asked.
 */
#include "finance/plans/run/RunBudget.h"

#include "finance/ManagedBudgetObject.h"

RunBudget::RunBudget(int capType, const std::optional<Decimal> &maximum, const Decimal &balance)
    : m_capType(capType), m_maximum(maximum), m_balance(balance)
{
}

RunBudget RunBudget::fromStored(ManagedBudgetObject &budget)
{
    return RunBudget(budget.capType(), budget.maximum(), budget.auditedBalance().value_or(Decimal()));
}

void RunBudget::startRun()
{
    m_room.reset();
    if (isCapped() && m_maximum)
        m_room = *m_maximum - m_balance;
}

Decimal RunBudget::grant(const Decimal &asked)
{
    // With a room of 30 and 50 asked, 30 is given and the room falls to 0, so a later request for
    // 10 gets 0.
    const Decimal give = m_room && *m_room < asked ? *m_room : asked;
    if (m_room)
        m_room = *m_room - give;
    return give;
}
