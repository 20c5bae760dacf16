#pragma once

#include "finance/EnvelopeLedger.h"
#include "platform/store/ManagedObject.h"

#include <QString>
#include <list>
#include <utility>

class ManagedEnvelopeObject;
class ManagedTransactionObject;
class Predicate;

// An envelope's ledgers by cache key: the one without a filter and those of the last few ledger
// filters used (older filters are counted again if they come back).
class EnvelopeLedgers
{
public:
    // The ledger kept under this cache key, made (not yet built) when missing.
    EnvelopeLedger &ledgerFor(const QString &key);
    // Null when none is kept under the key.
    EnvelopeLedger *find(const QString &key);

    // A change that only filters may see (an attribute that no balance counts).
    void markChangedForFilters(ManagedTransactionObject *transaction);
    void markChanged(ManagedTransactionObject *transaction);
    void forget(const ManagedObject *object);
    void invalidate();

    using Change = ManagedObject::RelatedChange;
    // What the envelope hears of a change of a related object: marks the transaction in the
    // ledgers (when there are any) and answers whether the unfiltered summary may now lag
    // behind it.
    static bool noteChange(const ManagedEnvelopeObject &envelope, ManagedObject *object, Change change,
                           int propertyIndex, EnvelopeLedgers *ledgers);
    // Whether the transaction counts in the envelope's summary for the filter: applied, one of
    // the envelope's own, received or split ones, and accepted by the filter.
    static bool counts(const ManagedEnvelopeObject &envelope, ManagedTransactionObject *transaction,
                       const Predicate *filter);

private:
    static constexpr size_t FilteredKept = 2;
    std::list<std::pair<QString, EnvelopeLedger>> m_ledgers; // the unfiltered one, then newest first
};
