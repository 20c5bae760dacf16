/*
 * Runs SQL on one SQLite connection and turns model values into bound parameters. A caller takes a
 * statement from prepare(), fills it with the static binders and passes it with the same SQL to
 * run(); exec() joins the two ends for SQL that needs no values. Statements stay cached under
 * their exact SQL text until the writer is destroyed, and a failed prepare or run leaves its
 * reason in the shared failure string.
 */
#include "platform/store/SqliteStoreWriter.h"

#include "platform/CborArchive.h"
#include "platform/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <sqlite3.h>

namespace {

using Type = AttributeDescription::Type;

// Without an archiver of its own, a transformable value is kept in our strict archive (exact
// decimals, dates, lists, dictionaries) as the single entry "v"; validation refuses anything the
// archive cannot hold, so nothing is lost quietly here.
const QString TransformableKey = QStringLiteral("v");

// decodeTransformable() in the loader makes the same choice between the attribute's own codec and
// the archive, so the two must change together, the key "v" included.
QByteArray encodeTransformable(const AttributeDescription *attribute, const QVariant &value)
{
    if (attribute->encode)
        return attribute->encode(value);
    Error error;
    return CborArchive::encode({{TransformableKey, value}}, &error);
}

} // namespace

SqliteStore::Writer::~Writer()
{
    // SQLite will not close a connection that still has open statements, so the writer has to go
    // before its connection is closed.
    for (sqlite3_stmt *statement : std::as_const(statements))
        sqlite3_finalize(statement);
}

sqlite3_stmt *SqliteStore::Writer::prepare(const QString &sql)
{
    auto it = statements.constFind(sql);
    if (it != statements.cend()) {
        // A statement that has been stepped refuses new bindings until it is reset. Clearing then
        // sets the old parameters to NULL, so one left unbound this time does not repeat the last
        // row's value.
        sqlite3_reset(*it);
        sqlite3_clear_bindings(*it);
        return *it;
    }
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) {
        failure = QString::fromUtf8(sqlite3_errmsg(db));
        return nullptr;
    }
    statements.insert(sql, statement);
    return statement;
}

bool SqliteStore::Writer::run(sqlite3_stmt *statement, const QString &sql, bool isWrite)
{
    // The hook is asked before the first step, so a refused statement has changed nothing.
    if (isWrite && hook && *hook && !(*hook)(sql)) {
        failure = QStringLiteral("the disk refused the write");
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        failure = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    return true;
}

bool SqliteStore::Writer::exec(const QString &sql, bool isWrite)
{
    sqlite3_stmt *statement = prepare(sql);
    return statement && run(statement, sql, isWrite);
}

void SqliteStore::Writer::bindText(sqlite3_stmt *statement, int column, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which are gone once this function returns.
    sqlite3_bind_text(statement, column, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void SqliteStore::Writer::bindValue(sqlite3_stmt *statement, int column,
                                    const AttributeDescription *attribute, const QVariant &value)
{
    if (!value.isValid()) {
        sqlite3_bind_null(statement, column);
        return;
    }
    switch (attribute->type) {
    case Type::String:
        bindText(statement, column, value.toString());
        break;
    case Type::Integer:
        sqlite3_bind_int64(statement, column, value.toLongLong());
        break;
    case Type::Boolean:
        sqlite3_bind_int(statement, column, value.toBool() ? 1 : 0);
        break;
    case Type::Decimal:
        bindText(statement, column, value.value<Decimal>().toString());
        break;
    case Type::Date:
        bindText(statement, column, value.toDate().toString(Qt::ISODate));
        break;
    case Type::DateTime:
        // Times are stored in UTC: 10:00 at +02:00 is written as 08:00:00.000Z.
        bindText(statement, column, value.toDateTime().toUTC().toString(Qt::ISODateWithMs));
        break;
    case Type::Double:
        sqlite3_bind_double(statement, column, value.toDouble());
        break;
    case Type::Data:
    case Type::Transformable: {
        const QByteArray bytes =
            attribute->type == Type::Data ? value.toByteArray() : encodeTransformable(attribute, value);
        sqlite3_bind_blob(statement, column, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}
