/*
 * Sums the balance of a payment source from the summaries of its unarchived envelopes and gathers
 * their transactions. Balance requests go through m_balances, which is given
 * updateReconciliationCacheWithFilter as its hook; that method sums, stores the result and notes
 * the envelope versions behind the unfiltered sum. A copy compares those versions to decide
 * whether it can take the source's summary or must sum afresh. Which envelope is primary or
 * receives payments is left to subclasses, as the versions here throw.
 */
#include "finance/ManagedPaymentSourceObject.h"

#include "finance/EnvelopeSums.h"
#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedExpenseObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/PaymentSourceProxy.h"
#include "foundation/DocumentServices.h"
#include "platform/AbstractMethodException.h"
#include "platform/Clock.h"
#include "platform/DebtBudgetException.h"
#include "platform/ThreadCache.h"
#include "platform/UndoManager.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/Predicate.h"

#include <QSet>

namespace {
// Being noreturn lets the functions below that promise a result end with this call and no return
// statement.
[[noreturn]] void abstractMethod(const char *reason)
{
    throw AbstractMethodException(QString::fromLatin1(reason));
}

constexpr BalanceKeeper::Owner PaymentSourceBalances{
    [](ManagedCorvalenObject &self, const Predicate *filter) {
        // The cast holds because these hooks are handed over only by the constructor below,
        // together with a payment source.
        return static_cast<ManagedPaymentSourceObject &>(self).updateReconciliationCacheWithFilter(filter);
    },
    []() -> std::unique_ptr<MoneyProxy> { return std::make_unique<PaymentSourceProxy>(); },
    BalanceKeeper::ReportRefresh::BothEntries};
} // namespace

ManagedPaymentSourceObject::ManagedPaymentSourceObject() : m_balances(*this, PaymentSourceBalances) {}

// Defined here, where EnvelopeSums is a complete type; the header only declares it, and a
// unique_ptr needs the full type to delete it.
ManagedPaymentSourceObject::~ManagedPaymentSourceObject() = default;

QList<ManagedExpenseObject *> ManagedPaymentSourceObject::expenses() const
{
    return toManyOf<ManagedExpenseObject>(ExpensesKey);
}

QList<ManagedObject *> ManagedPaymentSourceObject::envelopeObjects() const
{
    // Deleted objects are still included here, whereas envelopeList drops them.
    return toMany(relationshipIndex(EnvelopesKey)).toList();
}

QList<ManagedEnvelopeObject *> ManagedPaymentSourceObject::envelopeList() const
{
    QList<ManagedEnvelopeObject *> list;
    for (ManagedObject *object : toMany(relationshipIndex(EnvelopesKey)))
        if (!object->isDeleted())
            list.append(static_cast<ManagedEnvelopeObject *>(object));
    return list;
}

void ManagedPaymentSourceObject::awakeFromInsert()
{
    ActionObject::awakeFromInsert();
    setCanRecalculateBalance(true);
    recalculateAuditedBalance();
}

void ManagedPaymentSourceObject::awakeFromFetch()
{
    ActionObject::awakeFromFetch();
    setCanRecalculateBalance(true);
    // An ordinary fetch has no copy source and goes straight to the recalculation; a copy gets
    // there only when the source's summary cannot be taken.
    if (m_copySource && takeSummaryFrom(*m_copySource))
        return;
    recalculateAuditedBalance();
}

void ManagedPaymentSourceObject::awakeFromCopy(const ManagedObject &source)
{
    // The pointer is set just for the length of awakeFromFetch, so no link to the source outlives
    // the copying. A source of another type gives null and leads to an ordinary recalculation.
    // Going through the virtual awakeFromFetch also runs a subclass's own steps.
    m_copySource = dynamic_cast<const ManagedPaymentSourceObject *>(&source);
    awakeFromFetch();
    m_copySource = nullptr;
}

std::vector<std::pair<const ManagedEnvelopeObject *, uint64_t>>
ManagedPaymentSourceObject::envelopeVersions() const
{
    std::vector<std::pair<const ManagedEnvelopeObject *, uint64_t>> versions;
    // Archived envelopes are skipped just as they are in the sum, so the list names the envelopes
    // that were summed, in the same order.
    for (ManagedEnvelopeObject *envelope : envelopeList())
        if (!envelope->isArchivedObject())
            versions.emplace_back(envelope, envelope->summaryVersion());
    return versions;
}

