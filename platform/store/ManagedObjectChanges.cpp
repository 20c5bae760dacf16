/*
 * Answers what differs between an object's current values and its last saved ones. ensureSnapshot
 * keeps a copy of the saved state, and the query methods compare the live values and links with
 * that copy. It must therefore run before a change is written, or the new value would pass for the
 * saved one. Without a snapshot the current values count as the saved ones, while an inserted
 * object has no saved state at all and is handled apart in each query.
 */
#include "platform/store/ManagedObject.h"

#include "platform/store/ObjectContextPrivate.h"

#include <QSet>

namespace {

// Compares members regardless of order, so reordering a to-many is not a change: {x, y} matches
// {y, x}. Neither list may hold duplicates, since equal sizes plus every member of b being in a
// proves equality only then.
bool sameMembers(const QList<ManagedObject *> &a, const QList<ManagedObject *> &b)
{
    if (a.size() != b.size())
        return false;
    // The usual unchanged case, same members in the same order, is settled here without building a
    // hash set.
    if (a == b)
        return true;
    const QSet<ManagedObject *> sa(a.cbegin(), a.cend());
    for (ManagedObject *object : b) {
        if (!sa.contains(object))
            return false;
    }
    return true;
}

} // namespace

// ---- change tracking ----

void ManagedObject::ensureSnapshot()
{
    // The first call wins: a later one must not overwrite the saved state with values already
    // changed. Inserted objects have nothing saved to keep, and unregistered ones are not tracked.
    if (m_snapshot || (m_state & StateInserted) || !(m_state & StateRegistered))
        return;
    m_snapshot = std::make_unique<Snapshot>();
    // Cheap, as the copy-on-write block is shared until one side is written.
    m_snapshot->values = m_values;
    m_snapshot->relationships.resize(m_relationships.size());
    // An empty to-one leaves its list empty, which the readers below take as null.
    for (size_t i = 0; i < m_relationships.size(); ++i) {
        if (m_entity->relationships()[i]->toMany)
            m_snapshot->relationships[i] = toMany(int(i)).toList();
        else if (m_relationships[i])
            m_snapshot->relationships[i].append(static_cast<ManagedObject *>(m_relationships[i]));
    }
}

void ManagedObject::markUpdated()
{
    if (m_context && (m_state & StateRegistered))
        m_context->d->noteUpdated(this);
}

// A snapshot alone does not mean a change: a value set from 5 to 6 and back to 5 is left out. For
// an inserted object, the valid attributes and non-empty relationships are reported.
QVariantMap ManagedObject::changedValues() const
{
    QVariantMap changes;
    const bool all = m_state & StateInserted;
    if (!all && !m_snapshot)
        return changes;
    for (const AttributeDescription *attribute : m_entity->attributes()) {
        const QVariant &now = m_values[size_t(attribute->index)];
        // A value that was cleared since the save is reported too, as an invalid QVariant.
        if (all ? now.isValid() : !(now == m_snapshot->values[size_t(attribute->index)]))
            changes.insert(attribute->name, now);
    }
    for (const RelationshipDescription *relationship : m_entity->relationships()) {
        const int i = relationship->index;
        QList<ManagedObject *> now;
        if (relationship->toMany)
            now = toMany(i).toList();
        else if (ManagedObject *one = toOne(i))
            now.append(one);
        const bool changed = all ? !now.isEmpty() : !sameMembers(now, m_snapshot->relationships[size_t(i)]);
        if (changed)
            changes.insert(relationship->name,
                           relationship->toMany ? listValue(now) : QVariant::fromValue(toOne(i)));
    }
    return changes;
}

bool ManagedObject::hasStoredChanges() const
{
    if (m_state & (StateInserted | StateDeleted))
        return true;
    if (!m_snapshot)
        return false;
    for (const AttributeDescription *attribute : m_entity->attributes()) {
        const size_t i = size_t(attribute->index);
        if (!attribute->transient && !(m_values[i] == m_snapshot->values[i]))
            return true;
    }
    for (const RelationshipDescription *relationship : m_entity->relationships()) {
        const int i = relationship->index;
        const QList<ManagedObject *> &then = m_snapshot->relationships[size_t(i)];
        if (!relationship->toMany) {
            // The pointers are compared directly, an empty saved list standing for null.
            if (toOne(i) != (then.isEmpty() ? nullptr : then.first()))
                return true;
        } else if (relationship->isManyToMany() && !sameMembers(toMany(i).toList(), then)) {
            return true;
        }
    }
    return false;
}

// Keys the entity lacks are left out of the result without an error.
QVariantMap ManagedObject::committedValues(const QStringList &keys) const
{
    QVariantMap values;
    if (m_state & StateInserted)
        return values;
    for (const AttributeDescription *attribute : m_entity->attributes()) {
        if (keys.isEmpty() || keys.contains(attribute->name))
            values.insert(attribute->name, committedValue(attribute->index));
    }
    for (const RelationshipDescription *relationship : m_entity->relationships()) {
        if (!keys.isEmpty() && !keys.contains(relationship->name))
            continue;
        QList<ManagedObject *> then;
        if (m_snapshot)
            then = m_snapshot->relationships[size_t(relationship->index)];
        else if (relationship->toMany)
            then = toMany(relationship->index).toList();
        else if (ManagedObject *one = toOne(relationship->index))
            then.append(one);
        // Both branches of the inner conditional yield a ManagedObject *, so an empty to-one
        // answers a typed null pointer, not an invalid QVariant.
        values.insert(relationship->name, relationship->toMany
                                              ? listValue(then)
                                              : QVariant::fromValue(then.isEmpty() ? nullptr : then.first()));
    }
    return values;
}

QVariant ManagedObject::committedValue(int attributeIndex) const
{
    if (m_state & StateInserted)
        return {};
    return m_snapshot ? m_snapshot->values[size_t(attributeIndex)] : m_values[size_t(attributeIndex)];
}

// An inserted object answers true for any key, even one whose value is missing and which
// changedValues would leave out.
bool ManagedObject::hasChangedKey(const QString &key) const
{
    if (m_state & StateInserted)
        return true;
    if (!m_snapshot)
        return false;
    const int attribute = m_entity->attributeIndex(key);
    if (attribute >= 0)
        return !(m_values[size_t(attribute)] == m_snapshot->values[size_t(attribute)]);
    const int relationship = m_entity->relationshipIndex(key);
    // A key that is neither attribute nor relationship counts as unchanged.
    if (relationship < 0)
        return false;
    QList<ManagedObject *> now;
    if (m_entity->relationships()[size_t(relationship)]->toMany)
        now = toMany(relationship).toList();
    else if (ManagedObject *one = toOne(relationship))
        now.append(one);
    return !sameMembers(now, m_snapshot->relationships[size_t(relationship)]);
}
