#include "platform/store/ObjectContext.h"

#include "platform/store/ObjectContextPrivate.h"
#include "platform/store/SqliteStore.h"

// ---- cloning into a report context ----

std::unique_ptr<ObjectContext> ObjectContext::cloneForReport()
{
    Locker locker(*this);
    std::unique_ptr<ObjectContext> clone(new ObjectContext(m_model, false));
    clone->m_isReport = true;
    d->sharesTemporaries = true;
    clone->d->sharesTemporaries = true;
    clone->m_sourceSerial = m_serial;
    // Without a store the clone numbers what it saves from where this context stopped, so its
    // keys never meet ours when its save is merged back.
    clone->d->nextMemoryKey = d->nextMemoryKey;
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
            copy->attachCopy(clone.get(), *source);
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
    for (const std::vector<ManagedObject *> &list : d->byEntity) {
        for (ManagedObject *source : list) {
            if (ManagedObject *copy = counterpart(source))
                copy->awakeFromCopy(*source);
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
