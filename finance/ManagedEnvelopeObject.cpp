/*
 * Common ground for envelopes, which belong to a payment source and keep a cached balance summary.
 * Waking after an insert or a fetch enables recalculation and then counts the balance, while a
 * copy first tries to take over its source's summary. What depends on the kind of envelope throws
 * AbstractMethodException until a subclass overrides it. Access by key tries a table of computed
 * values before the base class.
 */
#include "finance/ManagedEnvelopeObject.h"

#include "finance/EnvelopeLedgers.h"
#include "finance/EnvelopeProxy.h"
#include "finance/ManagedPaymentSourceObject.h"
#include "finance/ManagedTransactionObject.h"
#include "platform/AbstractMethodException.h"
#include "platform/Clock.h"
#include "platform/ThreadCache.h"
#include "platform/store/ObjectContext.h"

namespace {

// Being marked noreturn lets methods with a return type end in this call without a return
// statement.
[[noreturn]] void abstractMethod(const char *reason)
{
    throw AbstractMethodException(QString::fromLatin1(reason));
}

// Tells the balance keeper how to recount this kind of object and which proxy to create. The cast
// is sound because the constructor below pairs this table with a ManagedEnvelopeObject.
constexpr BalanceKeeper::Owner EnvelopeBalances{
    [](ManagedCorvalenObject &self, const Predicate *filter) {
        return static_cast<ManagedEnvelopeObject &>(self).updateReconciliationCacheWithFilter(filter);
    },
    []() -> std::unique_ptr<MoneyProxy> { return std::make_unique<EnvelopeProxy>(); },
    BalanceKeeper::ReportRefresh::UnfilteredOnly};

} // namespace

ManagedEnvelopeObject::ManagedEnvelopeObject() : m_balances(*this, EnvelopeBalances) {}

ManagedEnvelopeObject::~ManagedEnvelopeObject() = default;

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

// Looks the relationship up by the name from paymentSourceKey, so it throws for a class that does
// not override that method.
void ManagedEnvelopeObject::setPaymentSource(ManagedPaymentSourceObject *source)
{
    setToOne(entity()->relationshipIndex(paymentSourceKey()), source);
}

void ManagedEnvelopeObject::awakeFromInsert()
{
    ManagedCorvalenObject::awakeFromInsert();
    // Recalculation has to be allowed before the count on the next line is asked for.
    setCanRecalculateBalance(true);
    recalculateAuditedBalance();
}

void ManagedEnvelopeObject::awakeFromFetch()
{
    ManagedCorvalenObject::awakeFromFetch();
    setCanRecalculateBalance(true);
    // Set only while awakeFromCopy runs. An ordinary fetch, or a source whose summary cannot be
    // used, falls through to a full count.
    if (m_copySource && takeSummaryFrom(*m_copySource))
        return;
    recalculateAuditedBalance();
}

// Lends the source to awakeFromFetch for the length of this call and clears it afterwards, so no
// pointer to it stays behind. A source that is not an envelope casts to null and leads to a full
// count.
void ManagedEnvelopeObject::awakeFromCopy(const ManagedObject &source)
{
    m_copySource = dynamic_cast<const ManagedEnvelopeObject *>(&source);
    awakeFromFetch();
    m_copySource = nullptr;
}

bool ManagedEnvelopeObject::takeSummaryFrom(const ManagedEnvelopeObject &source)
{
    // Only a summary that counted every change made since is the one this copy would count.
    const SharedBalanceSummary summary = source.cachedBalanceInfo().unfiltered();
    // Refused when the source has no summary, is not allowed to recalculate, is in the middle of a
    // recount or may be out of date, and also when this copy does not count each transaction. The
    // caller then counts for itself.
    if (!summary || !countsEachTransaction() || !source.canRecalculateBalance() ||
        source.m_isRecalculatingBalance || source.m_summaryMayBeStale)
        return false;
    m_balances.adoptUnfiltered(summary);
    m_summaryMayBeStale = false;
    // The version moves on because the summary has been replaced, even though nothing was counted.
    ++m_summaryVersion;
    return true;
}

EnvelopeProxy *ManagedEnvelopeObject::moneyProxy()
{
    // The keeper creates its proxy through the factory in EnvelopeBalances, which makes an
    // EnvelopeProxy, so the static cast holds.
    return static_cast<EnvelopeProxy *>(m_balances.proxy());
}

SharedBalanceSummary
ManagedEnvelopeObject::auditedBalanceForTransactions(const QList<ManagedTransactionObject *> &)
{
    abstractMethod(
        "ManagedEnvelopeObjects don't know how to get auditedBalanceForTransactions. Please subclass");
}

// ---- adjustments ----

void ManagedEnvelopeObject::setBalanceFromProxy(const std::optional<Decimal> &balance)
{
    // Each shorter form fills in a default and calls the next: today's date and the manual
    // adjustment name here, then the uncleared state. The chain ends in the four-argument form,
    // which a subclass has to supply.
    setBalanceFromProxy(balance, Clock::today(), ManualAdjustmentName);
}

void ManagedEnvelopeObject::setBalanceFromProxy(const std::optional<Decimal> &balance, const QDate &date,
                                                const QString &name)
{
    setBalanceFromProxy(balance, date, name, ClearedState::NotCleared);
}

void ManagedEnvelopeObject::setBalanceFromProxy(const std::optional<Decimal> &, const QDate &,
                                                const QString &, ClearedState)
{
    abstractMethod(
        "ManagedEnvelopeObjects don't know how to setAdjustingBalance:onDate:withName:. Please subclass");
}

