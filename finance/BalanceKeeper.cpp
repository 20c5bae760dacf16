/*
 * Serves a balance either as a plain report value or from cached summaries, which are counted on
 * demand through the function pointers in m_kind. The recount function has to put its result into
 * the cache through store(), because the readers here only look it up or pass it on. From store()
 * the path leads to announce(), which tells the owner's observers and the row.
 */
#include "finance/BalanceKeeper.h"

#include "finance/ManagedEnvelopeObject.h"
#include "finance/MoneyProxy.h"
#include "foundation/DocumentServices.h"
#include "platform/CorvalenException.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/Predicate.h"

BalanceKeeper::BalanceKeeper(ManagedCorvalenObject &owner, const Owner &kind) : m_owner(owner), m_kind(kind)
{
}

BalanceKeeper::~BalanceKeeper()
{
    // The row was handed pointers to the owner and to this keeper, so it stops observing before
    // the keeper's members are destroyed.
    if (m_proxy)
        m_proxy->stopObserving();
}

bool BalanceKeeper::inReportMode() const
{
    // The context's own flag first: the registry behind inReportObjectContext() takes a
    // process-wide lock, and a run asks this at every balance read.
    const ObjectContext *objects = m_owner.context();
    return (objects && objects->isReportContext()) || m_owner.inReportObjectContext();
}

// ---- balance modes ----

Decimal BalanceKeeper::balance()
{
    if (inReportMode())
        return m_reportBalance;
    return auditedBalance().value_or(Decimal());
}

void BalanceKeeper::setBalance(const Decimal &balance)
{
    if (!inReportMode())
        throw CorvalenException(ManagedEnvelopeObject::SetBalanceOutsideReportReason);
    m_reportBalance = balance;
}

std::optional<Decimal> BalanceKeeper::auditedBalance()
{
    // The cache is read again after the refresh instead of using a returned summary. If the count
    // stored nothing, the entry is still null and the next call counts again.
    if (!m_cache.unfiltered())
        refresh();
    if (const SharedBalanceSummary summary = m_cache.unfiltered())
        return summary->balance;
    return std::nullopt;
}

// ---- the kept summaries ----

SharedBalanceSummary BalanceKeeper::filtered()
{
    DocumentServices *owner = m_owner.document();
    if (!owner)
        return unfiltered();
    // The predicate is a local, so the recount function may use the pointer only during the call.
    const Predicate filter = owner->currentTransactionsPredicate();
    if (SharedBalanceSummary summary = m_cache.entry(&filter))
        return summary;
    return m_kind.recount(m_owner, &filter);
}

SharedBalanceSummary BalanceKeeper::unfiltered()
{
    if (SharedBalanceSummary summary = m_cache.unfiltered())
        return summary;
    return m_kind.recount(m_owner, nullptr);
}

SharedBalanceSummary BalanceKeeper::refreshUnfiltered()
{
    return m_kind.recount(m_owner, nullptr);
}

SharedBalanceSummary BalanceKeeper::refreshFiltered()
{
    DocumentServices *owner = m_owner.document();
    if (!owner)
        return nullptr;
    const Predicate filter = owner->currentTransactionsPredicate();
    return m_kind.recount(m_owner, &filter);
}

const BalanceCache &BalanceKeeper::refresh()
{
    refreshUnfiltered();
    // A report copy whose owner chose UnfilteredOnly skips this count, and its filtered entry
    // keeps what it held.
    if (m_kind.reportRefresh == ReportRefresh::BothEntries || !inReportMode())
        refreshFiltered();
    return m_cache;
}

void BalanceKeeper::recalculate()
{
    if (m_canRecalculate)
        refresh();
}

std::optional<Decimal> BalanceKeeper::unfilteredBalance() const
{
    if (const BalanceSummary *entry = m_cache.unfiltered().get())
        return entry->balance;
    return std::nullopt;
}

void BalanceKeeper::announce(const Predicate *filter, const BalanceSummary &summary,
                             const std::optional<Decimal> &previous)
{
    // A filtered count leaves the audited balance alone, so it raises no balance keys. An
    // unfiltered recount from 50 to 50 is quiet too, while a first count with no previous value
    // notifies even at 0.
    if (!filter && (!previous || *previous != summary.balance))
        m_owner.updateValueForKeys({AuditedBalanceKey, AdjustingBalanceKey});
    if (MoneyProxy *row = proxy())
        row->balanceKeysChanged(filter != nullptr);
}

MoneyProxy *BalanceKeeper::proxy()
{
    if (inReportMode())
        return nullptr;
    if (!m_proxy) {
        m_proxy = m_kind.makeProxy();
        m_proxy->setProxiedObject(&m_owner, this);
    }
    return m_proxy.get();
}
