/*
 * Moves objects between live, pending deletion and dead by changing their state bits together with
 * the change sets, the notice sets and the id registry, which have to agree. A save needs
 * validateAll(), then applyReplacements(), then collectChanges(), and commit() once the new rows
 * have keys; commit() ends with compact(), which takes dead objects out of the lists. With an undo
 * manager present the dead go to a graveyard, because undo actions hold bare pointers to them;
 * without one they are freed. Id tables are built from the lists on first use, and clones meet
 * their source through one process-wide table of saved temporary keys.
 */
#include "platform/store/ObjectContextPrivate.h"

// The inside of ObjectContext: object lists and states, undo of insertions and deletions, what a
// save writes and records, and taking in another context's rows.

#include "platform/UndoManager.h"

#include <algorithm>
#include <mutex>

namespace {

// A clone shares the temporary ids of its source's pending inserts. Whichever of the two saves
// such an object first records the key it got, so that the other writes that same row instead of
// a second copy, even when it saves before merging.
struct SavedTemporaries
{
    // Guards keys: a context and its clone may save on different threads.
    std::mutex mutex;
    // The file is kept beside the row key because a key means nothing in another file;
    // adoptKeysSavedElsewhere() skips an entry whose path is not its own.
    QHash<int64_t, std::pair<QString, int64_t>> keys; // temporary key -> (file, row key)
};

// The static is built once, on the first call, even if two threads arrive together. Callers take
// its mutex themselves before touching keys.
SavedTemporaries &savedTemporaries()
{
    static SavedTemporaries registry;
    return registry;
}

} // namespace

// Registered and Deleted together mean a deletion not yet saved; Deleted alone means dead,
// awaiting compact() or already in the graveyard. Neither counts as live.
bool ObjectContext::Private::isLive(const ManagedObject *object)
{
    return (object->m_state & ManagedObject::StateRegistered) &&
           !(object->m_state & ManagedObject::StateDeleted);
}

// A context without an undo manager fails the first test, so registerUndo() drops the action and
// callers need no check of their own.
bool ObjectContext::Private::undoEnabled() const
{
    return q->m_undoManager && undoSuspensions == 0 && q->m_undoManager->isUndoRegistrationEnabled();
}

void ObjectContext::Private::registerUndo(std::function<void()> action)
{
    if (undoEnabled())
        q->m_undoManager->registerUndo(std::move(action));
}

void ObjectContext::Private::noteUpdated(ManagedObject *object)
{
    // A pending insert is written whole and a deleted object's row goes away, so neither needs an
    // update. Code that wants an object recorded here must clear those bits first, as
    // adoptKeysSavedElsewhere() does.
    if (object->m_state & (ManagedObject::StateInserted | ManagedObject::StateDeleted))
        return;
    object->m_state |= ManagedObject::StateUpdated;
    updated.insert(object);
    noticeUpdated.insert(object);
}

// The list comes first: if the id table is still deferred, insert() fills it from the list, this
// object included, and then stores the same pair again without harm.
void ObjectContext::Private::adopt(ManagedObject *object)
{
    append(object);
    registry.insert(object->m_id, object);
}

// Keeps the rule that an object's m_slot is its position in its entity's list. The id registry is
// not told, so an object appended after its table was filled is not found by id until it is
// inserted there.
void ObjectContext::Private::append(ManagedObject *object)
{
    std::vector<ManagedObject *> &list = byEntity[size_t(object->m_entity->index())];
    object->m_slot = uint32_t(list.size());
    list.push_back(object);
}

