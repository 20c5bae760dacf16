#include "finance/ManagedEnvelopeObject.h"

#include "finance/EnvelopeLedgers.h"
#include "finance/EnvelopeProxy.h"
#include "finance/EnvelopeRemoval.h"
#include "finance/LedgerOrder.h"
#include "finance/ManagedPaymentSourceObject.h"
#include "finance/ManagedTransactionLineItemObject.h"
#include "finance/ManagedTransactionObject.h"
#include "foundation/ApplicationServices.h"
#include "foundation/DocumentServices.h"
#include "platform/AbstractMethodException.h"
#include "platform/Clock.h"
#include "platform/CorvalenException.h"
#include "platform/ThreadCache.h"
#include "platform/UndoManager.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/Predicate.h"

#include <QSet>
#include <algorithm>

namespace {

[[noreturn]] void abstractMethod(const char *reason)
{
    throw AbstractMethodException(QString::fromLatin1(reason));
}

// Holds re-entry off for the length of one recomputation, on every way out.
class RecalculationGuard
{
public:
    explicit RecalculationGuard(bool &flag) : m_flag(flag) { m_flag = true; }
    ~RecalculationGuard() { m_flag = false; }
    RecalculationGuard(const RecalculationGuard &) = delete;
    RecalculationGuard &operator=(const RecalculationGuard &) = delete;

private:
    bool &m_flag;
};

} // namespace

ManagedEnvelopeObject::ManagedEnvelopeObject() = default;

ManagedEnvelopeObject::~ManagedEnvelopeObject()
{
    if (m_proxy)
        m_proxy->stopObserving();
}

QList<ManagedObject *> ManagedEnvelopeObject::transactions() const
{
    return toMany(relationshipIndex(TransactionsKey)).toList();
}

QList<ManagedObject *> ManagedEnvelopeObject::recipientTransactions() const
{
    return toMany(relationshipIndex(RecipientTransactionsKey)).toList();
}

QList<ManagedObject *> ManagedEnvelopeObject::transactionLineItems() const
{
    return toMany(relationshipIndex(TransactionLineItemsKey)).toList();
}

QString ManagedEnvelopeObject::paymentSourceKey() const
{
    abstractMethod("ManagedEnvelopeObjects don't know how to find their paymentSource. Please subclass");
}

void ManagedEnvelopeObject::setPaymentSource(ManagedPaymentSourceObject *source)
{
    setToOne(entity()->relationshipIndex(paymentSourceKey()), source);
}

bool ManagedEnvelopeObject::inReportMode() const
{
    // The context's own flag first: the registry behind inReportObjectContext() takes a
    // process-wide lock, and a run asks this at every balance read.
    return (context() && context()->isReportContext()) || inReportObjectContext();
}

void ManagedEnvelopeObject::awakeFromInsert()
{
    ManagedCorvalenObject::awakeFromInsert();
    m_canRecalculateBalance = true;
    recalculateAuditedBalance();
}

void ManagedEnvelopeObject::awakeFromFetch()
{
    ManagedCorvalenObject::awakeFromFetch();
    m_canRecalculateBalance = true;
    if (m_copySource && takeSummaryFrom(*m_copySource))
        return;
    recalculateAuditedBalance();
}

void ManagedEnvelopeObject::awakeFromCopy(const ManagedObject &source)
{
    m_copySource = dynamic_cast<const ManagedEnvelopeObject *>(&source);
    awakeFromFetch();
    m_copySource = nullptr;
}

bool ManagedEnvelopeObject::takeSummaryFrom(const ManagedEnvelopeObject &source)
{
    // Only a summary that counted every change made since is the one this copy would count.
    const SharedBalanceSummary summary = source.m_cache.unfiltered();
    if (!summary || !countsEachTransaction() || !source.m_canRecalculateBalance ||
        source.m_isRecalculatingBalance || source.m_summaryMayBeStale)
        return false;
    m_cache.store(nullptr, summary);
    m_summaryMayBeStale = false;
    ++m_summaryVersion;
    return true;
}

