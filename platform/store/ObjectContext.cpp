#include "platform/store/ObjectContext.h"

#include "platform/Exception.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "platform/store/ObjectContextPrivate.h"
#include "platform/store/SqliteStore.h"
#include "platform/store/ValueComparison.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

std::atomic<uint64_t> nextSerial{1};

// A clone shares the temporary ids of its source's pending inserts. Whichever of the two saves
// such an object first records the key it got, so that the other writes that same row instead of
// a second copy, even when it saves before merging.
struct SavedTemporaries
{
    std::mutex mutex;
    QHash<int64_t, std::pair<QString, int64_t>> keys; // temporary key -> (file, row key)
};

SavedTemporaries &savedTemporaries()
{
    static SavedTemporaries registry;
    return registry;
}

[[noreturn]] void invalidArgument(const QString &reason)
{
    throw Exception(QStringLiteral("NSInvalidArgumentException"), reason);
}

QVariantList variantList(const QSet<ManagedObject *> &objects)
{
    QVariantList list;
    list.reserve(objects.size());
    for (ManagedObject *object : objects)
        list.append(QVariant::fromValue(object));
    return list;
}

} // namespace

// ---- Private ----

bool ObjectContext::Private::isLive(const ManagedObject *object)
{
    return (object->m_state & ManagedObject::StateRegistered) &&
           !(object->m_state & ManagedObject::StateDeleted);
}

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
    if (object->m_state & (ManagedObject::StateInserted | ManagedObject::StateDeleted))
        return;
    object->m_state |= ManagedObject::StateUpdated;
    updated.insert(object);
    noticeUpdated.insert(object);
}

void ObjectContext::Private::adopt(ManagedObject *object)
{
    std::vector<ManagedObject *> &list = byEntity[size_t(object->m_entity->index())];
    object->m_slot = uint32_t(list.size());
    list.push_back(object);
    registry.insert(object->m_id, object);
}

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
                list[kept++] = object;
            } else if (keepForUndo) {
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
    for (const RelationshipDescription *relationship : object->m_entity->relationships()) {
        QList<ManagedObject *> partners;
        if (relationship->toMany)
            partners = object->toMany(relationship->index).toList();
        else if (ManagedObject *one = object->toOne(relationship->index))
            partners.append(one);
        for (ManagedObject *partner : partners)
            ManagedObject::unlinkInverse(partner, relationship->inverse, object, ManagedObject::Silent);
    }
    delete object;
}

void ObjectContext::Private::dropInsert(ManagedObject *object)
{
    object->m_state = ManagedObject::StateDeleted;
    noteDead(object);
    registry.remove(object->m_id);
    inserted.remove(object);
    if (!noticeInserted.remove(object))
        noticeDeleted.insert(object);
    pendingDeleteRules.push_back(object);
    registerUndo([this, object] { reinsert(object); });
}

void ObjectContext::Private::reinsert(ManagedObject *object)
{
    if (object->m_state & ManagedObject::StateRegistered)
        return;
    auto grave = std::find(graveyard.begin(), graveyard.end(), object);
    if (grave != graveyard.end()) {
        graveyard.erase(grave);
        object->m_state = ManagedObject::StateRegistered;
        adopt(object);
    }
    object->m_state = ManagedObject::StateRegistered | ManagedObject::StateInserted;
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
    if (!(object->m_state & ManagedObject::StateDeleted))
        return;
    object->m_state &= ~ManagedObject::StateDeleted;
    deleted.remove(object);
    if (!noticeDeleted.remove(object))
        noticeInserted.insert(object);
    std::erase(pendingDeleteRules, object);
    registerUndo([this, object] { q->deleteObject(object); });
}

void ObjectContext::Private::applyDeleteRules(ManagedObject *object)
{
    using Rule = RelationshipDescription::DeleteRule;
    for (const RelationshipDescription *relationship : object->m_entity->relationships()) {
        const int index = relationship->index;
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
                if (!other->isDeleted())
                    q->deleteObject(other);
            }
            break;
        case Rule::Deny:
        case Rule::NoAction:
            break;
        }
    }
}

void ObjectContext::Private::reidentify(ManagedObject *object, const ObjectId &id)
{
    registry.remove(object->m_id);
    object->m_id = id;
    registry.insert(id, object);
}

