#pragma once

#include "platform/store/AttributeDescription.h"
#include "platform/store/SqliteStore.h"

#include <QHash>
#include <QString>
#include <QVariant>

struct sqlite3_stmt;

// A connection's statements, prepared once and reused; every value is bound, never spliced.
struct SqliteStore::Writer
{
    sqlite3 *db = nullptr;
    const WriteHook *hook = nullptr;
    QHash<QString, sqlite3_stmt *> statements;
    QString failure;

    ~Writer();

    // The prepared statement of `sql`, reset and unbound; null with `failure` set when it cannot be
    // prepared.
    sqlite3_stmt *prepare(const QString &sql);
    // Runs a statement to completion; for writes the hook may refuse it first.
    bool run(sqlite3_stmt *statement, const QString &sql, bool isWrite = true);
    bool exec(const QString &sql, bool isWrite = true);

    static void bindText(sqlite3_stmt *statement, int column, const QString &text);
    // Binds a value in the form the store keeps for its attribute's type; missing binds NULL.
    static void bindValue(sqlite3_stmt *statement, int column, const AttributeDescription *attribute,
                          const QVariant &value);
};
