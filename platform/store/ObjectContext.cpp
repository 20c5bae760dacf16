/*
 * Owns the live objects of one document and carries them through insertion, deletion, fetching,
 * saving, rollback and merging. Edits collect in the inserted, updated and deleted sets, while
 * parallel notice sets gather what observers have yet to hear; processPendingChanges() runs the
 * deferred delete rules and posts those notices. save() writes the collected sets to the store and
 * publishes a SaveResult, which another context can feed to mergeChangesFromSave(). Fetches scan
 * the objects in memory and do not query the store. Objects are held by raw pointer and freed with
 * the context.
 */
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

// Gives each context in the process its own number, by which mergeChangesFromSave() recognises a
// result of its own. Atomic, so contexts may be created on several threads at once.
std::atomic<uint64_t> nextSerial{1};

[[noreturn]] void invalidArgument(const QString &reason)
{
    throw Exception(QStringLiteral("NSInvalidArgumentException"), reason);
}

// The list follows the set's iteration order, so receivers must not rely on the sequence.
QVariantList variantList(const QSet<ManagedObject *> &objects)
{
    QVariantList list;
    list.reserve(objects.size());
    for (ManagedObject *object : objects)
        list.append(QVariant::fromValue(object));
    return list;
}

} // namespace

// ---- construction ----

ObjectContext::ObjectContext(std::shared_ptr<const ManagedObjectModel> model)
    : ObjectContext(std::move(model), true)
{
}

// The model must be finalized because entity indexes address byEntity and hasDead, which get one
// slot per entity here. Without undo, m_undoManager stays null.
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
    // An object must sit in either byEntity or the graveyard, not both, or it would be deleted
    // twice.
    for (std::vector<ManagedObject *> &list : d->byEntity) {
        for (ManagedObject *object : list)
            delete object;
    }
    for (ManagedObject *object : d->graveyard)
        delete object;
}

// The store keeps its own share of the model, so the context can take over the argument. If
// opening or loading fails the result is null, and a partly loaded context is destroyed with
// whatever it had read.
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

