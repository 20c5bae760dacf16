#pragma once

#include "platform/store/EntityDescription.h"

#include <QString>
#include <atomic>

// A stored property's name with its attribute or relationship index, remembered from the last
// lookup. Inherited properties come first in every entity, so the remembered index nearly always
// holds; it is checked against the name before use, since sibling entities may place a property
// of the same name elsewhere.
class PropertyKey
{
public:
    explicit PropertyKey(const char *name) : m_name(QString::fromLatin1(name)) {}

    const QString &name() const { return m_name; }
    operator const QString &() const { return m_name; }

    int attribute(const EntityDescription *entity) const
    {
        const int index = m_attribute.load(std::memory_order_relaxed);
        const auto &all = entity->attributes();
        if (index >= 0 && size_t(index) < all.size() && all[size_t(index)]->name == m_name)
            return index;
        return remember(m_attribute, entity->attributeIndex(m_name));
    }
    int relationship(const EntityDescription *entity) const
    {
        const int index = m_relationship.load(std::memory_order_relaxed);
        const auto &all = entity->relationships();
        if (index >= 0 && size_t(index) < all.size() && all[size_t(index)]->name == m_name)
            return index;
        return remember(m_relationship, entity->relationshipIndex(m_name));
    }

private:
    static int remember(std::atomic<int> &slot, int index)
    {
        if (index >= 0)
            slot.store(index, std::memory_order_relaxed);
        return index;
    }

    QString m_name;
    mutable std::atomic<int> m_attribute{-1};
    mutable std::atomic<int> m_relationship{-1};
};
