#pragma once

#include "platform/store/ObjectContext.h"
#include "platform/store/Predicate.h"

#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <QVariant>
#include <sqlite3.h>

// Small helpers the store's suites share: text from a literal, a file's fingerprint, raw SQL run
// behind the store's back, and the one object a fetch must find.
inline QString str(const char *text)
{
    return QString::fromUtf8(text);
}

// Empty when the file cannot be read.
inline QByteArray digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Runs SQL on the file with a connection of its own; the error text goes to *message.
inline bool runSql(const QString &path, const char *sql, QString *message = nullptr)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    char *text = nullptr;
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, &text) == SQLITE_OK;
    if (message && text)
        *message = QString::fromUtf8(text);
    sqlite3_free(text);
    sqlite3_close(db);
    return ok;
}

// The single object of the entity whose key has the value; null when none or several match.
inline ManagedObject *only(ObjectContext &context, const char *entity, const char *key, const QVariant &value)
{
    const QList<ManagedObject *> found =
        context.fetch(str(entity), Predicate::compare(str(key), Predicate::Operator::Equal, value));
    return found.size() == 1 ? found.first() : nullptr;
}