// Unlike openDocument(), this loads nothing and creates no undo manager: the context starts empty.
std::unique_ptr<ObjectContext>
ObjectContext::inMemoryReportContext(std::shared_ptr<const ManagedObjectModel> model, Error *error)
{
    auto store = std::make_shared<SqliteStore>(SqliteStore::InMemoryPath, model);
    if (!store->open(error))
        return nullptr;
    std::unique_ptr<ObjectContext> context(new ObjectContext(std::move(model), false));
    context->m_isReport = true;
    context->m_store = std::move(store);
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

// The order matters. The object is attached, given its defaults and registered before
// awakeFromInsert(), so that code in a subclass finds it fully part of the context. The undo
// action is registered before that call too, ahead of actions the hook may register itself. The id
// stays temporary until a save assigns a key.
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

// Null, an object of another context and one that is no longer live are ignored, so deleting twice
// does no harm. Owners are told first, while the object still counts as live.
void ObjectContext::deleteObject(ManagedObject *object)
{
    if (!object || object->m_context != this || !Private::isLive(object))
        return;
    object->announceChangeToOwners(ManagedObject::RelatedChange::State);
    // An object that was never saved has no row to delete, so its insertion is dropped and it does
    // not enter the deleted set.
    if (object->m_state & ManagedObject::StateInserted) {
        d->dropInsert(object);
        return;
    }
    object->m_state |= ManagedObject::StateDeleted;
    d->deleted.insert(object);
    d->updated.remove(object);
    d->noticeUpdated.remove(object);
    d->noticeDeleted.insert(object);
    // Delete rules wait for processPendingChanges(). Until then, objects related to this one keep
    // their links to it.
    d->pendingDeleteRules.push_back(object);
    d->registerUndo([this, object] { d->undelete(object); });
}

void ObjectContext::processPendingChanges()
{
    // The entry leaves the queue before its rules run, because those rules may delete further
    // objects and so append to the queue. The loop goes on until such cascades have run out.
    while (!d->pendingDeleteRules.empty()) {
        ManagedObject *object = d->pendingDeleteRules.front();
        d->pendingDeleteRules.erase(d->pendingDeleteRules.begin());
        d->applyDeleteRules(object);
    }
    if (d->noticeInserted.isEmpty() && d->noticeUpdated.isEmpty() && d->noticeDeleted.isEmpty())
        return;
    // Insertion and deletion outrank an update, so an object inserted and then edited is announced
    // as inserted alone.
    for (ManagedObject *object : std::as_const(d->noticeDeleted))
        d->noticeUpdated.remove(object);
    for (ManagedObject *object : std::as_const(d->noticeInserted))
        d->noticeUpdated.remove(object);
    QVariantMap info{{InsertedObjectsKey, variantList(d->noticeInserted)},
                     {UpdatedObjectsKey, variantList(d->noticeUpdated)},
                     {DeletedObjectsKey, variantList(d->noticeDeleted)}};
    // The sets are emptied before posting. Changes made by an observer then collect for the next
    // round, and a nested call does not announce the same objects again.
    d->noticeInserted.clear();
    d->noticeUpdated.clear();
    d->noticeDeleted.clear();
    NotificationCenter::defaultCenter().post(ObjectsDidChangeNotification, this, info);
}

bool ObjectContext::hasChanges() const
{
    return !d->inserted.isEmpty() || !d->updated.isEmpty() || !d->deleted.isEmpty();
}

// Stricter than hasChanges(): an updated object counts only if it reports stored changes itself,
// while inserted and deleted ones count as they are. Objects whose entity is exactly ignoredEntity
// are passed over; an empty name ignores none.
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

// Objects come grouped by entity, in the order in which the entities were added to the model.
// Those no longer live are left out.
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

// Looks only among registered objects and returns null for an unknown id. The result may be marked
// as deleted; existingObjectWithId() filters that case out and fills in an error.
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
            // Restored from last to first, so a slot replaced twice ends with its oldest value.
            // For a turned into b and then c, the list holds a, b; going backwards writes b, then
            // a.
            for (auto it = previous.rbegin(); it != previous.rend(); ++it)
                it->object->m_values.set(size_t(it->index), it->value);
            return false;
        }
    } else {
        // Without a store, keys come from a counter in memory. An object whose id is already
        // permanent keeps its key. insertedKeys must match inserted position by position.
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

// Writes the complete document to the path, even when nothing has changed. The current store stays
// in place until the new file has been written, so a failed attempt leaves the context attached to
// its old one.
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
            it->object->m_values.set(size_t(it->index), it->value);
        return false;
    }
    // The full write covers saved and unsaved objects alike, while commit() receives only the
    // pending changes. This map carries the keys given in the full write over to the objects still
    // waiting as inserts, whose order in the second list may differ.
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
    // Emptied first, or the processPendingChanges() at the end would still apply the rules of
    // deletions that are being taken back.
    d->pendingDeleteRules.clear();
    QSet<ManagedObject *> restored;
    for (const std::vector<ManagedObject *> &list : d->byEntity) {
        for (ManagedObject *object : list) {
            if (!(object->m_state & ManagedObject::StateRegistered))
                continue;
            // An unsaved object has no earlier state to return to, so it leaves the registry and
            // is announced as deleted. Its owners are told before its state changes.
            if (object->m_state & ManagedObject::StateInserted) {
                object->announceChangeToOwners(ManagedObject::RelatedChange::State);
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
            // Plain assignment clears the updated and deleted marks together. It also covers
            // deleted objects that have no snapshot.
            object->m_state = ManagedObject::StateRegistered;
        }
    }
    // Dropped inserts still sit in the sets of saved objects only if those were changed, and
    // restoring their snapshots took them out; what is left points between dropped objects.
    d->inserted.clear();
    d->updated.clear();
    d->deleted.clear();
    d->noticeInserted.clear();
    // Observers hear of the restored objects as updated, since their values may differ from what
    // was last shown.
    d->noticeUpdated = restored;
    d->compact();
    if (m_undoManager)
        m_undoManager->removeAllActions();
    processPendingChanges();
}

