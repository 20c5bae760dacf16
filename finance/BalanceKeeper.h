#pragma once

#include "finance/BalanceCache.h"
#include "foundation/ManagedCorvalenObject.h"
#include "platform/Decimal.h"

#include <memory>
#include <optional>

class MoneyProxy;
class Predicate;

// The balance of an envelope or a payment source in its two modes, and the outline row that
// shows it. In the document the balance is the ledger's: summaries the owner counts, kept here,
// one without a filter and one per ledger filter. In a report copy it is a plain value the
// simulation moves, and there is no row.
class BalanceKeeper
{
public:
    // What differs between the owners: how one entry is counted and stored (no filter when null;
    // null when the owner cannot count it now), which row stands for the owner, and whether a full
    // refresh in a report copy counts the document's filter too.
    enum class ReportRefresh { UnfilteredOnly, BothEntries };
    struct Owner
    {
        SharedBalanceSummary (*recount)(ManagedCorvalenObject &owner, const Predicate *filter);
        std::unique_ptr<MoneyProxy> (*makeProxy)();
        ReportRefresh reportRefresh;
    };

    static inline const QString AuditedBalanceKey = QStringLiteral("auditedBalance");
    static inline const QString AdjustingBalanceKey = QStringLiteral("adjustingBalance");
    static inline const QString CachedBalanceInfoKey = QStringLiteral("cachedBalanceInfo");

    BalanceKeeper(ManagedCorvalenObject &owner, const Owner &kind);
    ~BalanceKeeper();
    BalanceKeeper(const BalanceKeeper &) = delete;
    BalanceKeeper &operator=(const BalanceKeeper &) = delete;

    // In a report context: a scratch copy the simulation runs in.
    bool inReportMode() const;

    // ---- balance modes ----
    // The report value in a report copy, else the audited balance (0 while none can be made).
    Decimal balance();
    // Report copies only; a CorvalenException anywhere else.
    void setBalance(const Decimal &balance);
    Decimal reportBalance() const { return m_reportBalance; }
    void setReportBalance(const Decimal &balance) { m_reportBalance = balance; }
    // The unfiltered summary's balance, refreshed when missing; nullopt when none can be made.
    std::optional<Decimal> auditedBalance();

    // ---- the kept summaries ----
    const BalanceCache &cache() const { return m_cache; }
    // The kept entry, counted when missing; the filtered one is the document's current ledger
    // filter, the unfiltered one when there is no document.
    SharedBalanceSummary filtered();
    SharedBalanceSummary unfiltered();
    SharedBalanceSummary refreshUnfiltered();
    // Null without a document.
    SharedBalanceSummary refreshFiltered();
    const BalanceCache &refresh();
    // A refresh, once the owner has woken and while nothing holds recounting off.
    void recalculate();
    bool canRecalculate() const { return m_canRecalculate; }
    void setCanRecalculate(bool can) { m_canRecalculate = can; }

    // The unfiltered balance, read before a count: a kept ledger changes its summary in place.
    std::optional<Decimal> unfilteredBalance() const;
    // Stores a counted entry and tells the owner's observers: the cache key around the store
    // (`noted` records what the owner keeps beside the entry, inside the notice), the balance keys
    // when the unfiltered balance moved from `previous`, and the row.
    template <class Noted>
    void store(const Predicate *filter, const SharedBalanceSummary &summary,
               const std::optional<Decimal> &previous, Noted &&noted)
    {
        m_owner.willChangeValueForKey(CachedBalanceInfoKey);
        m_cache.store(filter, summary);
        noted();
        m_owner.didChangeValueForKey(CachedBalanceInfoKey);
        announce(filter, *summary, previous);
    }
    // Takes the unfiltered entry of the object a report copy was made from, without a notice.
    void adoptUnfiltered(const SharedBalanceSummary &summary) { m_cache.store(nullptr, summary); }

    // The owner's row: null in a report context; made on first request and kept for the
    // owner's life.
    MoneyProxy *proxy();

private:
    void announce(const Predicate *filter, const BalanceSummary &summary,
                  const std::optional<Decimal> &previous);

    ManagedCorvalenObject &m_owner;
    const Owner &m_kind;
    BalanceCache m_cache;
    Decimal m_reportBalance;
    std::unique_ptr<MoneyProxy> m_proxy;
    bool m_canRecalculate = false;
};