bool ManagedPaymentSourceObject::takeSummaryFrom(const ManagedPaymentSourceObject &source)
{
    // The source's sum counts only if no envelope has moved since and each was current then.
    const SharedBalanceSummary summary = source.cachedBalanceInfo().unfiltered();
    // The comparison covers address, version and order. If the sum was made from A at version 3
    // and B at version 5, then a change to B, an added envelope or an archived one makes the lists
    // differ and the copy sums for itself.
    if (!summary || source.m_summedFrom.empty() || source.m_summedFrom != source.envelopeVersions())
        return false;
    // Equal versions show that no summary has moved, not that each one is up to date, so an
    // envelope that may be stale, is frozen or is being recalculated also rules the summary out.
    for (const auto &[envelope, version] : source.m_summedFrom)
        if (envelope->summaryMayBeStale() || !envelope->canRecalculateBalance() ||
            envelope->isRecalculatingBalance())
            return false;
    m_balances.adoptUnfiltered(summary);
    return true;
}

// ---- the balance cache ----

SharedBalanceSummary ManagedPaymentSourceObject::updateReconciliationCacheWithFilter(const Predicate *filter)
{
    if (isDeleted())
        return nullptr;
    // A kept sum changes its summary in place, so the old balance is read first.
    const std::optional<Decimal> previous = m_balances.unfilteredBalance();
    // Null means that an envelope is frozen. Returning before the store leaves the earlier entry
    // in place.
    SharedBalanceSummary summary = auditedBalanceForTransactionsWithFilter(filter);
    if (!summary)
        return nullptr;
    // Versions are noted only for the unfiltered sum, because that is the one takeSummaryFrom
    // hands to a copy.
    m_balances.store(filter, summary, previous, [this, filter] {
        if (!filter)
            m_summedFrom = envelopeVersions();
    });
    return summary;
}

SharedBalanceSummary
ManagedPaymentSourceObject::auditedBalanceForTransactionsWithFilter(const Predicate *filter)
{
    return auditedBalanceForTransactionsWithFilter(filter, TransactionSet::Applied);
}

SharedBalanceSummary
ManagedPaymentSourceObject::auditedBalanceForTransactionsWithFilter(const Predicate *filter,
                                                                    TransactionSet set)
{
    QList<SharedBalanceSummary> parts;
    QList<ManagedEnvelopeObject *> counted;
    for (ManagedEnvelopeObject *envelope : envelopeList()) {
        // Skipped before the frozen test, so a frozen envelope that is archived does not hold up
        // the sum.
        if (envelope->isArchivedObject())
            continue;
        // One frozen envelope gives up the whole sum, since a total without it would pass for the
        // full balance.
        if (!envelope->canRecalculateBalance())
            return nullptr;
        // Summaries with the payment plan are asked of each envelope directly. They bypass both
        // the cached entries and the filter, and leave counted empty because m_sums is not used
        // for them.
        if (set == TransactionSet::WithPaymentPlan) {
            parts.append(envelope->auditedBalanceForTransactionsWithPaymentPlan(true));
            continue;
        }
        // An entry the envelope already holds is used as it is; only a missing one makes the
        // envelope do the work.
        SharedBalanceSummary part = envelope->cachedBalanceInfo().entry(filter);
        if (!part)
            part = envelope->updateReconciliationCacheWithFilter(filter, false);
        // Both lists grow together, so the same index in parts and counted refers to the same
        // envelope.
        parts.append(part);
        counted.append(envelope);
    }
    // Only applied sums outside report mode use the kept EnvelopeSums, which is made on first
    // need. The others are combined from scratch below.
    if (set == TransactionSet::Applied && !inReportMode()) {
        if (!m_sums)
            m_sums = std::make_unique<EnvelopeSums>();
        // Only the address: holding the entry here would make the sum copy it before changing it.
        const BalanceSummary *held = cachedBalanceInfo().entry(filter).get();
        return m_sums->sum(filter, counted, parts, held);
    }
    // These pointers only borrow; parts must stay alive until combine has returned.
    QList<const BalanceSummary *> raw;
    for (const SharedBalanceSummary &part : parts)
        raw.append(part.get());
    return std::make_shared<const BalanceSummary>(BalanceSummary::combine(raw));
}

SharedBalanceSummary
ManagedPaymentSourceObject::auditedBalanceForTransactionsWithPaymentPlan(bool withPaymentPlan)
{
    return auditedBalanceForTransactionsWithFilter(nullptr, withPaymentPlan ? TransactionSet::WithPaymentPlan
                                                                            : TransactionSet::Applied);
}

