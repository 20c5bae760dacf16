/*
 * Converts between bit masks and lists of ints by offsetting each bit position with the first
 * entry. Only the mask-to-list direction is cached, and the cache is read and filled under the
 * common lock.
 */
#include "foundation/repeat/DateComponentToArrayTransformer.h"

#include <QMutexLocker>

QMutex &DateComponentToArrayTransformer::cacheLock()
{
    static QMutex lock;
    return lock;
}

QVariant DateComponentToArrayTransformer::transformedValue(const QVariant &mask) const
{
    // A valid mask of 0 also gives an empty list, but it goes through entries() and so is cached.
    QVariantList list;
    if (!mask.isValid() || mask.isNull())
        return list;
    for (int entry : entries(mask.toUInt()))
        list.append(entry);
    return list;
}

QVariant DateComponentToArrayTransformer::reverseTransformedValue(const QVariant &list) const
{
    QList<int> values;
    for (const QVariant &entry : list.toList())
        values.append(entry.toInt());
    return mask(values);
}

// The lock is held from lookup to insert, and the list is copied out before it is released. With
// 31 bits and first entry 1, mask 5 gives 1 and 3.
QList<int> DateComponentToArrayTransformer::entries(quint32 mask) const
{
    QMutexLocker locker(&cacheLock());
    auto found = m_cachedDays.constFind(mask);
    if (found != m_cachedDays.constEnd())
        return *found;
    QList<int> result;
    for (int bit = 0; bit < m_bits; ++bit) {
        if ((mask >> bit) & 1u)
            result.append(bit + m_firstEntry);
    }
    m_cachedDays.insert(mask, result);
    return result;
}

quint32 DateComponentToArrayTransformer::mask(const QList<int> &entries) const
{
    quint32 result = 0;
    for (int entry : entries) {
        // Entries outside the range are dropped, which also keeps the shift within the mask;
        // duplicates set the same bit again.
        const int bit = entry - m_firstEntry;
        if (bit >= 0 && bit < m_bits)
            result |= 1u << bit;
    }
    return result;
}

int DateComponentToArrayTransformer::cachedValueCount() const
{
    QMutexLocker locker(&cacheLock());
    return m_cachedDays.size();
}
