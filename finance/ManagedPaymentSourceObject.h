#pragma once

#include "finance/BalanceKeeper.h"
#include "foundation/ActionObject.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class EnvelopeSums;
class ManagedEnvelopeObject;
class ManagedExpenseObject;
class ManagedTransactionObject;
class PaymentSourceProxy;
class Predicate;

// What pays: bank accounts and debts. Both hold their money in envelopes and may pay expenses.
// A payment source never reads transactions for its ledger balance: it sums its envelopes'
// cached summaries, refreshed from below whenever an envelope refreshes one of its own.
class ManagedPaymentSourceObject : public ActionObject
{
public:
    static inline const PropertyKey ReconciliationDateKey{"reconciliationDate"};
    static inline const PropertyKey ExpensesKey{"expenses"};
    static inline const PropertyKey EnvelopesKey{"envelopes"};
    static inline const QString &AuditedBalanceKey = BalanceKeeper::AuditedBalanceKey;
    static inline const QString &AdjustingBalanceKey = BalanceKeeper::AdjustingBalanceKey;
    static inline const QString &CachedBalanceInfoKey = BalanceKeeper::CachedBalanceInfoKey;
    static inline const QString AssociatedTransactionsKey = QStringLiteral("associatedTransactions");

    // Which of an envelope's transaction sets a summary is made of.
    enum class TransactionSet { Applied, WithPaymentPlan };

    ManagedPaymentSourceObject();
    ~ManagedPaymentSourceObject() override;

    QDate reconciliationDate() const { return dateOf(ReconciliationDateKey); }
    void setReconciliationDate(const QDate &date) { setDate(ReconciliationDateKey, date); }
    QList<ManagedExpenseObject *> expenses() const;
    // Budgets of an account, line items of a debt.
    QList<ManagedObject *> envelopeObjects() const;
    QList<ManagedEnvelopeObject *> envelopeList() const;

    void awakeFromInsert() override;
    void awakeFromFetch() override;

    // ---- the balance cache ----
    SharedBalanceSummary updateUnfilteredReconciliationCache() { return m_balances.refreshUnfiltered(); }
    SharedBalanceSummary updateFilteredReconciliationCache() { return m_balances.refreshFiltered(); }
    // The filtered entry too, in report contexts as well.
    const BalanceCache &updateReconciliationCache() { return m_balances.refresh(); }
    static QString hashKeyForPredicate(const Predicate *filter)
    {
        return BalanceCache::hashKeyForPredicate(filter);
    }
    SharedBalanceSummary filteredCachedBalanceInfo() { return m_balances.filtered(); }
    SharedBalanceSummary unfilteredCachedBalanceInfo() { return m_balances.unfiltered(); }
    SharedBalanceSummary updateReconciliationCacheWithFilter(const Predicate *filter);
    void recalculateAuditedBalance() { m_balances.recalculate(); }
    std::optional<Decimal> auditedBalance() { return m_balances.auditedBalance(); }
    // The sum over the unarchived envelopes; null while one of them is frozen.
    SharedBalanceSummary auditedBalanceForTransactions()
    {
        return auditedBalanceForTransactionsWithFilter(nullptr);
    }
    SharedBalanceSummary auditedBalanceForTransactionsWithFilter(const Predicate *filter);
    SharedBalanceSummary auditedBalanceForTransactionsWithFilter(const Predicate *filter, TransactionSet set);
    SharedBalanceSummary auditedBalanceForTransactionsWithPaymentPlan(bool withPaymentPlan);

    ManagedPaymentSourceObject *paymentSource() { return this; }
    // Null in a report context; made on first request and kept for the object's life.
    PaymentSourceProxy *moneyProxy();

    // ---- balance modes ----
    virtual Decimal balance() { return m_balances.balance(); }
    virtual void setBalance(const Decimal &balance) { m_balances.setBalance(balance); }
    Decimal adjustingBalance() { return balance(); }
    // Adjusts the primary envelope by the difference; a missing value counts as 0.
    void setAdjustingBalance(const std::optional<Decimal> &balance);
    static bool validateAdjustingBalance(QVariant &value, Error *error);
    virtual bool canSetBalance() const { return !isArchivedObject(); }
    virtual bool canSetMaximum() const { return false; }
    virtual std::optional<Decimal> maximum() const { return std::nullopt; }

    // ---- what accounts and debts supply ----
    virtual bool isBankAccount() const;
    virtual void processPayment(const Decimal &amount, const QDate &date);
    virtual ManagedEnvelopeObject *primaryEnvelope() const;
    virtual ManagedEnvelopeObject *paymentEnvelope() const;
    // The primary envelope for the ledger's own operations: a damaged account (budgets but none
    // primary) is reported on the document's "Warning" sheet instead of stopping the operation.
    ManagedEnvelopeObject *primaryEnvelopeReportingDamage() const;

    // ---- transactions ----
    // Every transaction recorded in one of the envelopes, planned ones too, each once.
    QList<ManagedTransactionObject *> transactions() const;
    // The union of the envelopes' applied transactions; nullopt while the plan is refreshed.
    std::optional<QList<ManagedTransactionObject *>> associatedTransactions() const;
    std::optional<QList<ManagedTransactionObject *>> allAssociatedTransactions() const;
    QString longName() const { return name(); }
    // Makes the transactions shared with other payment sources one-sided before deletion.
    bool cleanupBeforeDelete();
    static const Predicate &clearedTransactionsPredicate();
    static const Predicate &unclearedTransactionsPredicate();

    // ---- transient state ----
    bool canRecalculateBalance() const { return m_balances.canRecalculate(); }
    void setCanRecalculateBalance(bool can) { m_balances.setCanRecalculate(can); }
    const BalanceCache &cachedBalanceInfo() const { return m_balances.cache(); }
    Decimal rocBalance() const { return m_balances.reportBalance(); }
    void setRocBalance(const Decimal &balance) { m_balances.setReportBalance(balance); }

    bool inReportMode() const { return m_balances.inReportMode(); }

    // The keys answered here rather than stored: the balances and summaries, the transactions
    // that count; setting the adjusting balance adjusts the primary envelope.
    static const KeyTable<ManagedPaymentSourceObject> &keyTable();
    QVariant value(const QString &key) const override;
    void setValue(const QVariant &value, const QString &key) override;
    // Observers of the transaction set and of the cache only need the notice, not a copy.
    QVariant observedValueForKeyPath(const QString &keyPath) const override;

protected:
    // A report copy takes the source's summary when it is known to be current.
    void awakeFromCopy(const ManagedObject &source) override;

private:
    std::optional<QList<ManagedTransactionObject *>> gather(bool withPaymentPlan) const;
    // The unarchived envelopes and the version of each one's unfiltered summary.
    std::vector<std::pair<const ManagedEnvelopeObject *, uint64_t>> envelopeVersions() const;
    bool takeSummaryFrom(const ManagedPaymentSourceObject &source);

    BalanceKeeper m_balances;
    std::unique_ptr<EnvelopeSums> m_sums;
    // What the unfiltered entry was summed from; a copy may take it while nothing changed since.
    std::vector<std::pair<const ManagedEnvelopeObject *, uint64_t>> m_summedFrom;
    const ManagedPaymentSourceObject *m_copySource = nullptr;
};
