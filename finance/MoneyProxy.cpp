/*
 * Gives access to a managed object and its balances through one set of keys: names, flags and
 * order are forwarded to m_object, and balances come from the BalanceKeeper in m_balances.
 * setProxiedObject attaches both, and the destructor deletes neither. Changes flow back through
 * observeValueForKeyPath and balanceKeysChanged, which announce the proxy's own keys unless the
 * document is refreshing its payment plan. Without an object, forwarded reads give false, zero or
 * empty results and writes do nothing. Some members only throw here, so a subclass has to override
 * them before they can be used.
 */
#include "finance/MoneyProxy.h"

#include "finance/BalanceKeeper.h"
#include "finance/ManagedPaymentSourceObject.h"
#include "finance/UndoGroup.h"
#include "foundation/DocumentServices.h"
#include "platform/AbstractMethodException.h"
#include "platform/store/ObjectContext.h"

namespace {
[[noreturn]] void abstractMethod(const char *reason)
{
    throw AbstractMethodException(QString::fromLatin1(reason));
}
} // namespace

MoneyProxy::MoneyProxy() = default;

MoneyProxy::~MoneyProxy()
{
    stopObserving();
}

void MoneyProxy::setProxiedObject(ManagedCorvalenObject *object, BalanceKeeper *balances)
{
    // stopObserving acts on m_object, so it has to run before the new object is assigned. Setting
    // the same object again ends the old observation first, which keeps it from being observed
    // twice; null simply detaches.
    if (m_object)
        stopObserving();
    startObservingProxiedObject(object);
    m_object = object;
    m_balances = balances;
}

SharedBalanceSummary MoneyProxy::filteredSummary() const
{
    return m_balances ? m_balances->filtered() : nullptr;
}

SharedBalanceSummary MoneyProxy::unfilteredSummary() const
{
    return m_balances ? m_balances->unfiltered() : nullptr;
}

std::optional<Decimal> MoneyProxy::proxiedAuditedBalance() const
{
    return m_balances ? m_balances->auditedBalance() : std::nullopt;
}

void MoneyProxy::setForceChildren(bool force)
{
    if (force == m_forceChildren)
        return;
    // The envelope list is announced together with the flag, so its observers learn that it may
    // have changed. Both notices enclose the write, and an unchanged flag sends neither.
    willChangeValueForKey(ForceChildrenKey);
    willChangeValueForKey(EnvelopesByProxyKey);
    m_forceChildren = force;
    didChangeValueForKey(EnvelopesByProxyKey);
    didChangeValueForKey(ForceChildrenKey);
}

const QStringList &MoneyProxy::observationKeys()
{
    // Each thread builds its own list on first use, and the returned reference is valid only while
    // that thread lives.
    thread_local const QStringList keys{QStringLiteral("name"), QStringLiteral("adjustingBalance"),
                                        QStringLiteral("associatedTransactions"),
                                        QStringLiteral("cachedBalanceInfo"), QStringLiteral("canRemove")};
    return keys;
}

const QStringList &MoneyProxy::filteredBalanceKeys()
{
    // The order is binding: balanceForKey uses a key's position here to pick from
    // BalanceSummary::decimalKeys(). clearedFilteredCredits, for instance, is at index 4 and reads
    // the decimal key at index 4, so the lists must be changed together.
    thread_local const QStringList keys{
        QStringLiteral("filteredBalance"),          QStringLiteral("clearedFilteredBalance"),
        QStringLiteral("unclearedFilteredBalance"), QStringLiteral("filteredCredits"),
        QStringLiteral("clearedFilteredCredits"),   QStringLiteral("unclearedFilteredCredits"),
        QStringLiteral("filteredDebits"),           QStringLiteral("clearedFilteredDebits"),
        QStringLiteral("unclearedFilteredDebits")};
    return keys;
}

const QStringList &MoneyProxy::unfilteredBalanceKeys()
{
    // Laid out position for position like filteredBalanceKeys, because both are matched against
    // the same decimal keys.
    thread_local const QStringList keys{
        QStringLiteral("unfilteredBalance"),          QStringLiteral("clearedUnfilteredBalance"),
        QStringLiteral("unclearedUnfilteredBalance"), QStringLiteral("unfilteredCredits"),
        QStringLiteral("clearedUnfilteredCredits"),   QStringLiteral("unclearedUnfilteredCredits"),
        QStringLiteral("unfilteredDebits"),           QStringLiteral("clearedUnfilteredDebits"),
        QStringLiteral("unclearedUnfilteredDebits")};
    return keys;
}