// ---- construction ----

ObjectContext::ObjectContext(std::shared_ptr<const ManagedObjectModel> model)
    : ObjectContext(std::move(model), true)
{
}

ObjectContext::ObjectContext(std::shared_ptr<const ManagedObjectModel> model, bool withUndo)
    : m_model(std::move(model)), d(std::make_unique<Private>()), m_serial(nextSerial.fetch_add(1))
{
    if (!m_model || !m_model->isFinalized())
        invalidArgument(QStringLiteral("An object context needs a finalized model"));
    d->q = this;
    d->byEntity.resize(size_t(m_model->entities().size()));
    d->hasDead.assign(d->byEntity.size(), 0);
    if (withUndo)
        m_undoManager = std::make_unique<UndoManager>();
}

ObjectContext::~ObjectContext()
{
    // Undo actions point at our objects: drop them first.
    m_undoManager.reset();
    for (std::vector<ManagedObject *> &list : d->byEntity) {
        for (ManagedObject *object : list)
            delete object;
    }
    for (ManagedObject *object : d->graveyard)
        delete object;
}

std::unique_ptr<ObjectContext> ObjectContext::openDocument(std::shared_ptr<const ManagedObjectModel> model,
                                                           const QString &path, Error *error)
{
    auto store = std::make_shared<SqliteStore>(path, model);
    if (!store->open(error))
        return nullptr;
    std::unique_ptr<ObjectContext> context(new ObjectContext(std::move(model), true));
    context->m_store = store;
    if (!store->loadInto(*context, error))
        return nullptr;
    return context;
}

QString ObjectContext::storePath() const
{
    return m_store ? m_store->path() : QString();
}

// ---- objects ----

ManagedObject *ObjectContext::insertNewObject(const QString &entityName)
{
    const EntityDescription *entity = m_model->entity(entityName);
    if (!entity)
        invalidArgument(QStringLiteral("The model has no entity named %1").arg(entityName));
    return insertNewObject(entity);
}

ManagedObject *ObjectContext::insertNewObject(const EntityDescription *entity)
{
    if (!entity || entity->isAbstract())
        invalidArgument(QStringLiteral("Cannot insert an object of the abstract entity %1")
                            .arg(entity ? entity->name() : QString()));
    ManagedObject *object = m_model->instantiate(entity);
    object->attach(this, entity, ObjectId::newTemporary(entity));
    object->applyDefaults(false);
    object->m_state = ManagedObject::StateRegistered | ManagedObject::StateInserted;
    d->adopt(object);
    d->inserted.insert(object);
    d->noticeInserted.insert(object);
    d->registerUndo([this, object] { deleteObject(object); });
    object->awakeFromInsert();
    return object;
}

void ObjectContext::deleteObject(ManagedObject *object)
{
    if (!object || object->m_context != this || !Private::isLive(object))
        return;
    if (object->m_state & ManagedObject::StateInserted) {
        d->dropInsert(object);
        return;
    }
    object->m_state |= ManagedObject::StateDeleted;
    d->deleted.insert(object);
    d->updated.remove(object);
    d->noticeUpdated.remove(object);
    d->noticeDeleted.insert(object);
    d->pendingDeleteRules.push_back(object);
    d->registerUndo([this, object] { d->undelete(object); });
}

void ObjectContext::processPendingChanges()
{
    while (!d->pendingDeleteRules.empty()) {
        ManagedObject *object = d->pendingDeleteRules.front();
        d->pendingDeleteRules.erase(d->pendingDeleteRules.begin());
        d->applyDeleteRules(object);
    }
    if (d->noticeInserted.isEmpty() && d->noticeUpdated.isEmpty() && d->noticeDeleted.isEmpty())
        return;
    for (ManagedObject *object : std::as_const(d->noticeDeleted))
        d->noticeUpdated.remove(object);
    for (ManagedObject *object : std::as_const(d->noticeInserted))
        d->noticeUpdated.remove(object);
    QVariantMap info{{InsertedObjectsKey, variantList(d->noticeInserted)},
                     {UpdatedObjectsKey, variantList(d->noticeUpdated)},
                     {DeletedObjectsKey, variantList(d->noticeDeleted)}};
    d->noticeInserted.clear();
    d->noticeUpdated.clear();
    d->noticeDeleted.clear();
    NotificationCenter::defaultCenter().post(ObjectsDidChangeNotification, this, info);
}