PaymentSourceProxy *ManagedPaymentSourceObject::moneyProxy()
{
    // The cast relies on the factory in PaymentSourceBalances, which makes a PaymentSourceProxy. A
    // null proxy stays null.
    return static_cast<PaymentSourceProxy *>(m_balances.proxy());
}

// ---- balance modes ----

void ManagedPaymentSourceObject::setAdjustingBalance(const std::optional<Decimal> &value)
{
    // Null means that there is no primary envelope to carry the difference, so the balance is left
    // alone.
    ManagedEnvelopeObject *primary = primaryEnvelopeReportingDamage();
    if (!primary)
        return;
    // The whole difference lands on the primary envelope. With a balance of 500, of which 120 is
    // in the primary, asking for 450 gives a difference of -50 and sets the primary to 70; the
    // other envelopes keep their amounts.
    const Decimal difference = value.value_or(Decimal()) - balance();
    primary->setBalanceFromProxy(primary->balance() + difference);
}

bool ManagedPaymentSourceObject::validateAdjustingBalance(QVariant &value, Error *)
{
    // Nothing is refused here; the check only turns a missing value into 0 in the caller's
    // variant.
    if (!value.isValid())
        value = QVariant::fromValue(Decimal());
    return true;
}

// ---- what accounts and debts supply ----

bool ManagedPaymentSourceObject::isBankAccount() const
{
    abstractMethod("ManagedPaymentSourceObjects do not know if isBankAccount. Please subclass");
}

void ManagedPaymentSourceObject::processPayment(const Decimal &, const QDate &)
{
    abstractMethod("ManagedPaymentSourceObjects cannot process payments. Please subclass");
}

ManagedEnvelopeObject *ManagedPaymentSourceObject::primaryEnvelope() const
{
    abstractMethod(
        "ManagedPaymentSourceObjects don't know how to find their primaryEnvelope. Please subclass");
}

ManagedEnvelopeObject *ManagedPaymentSourceObject::paymentEnvelope() const
{
    abstractMethod(
        "ManagedPaymentSourceObjects don't know how to find their paymentEnvelope. Please subclass");
}

ManagedEnvelopeObject *ManagedPaymentSourceObject::primaryEnvelopeReportingDamage() const
{
    // Only DebtBudgetException and types derived from it become a warning; other exceptions pass
    // through. Without a document no sheet is shown and the null result is the only sign, so
    // callers must test for it.
    try {
        return primaryEnvelope();
    } catch (const DebtBudgetException &damage) {
        if (DocumentServices *owner = document())
            owner->displaySheetWith(QStringLiteral("Warning"), damage.reason());
        return nullptr;
    }
}

// ---- transactions ----

QList<ManagedTransactionObject *> ManagedPaymentSourceObject::transactions() const
{
    QList<ManagedTransactionObject *> all;
    // Two envelopes of the same source can list the same transaction. The set drops the repeat
    // while the list keeps the order of first appearance.
    QSet<ManagedTransactionObject *> seen;
    for (ManagedEnvelopeObject *envelope : envelopeList())
        for (ManagedObject *object : envelope->transactions()) {
            auto *t = static_cast<ManagedTransactionObject *>(object);
            if (!t->isDeleted() && !seen.contains(t)) {
                seen.insert(t);
                all.append(t);
            }
        }
    return all;
}

std::optional<QList<ManagedTransactionObject *>>
ManagedPaymentSourceObject::gather(bool withPaymentPlan) const
{
    // No value means that the transactions cannot be told at the moment, which differs from an
    // empty list, meaning there are none.
    if (DocumentServices *owner = document(); owner && owner->refreshingPaymentPlan())
        return std::nullopt;
    QList<ManagedTransactionObject *> all;
    QSet<ManagedTransactionObject *> seen;
    for (ManagedEnvelopeObject *envelope : envelopeList()) {
        const QList<ManagedTransactionObject *> part =
            withPaymentPlan ? envelope->allAssociatedTransactions() : envelope->associatedTransactions();
        for (ManagedTransactionObject *t : part)
            if (!seen.contains(t)) {
                seen.insert(t);
                all.append(t);
            }
    }
    return all;
}

std::optional<QList<ManagedTransactionObject *>> ManagedPaymentSourceObject::associatedTransactions() const
{
    return gather(false);
}

std::optional<QList<ManagedTransactionObject *>> ManagedPaymentSourceObject::allAssociatedTransactions() const
{
    return gather(true);
}

