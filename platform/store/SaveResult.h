#pragma once

#include "platform/store/ObjectId.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <vector>

// What one save wrote, for other contexts on the same file to merge (mergeChangesFromSave).
// Values are in store form: attributes by index (transients left invalid), relationships by index
// as lists of permanent ids (a to-one has at most one).
struct SaveResult
{
    struct Row
    {
        ObjectId id;          // permanent
        ObjectId temporaryId; // the id before this save, for inserted objects
        std::vector<QVariant> attributes;
        std::vector<QList<ObjectId>> relationships;
    };

    uint64_t contextSerial = 0; // the context that saved
    QString storePath;
    QList<Row> inserted;
    QList<Row> updated;
    QList<ObjectId> deleted;

    bool isEmpty() const { return inserted.isEmpty() && updated.isEmpty() && deleted.isEmpty(); }
};
