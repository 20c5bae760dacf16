#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QVariant>

// Turns a repeat mask into the list of its chosen entries and back, for the repeat-rule editor and
// for the engine alike. The registered instances are shared by the main thread and simulation
// workers, so every instance's result cache is guarded by one lock common to all of them.
class DateComponentToArrayTransformer
{
public:
    virtual ~DateComponentToArrayTransformer() = default;

    static bool allowsReverseTransformation() { return true; }

    // Mask to list of ints; a missing input gives an empty list and is not cached.
    QVariant transformedValue(const QVariant &mask) const;
    // List of ints to mask; an empty or missing list gives 0.
    QVariant reverseTransformedValue(const QVariant &list) const;

    QList<int> entries(quint32 mask) const;
    quint32 mask(const QList<int> &entries) const;

    int cachedValueCount() const;

protected:
    // The number of mask bits looked at and the entry that stands for bit 0.
    DateComponentToArrayTransformer(int bits, int firstEntry) : m_bits(bits), m_firstEntry(firstEntry) {}

private:
    static QMutex &cacheLock();

    const int m_bits;
    const int m_firstEntry;
    mutable QHash<quint32, QList<int>> m_cachedDays;
};
