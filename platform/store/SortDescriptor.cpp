/*
 * Applies one sort key to a pair of objects or bare values: compare() reads the key path from both
 * and leaves ordering and direction to compareValues().
 */
#include "platform/store/SortDescriptor.h"

#include "platform/store/ManagedObject.h"
#include "platform/store/ValueComparison.h"

SortDescriptor::SortDescriptor(QString keyPath, bool ascending, bool caseInsensitive)
    : m_keyPath(std::move(keyPath)), m_ascending(ascending), m_caseInsensitive(caseInsensitive)
{
}

int SortDescriptor::compare(const ManagedObject *a, const ManagedObject *b) const
{
    return compareValues(a->valueForKeyPath(m_keyPath), b->valueForKeyPath(m_keyPath));
}

int SortDescriptor::compareValues(const QVariant &a, const QVariant &b) const
{
    const int c = ValueComparison::order(a, b, m_caseInsensitive);
    // Negation reverses the order for a descending key and leaves ties at 0.
    return m_ascending ? c : -c;
}