bool ObjectContext::hasChanges() const
{
    return !d->inserted.isEmpty() || !d->updated.isEmpty() || !d->deleted.isEmpty();
}

bool ObjectContext::hasStoredChanges(const QString &ignoredEntity) const
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    auto counts = [&](const ManagedObject *object) {
        return ignoredEntity.isEmpty() || object->m_entity->name() != ignoredEntity;
    };
    for (const QSet<ManagedObject *> *set : {&d->inserted, &d->deleted})
        for (const ManagedObject *object : *set)
            if (counts(object))
                return true;
    for (const ManagedObject *object : std::as_const(d->updated))
        if (counts(object) && object->hasStoredChanges())
            return true;
    return false;
}

QList<ManagedObject *> ObjectContext::insertedObjects() const
{
    return d->inserted.values();
}

QList<ManagedObject *> ObjectContext::updatedObjects() const
{
    return d->updated.values();
}

QList<ManagedObject *> ObjectContext::deletedObjects() const
{
    return d->deleted.values();
}

QList<ManagedObject *> ObjectContext::registeredObjects() const
{
    QList<ManagedObject *> objects;
    for (const std::vector<ManagedObject *> &list : d->byEntity) {
        for (ManagedObject *object : list) {
            if (Private::isLive(object))
                objects.append(object);
        }
    }
    return objects;
}

ManagedObject *ObjectContext::objectWithId(const ObjectId &id) const
{
    return d->registry.value(id, nullptr);
}

ManagedObject *ObjectContext::existingObjectWithId(const ObjectId &id, Error *error) const
{
    ManagedObject *object = objectWithId(id);
    if (object && !object->isDeleted())
        return object;
    if (error)
        *error = Error(StoreErrorDomain, 133000,
                       {{Error::LocalizedDescriptionKey,
                         QStringLiteral("The object %1 is not in this document.").arg(id.toString())}});
    return nullptr;
}

// ---- undo ----

void ObjectContext::disableUndoRegistration()
{
    ++d->undoSuspensions;
}

void ObjectContext::enableUndoRegistration()
{
    if (d->undoSuspensions > 0)
        --d->undoSuspensions;
}

bool ObjectContext::isUndoRegistrationEnabled() const
{
    return d->undoEnabled();
}

// ---- saving ----

bool ObjectContext::Private::validateAll(Error *error)
{
    replacements.clear();
    Error chain;
    bool valid = true;
    for (ManagedObject *object : std::as_const(inserted)) {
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
        object->ensureSnapshot();
        object->markUpdated();
        object->m_values[size_t(replacement.index)] = replacement.value;
    }
    replacements.clear();
}

SqliteStore::Changes ObjectContext::Private::collectChanges() const
{
    // Only what changed is looked at. Rows go out in the order the objects were made, so keys
    // (and with them the order of to-many sets when the file is read again) follow that order.
    auto inMadeOrder = [](const QSet<ManagedObject *> &objects, auto keep) {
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
    changes.updated = inMadeOrder(updated, [](const ManagedObject *o) {
        return !o->isDeleted() && !o->isInserted() && o->hasStoredChanges();
    });
    return changes;
}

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
        temporaryIds.append(object->m_id);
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
    for (size_t i = 0; i < changes.inserted.size(); ++i)
        result.inserted.append(rowOf(changes.inserted[i], temporaryIds[qsizetype(i)]));
    for (ManagedObject *object : changes.updated)
        result.updated.append(rowOf(object, {}));
    inserted.clear();
    updated.clear();
    deleted.clear();
    compact();
    return result;
}

void ObjectContext::Private::adoptKeysSavedElsewhere()
{
    if (!sharesTemporaries || !q->m_store)
        return;
    const QString path = q->storePath();
    std::lock_guard<std::mutex> lock(savedTemporaries().mutex);
    const QList<ManagedObject *> pending = inserted.values();
    for (ManagedObject *object : pending) {
        auto it = savedTemporaries().keys.constFind(object->m_id.key());
        if (!object->m_id.isTemporary() || it == savedTemporaries().keys.cend() || it->first != path)
            continue;
        const ObjectId saved(object->m_entity, it->second);
        if (registry.contains(saved))
            continue;
        // The row exists already: write this object over it as an update of every column.
        reidentify(object, saved);
        object->m_state = ManagedObject::StateRegistered;
        inserted.remove(object);
        object->m_snapshot = std::make_unique<ManagedObject::Snapshot>();
        object->m_snapshot->values.resize(object->m_values.size());
        object->m_snapshot->relationships.resize(object->m_relationships.size());
        noteUpdated(object);
    }
}

