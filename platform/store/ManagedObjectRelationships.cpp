/*
 * Keeps both sides of a relationship in step whenever one side changes. The public setters go
 * through linkToOne(), linkToMany() and unlinkToMany(), which check the arguments and work out
 * which objects are affected. These in turn call storeToOne(), insertIntoMany() and
 * takeFromMany(), which each change one slot of one object and leave the inverse alone. The mode
 * bits travel down the whole way and decide in beforeChange() whether a step notifies observers,
 * registers an undo or marks the object as updated.
 */
#include "platform/store/ManagedObject.h"

#include "platform/Exception.h"
#include "platform/store/ObjectContextPrivate.h"
#include "platform/store/UndefinedKeyException.h"

// ---- relationships with their inverses ----

void ManagedObject::beforeChange(const QString &key, int mode, std::function<void()> undo)
{
    if (mode & NoticeBit)
        willChangeValueForKey(key);
    if ((mode & UndoBit) && m_context)
        m_context->d->registerUndo(std::move(undo));
    if (mode & TrackBit) {
        ensureSnapshot();
        markUpdated();
    }
}

// Changes this side only. The undo action does the same, since the inverse side registers an
// action of its own when it changes. Storing the present value again has no effect and sends no
// notice.
void ManagedObject::storeToOne(int index, ManagedObject *target, int mode)
{
    void *&slot = m_relationships[size_t(index)];
    if (slot == target)
        return;
    const QString &key = m_entity->relationships()[size_t(index)]->name;
    beforeChange(key, mode,
                 [this, index, old = static_cast<ManagedObject *>(slot)] { storeToOne(index, old, Full); });
    slot = target;
    if (mode & NoticeBit)
        didChangeValueForKey(key);
}

// A null slot stands for an empty set, which is created on first insertion. A negative position
// appends; undo passes the former position instead. An object already present keeps its place.
void ManagedObject::insertIntoMany(int index, ManagedObject *object, qsizetype at, int mode)
{
    auto *set = static_cast<OrderedObjectSet *>(m_relationships[size_t(index)]);
    if (!set)
        m_relationships[size_t(index)] = set = new OrderedObjectSet;
    if (set->contains(object))
        return;
    const QString &key = m_entity->relationships()[size_t(index)]->name;
    beforeChange(key, mode, [this, index, object] { takeFromMany(index, object, Full); });
    set->insert(at < 0 ? set->size() : at, object);
    if (mode & NoticeBit)
        didChangeValueForKey(key);
}

bool ManagedObject::takeFromMany(int index, ManagedObject *object, int mode)
{
    auto *set = static_cast<OrderedObjectSet *>(m_relationships[size_t(index)]);
    if (!set)
        return false;
    // The position is kept so that undo restores the order: taking B out of A, B, C records 1, and
    // undo inserts B at 1 again. The result tells the caller whether anything was removed.
    const qsizetype position = set->indexOf(object);
    if (position < 0)
        return false;
    const QString &key = m_entity->relationships()[size_t(index)]->name;
    beforeChange(key, mode,
                 [this, index, object, position] { insertIntoMany(index, object, position, Full); });
    set->remove(object);
    if (mode & NoticeBit)
        didChangeValueForKey(key);
    return true;
}

namespace {

// Detach `from` from `holder` on the inverse side of a relationship.
} // namespace

void ManagedObject::unlinkInverse(ManagedObject *holder, const RelationshipDescription *inverse,
                                  ManagedObject *from, int mode)
{
    if (!holder)
        return;
    if (inverse->toMany)
        holder->takeFromMany(inverse->index, from, mode);
    else if (holder->toOne(inverse->index) == from)
        holder->storeToOne(inverse->index, nullptr, mode);
}

