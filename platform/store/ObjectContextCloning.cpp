#include "platform/store/ObjectContext.h"

#include "platform/store/ObjectContextPrivate.h"
#include "platform/store/SqliteStore.h"

// ---- cloning into a report context ----

namespace {
// How many objects ahead a pass asks for: enough to cover a trip to memory.
constexpr size_t LookAhead = 8;
} // namespace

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
    // Each registered object with its copy, in the order the copies are made. The later passes
    // walk this list instead of the sources' lists, and each looks a few objects ahead: copying a
    // large document is mostly waiting for objects to come in from memory.
    struct Copied
    {
        ManagedObject *source;
        ManagedObject *copy;
        uint8_t state;
    };
    std::vector<Copied> copied;
    size_t total = 0;
    for (const std::vector<ManagedObject *> &list : d->byEntity)
        total += list.size();
    copied.reserve(total);
    std::vector<std::vector<ManagedObject *>> map(d->byEntity.size());
    for (size_t e = 0; e < d->byEntity.size(); ++e) {
        const std::vector<ManagedObject *> &list = d->byEntity[e];
        map[e].assign(list.size(), nullptr);
        c.byEntity[e].reserve(list.size());
        if (list.empty())
            continue;
        const ManagedObject::TransientDefaults transients = ManagedObject::transientDefaults(list.front()->m_entity);
        for (size_t i = 0; i < list.size(); ++i) {
            if (i + LookAhead < list.size())
                __builtin_prefetch(list[i + LookAhead]);
            ManagedObject *source = list[i];
            if (!(source->m_state & ManagedObject::StateRegistered))
                continue;
            ManagedObject *copy = m_model->instantiate(source->m_entity);
            copy->attachCopy(clone.get(), *source);
            copy->resetTransients(transients);
            if (source->m_snapshot) {
                copy->m_snapshot = std::make_unique<ManagedObject::Snapshot>();
                copy->m_snapshot->values = source->m_snapshot->values;
            }
            c.append(copy); // registered by id only when an id of its entity is asked for
            map[e][source->m_slot] = copy;
            copied.push_back({source, copy, source->m_state});
        }
    }
    c.registry.defer();
    auto counterpart = [&](const ManagedObject *source) -> ManagedObject * {
        if (!source || source->m_context != this || !(source->m_state & ManagedObject::StateRegistered))
            return nullptr;
        return map[size_t(source->m_entity->index())][source->m_slot];
    };
    auto mapList = [&](const QList<ManagedObject *> &sources) {
        QList<ManagedObject *> copies;
        copies.reserve(sources.size());
        const qsizetype count = sources.size();
        for (qsizetype i = 0; i < count; ++i) {
            if (i + qsizetype(LookAhead) < count)
                __builtin_prefetch(sources[i + qsizetype(LookAhead)]);
            if (ManagedObject *copy = counterpart(sources[i]))
                copies.append(copy);
        }
        return copies;
    };
    for (size_t n = 0; n < copied.size(); ++n) {
        // The object two steps ahead, its links (a block of their own) one step ahead.
        if (n + 2 * LookAhead < copied.size())
            __builtin_prefetch(copied[n + 2 * LookAhead].source);
        if (n + LookAhead < copied.size())
            __builtin_prefetch(copied[n + LookAhead].source->m_relationships.data());
        const ManagedObject *source = copied[n].source;
        ManagedObject *copy = copied[n].copy;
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
                copy->m_relationships[i] = counterpart(static_cast<ManagedObject *>(source->m_relationships[i]));
            }
            if (source->m_snapshot) {
                copy->m_snapshot->relationships.resize(source->m_relationships.size());
                copy->m_snapshot->relationships[i] = mapList(source->m_snapshot->relationships[i]);
            }
        }
    }
    // Hooks run while the copies are not yet registered, so what they set is not a change.
    for (const Copied &entry : copied)
        entry.copy->awakeFromCopy(*entry.source);
    for (const Copied &entry : copied) {
        ManagedObject *copy = entry.copy;
        copy->m_state = entry.state;
        if (entry.state & ManagedObject::StateInserted)
            c.inserted.insert(copy);
        if (entry.state & ManagedObject::StateDeleted)
            c.deleted.insert(copy);
        if ((entry.state & ManagedObject::StateUpdated) && !(entry.state & ManagedObject::StateDeleted))
            c.updated.insert(copy);
    }
    for (ManagedObject *pending : d->pendingDeleteRules) {
        if (ManagedObject *copy = counterpart(pending))
            c.pendingDeleteRules.push_back(copy);
    }
    return clone;
}
