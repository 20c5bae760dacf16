#pragma once

#include "platform/Error.h"

#include <QString>
#include <vector>

class ManagedObjectModel;
class ObjectContext;
struct sqlite3;

// Reads every row of a checked document file into an empty context. Nothing in the file is taken
// on trust: every table and column the model needs must be there, every value must have its
// column's type, and every link must name an entity the relationship may hold and a row that
// exists. The first fault refuses the whole file with a message saying what is broken; a refused
// load throws nothing and writes nothing.
class StoreLoader
{
public:
    StoreLoader(sqlite3 *db, const ManagedObjectModel &model, ObjectContext &context, QString fileName);
    bool load(Error *error);

private:
    struct Link;
    bool loadTables(std::vector<Link> &links);
    bool resolveLinks(const std::vector<Link> &links);
    bool loadJoinTables();
    bool damaged(const QString &detail);
    bool unreadable(const QString &failure);

    sqlite3 *m_db;
    const ManagedObjectModel &m_model;
    ObjectContext &m_context;
    QString m_fileName;
    Error m_error;
};
