/*
 * Derives table and column names from the model and runs the SQL reads that use them. The naming
 * functions keep no state, so the same description gives the same name wherever it is asked for.
 * Names come back unquoted except from quote, so SQL text has to pass them through it. Reads go
 * through query, which owns the prepared statement and lends it to the callback one row at a time.
 */
#include "platform/store/StoreSchema.h"

#include <sqlite3.h>

StoreSchema::Table StoreSchema::tableOf(const EntityDescription *entity)
{
    Table table{entity->name(), {}, {}};
    for (const AttributeDescription *attribute : entity->attributes()) {
        if (!attribute->transient)
            table.attributes.push_back(attribute);
    }
    for (const RelationshipDescription *relationship : entity->relationships()) {
        if (!relationship->toMany)
            table.toOnes.push_back(relationship);
    }
    return table;
}

QString StoreSchema::quote(const QString &identifier)
{
    QString escaped = identifier;
    // A quote inside a quoted SQL identifier is written twice: a"b becomes "a""b".
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

QString StoreSchema::columnType(AttributeDescription::Type type)
{
    using Type = AttributeDescription::Type;
    switch (type) {
    case Type::Integer:
    case Type::Boolean:
        return QStringLiteral("INTEGER");
    case Type::Double:
        return QStringLiteral("REAL");
    case Type::Data:
    case Type::Transformable:
        return QStringLiteral("BLOB");
    default:
        // Types without a case above are declared TEXT, including one added to the enum later.
        return QStringLiteral("TEXT");
    }
}

QString StoreSchema::keyColumn(const RelationshipDescription *relationship)
{
    return relationship->name + QStringLiteral("_pk");
}

QString StoreSchema::entityColumn(const RelationshipDescription *relationship)
{
    return relationship->name + QStringLiteral("_entity");
}

bool StoreSchema::needsEntityColumn(const RelationshipDescription *relationship)
{
    return relationship->destination->hasSubEntities() || relationship->destination->isAbstract();
}

namespace {
QString declaredName(const RelationshipDescription *relationship)
{
    // The inverse's destination is the entity that declares this relationship, so the inverse must
    // be set.
    return relationship->inverse->destination->name() + u'.' + relationship->name;
}
} // namespace

bool StoreSchema::ownsJoinTable(const RelationshipDescription *relationship)
{
    // The strict comparison picks one of two differently named sides: "Account.tags" sorts before
    // "Tag.accounts", so Account owns the table.
    return relationship->isManyToMany() && declaredName(relationship) < declaredName(relationship->inverse);
}

QString StoreSchema::joinTable(const RelationshipDescription *relationship)
{
    // Ownership is not checked here. In the example above the owner gives Account_tags and the
    // other side Tag_accounts, so pass the owner.
    return QStringLiteral("%1_%2").arg(relationship->inverse->destination->name(), relationship->name);
}

QString StoreSchema::columnText(sqlite3_stmt *statement, int column)
{
    // The text is fetched before its length, because fetching can convert the value and change the
    // byte count.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

QByteArray StoreSchema::columnBlob(sqlite3_stmt *statement, int column)
{
    const auto *data = static_cast<const char *>(sqlite3_column_blob(statement, column));
    // The bytes are copied, since SQLite's pointer goes stale at the next step.
    return QByteArray(data, sqlite3_column_bytes(statement, column));
}

bool StoreSchema::query(sqlite3 *db, const QString &sql, const RowFunction &fn, QString *failure, int *code)
{
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            if (!fn(statement)) {
                // Marks a stop asked for by fn, which makes the result false but leaves *failure
                // untouched.
                rc = SQLITE_ABORT;
                break;
            }
        }
    }
    if (code)
        *code = rc;
    // The message is read before finalize, while it still belongs to this query.
    if (rc != SQLITE_DONE && rc != SQLITE_ABORT && failure)
        *failure = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE;
}

bool StoreSchema::columnsOf(sqlite3 *db, const QString &table, QSet<QString> *columns, QString *failure)
{
    columns->clear();
    return query(
        db, QStringLiteral("PRAGMA table_info(%1)").arg(quote(table)),
        [&](sqlite3_stmt *row) {
            // Column 1 of a table_info row holds the column's name.
            columns->insert(columnText(row, 1));
            return true;
        },
        failure);
}
