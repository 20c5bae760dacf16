#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QString>
#include <cstdint>

class EntityDescription;

// Names one stored object: its (concrete) entity and a row key. A new object has a temporary id
// (negative key, unique in the process) until its first save gives it the row's key; permanent ids
// name the same object in every context on the same file, and a clone keeps even the temporary ids.
class ObjectId
{
public:
    ObjectId() = default;
    ObjectId(const EntityDescription *entity, int64_t key) : m_entity(entity), m_key(key) {}

    static ObjectId newTemporary(const EntityDescription *entity);

    bool isNull() const { return m_entity == nullptr; }
    bool isTemporary() const { return m_key < 0; }
    const EntityDescription *entity() const { return m_entity; }
    int64_t key() const { return m_key; }

    // "Entity/p12" or "Entity/t5": for logs and as a stable text key.
    QString toString() const;

    friend bool operator==(const ObjectId &a, const ObjectId &b)
    {
        return a.m_entity == b.m_entity && a.m_key == b.m_key;
    }
    friend bool operator!=(const ObjectId &a, const ObjectId &b) { return !(a == b); }
    friend bool operator<(const ObjectId &a, const ObjectId &b)
    {
        return a.m_entity != b.m_entity ? a.m_entity < b.m_entity : a.m_key < b.m_key;
    }

private:
    const EntityDescription *m_entity = nullptr;
    int64_t m_key = 0;
};

inline size_t qHash(const ObjectId &id, size_t seed = 0)
{
    return qHashMulti(seed, id.entity(), id.key());
}

Q_DECLARE_METATYPE(ObjectId)
