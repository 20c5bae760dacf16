#pragma once

// The inside of ObjectContext, shared with ManagedObject and SqliteStore; not for other callers.

#include "platform/store/ManagedObject.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/SqliteStore.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <vector>

struct ObjectContext::Private
{
    ObjectContext *q = nullptr;
    // Every object of each concrete entity that is or was registered since the last compaction,
    // by ManagedObject::m_slot. The context owns these and the graveyard.
    std::vector<std::vector<ManagedObject *>> byEntity;
    std::vector<ManagedObject *> graveyard; // saved deletions and dropped inserts, kept for undo
    std::vector<char> hasDead;              // by entity: an object there left the context since compact()
    // The registered objects by id, one table per concrete entity. A report copy leaves its
    // tables empty (few of its objects are ever looked up by id, and it copies tens of thousands)
    // and fills an entity's table from that entity's registered objects when one of its ids is
    // first asked for or changed.
    class Registry
    {
    public:
        explicit Registry(const Private &owner) : m_owner(owner) {}
        ManagedObject *value(const ObjectId &id, ManagedObject *none) const;
        bool contains(const ObjectId &id) const { return value(id, nullptr) != nullptr; }
        void insert(const ObjectId &id, ManagedObject *object);
        void remove(const ObjectId &id);
        // Every table is filled when first used, from the objects listed then.
        void defer();

    private:
        using Table = QHash<ObjectId, ManagedObject *>;
        Table *table(const ObjectId &id) const; // nullptr for an id of no entity here
        const Private &m_owner;
        mutable std::vector<Table> m_tables;
        mutable std::vector<char> m_deferred;
    };
    Registry registry{*this};
    QSet<ManagedObject *> inserted, updated, deleted;
    std::vector<ManagedObject *> pendingDeleteRules;
    // Changes since the last ObjectsDidChange notice.
    QSet<ManagedObject *> noticeInserted, noticeUpdated, noticeDeleted;
    int undoSuspensions = 0;
    int64_t nextMemoryKey = 1;      // permanent keys of a context without a store
    bool sharesTemporaries = false; // a clone, or cloned: its temporary ids live in two contexts

    struct Replacement
    {
        ManagedObject *object;
        int index;
        QVariant value;
    };
    std::vector<Replacement> replacements; // values validation chose, applied when all of it passes

    static bool isLive(const ManagedObject *object);
    bool undoEnabled() const;
    void registerUndo(std::function<void()> action);
    void noteUpdated(ManagedObject *object);
    void adopt(ManagedObject *object); // append to byEntity and registry
    void append(ManagedObject *object); // to byEntity only
    void noteDead(const ManagedObject *object) { hasDead[size_t(object->m_entity->index())] = 1; }
    // Takes dead objects out of the lists of the entities that have some; the others are not walked.
    void compact();
    void release(ManagedObject *object);
    void reinsert(ManagedObject *object);
    void dropInsert(ManagedObject *object);
    void undelete(ManagedObject *object);
    void applyDeleteRules(ManagedObject *object);
    void reidentify(ManagedObject *object, const ObjectId &id);

    void adoptKeysSavedElsewhere();
    bool validateAll(Error *error);
    void applyReplacements(std::vector<Replacement> &undoList);
    SqliteStore::Changes collectChanges() const;
    SqliteStore::Changes collectFresh() const;
    SaveResult commit(const SqliteStore::Changes &changes);
    static SaveResult::Row rowOf(const ManagedObject *object, const ObjectId &temporaryId);
    void mergeRow(const SaveResult::Row &row, bool inserted, QSet<ManagedObject *> &touched,
                  std::vector<ManagedObject *> &awaiting);
};

// One save's work for the store: which rows to write; the store fills in the keys it gave the
// inserted rows (parallel to `inserted`), which the context adopts only after COMMIT.
struct SqliteStore::Changes
{
    std::vector<ManagedObject *> inserted;
    std::vector<ManagedObject *> updated;
    std::vector<ManagedObject *> deleted;
    std::vector<int64_t> insertedKeys;
};