bool ObjectContext::save(Error *error, SaveResult *result)
{
    Locker locker(*this);
    processPendingChanges();
    if (!hasChanges()) {
        if (result)
            *result = SaveResult{m_serial, storePath(), {}, {}, {}};
        return true;
    }
    d->adoptKeysSavedElsewhere();
    if (!d->validateAll(error))
        return false;
    std::vector<Private::Replacement> previous;
    d->applyReplacements(previous);
    SqliteStore::Changes changes = d->collectChanges();
    if (m_store) {
        if (!m_store->writeChanges(changes, error)) {
            for (auto it = previous.rbegin(); it != previous.rend(); ++it)
                it->object->m_values[size_t(it->index)] = it->value;
            return false;
        }
    } else {
        for (ManagedObject *object : changes.inserted)
            changes.insertedKeys.push_back(object->m_id.isTemporary() ? d->nextMemoryKey++
                                                                      : object->m_id.key());
    }
    SaveResult saved = d->commit(changes);
    if (result)
        *result = saved;
    NotificationCenter::defaultCenter().post(DidSaveNotification, this,
                                             {{SaveResultKey, QVariant::fromValue(saved)}});
    return true;
}

bool ObjectContext::saveAs(const QString &path, Error *error)
{
    Locker locker(*this);
    processPendingChanges();
    if (!d->validateAll(error))
        return false;
    std::vector<Private::Replacement> previous;
    d->applyReplacements(previous);
    SqliteStore::Changes all = d->collectFresh();
    if (!SqliteStore::writeFresh(path, *m_model, all, error)) {
        for (auto it = previous.rbegin(); it != previous.rend(); ++it)
            it->object->m_values[size_t(it->index)] = it->value;
        return false;
    }
    QHash<ManagedObject *, int64_t> keys;
    for (size_t i = 0; i < all.inserted.size(); ++i)
        keys.insert(all.inserted[i], all.insertedKeys[i]);
    SqliteStore::Changes changes = d->collectChanges();
    for (ManagedObject *object : changes.inserted)
        changes.insertedKeys.push_back(keys.value(object));
    m_store = std::make_shared<SqliteStore>(path, m_model);
    SaveResult saved = d->commit(changes);
    Error openError;
    m_store->open(&openError); // the file was just written; a failure here shows at the next save
    NotificationCenter::defaultCenter().post(DidSaveNotification, this,
                                             {{SaveResultKey, QVariant::fromValue(saved)}});
    return true;
}

void ObjectContext::rollback()
{
    Locker locker(*this);
    d->pendingDeleteRules.clear();
    QSet<ManagedObject *> restored;
    for (const std::vector<ManagedObject *> &list : d->byEntity) {
        for (ManagedObject *object : list) {
            if (!(object->m_state & ManagedObject::StateRegistered))
                continue;
            if (object->m_state & ManagedObject::StateInserted) {
                d->registry.remove(object->m_id);
                object->m_state = ManagedObject::StateDeleted;
                d->noteDead(object);
                d->noticeDeleted.insert(object);
                continue;
            }
            if (object->m_snapshot) {
                object->restoreSnapshot();
                restored.insert(object);
            }
            object->m_state = ManagedObject::StateRegistered;
        }
    }
    // Dropped inserts still sit in the sets of saved objects only if those were changed, and
    // restoring their snapshots took them out; what is left points between dropped objects.
    d->inserted.clear();
    d->updated.clear();
    d->deleted.clear();
    d->noticeInserted.clear();
    d->noticeUpdated = restored;
    d->compact();
    if (m_undoManager)
        m_undoManager->removeAllActions();
    processPendingChanges();
}