bool ManagedEnvelopeObject::canSetBalance() const
{
    const ManagedPaymentSourceObject *source = paymentSource();
    // An archived payment source locks its envelopes as well. Without a source, only the
    // envelope's own state counts.
    return !isArchivedObject() && !(source && source->isArchivedObject());
}

// ---- questions ----

bool ManagedEnvelopeObject::isPrimary() const
{
    const ManagedPaymentSourceObject *source = paymentSource();
    // An envelope without a payment source is never primary.
    return source && source->primaryEnvelopeReportingDamage() == this;
}

// For callers that don't need the third result; it is received in a local and dropped.
bool ManagedEnvelopeObject::canDeltaFunds(const Decimal &change, Error *error)
{
    std::optional<Decimal> ignored;
    return canDeltaFunds(change, error, &ignored);
}

// By default any change is allowed, and neither the error nor the optional amount is written.
bool ManagedEnvelopeObject::canDeltaFunds(const Decimal &, Error *, std::optional<Decimal> *)
{
    return true;
}

// Drops the transaction's line items when one is given. A null transaction is accepted and also
// reported as success.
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
    // Source "Bills" and envelope "Rent" give "Bills / Rent"; with no source the text starts with
    // the separator.
    return QStringLiteral("%1 / %2").arg(source ? source->name() : QString(), name());
}

QString ManagedEnvelopeObject::qifString() const
{
    const ManagedPaymentSourceObject *source = paymentSource();
    // Writes a QIF category record. The name is joined without spaces around the slash, unlike in
    // fullName.
    return QStringLiteral("!Type:Cat\nN%1/%2\n^\n").arg(source ? source->name() : QString(), name());
}

// The list is held per thread, so the returned reference should be used on the thread that asked
// for it.
const QList<SortDescriptor> &ManagedEnvelopeObject::combinedNameSortDescriptor()
{
    return ThreadCache::object<QList<SortDescriptor>>(
        QStringLiteral("ManagedEnvelopeObject"), QStringLiteral("combinedNameSortDescriptor"),
        [] { return QList<SortDescriptor>{SortDescriptor(CombinedNameKey, true)}; });
}

int ManagedEnvelopeObject::suggestOrder() const
{
    const ManagedPaymentSourceObject *owner = paymentSource();
    // Without an owner there are no siblings to be ordered among, so the order starts at zero.
    return owner ? nextOrderAmong(owner->envelopeObjects()) : 0;
}

// ---- keyed access ----

namespace {
QVariant optionalMoney(const std::optional<Decimal> &amount)
{
    return amount ? QVariant::fromValue(*amount) : QVariant();
}
} // namespace

// Maps keys to computed values. Balance reads go through mutableSelf because they use methods that
// are not const, so reading a key can update the cached balance.
const KeyTable<ManagedEnvelopeObject> &ManagedEnvelopeObject::keyTable()
{
    using Envelope = ManagedEnvelopeObject;
    static const KeyTable<Envelope> table{
        {PaymentSourceKey,
         [](const Envelope &e) {
             return QVariant::fromValue(static_cast<ManagedObject *>(e.paymentSource()));
         },
         nullptr, true},
        {CachedBalanceInfoKey,
         [](const Envelope &e) { return QVariant(e.cachedBalanceInfo().asVariantMap()); }, nullptr, true},
        {AdjustingBalanceKey,
         [](const Envelope &e) { return QVariant::fromValue(e.mutableSelf()->adjustingBalance()); },
         [](Envelope &e, const QVariant &v) {
             // An invalid value is passed on as no balance, not as zero, and the subclass decides
             // what that means.
             e.setBalanceFromProxy(v.isValid() ? std::optional<Decimal>(v.value<Decimal>()) : std::nullopt);
         },
         true},
        {AuditedBalanceKey,
         [](const Envelope &e) { return optionalMoney(e.mutableSelf()->auditedBalance()); }, nullptr, true},
        {CanRemoveKey, [](const Envelope &e) { return QVariant(e.canRemove()); }, nullptr, true},
        {CombinedNameKey, [](const Envelope &e) { return QVariant(e.combinedName()); }, nullptr, true},
        {AssociatedTransactionsKey,
         [](const Envelope &e) {
             QVariantList list;
             for (ManagedTransactionObject *t : e.associatedTransactions())
                 list.append(QVariant::fromValue(static_cast<ManagedObject *>(t)));
             return QVariant(list);
         },
         nullptr, true},
    };
    return table;
}

QVariant ManagedEnvelopeObject::value(const QString &key) const
{
    QVariant result;
    // The table comes first, so its entry wins over a value the base class holds under the same
    // key.
    if (keyTable().read(*this, key, result))
        return result;
    return ManagedCorvalenObject::value(key);
}

void ManagedEnvelopeObject::setValue(const QVariant &value, const QString &key)
{
    if (!keyTable().write(*this, value, key))
        ManagedCorvalenObject::setValue(value, key);
}

// Observers of these two keys get an empty value, which spares building the whole transaction list
// or summary map for a change notice. Whoever needs the content must read it through value.
QVariant ManagedEnvelopeObject::observedValueForKeyPath(const QString &keyPath) const
{
    if (keyPath == AssociatedTransactionsKey || keyPath == CachedBalanceInfoKey)
        return {};
    return ManagedCorvalenObject::observedValueForKeyPath(keyPath);
}