bool ManagedPaymentSourceObject::cleanupBeforeDelete()
{
    const QList<ManagedEnvelopeObject *> own = envelopeList();
    const auto isOwn = [&own](ManagedEnvelopeObject *envelope) { return envelope && own.contains(envelope); };
    QList<ManagedTransactionObject *> applied;
    // Everything is collected before the first transaction is changed, so the loop below does not
    // walk lists that it may be altering.
    for (ManagedEnvelopeObject *envelope : own)
        applied += envelope->associatedTransactions();
    QSet<ManagedTransactionObject *> done;
    // A transaction applied to two of the own envelopes appears twice in the list, and done makes
    // sure that it is handled once.
    for (ManagedTransactionObject *t : applied) {
        if (done.contains(t) || t->isDeleted())
            continue;
        done.insert(t);
        ManagedEnvelopeObject *source = t->envelope();
        ManagedEnvelopeObject *destination = t->destinationEnvelope();
        // If just one side lies outside this source, that side is the envelope passed on. A
        // transaction from outside X into own Y is simplified for X; one from own Y to outside Z
        // is simplified for Z. When both sides are own, the destination is passed. Without a
        // destination the transaction is left as it is.
        if (isOwn(destination) && !isOwn(source) && source)
            t->simplifyTransactionFor(source);
        else if (destination)
            t->simplifyTransactionFor(destination);
    }
    return true;
}

const Predicate &ManagedPaymentSourceObject::clearedTransactionsPredicate()
{
    return ThreadCache::object<Predicate>(
        QStringLiteral("ManagedPaymentSourceObject"), QStringLiteral("clearedTransactionsPredicate"), [] {
            // Testing for inequality makes every state other than NotCleared count as cleared, so
            // a state added later would be matched too.
            return Predicate::compare(QStringLiteral("cleared"), Predicate::Operator::NotEqual,
                                      static_cast<int>(ClearedState::NotCleared));
        });
}

const Predicate &ManagedPaymentSourceObject::unclearedTransactionsPredicate()
{
    return ThreadCache::object<Predicate>(
        QStringLiteral("ManagedPaymentSourceObject"), QStringLiteral("unclearedTransactionsPredicate"), [] {
            return Predicate::compare(QStringLiteral("cleared"), Predicate::Operator::Equal,
                                      static_cast<int>(ClearedState::NotCleared));
        });
}

// ---- keyed access ----

namespace {
QVariant optionalMoney(const std::optional<Decimal> &amount)
{
    return amount ? QVariant::fromValue(*amount) : QVariant();
}
} // namespace

const KeyTable<ManagedPaymentSourceObject> &ManagedPaymentSourceObject::keyTable()
{
    using Source = ManagedPaymentSourceObject;
    static const KeyTable<Source> table{
        {CachedBalanceInfoKey, [](const Source &s) { return QVariant(s.cachedBalanceInfo().asVariantMap()); },
         nullptr, true},
        {AdjustingBalanceKey,
         [](const Source &s) { return QVariant::fromValue(const_cast<Source &>(s).adjustingBalance()); },
         [](Source &s, const QVariant &v) {
             // An invalid variant becomes a missing value, which setAdjustingBalance counts as 0.
             s.setAdjustingBalance(v.isValid() ? std::optional<Decimal>(v.value<Decimal>()) : std::nullopt);
         },
         true},
        {AuditedBalanceKey,
         [](const Source &s) { return optionalMoney(const_cast<Source &>(s).auditedBalance()); }, nullptr,
         true},
        {AssociatedTransactionsKey,
         [](const Source &s) {
             QVariantList list;
             // While the payment plan is being refreshed there is no list, and readers by key get
             // an empty one. Each pointer is stored as a ManagedObject, since a variant remembers
             // the exact pointer type.
             for (ManagedTransactionObject *t :
                  s.associatedTransactions().value_or(QList<ManagedTransactionObject *>()))
                 list.append(QVariant::fromValue(static_cast<ManagedObject *>(t)));
             return QVariant(list);
         },
         nullptr, true},
    };
    return table;
}

QVariant ManagedPaymentSourceObject::value(const QString &key) const
{
    QVariant result;
    if (keyTable().read(*this, key, result))
        return result;
    return ActionObject::value(key);
}

void ManagedPaymentSourceObject::setValue(const QVariant &value, const QString &key)
{
    // Keys that the table does not take are left to the base class.
    if (!keyTable().write(*this, value, key))
        ActionObject::setValue(value, key);
}

QVariant ManagedPaymentSourceObject::observedValueForKeyPath(const QString &keyPath) const
{
    if (keyPath == AssociatedTransactionsKey || keyPath == CachedBalanceInfoKey)
        return {};
    return ActionObject::observedValueForKeyPath(keyPath);
}