// Finds the id table for an entity, filling it first if it is deferred. Gives null for an id
// without an entity or with an entity index beyond the lists; lookups then return their fallback,
// and insertions and removals do nothing.
ObjectContext::Private::Registry::Table *ObjectContext::Private::Registry::table(const ObjectId &id) const
{
    if (!id.entity())
        return nullptr;
    const size_t e = size_t(id.entity()->index());
    if (e >= m_owner.byEntity.size())
        return nullptr;
    if (m_tables.size() < m_owner.byEntity.size()) {
        m_tables.resize(m_owner.byEntity.size());
        m_deferred.resize(m_owner.byEntity.size(), 0);
    }
    if (m_deferred[e]) {
        // A context is used by one thread at a time; the lock covers a reader it lent itself to.
        std::lock_guard<std::recursive_mutex> locked(m_owner.q->m_mutex);
        // Tested again under the lock, since another thread may have filled the table while this
        // one waited.
        if (m_deferred[e]) {
            Table &filled = m_tables[e];
            filled.reserve(qsizetype(m_owner.byEntity[e].size()));
            // Every object listed: until a table is first used, nothing has left it (leaving
            // goes through remove(), which fills the table first).
            for (ManagedObject *object : m_owner.byEntity[e])
                filled.insert(object->m_id, object);
            m_deferred[e] = 0;
        }
    }
    return &m_tables[e];
}

ManagedObject *ObjectContext::Private::Registry::value(const ObjectId &id, ManagedObject *none) const
{
    const Table *ids = table(id);
    return ids ? ids->value(id, none) : none;
}

void ObjectContext::Private::Registry::insert(const ObjectId &id, ManagedObject *object)
{
    if (Table *ids = table(id))
        ids->insert(id, object);
}

void ObjectContext::Private::Registry::remove(const ObjectId &id)
{
    if (Table *ids = table(id))
        ids->remove(id);
}

// Drops the tables' contents and marks them all as unfilled, so the cost of hashing an entity's
// ids is paid at its first lookup, or not at all. The lists must already hold whatever should be
// found.
void ObjectContext::Private::Registry::defer()
{
    m_tables.assign(m_owner.byEntity.size(), {});
    m_deferred.assign(m_owner.byEntity.size(), 1);
}

// Squeezes dead objects out of the lists that have some, keeping the survivors' order and
// renumbering their slots. With A, a dead B and C in slots 0, 1 and 2, C moves to slot 1 and the
// list shrinks to two.
void ObjectContext::Private::compact()
{
    const bool keepForUndo = q->m_undoManager != nullptr;
    for (size_t e = 0; e < byEntity.size(); ++e) {
        if (!hasDead[e])
            continue;
        hasDead[e] = 0;
        std::vector<ManagedObject *> &list = byEntity[e];
        size_t kept = 0;
        for (ManagedObject *object : list) {
            if (object->m_state & ManagedObject::StateRegistered) {
                object->m_slot = uint32_t(kept);
                // Writing into the list being walked works because kept never passes the read
                // position.
                list[kept++] = object;
            } else if (keepForUndo) {
                // Undo actions captured this pointer, so the object has to outlive its place in
                // the list; reinsert() looks for it here.
                graveyard.push_back(object);
            } else {
                release(object);
            }
        }
        list.resize(kept);
    }
}

// Frees a dead object; partners that still point at it (a NoAction rule) let go first.
void ObjectContext::Private::release(ManagedObject *object)
{
    std::vector<ManagedObject *> released;
    for (const RelationshipDescription *relationship : object->m_entity->relationships()) {
        QList<ManagedObject *> partners;
        if (relationship->toMany)
            partners = object->toMany(relationship->index).toList();
        else if (ManagedObject *one = object->toOne(relationship->index))
            partners.append(one);
        for (ManagedObject *partner : partners) {
            // Clears the partner's side of the link, so a partner that is released later does not
            // find the freed object through it.
            ManagedObject::unlinkInverse(partner, relationship->inverse, object, ManagedObject::Silent);
            released.push_back(partner);
        }
    }
    // Last, so that nothing the unlinking reported keeps pointing at the freed object.
    for (ManagedObject *partner : released)
        partner->relatedObjectWillChange(object, ManagedObject::RelatedChange::Released, -1);
    delete object;
}

