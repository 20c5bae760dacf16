#pragma once

#include "finance/BalanceLedger.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <functional>
#include <optional>

class ManagedObject;
class ManagedTransactionObject;

// The transactions one envelope counts for one cache entry (no filter, or one ledger filter), and
// the summary they make. The envelope marks the transactions it hears change; bringing the ledger
// up to date recounts those alone, so one edit costs what it changed, not the size of the ledger.
class EnvelopeLedger
{
public:
    using Members = std::function<QList<ManagedTransactionObject *>()>;
    // A transaction's counted change here, or nullopt when it does not count.
    using Count = std::function<std::optional<BalanceLedger::Change>(ManagedTransactionObject *)>;

    bool isBuilt() const { return m_built; }
    void markChanged(ManagedTransactionObject *transaction);
    // The object is about to be freed: nothing may point at it afterwards.
    void forget(const ManagedObject *object);
    // Counted again from scratch at the next update.
    void invalidate();

    // Brings the ledger up to date and answers its summary: `members` lists every transaction
    // that may count (asked only when the ledger is rebuilt), `count` judges one. The summary is
    // changed in place unless someone holds it besides the ledger and `otherHolders` known ones.
    SharedBalanceSummary update(const Members &members, const Count &count, long otherHolders);

    const BalanceLedger &balances() const { return m_balances; }
    BalanceLedger &balances() { return m_balances; }

private:
    BalanceLedger m_balances;
    QHash<ManagedTransactionObject *, BalanceLedger::Change> m_counted;
    QSet<ManagedTransactionObject *> m_changed;
    bool m_built = false;
};
