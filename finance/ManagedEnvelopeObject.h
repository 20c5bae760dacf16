#pragma once

#include "finance/BalanceKeeper.h"
#include "finance/BalanceLedger.h"
#include "finance/ClearedState.h"
#include "finance/TransactionType.h"
#include "foundation/ManagedCorvalenObject.h"

#include <QDate>
#include <memory>
#include <optional>

class EnvelopeLedger;
class EnvelopeLedgers;
class EnvelopeProxy;
class ManagedPaymentSourceObject;
class ManagedTransactionObject;
class Predicate;

// Money inside a payment source: a budget in a bank account, a line item in a debt. Ledger
// transactions are recorded in envelopes; each envelope keeps the balance summary of its applied
// transactions per ledger filter and tells its payment source, its proxy and the document when
// that changes.
//
// Balance modes: in the document's context `balance` is the ledger-computed `auditedBalance`;
// in a report context it is a plain value the simulation moves.
class ManagedEnvelopeObject : public ManagedCorvalenObject
{
public:
    static inline const PropertyKey TransactionsKey{"transactions"};
    static inline const PropertyKey RecipientTransactionsKey{"recipientTransactions"};
    static inline const PropertyKey TransactionLineItemsKey{"transactionLineItems"};
    static inline const QString PaymentSourceKey = QStringLiteral("paymentSource");
    static inline const QString &AuditedBalanceKey = BalanceKeeper::AuditedBalanceKey;
    static inline const QString &AdjustingBalanceKey = BalanceKeeper::AdjustingBalanceKey;
    static inline const QString &CachedBalanceInfoKey = BalanceKeeper::CachedBalanceInfoKey;
    static inline const QString AssociatedTransactionsKey = QStringLiteral("associatedTransactions");
    static inline const QString CanRemoveKey = QStringLiteral("canRemove");
    static inline const QString CombinedNameKey = QStringLiteral("combinedName");
    static inline const QString ManualAdjustmentName = QStringLiteral("Manual Adjustment");
    static inline const QString SetBalanceOutsideReportReason =
        QStringLiteral("Cannot setBalance outside of a ReportObjectContext.");

    ManagedEnvelopeObject();
    ~ManagedEnvelopeObject() override;

    QList<ManagedObject *> transactions() const;
    QList<ManagedObject *> recipientTransactions() const;
    QList<ManagedObject *> transactionLineItems() const;

    // A budget's account, a line item's debt.
    virtual ManagedPaymentSourceObject *paymentSource() const { return nullptr; }
    void setPaymentSource(ManagedPaymentSourceObject *source);
    // The relationship that holds the payment source: "account" or "debt".
    virtual QString paymentSourceKey() const;

    void awakeFromInsert() override;
    void awakeFromFetch() override;
    // A report copy takes the source's summary when it is known to be current.
    void awakeFromCopy(const ManagedObject &source) override;

    // Null in a report context; made on first request and kept for the envelope's life.
    EnvelopeProxy *moneyProxy();

    // ---- balances ----
    Decimal balance() { return m_balances.balance(); }
    void setBalance(const Decimal &balance) { m_balances.setBalance(balance); }
    // The unfiltered summary's balance; nullopt when no summary can be made.
    std::optional<Decimal> auditedBalance() { return m_balances.auditedBalance(); }
    Decimal adjustingBalance() { return balance(); }
    // The summary over every transaction, planned ones too when asked; never cached.
    SharedBalanceSummary auditedBalanceForTransactionsWithPaymentPlan(bool withPaymentPlan);
    void recalculateAuditedBalance() { m_balances.recalculate(); }
    SharedBalanceSummary updateUnfilteredReconciliationCache() { return m_balances.refreshUnfiltered(); }
    SharedBalanceSummary updateFilteredReconciliationCache() { return m_balances.refreshFiltered(); }
    // Outside report contexts, the filtered entry too.
    const BalanceCache &updateReconciliationCache() { return m_balances.refresh(); }
    static QString hashKeyForPredicate(const Predicate *filter)
    {
        return BalanceCache::hashKeyForPredicate(filter);
    }
    SharedBalanceSummary filteredCachedBalanceInfo() { return m_balances.filtered(); }
    SharedBalanceSummary unfilteredCachedBalanceInfo() { return m_balances.unfiltered(); }
    // Recomputes one entry (no filter when null). Null when the envelope is already recomputing
    // or its subclass cannot make a summary yet.
    SharedBalanceSummary updateReconciliationCacheWithFilter(const Predicate *filter, bool bubbleUp = true);
    // The summary over these transactions; each kind of envelope counts them its own way.
    virtual SharedBalanceSummary
    auditedBalanceForTransactions(const QList<ManagedTransactionObject *> &transactions);
    // Envelopes whose summary is the sum of one change per transaction keep it incrementally
    // (outside report contexts): they answer that change here.
    virtual bool countsEachTransaction() const { return false; }
    virtual std::optional<BalanceLedger::Change>
    ledgerChangeOf(const ManagedTransactionObject *transaction) const
    {
        return std::nullopt;
    }
    // The ledger kept for a cache entry, when it is built; the payment source replays its steps.
    EnvelopeLedger *keptLedger(const Predicate *filter);
    // Bumped at every store of the unfiltered entry.
    uint64_t summaryVersion() const { return m_summaryVersion; }
    // Whether the unfiltered entry may lag behind a change it has not been recomputed for.
    bool summaryMayBeStale() const { return m_summaryMayBeStale; }

