/*
 * Opens, loads and saves one SQLite document. open() checks the file, connects and sets up the
 * writer; writeChanges() and loadInto() call it first. A save is one transaction: tables are
 * brought up to the model, new objects get keys, then deletes, inserts and updates run through the
 * store's writer, and a failed step leads to a rollback. writeFresh() instead builds a full copy
 * in a temporary file over its own connection and swaps it in at the end. Both paths share the
 * helpers here, which agree on one column order and find keys through a KeyMap.
 */
#include "platform/store/SqliteStore.h"

#include "platform/store/ObjectContextPrivate.h"
#include "platform/store/SqliteStoreWriter.h"
#include "platform/store/StoreFileCheck.h"
#include "platform/store/StoreLoader.h"
#include "platform/store/StoreSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <sqlite3.h>

namespace {

using Type = AttributeDescription::Type;
constexpr auto quote = &StoreSchema::quote;
constexpr auto tableOf = &StoreSchema::tableOf;
constexpr auto keyColumn = &StoreSchema::keyColumn;
constexpr auto entityColumn = &StoreSchema::entityColumn;
constexpr auto needsEntityColumn = &StoreSchema::needsEntityColumn;
constexpr auto ownsJoinTable = &StoreSchema::ownsJoinTable;
constexpr auto joinTable = &StoreSchema::joinTable;
constexpr auto columnType = &StoreSchema::columnType;
// A reference, not a copy, so the string itself isn't read while this file's statics are being
// initialised.
const QString &MetadataTable = StoreSchema::MetadataTable;
using Table = StoreSchema::Table;
// Shared by the whole process, since writeFresh() is static and has no store whose own hook it
// could use.
SqliteStore::WriteHook freshFileHook;

Error storeError(SqliteStore::ErrorCode code, const QString &message)
{
    return Error(SqliteStore::ErrorDomain, code, {{Error::LocalizedDescriptionKey, message}});
}

void setError(Error *error, SqliteStore::ErrorCode code, const QString &message)
{
    // Callers may pass null when they only need the bool result; the details are then dropped.
    if (error)
        *error = storeError(code, message);
}

QString displayName(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

namespace {

QSet<QString> columnsOf(sqlite3 *db, const QString &table)
{
    QSet<QString> columns;
    StoreSchema::columnsOf(db, table, &columns, nullptr);
    return columns;
}

template <class Fn> bool query(sqlite3 *db, const QString &sql, Fn fn, QString *failure)
{
    return StoreSchema::query(db, sql, fn, failure);
}

} // namespace

SqliteStore::SqliteStore(QString path, std::shared_ptr<const ManagedObjectModel> model)
    : m_path(std::move(path)), m_model(std::move(model))
{
}

SqliteStore::~SqliteStore()
{
    close();
}

void SqliteStore::close()
{
    // The writer goes before the connection: sqlite3_close() refuses to close while prepared
    // statements are still unfinalized.
    m_writer.reset();
    // The next connection must look at the tables again, as the earlier check says nothing about
    // what it will find.
    m_schemaReady = false;
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
}

void SqliteStore::setFreshFileWriteHook(WriteHook hook)
{
    freshFileHook = std::move(hook);
}

bool SqliteStore::checkDocument(const QString &path, Error *error)
{
    return StoreFileCheck::checkDocument(path, error);
}

bool SqliteStore::open(Error *error)
{
    // An open connection is kept, which lets writeChanges() and loadInto() call open() each time
    // without losing the writer or the schema check.
    if (m_db)
        return true;
    const bool inMemory = isInMemory();
    if (!inMemory && !StoreFileCheck::checkDocument(m_path, error))
        return false;
    // A file is opened without SQLITE_OPEN_CREATE, so a path that has vanished since the check is
    // an error and not a new, empty database. Only the in-memory database may be created here.
    const int flags =
        inMemory ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails. close() releases it and sets m_db
        // to null, so isOpen() stays false and a later open() tries again.
        close();
        setError(error, CannotOpen,
                 QStringLiteral("The document “%1” could not be opened.").arg(displayName(m_path)));
        return false;
    }
    // Waits up to 5000 ms for a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(m_db, 5000);
    m_writer = std::make_unique<Writer>();
    m_writer->db = m_db;
    // The writer gets the address of the member, not a copy, so a hook set after opening takes
    // effect too.
    m_writer->hook = &m_writeHook;
    // The journal and leftover steps below concern files on disk, which an in-memory database
    // doesn't have.
    if (inMemory)
        return true;
    m_writer->exec(QStringLiteral("PRAGMA journal_mode=DELETE"), false);
    StoreFileCheck::removeLeftovers(m_path);
    return true;
}

namespace {

// Creates what the model needs and the file lacks; inside the write transaction, so a failed
// save leaves no half-made table behind.
bool ensureSchema(SqliteStore::Writer &writer, const ManagedObjectModel &model)
{
    // Works entity by entity: collects the columns the model wants, then creates the table or adds
    // what is missing. Columns the model no longer has are left in place, and types of existing
    // columns aren't compared.
    for (const EntityDescription *entity : model.entities()) {
        if (entity->isAbstract())
            continue;
        const Table table = tableOf(entity);
        const QSet<QString> existing = columnsOf(writer.db, table.name);
        QList<std::pair<QString, QString>> wanted; // column, type
        for (const AttributeDescription *attribute : table.attributes)
            wanted.append({attribute->name, columnType(attribute->type)});
        for (const RelationshipDescription *relationship : table.toOnes) {
            wanted.append({keyColumn(relationship), QStringLiteral("INTEGER")});
            // A key alone doesn't always tell which table its target is in; where it doesn't, a
            // second column holds the target's entity name. insertSql(), updateSql() and bindRow()
            // test the same condition and must stay in step.
            if (needsEntityColumn(relationship))
                wanted.append({entityColumn(relationship), QStringLiteral("TEXT")});
        }
        // No columns means no table, because a table created here has at least "pk". AUTOINCREMENT
        // also makes SQLite record the highest key used, which assignKeys() reads back.
        if (existing.isEmpty()) {
            QStringList columns{QStringLiteral("\"pk\" INTEGER PRIMARY KEY AUTOINCREMENT")};
            for (const auto &[name, type] : std::as_const(wanted))
                columns.append(quote(name) + u' ' + type);
            if (!writer.exec(
                    QStringLiteral("CREATE TABLE %1 (%2)").arg(quote(table.name), columns.join(u", "))))
                return false;
        } else {
            // A document from before an attribute was added gains its column at the next save.
            for (const auto &[name, type] : std::as_const(wanted)) {
                // Rows already in the table read as NULL in an added column until they are written
                // again.
                if (!existing.contains(name) && !writer.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                                                 .arg(quote(table.name), quote(name), type)))
                    return false;
            }
        }
        for (const RelationshipDescription *relationship : entity->relationships()) {
            if (!ownsJoinTable(relationship) || relationship->inverse->destination != entity)
                continue;
            // IF NOT EXISTS is needed because join tables, unlike entity tables, aren't looked up
            // first; this statement also runs for documents that already have them.
            if (!writer.exec(
                    QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"src_entity\" TEXT, \"src_pk\" INTEGER, "
                                   "\"dst_entity\" TEXT, \"dst_pk\" INTEGER)")
                        .arg(quote(joinTable(relationship)))))
                return false;
        }
    }
    return true;
}

