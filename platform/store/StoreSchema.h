#pragma once

#include "platform/store/AttributeDescription.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/RelationshipDescription.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <functional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// How the model maps onto the file's tables, and the small read helpers the store's writer,
// loader and file check share. Table and column names come only from the model and are quoted.
class StoreSchema
{
public:
    static inline const QString MetadataTable = QStringLiteral("CorvalenStore");

    // The table layout of one concrete entity.
    struct Table
    {
        QString name;
        std::vector<const AttributeDescription *> attributes; // stored ones
        std::vector<const RelationshipDescription *> toOnes;
    };

    static Table tableOf(const EntityDescription *entity);
    static QString quote(const QString &identifier);
    static QString columnType(AttributeDescription::Type type);
    static QString keyColumn(const RelationshipDescription *relationship);
    static QString entityColumn(const RelationshipDescription *relationship);
    // A to-one into an abstract entity or one with sub-entities names the target's entity too.
    static bool needsEntityColumn(const RelationshipDescription *relationship);
    // A many-to-many pair is stored once, in a join table named after the side that sorts first.
    static bool ownsJoinTable(const RelationshipDescription *relationship);
    static QString joinTable(const RelationshipDescription *relationship);

    static QString columnText(sqlite3_stmt *statement, int column);
    static QByteArray columnBlob(sqlite3_stmt *statement, int column);

    // Runs a read query and hands each row to fn (false from fn stops it). True when every row was
    // read; otherwise *failure says why (unless fn stopped it) and *code has SQLite's answer.
    using RowFunction = std::function<bool(sqlite3_stmt *)>;
    static bool query(sqlite3 *db, const QString &sql, const RowFunction &fn, QString *failure,
                      int *code = nullptr);
    // The columns of a table (empty for a table that does not exist); false on a read failure.
    static bool columnsOf(sqlite3 *db, const QString &table, QSet<QString> *columns, QString *failure);
};
