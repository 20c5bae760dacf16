#pragma once

#include <QString>

class EntityDescription;

// One relationship of an entity. Every relationship has an inverse; both sides are kept
// consistent in memory. A to-one is stored as a key column; to-many on both sides uses a join table.
struct RelationshipDescription
{
    enum class DeleteRule { Nullify, Cascade, Deny, NoAction };

    QString name;
    QString destinationName;
    QString inverseName;
    bool toMany = false;
    DeleteRule deleteRule = DeleteRule::Nullify;
    bool optional = true;

    // Resolved when the model is finalized.
    int index = -1; // position in the entity's relationship vector
    const EntityDescription *destination = nullptr;
    const RelationshipDescription *inverse = nullptr;

    bool isManyToMany() const { return toMany && inverse && inverse->toMany; }
};