SqliteStore::Changes ObjectContext::Private::collectFresh() const
{
    // Saved objects keep their keys; new ones are numbered past every key this context has
    // handed out, the graveyard's included, so an undone deletion can come back under its own.
    SqliteStore::Changes changes;
    std::vector<int64_t> next(byEntity.size(), 1);
    auto note = [&](const ManagedObject *object) {
        if (!object->m_id.isTemporary()) {
            int64_t &n = next[size_t(object->m_entity->index())];
            n = std::max(n, object->m_id.key() + 1);
        }
    };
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

// ---- merging another context's save ----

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
    if (!object) {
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
    }
    if (object->m_state & ManagedObject::StateInserted) {
        object->m_state &= ~ManagedObject::StateInserted;
        inserted.remove(object);
    }
    for (const AttributeDescription *attribute : object->m_entity->attributes()) {
        if (attribute->transient)
            continue;
        const size_t i = size_t(attribute->index);
        const QVariant &incoming = row.attributes[i];
        if (object->m_snapshot)
            object->m_snapshot->values[i] = incoming;
        if (object->m_values[i].isValid() == incoming.isValid() && object->m_values[i] == incoming)
            continue;
        object->willChangeValueForKey(attribute->name);
        object->m_values[i] = incoming;
        object->didChangeValueForKey(attribute->name);
    }
    touched.insert(object);
}

void ObjectContext::mergeChangesFromSave(const SaveResult &result)
{
    if (result.contextSerial == m_serial)
        return;
    Locker locker(*this);
    UndoRegistrationSuspender quiet(*this);
    QSet<ManagedObject *> touched;
    std::vector<ManagedObject *> awaiting;
    for (const SaveResult::Row &row : result.inserted)
        d->mergeRow(row, true, touched, awaiting);
    for (const SaveResult::Row &row : result.updated)
        d->mergeRow(row, false, touched, awaiting);
    // Relationships once every merged object exists. The to-one side carries one-to-many links.
    auto applyRelationships = [&](const SaveResult::Row &row) {
        ManagedObject *object = d->registry.value(row.id, nullptr);
        if (!object)
            return;
        for (const RelationshipDescription *relationship : object->m_entity->relationships()) {
            const QList<ObjectId> &ids = row.relationships[size_t(relationship->index)];
            if (!relationship->toMany) {
                ManagedObject *target = ids.isEmpty() ? nullptr : d->registry.value(ids.first(), nullptr);
                object->linkToOne(relationship->index, target, ManagedObject::NoticeBit);
                if (object->m_snapshot)
                    object->m_snapshot->relationships[size_t(relationship->index)] =
                        target ? QList<ManagedObject *>{target} : QList<ManagedObject *>{};
            } else if (relationship->isManyToMany()) {
                QList<ManagedObject *> wanted;
                for (const ObjectId &id : ids) {
                    if (ManagedObject *member = d->registry.value(id, nullptr))
                        wanted.append(member);
                }
                const QList<ManagedObject *> current = object->toMany(relationship->index).toList();
                for (ManagedObject *member : current) {
                    if (!wanted.contains(member))
                        object->unlinkToMany(relationship->index, member, ManagedObject::NoticeBit);
                }
                for (ManagedObject *member : wanted)
                    object->linkToMany(relationship->index, member, ManagedObject::NoticeBit);
                if (object->m_snapshot)
                    object->m_snapshot->relationships[size_t(relationship->index)] = wanted;
            }
        }
    };
    std::for_each(result.inserted.begin(), result.inserted.end(), applyRelationships);
    std::for_each(result.updated.begin(), result.updated.end(), applyRelationships);
    for (ManagedObject *object : awaiting)
        object->awakeFromFetch();
    for (ManagedObject *object : awaiting)
        object->m_state = ManagedObject::StateRegistered;
    for (const ObjectId &id : result.deleted) {
        ManagedObject *object = d->registry.value(id, nullptr);
        if (!object)
            continue;
        for (const RelationshipDescription *relationship : object->m_entity->relationships()) {
            if (relationship->toMany) {
                const QList<ManagedObject *> members = object->toMany(relationship->index).toList();
                for (ManagedObject *member : members)
                    object->unlinkToMany(relationship->index, member, ManagedObject::NoticeBit);
            } else {
                object->linkToOne(relationship->index, nullptr, ManagedObject::NoticeBit);
            }
        }
        d->registry.remove(id);
        d->inserted.remove(object);
        d->updated.remove(object);
        d->deleted.remove(object);
        std::erase(d->pendingDeleteRules, object);
        touched.remove(object);
        d->noticeUpdated.remove(object);
        if (!d->noticeInserted.remove(object))
            d->noticeDeleted.insert(object);
        object->m_state = ManagedObject::StateDeleted;
        d->noteDead(object);
        object->m_snapshot.reset();
    }
    // What the other context saved is now the saved state here too.
    for (ManagedObject *object : std::as_const(touched)) {
        if (object->m_snapshot && object->changedValues().isEmpty()) {
            object->m_snapshot.reset();
            object->m_state &= ~ManagedObject::StateUpdated;
            d->updated.remove(object);
        }
    }
    d->compact();
    processPendingChanges();
}