// Handles deletion of an object that was never saved: it goes straight to dead, with no entry in
// deleted, as there is no row to remove.
void ObjectContext::Private::dropInsert(ManagedObject *object)
{
    object->m_state = ManagedObject::StateDeleted;
    noteDead(object);
    registry.remove(object->m_id);
    inserted.remove(object);
    // An insertion not yet announced cancels out, and observers hear of neither step. If it was
    // announced, they are told of a deletion.
    if (!noticeInserted.remove(object))
        noticeDeleted.insert(object);
    // The object's links are still in place, so its delete rules have yet to run even though it is
    // already unregistered.
    pendingDeleteRules.push_back(object);
    registerUndo([this, object] { reinsert(object); });
}

// Brings a dead object back as a pending insert, whether its insertion was dropped or its deletion
// was saved. It registers the opposite action, so the step can be reversed in turn.
void ObjectContext::Private::reinsert(ManagedObject *object)
{
    if (object->m_state & ManagedObject::StateRegistered)
        return;
    object->announceChangeToOwners(ManagedObject::RelatedChange::State);
    auto grave = std::find(graveyard.begin(), graveyard.end(), object);
    // Found here, it left its list in a compact() and needs a new slot at the end. Otherwise it
    // still sits in its old slot, and appending it would list it twice.
    if (grave != graveyard.end()) {
        graveyard.erase(grave);
        object->m_state = ManagedObject::StateRegistered;
        adopt(object);
    }
    object->m_state = ManagedObject::StateRegistered | ManagedObject::StateInserted;
    // A pending insert has no saved state to compare with, so an old snapshot must not linger.
    object->m_snapshot.reset();
    registry.insert(object->m_id, object);
    inserted.insert(object);
    if (!noticeDeleted.remove(object))
        noticeInserted.insert(object);
    registerUndo([this, object] { q->deleteObject(object); });
}

void ObjectContext::Private::undelete(ManagedObject *object)
{
    if (!(object->m_state & ManagedObject::StateRegistered)) {
        reinsert(object); // its deletion was saved: it comes back as a new row with its old key
        return;
    }
    // Already live, so there is nothing to restore and no undo action to register.
    if (!(object->m_state & ManagedObject::StateDeleted))
        return;
    object->announceChangeToOwners(ManagedObject::RelatedChange::State);
    object->m_state &= ~ManagedObject::StateDeleted;
    deleted.remove(object);
    if (!noticeDeleted.remove(object))
        noticeInserted.insert(object);
    // Without this, delete rules still waiting would cut the restored object's links or delete
    // what it cascades to.
    std::erase(pendingDeleteRules, object);
    registerUndo([this, object] { q->deleteObject(object); });
}

void ObjectContext::Private::applyDeleteRules(ManagedObject *object)
{
    using Rule = RelationshipDescription::DeleteRule;
    for (const RelationshipDescription *relationship : object->m_entity->relationships()) {
        const int index = relationship->index;
        // A copy of the partners, because unlinking below changes the set being read.
        QList<ManagedObject *> related;
        if (relationship->toMany)
            related = object->toMany(index).toList();
        else if (ManagedObject *one = object->toOne(index))
            related.append(one);
        switch (relationship->deleteRule) {
        case Rule::Nullify:
            if (relationship->toMany) {
                for (ManagedObject *other : related)
                    object->unlinkToMany(index, other, ManagedObject::Full);
            } else {
                object->linkToOne(index, nullptr, ManagedObject::Full);
            }
            break;
        case Rule::Cascade:
            for (ManagedObject *other : related) {
                // Ends cycles: if A cascades to B and B back to A, A is already marked when B's
                // rules run.
                if (!other->isDeleted())
                    q->deleteObject(other);
            }
            break;
        case Rule::Deny:
        // Both rules leave the links untouched at this point. For NoAction, release() clears what
        // still points at the object when it is freed.
        case Rule::NoAction:
            break;
        }
    }
}

// The old id must leave the registry before m_id changes. In the other order remove() would look
// for the new id and the old entry would stay behind.
void ObjectContext::Private::reidentify(ManagedObject *object, const ObjectId &id)
{
    registry.remove(object->m_id);
    object->m_id = id;
    registry.insert(id, object);
}

