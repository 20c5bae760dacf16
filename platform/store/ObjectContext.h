#pragma once

#include "platform/Error.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/ObjectId.h"
#include "platform/store/SaveResult.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class ManagedObject;
class SqliteStore;
class UndoManager;

// Owns a graph of stored objects in memory: the whole document, or a scratch copy of it.
// A context is used by one thread at a time; lock() guards it when another thread must read it.
//
// Notices go through NotificationCenter::defaultCenter() with the context as sender:
//  - ObjectsDidChangeNotification after processPendingChanges() (and merges) found changes, with
//    InsertedObjectsKey / UpdatedObjectsKey / DeletedObjectsKey, each a QVariantList of
//    ManagedObject *.
//  - DidSaveNotification only after the file's COMMIT succeeded, with SaveResultKey holding the
//    SaveResult; a failed save sends nothing.
// Both are posted on the thread that made the change or the save (a report context saves on its
// worker): an observer that touches another context hands the work to that context's thread.
//
// Delete rules run in processPendingChanges(); call it inside the same undo group as the
// deleteObject() calls so that one undo takes back the deletion and its cascade together.
class ObjectContext
{
public:
    static inline const QString ObjectsDidChangeNotification = QStringLiteral("ObjectsDidChange");
    static inline const QString DidSaveNotification = QStringLiteral("ObjectContextDidSave");
    static inline const QString InsertedObjectsKey = QStringLiteral("inserted");
    static inline const QString UpdatedObjectsKey = QStringLiteral("updated");
    static inline const QString DeletedObjectsKey = QStringLiteral("deleted");
    static inline const QString SaveResultKey = QStringLiteral("saveResult");
    static inline const QString StoreErrorDomain = QStringLiteral("CorvalenStoreErrorDomain");

    // A context without a store: saving commits in memory only. It gets its own undo manager.
    explicit ObjectContext(std::shared_ptr<const ManagedObjectModel> model);
    ~ObjectContext();
    ObjectContext(const ObjectContext &) = delete;
    ObjectContext &operator=(const ObjectContext &) = delete;

    // Opens a document file and loads every row. On failure returns null and fills *error; the
    // file is never changed by a refused open.
    static std::unique_ptr<ObjectContext> openDocument(std::shared_ptr<const ManagedObjectModel> model,
                                                       const QString &path, Error *error);

    // A report context of its own on a private in-memory database (its own connection, no undo
    // manager), for jobs that build a few objects and simulate them away from the document. On
    // failure returns null and fills *error.
    static std::unique_ptr<ObjectContext>
    inMemoryReportContext(std::shared_ptr<const ManagedObjectModel> model, Error *error);

    // Process-wide, never reused; a report context's identity.
    uint64_t serial() const { return m_serial; }
    const ManagedObjectModel &model() const { return *m_model; }
    const std::shared_ptr<const ManagedObjectModel> &sharedModel() const { return m_model; }
    SqliteStore *store() const { return m_store.get(); }
    QString storePath() const; // empty without a store

    // ---- objects ----
    // Throws Exception ("NSInvalidArgumentException") for an unknown or abstract entity.
    ManagedObject *insertNewObject(const QString &entityName);
    ManagedObject *insertNewObject(const EntityDescription *entity);
    // Marks for deletion; delete rules run in processPendingChanges() (or save()). Deleting a
    // pending insert just drops it.
    void deleteObject(ManagedObject *object);
    // Applies delete rules and posts ObjectsDidChange for what changed since the last call.
    void processPendingChanges();

    bool hasChanges() const;
    // Whether saving would change the file: an object inserted or deleted, or a stored value that
    // differs from it (ignoring objects of ignoredEntity). Costs what changed, not the document.
    bool hasStoredChanges(const QString &ignoredEntity = {}) const;
    QList<ManagedObject *> insertedObjects() const;
    QList<ManagedObject *> updatedObjects() const;
    QList<ManagedObject *> deletedObjects() const;
    QList<ManagedObject *> registeredObjects() const; // live objects, deleted ones excluded

    ManagedObject *objectWithId(const ObjectId &id) const; // nullptr when not here
    // Like objectWithId, but nullptr with an error for an unknown or deleted object.
    ManagedObject *existingObjectWithId(const ObjectId &id, Error *error) const;

    // ---- saving ----
    // Validates every change (errors chained into one compound Error), then writes all of it in
    // one SQLite transaction. On any failure the file and this context stay as they were.
    bool save(Error *error, SaveResult *result = nullptr);
    // Writes a fresh complete file at path (temporary file beside it, then renamed over it), and
    // makes that file this context's store. A failure leaves any existing file untouched.
    bool saveAs(const QString &path, Error *error);
    // Throws away every unsaved change.
    void rollback();
    // Brings in what another context saved to the same file (on this context's thread).
    void mergeChangesFromSave(const SaveResult &result);

    // A new context with a copy of this one's current state, pending changes included (transient
    // values not copied), the same object ids, undo registration off, on the same file but with
    // its own connection, opened only if it saves. Locks this context while copying.
    std::unique_ptr<ObjectContext> cloneForReport();
    bool isReportContext() const { return m_isReport; }
    uint64_t sourceSerial() const { return m_sourceSerial; } // the context cloned, or 0

    // ---- fetching (in memory, under the context's lock) ----
    QList<ManagedObject *> executeFetchRequest(const FetchRequest &request) const;
    QList<ManagedObject *> fetch(const QString &entityName, const Predicate &predicate = {},
                                 const QList<SortDescriptor> &sort = {}, int limit = 0) const;
    int countForFetchRequest(const FetchRequest &request) const;
    // Throws Exception ("NSInvalidArgumentException") for an unknown template or missing variable.
    FetchRequest fetchRequestFromTemplate(const QString &name, const QVariantMap &variables) const;

    // ---- undo ----
    UndoManager *undoManager() const { return m_undoManager.get(); } // null in report contexts
    void disableUndoRegistration();
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const;

    class UndoRegistrationSuspender
    {
    public:
        explicit UndoRegistrationSuspender(ObjectContext &context) : m_context(context)
        {
            m_context.disableUndoRegistration();
        }
        ~UndoRegistrationSuspender() { m_context.enableUndoRegistration(); }
        UndoRegistrationSuspender(const UndoRegistrationSuspender &) = delete;
        UndoRegistrationSuspender &operator=(const UndoRegistrationSuspender &) = delete;

    private:
        ObjectContext &m_context;
    };

    // ---- locking ----
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    bool tryLock() { return m_mutex.try_lock(); }

    class Locker
    {
    public:
        explicit Locker(ObjectContext &context) : m_context(context) { m_context.lock(); }
        ~Locker() { m_context.unlock(); }
        Locker(const Locker &) = delete;
        Locker &operator=(const Locker &) = delete;

    private:
        ObjectContext &m_context;
    };

private:
    friend class ManagedObject;
    friend class SqliteStore;
    friend class StoreLoader;
    struct Private;

    ObjectContext(std::shared_ptr<const ManagedObjectModel> model, bool withUndo);

    std::shared_ptr<const ManagedObjectModel> m_model;
    std::shared_ptr<SqliteStore> m_store;
    std::unique_ptr<UndoManager> m_undoManager;
    std::unique_ptr<Private> d;
    mutable std::recursive_mutex m_mutex; // fetches lock it too, and they are const
    uint64_t m_serial = 0;
    uint64_t m_sourceSerial = 0;
    bool m_isReport = false;
};