    // ---- adjustments ----
    void setBalanceFromProxy(const std::optional<Decimal> &balance);
    void setBalanceFromProxy(const std::optional<Decimal> &balance, const QDate &date, const QString &name);
    virtual void setBalanceFromProxy(const std::optional<Decimal> &balance, const QDate &date,
                                     const QString &name, ClearedState cleared);
    virtual bool canSetBalance() const;

    // ---- questions the ledger asks ----
    bool isPrimary() const;
    bool canDeltaFunds(const Decimal &change, Error *error);
    virtual bool canDeltaFunds(const Decimal &change, Error *error, std::optional<Decimal> *correction);
    virtual bool applyTransaction(ManagedTransactionObject *transaction);
    virtual bool canAdd() const { return true; }
    virtual bool canRemove() const;
    virtual bool ofBankAccount() const { return false; }
    virtual bool canHaveTransactions() const { return true; }
    virtual bool validTransactionType(TransactionType type) const;
    virtual TransactionType defaultTransactionType() const;
    virtual bool shouldAllowDeposit() const { return true; }
    virtual bool shouldAllowWithdrawal() const { return true; }
    virtual bool canSetMaximum() const { return true; }
    virtual std::optional<Decimal> maximum() const { return std::nullopt; }
    virtual void setMaximum(const std::optional<Decimal> &maximum) {}
    virtual int capType() const { return 0; }
    virtual void setCapType(int capType) {}

    // ---- names and records ----
    virtual QString combinedName() const;
    virtual QString longName() const;
    QString fullName() const;
    virtual QString targetName() const { return combinedName(); }
    QString qifString() const override;
    // One element, by combined name; built once per thread.
    static const QList<SortDescriptor> &combinedNameSortDescriptor();

    // Counted among the owner's envelopes, not the whole document's.
    int suggestOrder() const override;

    // ---- the transactions that count ----
    // Own and received transactions that are not planned, each once. Derived from the
    // relationships on every call, so it can never drift from them.
    virtual QList<ManagedTransactionObject *> associatedTransactions() const;
    QList<ManagedTransactionObject *> allAssociatedTransactions() const;
    void addToAssociatedTransactions(ManagedTransactionObject *transaction);
    void removeFromAssociatedTransactions(ManagedTransactionObject *transaction);
    void addTransactionsObject(ManagedTransactionObject *transaction);
    void removeTransactionsObject(ManagedTransactionObject *transaction);
    void addRecipientTransactionsObject(ManagedTransactionObject *transaction);
    void removeRecipientTransactionsObject(ManagedTransactionObject *transaction);
    void addTransactionLineItemsObject(ManagedObject *item);
    void removeTransactionLineItemsObject(ManagedObject *item);

    // Carries this envelope's transactions over to the primary envelope before it is deleted.
    bool cleanupBeforeDelete();

    // ---- transient state ----
    bool canRecalculateBalance() const { return m_balances.canRecalculate(); }
    void setCanRecalculateBalance(bool can) { m_balances.setCanRecalculate(can); }
    bool isRecalculatingBalance() const { return m_isRecalculatingBalance; }
    const BalanceCache &cachedBalanceInfo() const { return m_balances.cache(); }
    Decimal rocBalance() const { return m_balances.reportBalance(); }

    // Registers, in the open undo group, a recomputation of the balance that runs after the
    // group's other actions are undone or redone: the store's own undo of a relationship change
    // does not know about derived balances.
    void registerBalanceRefreshForUndo();

    // In a report context: a scratch copy the simulation runs in.
    bool inReportMode() const { return m_balances.inReportMode(); }

    // The keys answered here rather than stored: the payment source, the balances and summaries,
    // the transactions that count; setting the adjusting balance records an adjustment.
    static const KeyTable<ManagedEnvelopeObject> &keyTable();
    QVariant value(const QString &key) const override;
    void setValue(const QVariant &value, const QString &key) override;
    // Observers of the transaction set and of the cache only need the notice, not a copy.
    QVariant observedValueForKeyPath(const QString &keyPath) const override;

protected:
    // The transactions sorted into the ledger order; shared by the subclasses' summaries.
    static QList<ManagedTransactionObject *>
    inLedgerOrder(const QList<ManagedTransactionObject *> &transactions);
    // The transactions a summary for the filter is made of.
    QList<ManagedTransactionObject *> transactionsForFilter(const Predicate *filter) const;
    void announceAssociatedTransactions();
    void setRocBalance(const Decimal &balance) { m_balances.setReportBalance(balance); }
    void relatedObjectWillChange(ManagedObject *object, RelatedChange change, int attributeIndex) override;

private:
    void registerRefreshAction();
    ManagedEnvelopeObject *mutableSelf() const { return const_cast<ManagedEnvelopeObject *>(this); }
    // The summary for one cache entry: from the kept ledger when there is one, else counted anew.
    SharedBalanceSummary summaryFor(const Predicate *filter);
    bool keepsLedger(const Predicate *filter) const;
    bool takeSummaryFrom(const ManagedEnvelopeObject &source);

    BalanceKeeper m_balances;
    std::unique_ptr<EnvelopeLedgers> m_ledgers;
    const ManagedEnvelopeObject *m_copySource = nullptr; // while a report copy wakes
    uint64_t m_summaryVersion = 0;
    bool m_summaryMayBeStale = true;
    bool m_isRecalculatingBalance = false;
};