bool ObjectContext::Private::validateAll(Error *error)
{
    replacements.clear();
    Error chain;
    bool valid = true;
    for (ManagedObject *object : std::as_const(inserted)) {
        // The validator stands on the left of && so that it runs even after an earlier failure;
        // this is how one save gathers the errors of several objects.
        if (isLive(object))
            valid = object->validateForInsert(&chain) && valid;
    }
    for (ManagedObject *object : std::as_const(updated)) {
        if (isLive(object))
            valid = object->validateForUpdate(&chain) && valid;
    }
    for (ManagedObject *object : std::as_const(deleted))
        valid = object->validateForDelete(&chain) && valid;
    if (!valid) {
        replacements.clear();
        // Gives the caller something to show when a validator returned false without filling in an
        // error.
        if (chain.isNull())
            chain = Error::withMessage(QStringLiteral("The document could not be validated."));
        if (error)
            *error = chain;
    }
    return valid;
}

// Stores the values validation chose, keeping the old ones in undoList to restore on failure.
void ObjectContext::Private::applyReplacements(std::vector<Replacement> &undoList)
{
    for (Replacement &replacement : replacements) {
        ManagedObject *object = replacement.object;
        undoList.push_back({object, replacement.index, object->m_values[size_t(replacement.index)]});
        // Comes before the new value is stored, so the snapshot can hold the old one and the
        // replacement counts as a change to write.
        object->ensureSnapshot();
        object->markUpdated();
        object->m_values.set(size_t(replacement.index), replacement.value);
    }
    replacements.clear();
}

SqliteStore::Changes ObjectContext::Private::collectChanges() const
{
    // Only what changed is looked at. Rows go out in the order the objects were made, so keys
    // (and with them the order of to-many sets when the file is read again) follow that order.
    auto inMadeOrder = [](const QSet<ManagedObject *> &objects, auto keep) {
        // A QSet has no dependable order, so the objects are sorted by entity index, then by slot.
        // Entity 0's slot 5 goes before entity 1's slot 0.
        std::vector<ManagedObject *> list;
        list.reserve(size_t(objects.size()));
        for (ManagedObject *object : objects)
            if ((object->m_state & ManagedObject::StateRegistered) && keep(object))
                list.push_back(object);
        std::sort(list.begin(), list.end(), [](const ManagedObject *a, const ManagedObject *b) {
            return a->m_entity->index() != b->m_entity->index() ? a->m_entity->index() < b->m_entity->index()
                                                                : a->m_slot < b->m_slot;
        });
        return list;
    };
    SqliteStore::Changes changes;
    changes.deleted = inMadeOrder(deleted, [](const ManagedObject *) { return true; });
    changes.inserted = inMadeOrder(inserted, [](const ManagedObject *o) { return !o->isDeleted(); });
    // An object marked as updated whose stored values match the file again, say changed from 3 to
    // 5 and back, is left out and costs no write.
    changes.updated = inMadeOrder(updated, [](const ManagedObject *o) {
        return !o->isDeleted() && !o->isInserted() && o->hasStoredChanges();
    });
    return changes;
}

// Transient attributes stay as invalid variants at their index, which keeps positions aligned with
// the model; mergeRow() skips them. Links to objects that are not live are left out.
SaveResult::Row ObjectContext::Private::rowOf(const ManagedObject *object, const ObjectId &temporaryId)
{
    SaveResult::Row row;
    row.id = object->m_id;
    row.temporaryId = temporaryId;
    row.attributes.resize(object->m_values.size());
    for (const AttributeDescription *attribute : object->m_entity->attributes()) {
        if (!attribute->transient)
            row.attributes[size_t(attribute->index)] = object->m_values[size_t(attribute->index)];
    }
    row.relationships.resize(object->m_relationships.size());
    for (const RelationshipDescription *relationship : object->m_entity->relationships()) {
        QList<ObjectId> &ids = row.relationships[size_t(relationship->index)];
        if (relationship->toMany) {
            for (ManagedObject *member : object->toMany(relationship->index)) {
                if (isLive(member))
                    ids.append(member->m_id);
            }
        } else if (ManagedObject *one = object->toOne(relationship->index); one && isLive(one)) {
            ids.append(one->m_id);
        }
    }
    return row;
}

