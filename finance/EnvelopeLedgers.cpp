/*
 * Decides which ledgers of an envelope must recount a transaction after a change, and keeps those
 * ledgers by cache key. A change reported to noteChange is first traced to a transaction, then
 * sorted: one that affects balances marks every ledger, one that only a filter could notice marks
 * the filtered ledgers, and a release makes the ledgers forget the object. The marks are acted on
 * later, when a ledger is updated. The counts method is the membership test, covering transactions
 * that leave, reach or are split into the envelope.
 */
#include "finance/EnvelopeLedgers.h"

#include "finance/BalanceCache.h"
#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedTransactionLineItemObject.h"
#include "finance/ManagedTransactionObject.h"
#include "platform/store/Predicate.h"

#include <QSet>

namespace {

// The attributes a balance summary reads; a change of any other (a name, a memo) matters only to
// the filters.
bool isCountedAttribute(const ManagedObject &transaction, int index)
{
    static const QSet<QString> counted{
        QStringLiteral("amount"),          QStringLiteral("type"),   QStringLiteral("date"),
        QStringLiteral("cleared"),         QStringLiteral("future"), QStringLiteral("escrowAmount"),
        QStringLiteral("annualFeeAmount"), QStringLiteral("loaded")};
    const auto &attributes = transaction.entity()->attributes();
    // An index outside the attribute list is treated as counted, which costs at most a needless
    // recount and cannot leave a balance stale.
    return index < 0 || size_t(index) >= attributes.size() ||
           counted.contains(attributes[size_t(index)]->name);
}

// A link of a transaction that changes while it points at this envelope: only the envelope it
// leaves counts it differently (the one it joins hears of it as the new target); its creator
// orders it within a day, which no figure depends on.
bool isCountedLink(const ManagedObject &transaction, int index, const ManagedObject *envelope)
{
    const auto &relationships = transaction.entity()->relationships();
    if (index < 0 || size_t(index) >= relationships.size())
        return true;
    if (relationships[size_t(index)]->name == QLatin1String("creator"))
        return false;
    return transaction.toOne(index) == envelope;
}

} // namespace

EnvelopeLedger *EnvelopeLedgers::find(const QString &key)
{
    for (auto &[name, ledger] : m_ledgers)
        if (name == key)
            return &ledger;
    return nullptr;
}

EnvelopeLedger &EnvelopeLedgers::ledgerFor(const QString &key)
{
    const bool unfiltered = key == BalanceCache::NoFilterKey;
    auto found = m_ledgers.begin();
    for (; found != m_ledgers.end(); ++found)
        if (found->first == key)
            break;
    if (found != m_ledgers.end()) {
        // The filter in use moves to the front of the filtered ones.
        if (!unfiltered) {
            auto front = m_ledgers.begin();
            if (front != m_ledgers.end() && front->first == BalanceCache::NoFilterKey)
                ++front;
            // Splicing relinks the list node without copying the ledger, so references to it stay
            // valid. When the ledger already stands at the front position, nothing moves.
            m_ledgers.splice(front, m_ledgers, found);
        }
        return found->second;
    }
    if (unfiltered) {
        m_ledgers.emplace_front(key, EnvelopeLedger());
        return m_ledgers.front().second;
    }
    auto at = m_ledgers.begin();
    if (at != m_ledgers.end() && at->first == BalanceCache::NoFilterKey)
        ++at;
    auto made = m_ledgers.emplace(at, key, EnvelopeLedger());
    // Drops the filtered ledgers beyond the newest two: with A and B kept, adding C gives C, A, B,
    // and B goes. The new ledger is counted first, so it survives and can be returned, but a
    // reference obtained earlier to an evicted ledger is no longer valid.
    size_t filtered = 0;
    for (auto it = m_ledgers.begin(); it != m_ledgers.end();) {
        if (it->first != BalanceCache::NoFilterKey && ++filtered > FilteredKept)
            it = m_ledgers.erase(it);
        else
            ++it;
    }
    return made->second;
}

void EnvelopeLedgers::markChangedForFilters(ManagedTransactionObject *transaction)
{
    for (auto &[name, ledger] : m_ledgers)
        if (name != BalanceCache::NoFilterKey)
            ledger.markChanged(transaction);
}

void EnvelopeLedgers::markChanged(ManagedTransactionObject *transaction)
{
    for (auto &entry : m_ledgers)
        entry.second.markChanged(transaction);
}

void EnvelopeLedgers::forget(const ManagedObject *object)
{
    for (auto &entry : m_ledgers)
        entry.second.forget(object);
}

void EnvelopeLedgers::invalidate()
{
    for (auto &entry : m_ledgers)
        entry.second.invalidate();
}

bool EnvelopeLedgers::counts(const ManagedEnvelopeObject &envelope, ManagedTransactionObject *t,
                             const Predicate *filter)
{
    // Deleted and future transactions are left out before membership or the filter is looked at.
    if (t->isDeleted() || t->future())
        return false;
    bool member = t->envelope() == &envelope || t->destinationEnvelope() == &envelope;
    if (!member) {
        // A split payment may name this envelope only in one of its records, so these are searched
        // when neither end of the transaction matches. One live record is enough.
        for (const ManagedTransactionLineItemObject *record : t->transactionLineItems())
            if (!record->isDeleted() && record->destinationEnvelope() == &envelope) {
                member = true;
                break;
            }
    }
    return member && (!filter || filter->evaluate(t));
}

bool EnvelopeLedgers::noteChange(const ManagedEnvelopeObject &envelope, ManagedObject *object, Change change,
                                 int propertyIndex, EnvelopeLedgers *ledgers)
{
    // Without an object there is no telling what changed, so every ledger is counted again from
    // scratch.
    if (!object) {
        if (ledgers)
            ledgers->invalidate();
        return true;
    }
    auto *transaction = dynamic_cast<ManagedTransactionObject *>(object);
    if (!transaction) {
        // A split payment's share reaches a line item through its record.
        auto *record = dynamic_cast<ManagedTransactionLineItemObject *>(object);
        // Ledgers are keyed by transaction, so a released record leaves no pointer behind to
        // clear.
        if (!record || change == Change::Released)
            return false;
        transaction = record->transaction();
        if (!transaction)
            return false;
        // A link change with index -1 passes isCountedLink whatever the record's own change was,
        // so the transaction is marked in all ledgers.
        change = Change::Link;
        propertyIndex = -1;
    }
    // Handled before the entity or links of the transaction are consulted, because the object is
    // on its way out.
    if (change == Change::Released) {
        if (ledgers)
            ledgers->forget(transaction);
        return false;
    }
    if ((change == Change::Attribute && !isCountedAttribute(*transaction, propertyIndex)) ||
        (change == Change::Link && !isCountedLink(*transaction, propertyIndex, &envelope))) {
        // The unfiltered summary still holds, hence the answer false, but a filter may test the
        // changed value and now accept or reject the transaction.
        if (ledgers)
            ledgers->markChangedForFilters(transaction);
        return false;
    }
    if (ledgers)
        ledgers->markChanged(transaction);
    return true;
}