// ---- cloning into a report context ----

std::unique_ptr<ObjectContext> ObjectContext::cloneForReport()
{
    Locker locker(*this);
    std::unique_ptr<ObjectContext> clone(new ObjectContext(m_model, false));
    clone->m_isReport = true;
    d->sharesTemporaries = true;
    clone->d->sharesTemporaries = true;
    clone->m_sourceSerial = m_serial;
    if (m_store)
        clone->m_store = std::make_shared<SqliteStore>(m_store->path(), m_model);
    Private &c = *clone->d;
    c.registry.reserve(d->registry.size());
    std::vector<std::vector<ManagedObject *>> map(d->byEntity.size());
    for (size_t e = 0; e < d->byEntity.size(); ++e) {
        const std::vector<ManagedObject *> &list = d->byEntity[e];
        map[e].assign(list.size(), nullptr);
        c.byEntity[e].reserve(list.size());
        for (ManagedObject *source : list) {
            if (!(source->m_state & ManagedObject::StateRegistered))
                continue;
            ManagedObject *copy = m_model->instantiate(source->m_entity);
            copy->attach(clone.get(), source->m_entity, source->m_id);
            copy->m_values = source->m_values;
            copy->applyDefaults(true);
            if (source->m_snapshot) {
                copy->m_snapshot = std::make_unique<ManagedObject::Snapshot>();
                copy->m_snapshot->values = source->m_snapshot->values;
            }
            c.adopt(copy);
            map[e][source->m_slot] = copy;
        }
    }
    auto counterpart = [&](const ManagedObject *source) -> ManagedObject * {
        if (!source || source->m_context != this || !(source->m_state & ManagedObject::StateRegistered))
            return nullptr;
        return map[size_t(source->m_entity->index())][source->m_slot];
    };
    auto mapList = [&](const QList<ManagedObject *> &sources) {
        QList<ManagedObject *> copies;
        copies.reserve(sources.size());
        for (const ManagedObject *source : sources) {
            if (ManagedObject *copy = counterpart(source))
                copies.append(copy);
        }
        return copies;
    };
    for (size_t e = 0; e < d->byEntity.size(); ++e) {
        for (ManagedObject *source : d->byEntity[e]) {
            ManagedObject *copy = counterpart(source);
            if (!copy)
                continue;
            for (const RelationshipDescription *relationship : source->m_entity->relationships()) {
                const size_t i = size_t(relationship->index);
                if (relationship->toMany) {
                    const auto *set = static_cast<const OrderedObjectSet *>(source->m_relationships[i]);
                    if (set && !set->isEmpty()) {
                        auto *copySet = new OrderedObjectSet;
                        copySet->assignUnique(mapList(set->toList()));
                        copy->m_relationships[i] = copySet;
                    }
                } else {
                    copy->m_relationships[i] =
                        counterpart(static_cast<ManagedObject *>(source->m_relationships[i]));
                }
                if (source->m_snapshot) {
                    copy->m_snapshot->relationships.resize(source->m_relationships.size());
                    copy->m_snapshot->relationships[i] = mapList(source->m_snapshot->relationships[i]);
                }
            }
        }
    }
    // Hooks run while the copies are not yet registered, so what they set is not a change.
    for (const std::vector<ManagedObject *> &list : c.byEntity) {
        for (ManagedObject *copy : list) {
            copy->awakeFromFetch();
        }
    }
    for (size_t e = 0; e < d->byEntity.size(); ++e) {
        for (ManagedObject *source : d->byEntity[e]) {
            ManagedObject *copy = counterpart(source);
            if (!copy)
                continue;
            copy->m_state = source->m_state;
            if (source->m_state & ManagedObject::StateInserted)
                c.inserted.insert(copy);
            if (source->m_state & ManagedObject::StateDeleted)
                c.deleted.insert(copy);
            if ((source->m_state & ManagedObject::StateUpdated) &&
                !(source->m_state & ManagedObject::StateDeleted))
                c.updated.insert(copy);
        }
    }
    for (ManagedObject *pending : d->pendingDeleteRules) {
        if (ManagedObject *copy = counterpart(pending))
            c.pendingDeleteRules.push_back(copy);
    }
    return clone;
}