// Makes the in-memory state match rows already written and builds the record other contexts merge.
// insertedKeys must run parallel to inserted, one key for each object.
SaveResult ObjectContext::Private::commit(const SqliteStore::Changes &changes)
{
    SaveResult result;
    result.contextSerial = q->m_serial;
    result.storePath = q->storePath();
    QList<ObjectId> temporaryIds;
    const bool shared = sharesTemporaries && q->m_store;
    std::unique_lock<std::mutex> lock(savedTemporaries().mutex, std::defer_lock);
    if (shared)
        lock.lock();
    for (size_t i = 0; i < changes.inserted.size(); ++i) {
        ManagedObject *object = changes.inserted[i];
        // Taken before the id is replaced: a context holding the same pending insert recognises it
        // in mergeRow() by this id.
        temporaryIds.append(object->m_id);
        // A deletion that was saved and then undone comes back under its permanent key, which it
        // keeps.
        if (!object->m_id.isTemporary())
            continue;
        if (shared)
            savedTemporaries().keys.insert(object->m_id.key(), {result.storePath, changes.insertedKeys[i]});
        reidentify(object, ObjectId(object->m_entity, changes.insertedKeys[i]));
    }
    if (shared)
        lock.unlock();
    for (ManagedObject *object : changes.deleted) {
        result.deleted.append(object->m_id);
        registry.remove(object->m_id);
        object->m_state = ManagedObject::StateDeleted;
        noteDead(object);
        object->m_snapshot.reset();
    }
    for (ManagedObject *object : std::as_const(inserted)) {
        if (isLive(object))
            object->m_state = ManagedObject::StateRegistered;
    }
    for (ManagedObject *object : std::as_const(updated)) {
        object->m_state &= ~ManagedObject::StateUpdated;
        object->m_snapshot.reset();
    }
    // Rows are built after all the new ids are set and deletions marked. If two new objects point
    // at each other, both rows then carry permanent ids, whichever was numbered first.
    for (size_t i = 0; i < changes.inserted.size(); ++i)
        result.inserted.append(rowOf(changes.inserted[i], temporaryIds[qsizetype(i)]));
    for (ManagedObject *object : changes.updated)
        result.updated.append(rowOf(object, {}));
    inserted.clear();
    updated.clear();
    deleted.clear();
    // Comes last, as it may free the deleted objects that the sets and loops above still refer to.
    compact();
    return result;
}

void ObjectContext::Private::adoptKeysSavedElsewhere()
{
    if (!sharesTemporaries || !q->m_store)
        return;
    const QString path = q->storePath();
    std::lock_guard<std::mutex> lock(savedTemporaries().mutex);
    // A copy, since the loop removes objects from inserted.
    const QList<ManagedObject *> pending = inserted.values();
    for (ManagedObject *object : pending) {
        auto it = savedTemporaries().keys.constFind(object->m_id.key());
        if (!object->m_id.isTemporary() || it == savedTemporaries().keys.cend() || it->first != path)
            continue;
        const ObjectId saved(object->m_entity, it->second);
        // Another object here already stands for that row, and two objects must not share one id.
        if (registry.contains(saved))
            continue;
        // The row exists already: write this object over it as an update of every column.
        reidentify(object, saved);
        object->m_state = ManagedObject::StateRegistered;
        inserted.remove(object);
        object->m_snapshot = std::make_unique<ManagedObject::Snapshot>();
        // The blank values and empty links stand in for the saved state, so the object's real
        // contents show up as differences.
        object->m_snapshot->values = AttributeValues(object->m_values.size());
        object->m_snapshot->relationships.resize(object->m_relationships.size());
        noteUpdated(object);
    }
}