EnvelopeProxy *ManagedEnvelopeObject::moneyProxy()
{
    if (inReportMode())
        return nullptr;
    if (!m_proxy) {
        m_proxy = std::make_unique<EnvelopeProxy>();
        m_proxy->setProxiedObject(this);
    }
    return m_proxy.get();
}

// ---- balances ----

Decimal ManagedEnvelopeObject::balance()
{
    if (inReportMode())
        return m_rocBalance;
    return auditedBalance().value_or(Decimal());
}

void ManagedEnvelopeObject::setBalance(const Decimal &balance)
{
    if (!inReportMode())
        throw CorvalenException(SetBalanceOutsideReportReason);
    m_rocBalance = balance;
}

std::optional<Decimal> ManagedEnvelopeObject::auditedBalance()
{
    if (!m_cache.unfiltered())
        updateReconciliationCache();
    if (const SharedBalanceSummary summary = m_cache.unfiltered())
        return summary->balance;
    return std::nullopt;
}

SharedBalanceSummary ManagedEnvelopeObject::auditedBalanceForTransactionsWithPaymentPlan(bool withPaymentPlan)
{
    return auditedBalanceForTransactions(withPaymentPlan ? allAssociatedTransactions()
                                                         : associatedTransactions());
}

void ManagedEnvelopeObject::recalculateAuditedBalance()
{
    if (m_canRecalculateBalance)
        updateReconciliationCache();
}

SharedBalanceSummary ManagedEnvelopeObject::updateUnfilteredReconciliationCache()
{
    return updateReconciliationCacheWithFilter(nullptr);
}

SharedBalanceSummary ManagedEnvelopeObject::updateFilteredReconciliationCache()
{
    DocumentServices *owner = document();
    if (!owner)
        return nullptr;
    const Predicate filter = owner->currentTransactionsPredicate();
    return updateReconciliationCacheWithFilter(&filter);
}

const BalanceCache &ManagedEnvelopeObject::updateReconciliationCache()
{
    updateUnfilteredReconciliationCache();
    if (!inReportMode())
        updateFilteredReconciliationCache();
    return m_cache;
}

SharedBalanceSummary ManagedEnvelopeObject::filteredCachedBalanceInfo()
{
    DocumentServices *owner = document();
    if (!owner)
        return unfilteredCachedBalanceInfo();
    const Predicate filter = owner->currentTransactionsPredicate();
    if (SharedBalanceSummary summary = m_cache.entry(&filter))
        return summary;
    return updateReconciliationCacheWithFilter(&filter);
}

SharedBalanceSummary ManagedEnvelopeObject::unfilteredCachedBalanceInfo()
{
    if (SharedBalanceSummary summary = m_cache.unfiltered())
        return summary;
    return updateReconciliationCacheWithFilter(nullptr);
}