void MoneyProxy::startObservingProxiedObject(ManagedCorvalenObject *object)
{
    if (object)
        observeObject(object, observationKeys());
}

void MoneyProxy::stopObserving()
{
    if (m_object)
        stopObservingObject(m_object);
}

void MoneyProxy::deleteProxiedObject()
{
    // The pointer is kept locally so that the deletion does not depend on m_object after the
    // cleanup, which runs before the object is deleted. An object without a context is left alone.
    ManagedCorvalenObject *object = m_object;
    ObjectContext *objects = object ? object->context() : nullptr;
    if (!objects)
        return;
    UndoGroup group(objects->undoManager());
    cleanupProxiedObject();
    objects->deleteObject(object);
    // The delete rules run now, so that their undo joins this group.
    objects->processPendingChanges();
}

bool MoneyProxy::documentIsRefreshingPlan() const
{
    DocumentServices *owner = m_object ? m_object->document() : nullptr;
    // Both notification paths ask this and stay silent during a refresh. A missing object or
    // document counts as not refreshing.
    return owner && owner->refreshingPaymentPlan();
}

void MoneyProxy::balanceKeysChanged(bool filtered)
{
    if (documentIsRefreshingPlan())
        return;
    updateValueForKeys(filtered ? filteredBalanceKeys() : unfilteredBalanceKeys());
}

void MoneyProxy::observeValueForKeyPath(const QString &keyPath, Observable *object, const ValueChange &)
{
    if (object != m_object || documentIsRefreshingPlan())
        return;
    // The changed key has the same name on the proxy and is passed on together with both balance
    // lists, nineteen keys in all.
    QStringList keys{keyPath};
    keys += filteredBalanceKeys();
    keys += unfilteredBalanceKeys();
    updateValueForKeys(keys);
}

bool MoneyProxy::ofBankAccount() const
{
    // paymentSource throws in this class, so the question can be asked only of a subclass that
    // overrides it.
    const ManagedPaymentSourceObject *source = paymentSource();
    return source && source->isBankAccount();
}

bool MoneyProxy::isArchivableObject() const
{
    return m_object && m_object->isArchivableObject();
}

bool MoneyProxy::isArchivedObject() const
{
    return m_object && m_object->isArchivedObject();
}

bool MoneyProxy::canBeArchivedWithReason(QString *reason) const
{
    return m_object && m_object->canBeArchivedWithReason(reason);
}

bool MoneyProxy::canBeUnarchivedWithReason(QString *reason) const
{
    return m_object && m_object->canBeUnarchivedWithReason(reason);
}

ManagedPaymentSourceObject *MoneyProxy::paymentSource() const
{
    abstractMethod("MoneyProxies do not know how to find their paymentSource. Please subclass");
}

bool MoneyProxy::archived() const
{
    return m_object && m_object->archived();
}

void MoneyProxy::setArchived(bool archived)
{
    if (m_object)
        m_object->setValue(archived, ManagedCorvalenObject::ArchivedKey);
}

bool MoneyProxy::autoArchive() const
{
    return m_object && m_object->autoArchive();
}

void MoneyProxy::setAutoArchive(bool autoArchive)
{
    if (m_object)
        m_object->setValue(autoArchive, ManagedCorvalenObject::AutoArchiveKey);
}

int MoneyProxy::order() const
{
    return m_object ? m_object->order() : 0;
}

void MoneyProxy::setOrder(int order)
{
    if (m_object)
        m_object->setValue(QVariant::fromValue(qint64(order)), ManagedCorvalenObject::OrderKey);
}

QString MoneyProxy::name() const
{
    return m_object ? m_object->name() : QString();
}

void MoneyProxy::setName(const QString &name)
{
    // A null name is ignored, whereas an empty name that is not null is written.
    if (m_object && !name.isNull())
        m_object->setValue(name, ManagedCorvalenObject::NameKey);
}

QString MoneyProxy::tooltip() const
{
    return m_object ? m_object->tooltip() : QString();
}

std::optional<QColor> MoneyProxy::rowColorAtIndex(int row, bool inOutlineView) const
{
    return m_object ? m_object->rowColorAtIndex(row, inOutlineView) : std::nullopt;
}

std::optional<Decimal> MoneyProxy::adjustingBalance() const
{
    if (!m_object)
        return std::nullopt;
    const QVariant value = m_object->value(QStringLiteral("adjustingBalance"));
    // An invalid variant becomes nullopt, so a missing adjusting balance stays distinct from one
    // of zero.
    return value.isValid() ? std::optional<Decimal>(value.value<Decimal>()) : std::nullopt;
}