SqliteStore::Changes ObjectContext::Private::collectFresh() const
{
    // Saved objects keep their keys; new ones are numbered past every key this context has
    // handed out, the graveyard's included, so an undone deletion can come back under its own.
    SqliteStore::Changes changes;
    // First free key per entity, starting at 1. With saved keys 3 and 7 it becomes 8, so two new
    // objects get 8 and 9.
    std::vector<int64_t> next(byEntity.size(), 1);
    auto note = [&](const ManagedObject *object) {
        if (!object->m_id.isTemporary()) {
            int64_t &n = next[size_t(object->m_entity->index())];
            n = std::max(n, object->m_id.key() + 1);
        }
    };
    // This pass has to finish before numbering starts, or a new object early in a list could take
    // the key of a saved one further on.
    for (const std::vector<ManagedObject *> &list : byEntity)
        std::for_each(list.begin(), list.end(), note);
    std::for_each(graveyard.begin(), graveyard.end(), note);
    for (const std::vector<ManagedObject *> &list : byEntity) {
        for (ManagedObject *object : list) {
            if (!isLive(object))
                continue;
            changes.inserted.push_back(object);
            changes.insertedKeys.push_back(
                object->m_id.isTemporary() ? next[size_t(object->m_entity->index())]++ : object->m_id.key());
        }
    }
    return changes;
}

// Takes in one saved row's id and attributes; its links are not read here. The incoming value wins
// over an unsaved local one. touched collects the objects handled, and awaiting the ones created
// here.
void ObjectContext::Private::mergeRow(const SaveResult::Row &row, bool insertedRow,
                                      QSet<ManagedObject *> &touched, std::vector<ManagedObject *> &awaiting)
{
    ManagedObject *object = nullptr;
    if (insertedRow && !row.temporaryId.isNull())
        object = registry.value(row.temporaryId, nullptr); // our own pending insert, copied into the saver
    if (object)
        reidentify(object, row.id);
    else
        object = registry.value(row.id, nullptr);
    // A key handed out by another context without a store is taken here too.
    if (!q->m_store && !row.id.isTemporary())
        nextMemoryKey = std::max(nextMemoryKey, row.id.key() + 1);
    if (!object) {
        // An update for an object this context does not hold is dropped; a new object is made from
        // an inserted row alone.
        if (!insertedRow || !row.id.entity())
            return;
        object = q->m_model->instantiate(row.id.entity());
        object->attach(q, row.id.entity(), row.id);
        object->applyDefaults(true);
        adopt(object);
        noticeInserted.insert(object);
        awaiting.push_back(object); // registered once its links are in and it has awoken
    } else {
        noticeUpdated.insert(object);
        object->announceChangeToOwners(ManagedObject::RelatedChange::State);
    }
    // The row now exists, so the next save must not insert it a second time.
    if (object->m_state & ManagedObject::StateInserted) {
        object->m_state &= ~ManagedObject::StateInserted;
        inserted.remove(object);
    }
    for (const AttributeDescription *attribute : object->m_entity->attributes()) {
        if (attribute->transient)
            continue;
        const size_t i = size_t(attribute->index);
        const QVariant &incoming = row.attributes[i];
        // The baseline moves even when the value below already matches. With 3 in the snapshot and
        // 7 both here and incoming, the snapshot becomes 7 and the attribute no longer counts as
        // changed.
        if (object->m_snapshot)
            object->m_snapshot->values.set(i, incoming);
        // Validity is compared too, so an unset value never passes as equal to a set one. Equal
        // values skip the change calls.
        if (object->m_values[i].isValid() == incoming.isValid() && object->m_values[i] == incoming)
            continue;
        object->willChangeValueForKey(attribute->name);
        object->m_values.set(i, incoming);
        object->didChangeValueForKey(attribute->name);
    }
    touched.insert(object);
}
