/*
 * Keeps one balance summary in step with a set of transactions by remembering the exact change
 * each of them contributed. Marks gather between updates; the next update either counts every
 * member again or swaps the old contribution of each marked transaction for its new one.
 */
#include "finance/EnvelopeLedger.h"

#include "finance/ManagedTransactionObject.h"

void EnvelopeLedger::markChanged(ManagedTransactionObject *transaction)
{
    // An unbuilt ledger needs no marks, since its next update counts every member anyway.
    if (m_built)
        m_changed.insert(transaction);
}

void EnvelopeLedger::forget(const ManagedObject *object)
{
    // The cast pointer serves only as a lookup key; nothing is read through it.
    auto *transaction = static_cast<ManagedTransactionObject *>(const_cast<ManagedObject *>(object));
    if (m_changed.contains(transaction) || m_counted.contains(transaction))
        invalidate();
}

void EnvelopeLedger::invalidate()
{
    m_built = false;
    m_counted.clear();
    m_changed.clear();
}

namespace {
// Each change moves the running balance of every later day; past this many at once (a batch made
// while the envelope was frozen, an import) counting the ledger again is cheaper.
constexpr qsizetype RecountAbove = 100;
} // namespace

SharedBalanceSummary EnvelopeLedger::update(const Members &members, const Count &count, long otherHolders)
{
    // With 100 marks the changes are still applied one by one; with 101 the ledger is rebuilt.
    if (m_changed.size() > RecountAbove)
        m_built = false;
    if (!m_built) {
        m_counted.clear();
        m_changed.clear();
        std::vector<BalanceLedger::Change> changes;
        for (ManagedTransactionObject *transaction : members()) {
            if (const std::optional<BalanceLedger::Change> change = count(transaction)) {
                m_counted.insert(transaction, *change);
                changes.push_back(*change);
            }
        }
        m_balances.rebuild(std::move(changes));
        m_built = true;
        return m_balances.summary();
    }
    if (m_changed.isEmpty())
        return m_balances.summary();
    m_balances.prepareForChanges(otherHolders);
    for (ManagedTransactionObject *transaction : std::as_const(m_changed)) {
        // Takes out the change as it was counted, not as the transaction reads now: an amount
        // edited from 20 to 30 removes 20, then adds 30. A transaction that no longer counts is
        // only removed.
        if (const auto counted = m_counted.constFind(transaction); counted != m_counted.cend()) {
            m_balances.remove(*counted);
            m_counted.erase(counted);
        }
        if (const std::optional<BalanceLedger::Change> change = count(transaction)) {
            m_balances.add(*change);
            m_counted.insert(transaction, *change);
        }
    }
    m_changed.clear();
    return m_balances.summary();
}