// The key each object is written under: the one given in this save, else its own.
struct KeyMap
{
    QHash<const ManagedObject *, int64_t> assigned;
    int64_t keyOf(const ManagedObject *object) const
    {
        auto it = assigned.constFind(object);
        if (it != assigned.cend())
            return *it;
        // 0 means "no key yet": a temporary id that got no key in this save. Keys handed out start
        // at 1, so bindRow() can treat 0 as no target and write NULL.
        return object->objectId().isTemporary() ? 0 : object->objectId().key();
    }
};

QString insertSql(const Table &table)
{
    // The column order is a contract with bindRow(): "pk" first, then attributes, then each to-one
    // key followed by its entity column if it has one. insertRows() binds "pk" at 1 and the rest
    // from 2.
    QStringList columns{QStringLiteral("\"pk\"")};
    for (const AttributeDescription *attribute : table.attributes)
        columns.append(quote(attribute->name));
    for (const RelationshipDescription *relationship : table.toOnes) {
        columns.append(quote(keyColumn(relationship)));
        if (needsEntityColumn(relationship))
            columns.append(quote(entityColumn(relationship)));
    }
    QStringList marks(columns.size(), QStringLiteral("?"));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(quote(table.name), columns.join(u", "), marks.join(u", "));
}

QString updateSql(const Table &table)
{
    // Sets the columns in bindRow()'s order, with the "pk" of the WHERE clause as the last
    // placeholder. The whole row is rewritten, whichever attribute changed.
    QStringList sets;
    for (const AttributeDescription *attribute : table.attributes)
        sets.append(quote(attribute->name) + QStringLiteral(" = ?"));
    for (const RelationshipDescription *relationship : table.toOnes) {
        sets.append(quote(keyColumn(relationship)) + QStringLiteral(" = ?"));
        if (needsEntityColumn(relationship))
            sets.append(quote(entityColumn(relationship)) + QStringLiteral(" = ?"));
    }
    // An entity without attributes or to-ones would leave SET empty, which is invalid SQL. This
    // assignment changes nothing and has no placeholder, so "pk" in the WHERE clause becomes
    // parameter 1, just what bindRow() answers.
    if (sets.isEmpty())
        sets.append(QStringLiteral("\"pk\" = \"pk\""));
    return QStringLiteral("UPDATE %1 SET %2 WHERE \"pk\" = ?").arg(quote(table.name), sets.join(u", "));
}