void ManagedObject::linkToOne(int index, ManagedObject *target, int mode)
{
    const RelationshipDescription *relationship = m_entity->relationships()[size_t(index)];
    if (relationship->toMany)
        throw Exception(
            QStringLiteral("NSInvalidArgumentException"),
            QStringLiteral("%1.%2 is a to-many relationship").arg(m_entity->name(), relationship->name));
    checkDestination(relationship, target);
    ManagedObject *old = toOne(index);
    if (old == target)
        return;
    // The old partner lets go first, then the new one is linked, and this object's own slot comes
    // last. For one-to-one pairs A-X and B-Y, linking A to Y clears X's link to A, clears B's link
    // to Y, points Y at A and finally A at Y.
    const RelationshipDescription *inverse = relationship->inverse;
    unlinkInverse(old, inverse, this, mode);
    if (target && !inverse->toMany) {
        // One-to-one: the target's former partner loses it.
        if (ManagedObject *former = target->toOne(inverse->index); former && former != this)
            former->storeToOne(index, nullptr, mode);
        target->storeToOne(inverse->index, this, mode);
    } else if (target) {
        target->insertIntoMany(inverse->index, this, -1, mode);
    }
    storeToOne(index, target, mode);
}

void ManagedObject::linkToMany(int index, ManagedObject *object, int mode)
{
    const RelationshipDescription *relationship = m_entity->relationships()[size_t(index)];
    if (!relationship->toMany)
        throw Exception(
            QStringLiteral("NSInvalidArgumentException"),
            QStringLiteral("%1.%2 is a to-one relationship").arg(m_entity->name(), relationship->name));
    checkDestination(relationship, object);
    if (!object || toMany(index).contains(object))
        return;
    const RelationshipDescription *inverse = relationship->inverse;
    if (inverse->toMany)
        object->insertIntoMany(inverse->index, this, -1, mode);
    else
        object->linkToOne(inverse->index, this, mode); // takes it out of its former owner's set too
    // In the one-to-many case linkToOne() has normally put the object into this set already, and
    // this call then finds it and does nothing. For many-to-many, this is the step that fills this
    // side.
    insertIntoMany(index, object, -1, mode);
}

void ManagedObject::unlinkToMany(int index, ManagedObject *object, int mode)
{
    const RelationshipDescription *relationship = m_entity->relationships()[size_t(index)];
    if (!object || !toMany(index).contains(object))
        return;
    const RelationshipDescription *inverse = relationship->inverse;
    // Own side first, then the inverse, which is left alone if nothing was taken out here.
    if (!takeFromMany(index, object, mode))
        return;
    unlinkInverse(object, inverse, this, mode);
}

// A null target passes, because linking to null is how a to-one relationship is cleared. Otherwise
// the target must be of the destination entity or a descendant and belong to the same context,
// since slots hold plain pointers.
void ManagedObject::checkDestination(const RelationshipDescription *relationship,
                                     const ManagedObject *target) const
{
    if (!target)
        return;
    if (!target->m_entity->isKindOf(relationship->destination) || target->m_context != m_context)
        throw Exception(
            QStringLiteral("NSInvalidArgumentException"),
            QStringLiteral("%1.%2 cannot hold an object of %3 from %4 context")
                .arg(m_entity->name(), relationship->name, target->m_entity->name(),
                     target->m_context == m_context ? QStringLiteral("this") : QStringLiteral("another")));
}

void ManagedObject::setToOne(int relationshipIndex, ManagedObject *target)
{
    linkToOne(relationshipIndex, target, Full);
}

void ManagedObject::addObjectToMany(int relationshipIndex, ManagedObject *object)
{
    linkToMany(relationshipIndex, object, Full);
}

void ManagedObject::removeObjectFromMany(int relationshipIndex, ManagedObject *object)
{
    unlinkToMany(relationshipIndex, object, Full);
}

// Here the object comes first and the key second, the reverse of the index overload. A negative
// index means that the entity has no relationship of that name.
void ManagedObject::addObjectToMany(ManagedObject *object, const QString &key)
{
    const int index = m_entity->relationshipIndex(key);
    if (index < 0)
        throw UndefinedKeyException(m_entity->name(), key);
    addObjectToMany(index, object);
}

void ManagedObject::removeObjectFromMany(ManagedObject *object, const QString &key)
{
    const int index = m_entity->relationshipIndex(key);
    if (index < 0)
        throw UndefinedKeyException(m_entity->name(), key);
    removeObjectFromMany(index, object);
}

void ManagedObject::setPrimitiveToOne(int relationshipIndex, ManagedObject *target)
{
    // Tracked for saving, but no undo and no notices: the copy into a scratch context uses it.
    linkToOne(relationshipIndex, target, TrackBit);
}
