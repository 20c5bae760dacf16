/*
 * Computes an envelope's balance summaries, one per filter, and passes each new one on. A refresh
 * picks the summary's source: an incrementally kept ledger where the envelope supports one,
 * otherwise a full count of the matching transactions. The result is stored in the balance keeper,
 * and only then is the payment source asked to refresh its own entry for the same filter. Changes
 * to related objects merely mark the unfiltered summary as possibly stale; the next store of that
 * entry clears the mark.
 */
#include "finance/ManagedEnvelopeObject.h"

#include "finance/EnvelopeLedgers.h"
#include "finance/LedgerOrder.h"
#include "finance/ManagedPaymentSourceObject.h"
#include "finance/ManagedTransactionObject.h"
#include "foundation/DocumentServices.h"
#include "platform/store/Predicate.h"

namespace {

// Holds re-entry off for the length of one recomputation, on every way out.
class RecalculationGuard
{
public:
    // The flag is set and cleared outright, not restored to an earlier value, so guards must not
    // be nested on one flag; the caller tests it first.
    explicit RecalculationGuard(bool &flag) : m_flag(flag) { m_flag = true; }
    ~RecalculationGuard() { m_flag = false; }
    RecalculationGuard(const RecalculationGuard &) = delete;
    RecalculationGuard &operator=(const RecalculationGuard &) = delete;

private:
    bool &m_flag;
};

} // namespace

// ---- balances ----

SharedBalanceSummary ManagedEnvelopeObject::auditedBalanceForTransactionsWithPaymentPlan(bool withPaymentPlan)
{
    return auditedBalanceForTransactions(withPaymentPlan ? allAssociatedTransactions()
                                                         : associatedTransactions());
}

QList<ManagedTransactionObject *> ManagedEnvelopeObject::transactionsForFilter(const Predicate *filter) const
{
    QList<ManagedTransactionObject *> chosen = associatedTransactions();
    // The list is a fresh one made for this call, so filtering it leaves the relationships alone.
    // A null filter keeps every applied transaction.
    if (filter)
        chosen.removeIf([filter](ManagedTransactionObject *t) { return !filter->evaluate(t); });
    return chosen;
}

SharedBalanceSummary ManagedEnvelopeObject::updateReconciliationCacheWithFilter(const Predicate *filter,
                                                                                bool /*bubbleUp*/)
{
    if (m_isRecalculatingBalance || isDeleted())
        return nullptr;
    SharedBalanceSummary summary;
    {
        // The guard also spans the payment source's refresh below, so a call that comes back into
        // this envelope from there gets null instead of recursing.
        RecalculationGuard guard(m_isRecalculatingBalance);
        // Read before the new summary is made, so that the store receives the balance from before
        // this refresh.
        const std::optional<Decimal> previous = m_balances.unfilteredBalance();
        summary = summaryFor(filter);
        // Without a summary nothing is stored, the version stays put and the payment source is not
        // refreshed.
        if (!summary)
            return nullptr;
        m_balances.store(filter, summary, previous, [this, filter] {
            if (!filter) {
                m_summaryMayBeStale = false;
                ++m_summaryVersion;
            }
        });
        if (!filter) {
            if (DocumentServices *owner = document())
                owner->setPaymentPlanMayBeDirty(true);
        }
        // The payment source sums every envelope's entry, so refreshing it once, now that this
        // entry is in place, is all that bubbling up could add; it happens with or without it.
        if (ManagedPaymentSourceObject *source = paymentSource())
            source->updateReconciliationCacheWithFilter(filter);
    }
    return summary;
}

bool ManagedEnvelopeObject::keepsLedger(const Predicate *filter) const
{
    // A filter that reads through a relationship (a creator's name) would need that object's
    // changes too; such searches are counted anew.
    return countsEachTransaction() && !inReportMode() && (!filter || !filter->readsRelatedObjects());
}

SharedBalanceSummary ManagedEnvelopeObject::summaryFor(const Predicate *filter)
{
    if (!keepsLedger(filter)) {
        // This count bypasses the ledger, so one built earlier for the same filter must not be
        // taken as current later.
        if (m_ledgers)
            if (EnvelopeLedger *stale = m_ledgers->find(BalanceCache::hashKeyForPredicate(filter)))
                stale->invalidate();
        return auditedBalanceForTransactions(transactionsForFilter(filter));
    }
    if (!m_ledgers)
        m_ledgers = std::make_unique<EnvelopeLedgers>();
    EnvelopeLedger &ledger = m_ledgers->ledgerFor(BalanceCache::hashKeyForPredicate(filter));
    // Payment sources replay the unfiltered and filtered steps of their envelopes.
    ledger.balances().setKeepsJournal(true);
    // Pointers are compared, not balances: two separate summaries that both say 100 still give 0.
    const long cached = cachedBalanceInfo().entry(filter).get() == ledger.balances().current() ? 1 : 0;
    return ledger.update([this, filter] { return transactionsForFilter(filter); },
                         [this, filter](ManagedTransactionObject *t) -> std::optional<BalanceLedger::Change> {
                             if (!EnvelopeLedgers::counts(*this, t, filter))
                                 return std::nullopt;
                             return ledgerChangeOf(t);
                         },
                         cached);
}

EnvelopeLedger *ManagedEnvelopeObject::keptLedger(const Predicate *filter)
{
    // A lookup only: it never creates or builds a ledger, so callers must expect null.
    if (!m_ledgers)
        return nullptr;
    EnvelopeLedger *ledger = m_ledgers->find(BalanceCache::hashKeyForPredicate(filter));
    return ledger && ledger->isBuilt() ? ledger : nullptr;
}

void ManagedEnvelopeObject::relatedObjectWillChange(ManagedObject *object, RelatedChange change,
                                                    int propertyIndex)
{
    if (EnvelopeLedgers::noteChange(*this, object, change, propertyIndex, m_ledgers.get()))
        m_summaryMayBeStale = true;
}

QList<ManagedTransactionObject *>
ManagedEnvelopeObject::inLedgerOrder(const QList<ManagedTransactionObject *> &transactions)
{
    QList<ManagedTransactionObject *> sorted = transactions;
    LedgerOrder::sort(sorted);
    return sorted;
}