// Binds attribute and to-one columns from column `first` on; answers the next free column.
int bindRow(sqlite3_stmt *statement, int first, const Table &table, const ManagedObject *object,
            const KeyMap &keys)
{
    // With two attributes and one to-one that needs an entity column, an insert starts at 2:
    // attributes take 2 and 3, the key 4, the entity name 5, and the answer is 6. An update starts
    // at 1 and gets 5, the place of "pk" in its WHERE clause.
    int column = first;
    for (const AttributeDescription *attribute : table.attributes)
        SqliteStore::Writer::bindValue(statement, column++, attribute,
                                       object->attributeValue(attribute->index));
    for (const RelationshipDescription *relationship : table.toOnes) {
        const ManagedObject *target = object->toOne(relationship->index);
        // New targets already have their keys in the map, so two new objects that point at each
        // other can be inserted in either order without a second update.
        const int64_t key = target ? keys.keyOf(target) : 0;
        if (key > 0)
            sqlite3_bind_int64(statement, column, key);
        else
            sqlite3_bind_null(statement, column);
        ++column;
        // The entity column is NULL exactly when the key is, so the pair never names an entity
        // without a row.
        if (needsEntityColumn(relationship)) {
            if (key > 0)
                SqliteStore::Writer::bindText(statement, column, target->entity()->name());
            else
                sqlite3_bind_null(statement, column);
            ++column;
        }
    }
    return column;
}

bool writeJoins(SqliteStore::Writer &writer, const ManagedObject *object, const KeyMap &keys, bool replace)
{
    // Writes only from the side that owns the join table, so a link isn't stored a second time
    // from its inverse. With replace set, an unchanged relationship is skipped and a changed one
    // is written anew: going from members 4 and 5 to 4 and 6 deletes both old rows, then inserts 4
    // and 6.
    for (const RelationshipDescription *relationship : object->entity()->relationships()) {
        if (!ownsJoinTable(relationship))
            continue;
        if (replace && !object->hasChangedKey(relationship->name))
            continue;
        const QString table = quote(joinTable(relationship));
        // A new object has no earlier join rows under its key, so only updates need this delete.
        if (replace) {
            const QString sql =
                QStringLiteral("DELETE FROM %1 WHERE \"src_entity\" = ? AND \"src_pk\" = ?").arg(table);
            sqlite3_stmt *statement = writer.prepare(sql);
            if (!statement)
                return false;
            SqliteStore::Writer::bindText(statement, 1, object->entity()->name());
            sqlite3_bind_int64(statement, 2, keys.keyOf(object));
            if (!writer.run(statement, sql))
                return false;
        }
        const QString sql =
            QStringLiteral("INSERT INTO %1 (\"src_entity\", \"src_pk\", \"dst_entity\", \"dst_pk\") "
                           "VALUES (?, ?, ?, ?)")
                .arg(table);
        for (const ManagedObject *member : object->toMany(relationship->index)) {
            // deleteRow() has already cleared the join rows of deleted members; writing one here
            // would bring back a link to a row that is gone.
            if (member->isDeleted())
                continue;
            sqlite3_stmt *statement = writer.prepare(sql);
            if (!statement)
                return false;
            SqliteStore::Writer::bindText(statement, 1, object->entity()->name());
            sqlite3_bind_int64(statement, 2, keys.keyOf(object));
            SqliteStore::Writer::bindText(statement, 3, member->entity()->name());
            sqlite3_bind_int64(statement, 4, keys.keyOf(member));
            if (!writer.run(statement, sql))
                return false;
        }
    }
    return true;
}