void MoneyProxy::setAdjustingBalance(const std::optional<Decimal> &balance)
{
    const std::optional<Decimal> present = proxiedAuditedBalance();
    const Decimal wanted = balance.value_or(Decimal());
    // The wanted value is compared with the audited balance and written only when they differ:
    // with 120 audited, setting 120 does nothing and setting 100 passes 100 on. Without an audited
    // balance nothing is written.
    if (!m_object || !present || *present == wanted)
        return;
    m_object->setValue(QVariant::fromValue(wanted), QStringLiteral("adjustingBalance"));
}

bool MoneyProxy::validateAdjustingBalance(QVariant &value, Error *)
{
    // An absent entry is replaced in the caller's variant, matching what setAdjustingBalance does
    // with nullopt; no input is refused.
    if (!value.isValid())
        value = QVariant::fromValue(Decimal());
    return true;
}

QList<ManagedEnvelopeObject *> MoneyProxy::envelopes() const
{
    abstractMethod("MoneyProxies do not know how to get envelopes. Please subclass");
}

void MoneyProxy::addAssociatedTransactionsObject(ManagedTransactionObject *)
{
    abstractMethod(
        "MoneyProxies do not know how to insertObject:inAssociatedTransactionsAtIndex:. Please subclass");
}

void MoneyProxy::removeAssociatedTransactionsObject(ManagedTransactionObject *)
{
    abstractMethod(
        "MoneyProxies do not know how to removeObjectFromAssociatedTransactionsAtIndex:. Please subclass");
}

std::optional<Decimal> MoneyProxy::balanceForKey(const QString &proxyKey) const
{
    const auto read = [&proxyKey](const QStringList &keys, const SharedBalanceSummary &summary) {
        const qsizetype index = keys.indexOf(proxyKey);
        if (index < 0 || !summary)
            return std::optional<Decimal>();
        return summary->decimalForKey(BalanceSummary::decimalKeys().at(index));
    };
    if (filteredBalanceKeys().contains(proxyKey))
        return read(filteredBalanceKeys(), filteredSummary());
    if (unfilteredBalanceKeys().contains(proxyKey))
        return read(unfilteredBalanceKeys(), unfilteredSummary());
    return std::nullopt;
}

namespace {
QVariant optionalDecimal(const std::optional<Decimal> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}
} // namespace

const KeyTable<MoneyProxy> &MoneyProxy::keyTable()
{
    using Proxy = MoneyProxy;
    static const KeyTable<Proxy> table{
        {ForceChildrenKey, [](const Proxy &p) { return QVariant(p.m_forceChildren); }, nullptr, true},
        {QStringLiteral("name"), [](const Proxy &p) { return QVariant(p.name()); }, nullptr, true},
        {QStringLiteral("adjustingBalance"),
         [](const Proxy &p) { return optionalDecimal(p.adjustingBalance()); }, nullptr, true},
        {QStringLiteral("maximum"), [](const Proxy &p) { return optionalDecimal(p.maximum()); }, nullptr,
         true},
        {QStringLiteral("archived"), [](const Proxy &p) { return QVariant(p.archived()); }, nullptr, true},
        {QStringLiteral("canRemove"), [](const Proxy &p) { return QVariant(p.canRemove()); }, nullptr, true},
        {EnvelopesByProxyKey,
         [](const Proxy &p) {
             // Nullopt gives an invalid variant, while an empty list of children stays a valid
             // empty list.
             const std::optional<QList<MoneyProxy *>> children = p.envelopesByProxy();
             if (!children)
                 return QVariant();
             // Children are stored as untyped pointers made from MoneyProxy pointers, so a reader
             // must cast back to MoneyProxy and to no other type. The list does not own them.
             QVariantList list;
             for (MoneyProxy *child : *children)
                 list.append(QVariant::fromValue(static_cast<void *>(child)));
             return QVariant(list);
         },
         nullptr, true},
    };
    return table;
}

QVariant MoneyProxy::value(const QString &key) const
{
    // Balance keys are answered from the summaries before the table is tried. One whose summary is
    // missing gives an invalid variant, not zero.
    if (filteredBalanceKeys().contains(key) || unfilteredBalanceKeys().contains(key))
        return optionalDecimal(balanceForKey(key));
    QVariant result;
    keyTable().read(*this, key, result);
    return result;
}

QVariant MoneyProxy::observedValueForKeyPath(const QString &keyPath) const
{
    // The path is looked up as one key, so a dotted path is not followed step by step.
    return value(keyPath);
}