QList<ManagedTransactionObject *> ManagedEnvelopeObject::transactionsForFilter(const Predicate *filter) const
{
    QList<ManagedTransactionObject *> chosen = associatedTransactions();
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
        RecalculationGuard guard(m_isRecalculatingBalance);
        // A kept ledger changes its summary in place, so the old balance is read first.
        std::optional<Decimal> previous;
        if (const BalanceSummary *entry = m_cache.unfiltered().get())
            previous = entry->balance;
        summary = summaryFor(filter);
        if (!summary)
            return nullptr;
        willChangeValueForKey(CachedBalanceInfoKey);
        m_cache.store(filter, summary);
        if (!filter) {
            m_summaryMayBeStale = false;
            ++m_summaryVersion;
        }
        didChangeValueForKey(CachedBalanceInfoKey);
        if (!filter && (!previous || *previous != summary->balance))
            updateValueForKeys({AuditedBalanceKey, AdjustingBalanceKey});
        if (EnvelopeProxy *proxy = moneyProxy())
            proxy->balanceKeysChanged(filter != nullptr);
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
    const long cached = m_cache.entry(filter).get() == ledger.balances().current() ? 1 : 0;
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

SharedBalanceSummary
ManagedEnvelopeObject::auditedBalanceForTransactions(const QList<ManagedTransactionObject *> &)
{
    abstractMethod(
        "ManagedEnvelopeObjects don't know how to get auditedBalanceForTransactions. Please subclass");
}

QList<ManagedTransactionObject *>
ManagedEnvelopeObject::inLedgerOrder(const QList<ManagedTransactionObject *> &transactions)
{
    QList<ManagedTransactionObject *> sorted = transactions;
    LedgerOrder::sort(sorted);
    return sorted;
}

// ---- adjustments ----

void ManagedEnvelopeObject::setBalanceFromProxy(const std::optional<Decimal> &balance)
{
    setBalanceFromProxy(balance, Clock::today(), ManualAdjustmentName);
}

void ManagedEnvelopeObject::setBalanceFromProxy(const std::optional<Decimal> &balance, const QDate &date,
                                                const QString &name)
{
    setBalanceFromProxy(balance, date, name, 0);
}

void ManagedEnvelopeObject::setBalanceFromProxy(const std::optional<Decimal> &, const QDate &,
                                                const QString &, int)
{
    abstractMethod(
        "ManagedEnvelopeObjects don't know how to setAdjustingBalance:onDate:withName:. Please subclass");
}

bool ManagedEnvelopeObject::canSetBalance() const
{
    const ManagedPaymentSourceObject *source = paymentSource();
    return !isArchivedObject() && !(source && source->isArchivedObject());
}

// ---- questions ----

bool ManagedEnvelopeObject::isPrimary() const
{
    const ManagedPaymentSourceObject *source = paymentSource();
    return source && source->primaryEnvelopeReportingDamage() == this;
}

bool ManagedEnvelopeObject::canDeltaFunds(const Decimal &change, Error *error)
{
    std::optional<Decimal> ignored;
    return canDeltaFunds(change, error, &ignored);
}

bool ManagedEnvelopeObject::canDeltaFunds(const Decimal &, Error *, std::optional<Decimal> *)
{
    return true;
}

bool ManagedEnvelopeObject::applyTransaction(ManagedTransactionObject *transaction)
{
    if (transaction)
        transaction->dropAllTransactionLineItems();
    return true;
}

bool ManagedEnvelopeObject::canRemove() const
{
    abstractMethod("ManagedEnvelopeObjects don't know how to canRemove. Please subclass");
}

bool ManagedEnvelopeObject::validTransactionType(TransactionType) const
{
    abstractMethod(
        "ManagedEnvelopeObjecs don't know how to find their validTransactionTypes. Please subclass");
}

TransactionType ManagedEnvelopeObject::defaultTransactionType() const
{
    abstractMethod(
        "ManagedEnvelopeObjecs don't know how to find their defaultTransactionType. Please subclass");
}

QString ManagedEnvelopeObject::combinedName() const
{
    abstractMethod("ManagedEnvelopeObjecs don't know how to find their combinedName. Please subclass");
}

QString ManagedEnvelopeObject::longName() const
{
    abstractMethod("ManagedEnvelopeObjecs don't know how to find their longName. Please subclass");
}

QString ManagedEnvelopeObject::fullName() const
{
    const ManagedPaymentSourceObject *source = paymentSource();
    return QStringLiteral("%1 / %2").arg(source ? source->name() : QString(), name());
}

QString ManagedEnvelopeObject::qifString() const
{
    const ManagedPaymentSourceObject *source = paymentSource();
    return QStringLiteral("!Type:Cat\nN%1/%2\n^\n").arg(source ? source->name() : QString(), name());
}

const QList<SortDescriptor> &ManagedEnvelopeObject::combinedNameSortDescriptor()
{
    return ThreadCache::object<QList<SortDescriptor>>(
        QStringLiteral("ManagedEnvelopeObject"), QStringLiteral("combinedNameSortDescriptor"),
        [] { return QList<SortDescriptor>{SortDescriptor(CombinedNameKey, true)}; });
}

int ManagedEnvelopeObject::suggestOrder() const
{
    const ManagedPaymentSourceObject *owner = paymentSource();
    return owner ? nextOrderAmong(owner->envelopeObjects()) : 0;
}

// ---- the transactions that count ----

QList<ManagedTransactionObject *> ManagedEnvelopeObject::associatedTransactions() const
{
    QList<ManagedTransactionObject *> applied;
    for (ManagedObject *object : toMany(relationshipIndex(TransactionsKey))) {
        auto *t = static_cast<ManagedTransactionObject *>(object);
        if (!t->future() && !t->isDeleted())
            applied.append(t);
    }
    for (ManagedObject *object : toMany(relationshipIndex(RecipientTransactionsKey))) {
        auto *t = static_cast<ManagedTransactionObject *>(object);
        if (!t->future() && !t->isDeleted() && t->envelope() != this)
            applied.append(t);
    }
    // A split payment reaches the line items it pays only through its records.
    const OrderedObjectSet &records = toMany(relationshipIndex(TransactionLineItemsKey));
    if (records.isEmpty())
        return applied;
    QSet<ManagedTransactionObject *> seen(applied.cbegin(), applied.cend());
    for (ManagedObject *object : records) {
        auto *record = static_cast<ManagedTransactionLineItemObject *>(object);
        ManagedTransactionObject *t = record->transaction();
        if (t && !t->future() && !t->isDeleted() && !record->isDeleted() && t->envelope() != this &&
            t->destinationEnvelope() != this && !seen.contains(t)) {
            seen.insert(t);
            applied.append(t);
        }
    }
    return applied;
}

QList<ManagedTransactionObject *> ManagedEnvelopeObject::allAssociatedTransactions() const
{
    QList<ManagedTransactionObject *> all;
    for (ManagedObject *object : toMany(relationshipIndex(TransactionsKey)))
        if (!object->isDeleted())
            all.append(static_cast<ManagedTransactionObject *>(object));
    for (ManagedObject *object : toMany(relationshipIndex(RecipientTransactionsKey))) {
        auto *t = static_cast<ManagedTransactionObject *>(object);
        if (!t->isDeleted() && t->envelope() != this)
            all.append(t);
    }
    return all;
}

void ManagedEnvelopeObject::announceAssociatedTransactions()
{
    updateValueForKey(AssociatedTransactionsKey);
    if (ManagedPaymentSourceObject *source = paymentSource())
        source->updateValueForKey(AssociatedTransactionsKey);
}

void ManagedEnvelopeObject::addToAssociatedTransactions(ManagedTransactionObject *transaction)
{
    if (!transaction || transaction->future())
        return;
    announceAssociatedTransactions();
    if (!inReportMode() && !transaction->amount().isZero())
        recalculateAuditedBalance();
}

void ManagedEnvelopeObject::removeFromAssociatedTransactions(ManagedTransactionObject *transaction)
{
    if (!transaction)
        return;
    announceAssociatedTransactions();
    // Un-applying marks the transaction planned before it leaves, so its amount must still go.
    if (!inReportMode() && !transaction->amount().isZero())
        recalculateAuditedBalance();
}

void ManagedEnvelopeObject::registerBalanceRefreshForUndo()
{
    registerRefreshAction();
}

void ManagedEnvelopeObject::registerRefreshAction()
{
    ObjectContext *objects = context();
    if (!objects || !objects->undoManager() || !objects->isUndoRegistrationEnabled())
        return;
    objects->undoManager()->registerUndo([this] {
        registerRefreshAction();
        recalculateAuditedBalance();
    });
}

namespace {
// Brackets one relationship change so that its undo and redo both end with a fresh balance:
// undo runs actions newest first, so a refresh on each side of the change covers both ways.
template <class Change> void withBalanceRefresh(ManagedEnvelopeObject &envelope, Change &&change)
{
    UndoManager *undo = envelope.context() ? envelope.context()->undoManager() : nullptr;
    if (undo)
        undo->beginUndoGrouping();
    envelope.registerBalanceRefreshForUndo();
    change();
    envelope.registerBalanceRefreshForUndo();
    if (undo)
        undo->endUndoGrouping();
}
} // namespace

void ManagedEnvelopeObject::addTransactionsObject(ManagedTransactionObject *transaction)
{
    if (!transaction)
        return;
    withBalanceRefresh(*this, [&] {
        addObjectToMany(relationshipIndex(TransactionsKey), transaction);
        addToAssociatedTransactions(transaction);
    });
}

void ManagedEnvelopeObject::removeTransactionsObject(ManagedTransactionObject *transaction)
{
    if (!transaction)
        return;
    withBalanceRefresh(*this, [&] {
        removeObjectFromMany(relationshipIndex(TransactionsKey), transaction);
        removeFromAssociatedTransactions(transaction);
    });
}

void ManagedEnvelopeObject::addRecipientTransactionsObject(ManagedTransactionObject *transaction)
{
    if (!transaction)
        return;
    withBalanceRefresh(*this, [&] {
        addObjectToMany(relationshipIndex(RecipientTransactionsKey), transaction);
        addToAssociatedTransactions(transaction);
    });
}

void ManagedEnvelopeObject::removeRecipientTransactionsObject(ManagedTransactionObject *transaction)
{
    if (!transaction)
        return;
    withBalanceRefresh(*this, [&] {
        removeObjectFromMany(relationshipIndex(RecipientTransactionsKey), transaction);
        removeFromAssociatedTransactions(transaction);
    });
}

void ManagedEnvelopeObject::addTransactionLineItemsObject(ManagedObject *item)
{
    if (!item)
        return;
    withBalanceRefresh(*this, [&] {
        addObjectToMany(relationshipIndex(TransactionLineItemsKey), item);
        if (auto *t = dynamic_cast<ManagedTransactionObject *>(
                item->value(QStringLiteral("transaction")).value<ManagedObject *>()))
            addToAssociatedTransactions(t);
    });
}

void ManagedEnvelopeObject::removeTransactionLineItemsObject(ManagedObject *item)
{
    if (!item)
        return;
    if (context())
        context()->processPendingChanges();
    withBalanceRefresh(*this, [&] {
        removeObjectFromMany(relationshipIndex(TransactionLineItemsKey), item);
        auto *t = dynamic_cast<ManagedTransactionObject *>(
            item->value(QStringLiteral("transaction")).value<ManagedObject *>());
        if (t && t->destinationEnvelope() != this)
            removeFromAssociatedTransactions(t);
    });
}

bool ManagedEnvelopeObject::cleanupBeforeDelete()
{
    return EnvelopeRemoval::carryTransactionsToPrimary(*this);
}

// ---- keyed access ----

QVariant ManagedEnvelopeObject::value(const QString &key) const
{
    ManagedEnvelopeObject *self = mutableSelf();
    if (key == PaymentSourceKey)
        return QVariant::fromValue(static_cast<ManagedObject *>(paymentSource()));
    if (key == CachedBalanceInfoKey)
        return m_cache.asVariantMap();
    // A budget also stores a "balance" from earlier versions; the key answers the live one.
    if (key == AdjustingBalanceKey || key == QLatin1String("balance"))
        return QVariant::fromValue(self->adjustingBalance());
    if (key == AuditedBalanceKey) {
        const std::optional<Decimal> audited = self->auditedBalance();
        return audited ? QVariant::fromValue(*audited) : QVariant();
    }
    if (key == CanRemoveKey)
        return canRemove();
    if (key == CombinedNameKey)
        return combinedName();
    if (key == AssociatedTransactionsKey) {
        QVariantList list;
        for (ManagedTransactionObject *t : associatedTransactions())
            list.append(QVariant::fromValue(static_cast<ManagedObject *>(t)));
        return list;
    }
    return ManagedCorvalenObject::value(key);
}

void ManagedEnvelopeObject::setValue(const QVariant &value, const QString &key)
{
    if (key == AdjustingBalanceKey) {
        setBalanceFromProxy(value.isValid() ? std::optional<Decimal>(value.value<Decimal>()) : std::nullopt);
        return;
    }
    ManagedCorvalenObject::setValue(value, key);
}

QVariant ManagedEnvelopeObject::observedValueForKeyPath(const QString &keyPath) const
{
    if (keyPath == AssociatedTransactionsKey || keyPath == CachedBalanceInfoKey)
        return {};
    return ManagedCorvalenObject::observedValueForKeyPath(keyPath);
}