bool deleteRow(SqliteStore::Writer &writer, const ManagedObjectModel &model, const ManagedObject *object)
{
    // Removes the object's row and its join rows. To-one columns in other rows that hold this key
    // aren't touched; they change only when their own objects are written as updates.
    const QString sql =
        QStringLiteral("DELETE FROM %1 WHERE \"pk\" = ?").arg(quote(object->entity()->name()));
    sqlite3_stmt *statement = writer.prepare(sql);
    if (!statement)
        return false;
    sqlite3_bind_int64(statement, 1, object->objectId().key());
    if (!writer.run(statement, sql))
        return false;
    for (const RelationshipDescription *relationship : object->entity()->relationships()) {
        if (!relationship->isManyToMany())
            continue;
        // Both sides share one table, named after the owning relationship. If this object's entity
        // holds the owning side, its key is in the "src" columns; otherwise it is in "dst".
        const RelationshipDescription *owner =
            ownsJoinTable(relationship) ? relationship : relationship->inverse;
        const QString side = owner == relationship ? QStringLiteral("src") : QStringLiteral("dst");
        const QString joinSql = QStringLiteral("DELETE FROM %1 WHERE \"%2_entity\" = ? AND \"%2_pk\" = ?")
                                    .arg(quote(joinTable(owner)), side);
        sqlite3_stmt *join = writer.prepare(joinSql);
        if (!join)
            return false;
        SqliteStore::Writer::bindText(join, 1, object->entity()->name());
        sqlite3_bind_int64(join, 2, object->objectId().key());
        if (!writer.run(join, joinSql))
            return false;
    }
    Q_UNUSED(model);
    return true;
}

bool insertRows(SqliteStore::Writer &writer, const std::vector<ManagedObject *> &objects, const KeyMap &keys)
{
    // Table layout and SQL are worked out once per entity and reused for its other objects.
    QHash<const EntityDescription *, std::pair<Table, QString>> tables;
    for (const ManagedObject *object : objects) {
        auto it = tables.find(object->entity());
        if (it == tables.end()) {
            Table table = tableOf(object->entity());
            QString sql = insertSql(table);
            it = tables.insert(object->entity(), {std::move(table), std::move(sql)});
        }
        sqlite3_stmt *statement = writer.prepare(it->second);
        if (!statement)
            return false;
        sqlite3_bind_int64(statement, 1, keys.keyOf(object));
        bindRow(statement, 2, it->first, object, keys);
        if (!writer.run(statement, it->second))
            return false;
    }
    // Join rows wait until the rows of all new objects are in, so none is written ahead of a new
    // row it names.
    for (const ManagedObject *object : objects) {
        if (!writeJoins(writer, object, keys, false))
            return false;
    }
    return true;
}

bool updateRows(SqliteStore::Writer &writer, const std::vector<ManagedObject *> &objects, const KeyMap &keys)
{
    for (const ManagedObject *object : objects) {
        const Table table = tableOf(object->entity());
        const QString sql = updateSql(table);
        sqlite3_stmt *statement = writer.prepare(sql);
        if (!statement)
            return false;
        // The first free parameter after the row's columns is the "pk" in updateSql()'s WHERE
        // clause.
        const int last = bindRow(statement, 1, table, object, keys);
        sqlite3_bind_int64(statement, last, object->objectId().key());
        // The false for a failed row stops here, before the join rows; writeChanges() then rolls
        // back what was already written.
        if (!writer.run(statement, sql) || !writeJoins(writer, object, keys, true))
            return false;
    }
    return true;
}