// ---- merging another context's save ----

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
                // An empty list or an id not registered here gives a null target, which clears the
                // link.
                ManagedObject *target = ids.isEmpty() ? nullptr : d->registry.value(ids.first(), nullptr);
                object->linkToOne(relationship->index, target, ManagedObject::NoticeBit);
                // The snapshot stands for the saved state, so it takes on the merged link as well.
                // Otherwise the merged value would look like a local edit.
                if (object->m_snapshot)
                    object->m_snapshot->relationships[size_t(relationship->index)] =
                        target ? QList<ManagedObject *>{target} : QList<ManagedObject *>{};
            } else if (relationship->isManyToMany()) {
                QList<ManagedObject *> wanted;
                for (const ObjectId &id : ids) {
                    if (ManagedObject *member = d->registry.value(id, nullptr))
                        wanted.append(member);
                }
                // A copy, because unlinkToMany() changes the set during the loop. With A and B
                // present and B and C wanted, A is unlinked, B is left as it is because
                // linkToMany() skips members already there, and C is added.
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
    // Objects are woken only once relationships are in place, so the hook can follow them. The
    // second loop starts after the last hook and resets the state to registered alone, dropping
    // flags set along the way.
    for (ManagedObject *object : awaiting)
        object->awakeFromFetch();
    for (ManagedObject *object : awaiting)
        object->m_state = ManagedObject::StateRegistered;
    for (const ObjectId &id : result.deleted) {
        ManagedObject *object = d->registry.value(id, nullptr);
        if (!object)
            continue;
        // Unlinking from both sides first keeps surviving objects from pointing at a dead one.
        // Members are copied because the set shrinks during the loop.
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
        // Its links are already gone, so no delete rule may run for it later. Leaving it queued
        // would hand a dead object to processPendingChanges().
        std::erase(d->pendingDeleteRules, object);
        touched.remove(object);
        d->noticeUpdated.remove(object);
        // If observers have not yet heard of the insertion, they are not told of the deletion
        // either.
        if (!d->noticeInserted.remove(object))
            d->noticeDeleted.insert(object);
        object->m_state = ManagedObject::StateDeleted;
        d->noteDead(object);
        object->m_snapshot.reset();
    }
    // What the other context saved is now the saved state here too.
    for (ManagedObject *object : std::as_const(touched)) {
        // With no difference left between the object and its snapshot, it no longer counts as
        // updated. Objects that still carry local edits keep both snapshot and mark.
        if (object->m_snapshot && object->changedValues().isEmpty()) {
            object->m_snapshot.reset();
            object->m_state &= ~ManagedObject::StateUpdated;
            d->updated.remove(object);
        }
    }
    d->compact();
    processPendingChanges();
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
        // A case-insensitive descriptor takes two neighbouring columns, folded then exact; others
        // take one. Sorting by name without case and then by date gives three columns, the first
        // two both belonging to descriptor 0.
        std::vector<Column> columns;
        for (qsizetype k = 0; k < request.sortDescriptors.size(); ++k) {
            const SortDescriptor &descriptor = request.sortDescriptors[k];
            if (descriptor.caseInsensitive())
                columns.push_back({k, true, descriptor.ascending()});
            columns.push_back({k, false, descriptor.ascending()});
        }
        const size_t width = columns.size();
        // One flat table, row after row: with three columns, the keys of the second object start
        // at position 3.
        std::vector<QVariant> keys(size_t(matches.size()) * width);
        for (qsizetype i = 0; i < matches.size(); ++i) {
            QVariant *row = &keys[size_t(i) * width];
            for (size_t c = 0; c < width; ++c) {
                // Second column of a folded pair. The previous step read the raw value into the
                // first column, so it moves here as the exact text and the first column receives
                // its folded form. Values that are not strings stay the same in both.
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
        // Sorts positions instead of objects, so the key table can stay where it is. The first
        // column that differs decides: "apple" and "Apple" tie once folded and are separated by
        // the exact column. Full ties keep the order in which the scan found them.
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
    // Zero or a negative limit means no limit.
    if (request.fetchLimit > 0 && matches.size() > request.fetchLimit)
        matches.resize(request.fetchLimit);
    return matches;
}

QList<ManagedObject *> ObjectContext::fetch(const QString &entityName, const Predicate &predicate,
                                            const QList<SortDescriptor> &sort, int limit) const
{
    return executeFetchRequest(FetchRequest(entityName, predicate, sort, limit));
}

// Sorting cannot alter the count, so it is skipped. The fetch limit still applies: ten matches
// with a limit of 3 count as 3.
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