// ---- fetching ----

QList<ManagedObject *> ObjectContext::executeFetchRequest(const FetchRequest &request) const
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    const EntityDescription *entity = m_model->entity(request.entityName);
    if (!entity)
        invalidArgument(QStringLiteral("The model has no entity named %1").arg(request.entityName));
    const QList<const EntityDescription *> entities = request.includesSubentities
                                                          ? m_model->entityAndSubEntities(entity)
                                                          : QList<const EntityDescription *>{entity};
    QList<ManagedObject *> matches;
    for (const EntityDescription *kind : entities) {
        for (ManagedObject *object : d->byEntity[size_t(kind->index())]) {
            if (Private::isLive(object) && request.predicate.evaluate(object))
                matches.append(object);
        }
    }
    if (!request.sortDescriptors.isEmpty() && matches.size() > 1) {
        // Read each sort key once per object rather than once per comparison; a case-insensitive
        // key is folded once too, with the exact text as its tie-break column.
        struct Column
        {
            qsizetype descriptor;
            bool folded;
            bool ascending;
        };
        std::vector<Column> columns;
        for (qsizetype k = 0; k < request.sortDescriptors.size(); ++k) {
            const SortDescriptor &descriptor = request.sortDescriptors[k];
            if (descriptor.caseInsensitive())
                columns.push_back({k, true, descriptor.ascending()});
            columns.push_back({k, false, descriptor.ascending()});
        }
        const size_t width = columns.size();
        std::vector<QVariant> keys(size_t(matches.size()) * width);
        for (qsizetype i = 0; i < matches.size(); ++i) {
            QVariant *row = &keys[size_t(i) * width];
            for (size_t c = 0; c < width; ++c) {
                if (c > 0 && columns[c].descriptor == columns[c - 1].descriptor) {
                    row[c] = row[c - 1];
                    row[c - 1] = row[c].metaType() == QMetaType::fromType<QString>()
                                     ? QVariant(ValueComparison::fold(row[c].toString(), true, false))
                                     : row[c];
                    continue;
                }
                row[c] =
                    matches[i]->valueForKeyPath(request.sortDescriptors[columns[c].descriptor].keyPath());
            }
        }
        std::vector<qsizetype> order(size_t(matches.size()));
        for (qsizetype i = 0; i < matches.size(); ++i)
            order[size_t(i)] = i;
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            const QVariant *ra = &keys[size_t(a) * width];
            const QVariant *rb = &keys[size_t(b) * width];
            for (size_t c = 0; c < width; ++c) {
                const int result = ValueComparison::order(ra[c], rb[c], false);
                if (result != 0)
                    return columns[c].ascending ? result < 0 : result > 0;
            }
            return false;
        });
        QList<ManagedObject *> sorted;
        sorted.reserve(matches.size());
        for (qsizetype i : order)
            sorted.append(matches[i]);
        matches = std::move(sorted);
    }
    if (request.fetchLimit > 0 && matches.size() > request.fetchLimit)
        matches.resize(request.fetchLimit);
    return matches;
}

QList<ManagedObject *> ObjectContext::fetch(const QString &entityName, const Predicate &predicate,
                                            const QList<SortDescriptor> &sort, int limit) const
{
    return executeFetchRequest(FetchRequest(entityName, predicate, sort, limit));
}

int ObjectContext::countForFetchRequest(const FetchRequest &request) const
{
    FetchRequest unsorted = request;
    unsorted.sortDescriptors.clear();
    return int(executeFetchRequest(unsorted).size());
}

FetchRequest ObjectContext::fetchRequestFromTemplate(const QString &name, const QVariantMap &variables) const
{
    return m_model->fetchRequestFromTemplate(name, variables);
}
