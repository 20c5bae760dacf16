#pragma once

#include "platform/store/EntityDescription.h"

#include <QString>
#include <atomic>

// A stored property's name with its attribute or relationship index, looked up once. Every
// entity of the data model is built by the same description, and inherited properties come
// first, so the index found in the first object asked holds for every object that has the key.
class PropertyKey
{
public:
    explicit PropertyKey(const char *name) : m_name(QString::fromLatin1(name)) {}

    const QString &name() const { return m_name; }
    operator const QString &() const { return m_name; }

    int attribute(const EntityDescription *entity) const { return resolve(m_attribute, entity, true); }
    int relationship(const EntityDescription *entity) const { return resolve(m_relationship, entity, false); }

private:
    int resolve(std::atomic<int> &slot, const EntityDescription *entity, bool attribute) const
    {
        int index = slot.load(std::memory_order_relaxed);
        if (index < 0) {
            index = attribute ? entity->attributeIndex(m_name) : entity->relationshipIndex(m_name);
            if (index >= 0)
                slot.store(index, std::memory_order_relaxed);
        }
        return index;
    }

    QString m_name;
    mutable std::atomic<int> m_attribute{-1};
    mutable std::atomic<int> m_relationship{-1};
};
