/*
 * Keeps the members in a list that holds their order and, past twelve of them, a hash that answers
 * membership. The hash is a cache built on demand, so whatever changes the list must update or
 * empty it too.
 */
#include "platform/store/OrderedObjectSet.h"

namespace {
// Below this a linear scan beats keeping a hash.
constexpr qsizetype IndexThreshold = 12;
} // namespace

void OrderedObjectSet::buildIndex() const
{
    // Equal sizes mean the hash is current.
    if (m_items.size() <= IndexThreshold || m_index.size() == m_items.size())
        return;
    m_index.clear();
    m_index.reserve(m_items.size());
    for (ManagedObject *object : m_items)
        m_index.insert(object);
}

bool OrderedObjectSet::contains(const ManagedObject *object) const
{
    if (m_items.size() <= IndexThreshold)
        return m_items.contains(const_cast<ManagedObject *>(object));
    buildIndex();
    return m_index.contains(object);
}

qsizetype OrderedObjectSet::indexOf(const ManagedObject *object) const
{
    if (m_items.size() > IndexThreshold && !contains(object))
        return -1;
    return m_items.indexOf(const_cast<ManagedObject *>(object));
}

bool OrderedObjectSet::append(ManagedObject *object)
{
    return insert(m_items.size(), object);
}

bool OrderedObjectSet::insert(qsizetype index, ManagedObject *object)
{
    if (contains(object))
        return false;
    // An index out of range is clamped: -1 inserts at the front.
    m_items.insert(qBound<qsizetype>(0, index, m_items.size()), object);
    // An empty hash stays empty, because adding this object alone would leave out the earlier
    // members.
    if (!m_index.isEmpty())
        m_index.insert(object);
    return true;
}

bool OrderedObjectSet::remove(ManagedObject *object)
{
    if (!contains(object))
        return false;
    // Removal from the end is the common case (undo of an append, cascades in load order).
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
        if (m_items[i] == object) {
            m_items.remove(i);
            break;
        }
    }
    m_index.remove(object);
    if (m_items.size() <= IndexThreshold)
        m_index.clear();
    return true;
}

void OrderedObjectSet::clear()
{
    m_items.clear();
    m_index.clear();
}

// A duplicate here would keep the two sizes unequal, so every membership test on a large set would
// rebuild the hash.
void OrderedObjectSet::assignUnique(QList<ManagedObject *> members)
{
    m_items = std::move(members);
    m_index.clear(); // rebuilt on the first membership test
}
