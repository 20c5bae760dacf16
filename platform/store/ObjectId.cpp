/*
 * Makes temporary ids by negating a shared counter, and renders ids as text.
 */
#include "platform/store/ObjectId.h"

#include "platform/store/EntityDescription.h"

#include <atomic>

ObjectId ObjectId::newTemporary(const EntityDescription *entity)
{
    // Process-wide, so temporary ids of different contexts never collide.
    static std::atomic<int64_t> next{1};
    // Relaxed order is enough: only the uniqueness of each number matters, and no other data is
    // published through it.
    return ObjectId(entity, -next.fetch_add(1, std::memory_order_relaxed));
}

QString ObjectId::toString() const
{
    if (!m_entity)
        return QStringLiteral("null");
    return QStringLiteral("%1/%2%3").arg(m_entity->name()).arg(isTemporary() ? u't' : u'p').arg(qAbs(m_key));
}
