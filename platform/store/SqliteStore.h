#pragma once

#include "platform/Error.h"
#include "platform/store/ManagedObjectModel.h"

#include <QString>
#include <functional>
#include <memory>

class ObjectContext;
class ManagedObject;
struct SaveResult;
struct sqlite3;

// One document file: a SQLite database with one table per concrete entity, a join table per
// many-to-many relationship, and a metadata table holding our magic and the schema version
// (also in PRAGMA user_version). Rollback journal, so no side files stay beside the document.
// Values are always bound to prepared statements; table and column names come only from the model
// and are quoted. Decimals and dates are written as exact text.
class SqliteStore
{
public:
    static constexpr int SchemaVersion = 1;
    static inline const QString Magic = QStringLiteral("Corvalen document");
    static inline const QString ErrorDomain = QStringLiteral("CorvalenStoreErrorDomain");
    enum ErrorCode { NotADocument = 1, Damaged = 2, UnknownVersion = 3, CannotOpen = 4, WriteFailed = 5 };

    // The path of a private database that lives in memory on its own connection and goes with
    // it: no file is checked, created or left behind.
    static inline const QString InMemoryPath = QStringLiteral(":memory:");

    SqliteStore(QString path, std::shared_ptr<const ManagedObjectModel> model);
    ~SqliteStore();
    SqliteStore(const SqliteStore &) = delete;
    SqliteStore &operator=(const SqliteStore &) = delete;

    const QString &path() const { return m_path; }
    bool isInMemory() const { return m_path == InMemoryPath; }

    // Read-only look at a file: is it one of our documents, intact, of a version we know?
    static bool checkDocument(const QString &path, Error *error);

    // Checks the file, then opens this store's own read-write connection. Idempotent.
    bool open(Error *error);
    bool isOpen() const { return m_db != nullptr; }
    void close();

    // Loads every row into an empty context (the context's store must be this one).
    bool loadInto(ObjectContext &context, Error *error);

    // Writes a complete copy of the context's live objects at path, atomically (temporary file
    // beside it, then renamed over it). The context is not changed: saveAs() is the one that
    // moves a context to a new file.
    static bool writeFreshFile(const QString &path, ObjectContext &context, Error *error);

    // A hook called before each statement of a write; returning false makes that write fail.
    // Tests use it to stand for a disk that refuses the write.
    using WriteHook = std::function<bool(const QString &statement)>;
    void setWriteHook(WriteHook hook) { m_writeHook = std::move(hook); }
    static void setFreshFileWriteHook(WriteHook hook); // the same, for writeFreshFile

public:
    // Internal to the store and its context.
    struct Changes;
    struct Writer;

private:
    friend class ObjectContext;
    // Writes inserted, updated and deleted objects in one transaction; fills assigned keys.
    bool writeChanges(Changes &changes, Error *error);
    static bool writeFresh(const QString &path, const ManagedObjectModel &model, const Changes &all,
                           Error *error);

    QString m_path;
    std::shared_ptr<const ManagedObjectModel> m_model;
    sqlite3 *m_db = nullptr;
    std::unique_ptr<Writer> m_writer;
    WriteHook m_writeHook;
    bool m_schemaReady = false;
};