// Numbers new rows past every key the table has had (AUTOINCREMENT's sequence included), so a
// key is never handed out twice, not even after its row was deleted.
bool assignKeys(SqliteStore::Writer &writer, SqliteStore::Changes &changes, KeyMap &keys)
{
    // Holds the next free key per entity. The tables are asked only for an entity's first new
    // object; after that the count goes on in memory, as the new rows aren't in the table yet.
    QHash<const EntityDescription *, int64_t> next;
    auto nextFor = [&](const EntityDescription *entity) -> int64_t & {
        auto it = next.find(entity);
        if (it != next.end())
            return *it;
        int64_t highest = 0;
        QString failure;
        query(
            writer.db, QStringLiteral("SELECT MAX(\"pk\") FROM %1").arg(quote(entity->name())),
            [&](sqlite3_stmt *row) {
                // MAX over an empty table gives NULL, which reads as 0, so the first key of a new
                // table is 1.
                highest = std::max<int64_t>(highest, sqlite3_column_int64(row, 0));
                return true;
            },
            &failure);
        // The sequence remembers keys whose rows are gone: with a highest "pk" of 7 and a sequence
        // of 9, new rows get 10, 11 and so on.
        sqlite3_stmt *sequence =
            writer.prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"));
        if (sequence) {
            SqliteStore::Writer::bindText(sequence, 1, entity->name());
            if (sqlite3_step(sequence) == SQLITE_ROW)
                highest = std::max<int64_t>(highest, sqlite3_column_int64(sequence, 0));
            // Ends the read, which would otherwise stay open on this connection after the single
            // step.
            sqlite3_reset(sequence);
        }
        return *next.insert(entity, highest + 1);
    };
    // Filled in step with changes.inserted: the key at index i belongs to the object at index i.
    changes.insertedKeys.clear();
    for (ManagedObject *object : changes.inserted) {
        int64_t key = object->objectId().key();
        // An object that already has a permanent id keeps its key. nextFor() answers a reference,
        // so the increment takes the current number and moves the stored one on.
        if (object->objectId().isTemporary())
            key = nextFor(object->entity())++;
        keys.assigned.insert(object, key);
        changes.insertedKeys.push_back(key);
    }
    return true;
}

bool writeMetadata(SqliteStore::Writer &writer)
{
    // There is no IF NOT EXISTS, so this suits only a new file, as in writeFresh(). "value" has no
    // declared type, which lets the magic stay text and the version an integer.
    const QString create =
        QStringLiteral("CREATE TABLE %1 (\"key\" TEXT PRIMARY KEY, \"value\")").arg(quote(MetadataTable));
    const QString insert =
        QStringLiteral("INSERT INTO %1 (\"key\", \"value\") VALUES (?, ?)").arg(quote(MetadataTable));
    if (!writer.exec(create))
        return false;
    sqlite3_stmt *statement = writer.prepare(insert);
    if (!statement)
        return false;
    SqliteStore::Writer::bindText(statement, 1, QStringLiteral("magic"));
    SqliteStore::Writer::bindText(statement, 2, SqliteStore::Magic);
    if (!writer.run(statement, insert))
        return false;
    statement = writer.prepare(insert);
    SqliteStore::Writer::bindText(statement, 1, QStringLiteral("schemaVersion"));
    sqlite3_bind_int(statement, 2, SqliteStore::SchemaVersion);
    return writer.run(statement, insert) &&
           writer.exec(QStringLiteral("PRAGMA user_version = %1").arg(SqliteStore::SchemaVersion));
}

} // namespace

bool SqliteStore::writeChanges(Changes &changes, Error *error)
{
    if (!open(error))
        return false;
    Writer &writer = *m_writer;
    // The writer outlives a save; without this, an old failure text could end up in this save's
    // message.
    writer.failure.clear();
    // IMMEDIATE takes the write lock at the start, so a competing writer shows up here, before any
    // change, and not halfway through the save.
    if (!writer.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        setError(error, WriteFailed,
                 QStringLiteral("The document “%1” could not be saved: %2")
                     .arg(displayName(m_path), writer.failure));
        return false;
    }
    // The steps below stop at the first failure, and their order matters. Tables must exist before
    // keys are read from them, and every new object needs its key before rows refer to it. Keys
    // are also chosen before the deletes, so rows about to go still count towards the highest key.
    KeyMap keys;
    // The tables are checked once per connection; a failed save checks them again next time.
    const bool written =
        (m_schemaReady || ensureSchema(writer, *m_model)) && assignKeys(writer, changes, keys) &&
        std::all_of(changes.deleted.begin(), changes.deleted.end(),
                    [&](const ManagedObject *o) { return deleteRow(writer, *m_model, o); }) &&
        insertRows(writer, changes.inserted, keys) && updateRows(writer, changes.updated, keys) &&
        writer.exec(QStringLiteral("COMMIT"));
    if (!written) {
        // Copied before ROLLBACK runs on the same writer, so the message tells why the save failed
        // and not how the rollback went.
        const QString failure = writer.failure;
        // SQLite ends the transaction by itself on some errors, such as a full disk. Autocommit is
        // then on again, and a ROLLBACK would only fail.
        if (!sqlite3_get_autocommit(m_db))
            writer.exec(QStringLiteral("ROLLBACK"), false);
        // The keys were never committed, so the caller mustn't find any to give to its objects.
        changes.insertedKeys.clear();
        // The rollback also takes back tables and columns added in this transaction.
        m_schemaReady = false;
        setError(
            error, WriteFailed,
            QStringLiteral("The document “%1” could not be saved: %2").arg(displayName(m_path), failure));
        return false;
    }
    m_schemaReady = true;
    return true;
}

bool SqliteStore::writeFresh(const QString &path, const ManagedObjectModel &model, const Changes &all,
                             Error *error)
{
    // Through a symbolic link to the file it names, so the link stays a link.
    const QString target = StoreFileCheck::resolvedTarget(path);
    const QString name = displayName(path);
    StoreFileCheck::removeLeftovers(target);
    StoreFileCheck::TemporaryFile temporary(target);
    // Each failure after this point leaves through here, so the temporary file is removed and the
    // document at the target stays as it was.
    auto fail = [&](const QString &reason) {
        temporary.remove();
        setError(error, WriteFailed,
                 QStringLiteral("The document “%1” could not be saved: %2").arg(name, reason));
        return false;
    };
    if (!temporary.isValid())
        return fail(temporary.failure());
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(temporary.path()).constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK) {
        // The message belongs to the connection and must be copied before it is closed.
        const QString reason = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return fail(reason);
    }
    bool written = false;
    QString failure;
    {
        Writer writer;
        writer.db = db;
        writer.hook = &freshFileHook;
        // Keys come ready-made with the objects and assignKeys() isn't called, so insertedKeys
        // must have an entry for each inserted object.
        KeyMap keys;
        for (size_t i = 0; i < all.inserted.size(); ++i)
            keys.assigned.insert(all.inserted[i], all.insertedKeys[i]);
        // The journal mode comes first because SQLite can't change it inside a transaction. Unlike
        // in writeChanges(), a failure needs no ROLLBACK: closing the connection drops the
        // transaction, and fail() removes the file.
        written = writer.exec(QStringLiteral("PRAGMA journal_mode=DELETE"), false) &&
                  writer.exec(QStringLiteral("BEGIN")) && writeMetadata(writer) &&
                  ensureSchema(writer, model) && insertRows(writer, all.inserted, keys) &&
                  writer.exec(QStringLiteral("COMMIT"));
        // The writer ends with this block, ahead of sqlite3_close(), so its failure text is saved
        // for use afterwards.
        failure = writer.failure;
    }
    // Closed before the file is moved into place, so no connection is left on it under its
    // temporary name.
    sqlite3_close(db);
    if (!written)
        return fail(failure);
    // It keeps the permissions of the file it replaces: a private document stays private.
    if (!temporary.replace(target))
        return fail(temporary.failure());
    return true;
}

bool SqliteStore::writeFreshFile(const QString &path, ObjectContext &context, Error *error)
{
    // Held until the file is written, not just while collecting: the collected changes are
    // pointers to the context's own objects, whose values are read during the inserts.
    ObjectContext::Locker locker(context);
    return writeFresh(path, context.model(), context.d->collectFresh(), error);
}

bool SqliteStore::loadInto(ObjectContext &context, Error *error)
{
    if (!open(error))
        return false;
    // The loader reads over this store's connection and with its model; the display name is passed
    // along without the folder.
    return StoreLoader(m_db, *m_model, context, displayName(m_path)).load(error);
}
