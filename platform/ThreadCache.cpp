/*
 * Keeps two separate stores for each thread: plain values grouped by class name, and built objects
 * under a class name and key. Both are thread-local, so lookups need no lock and a thread's
 * entries go when it ends.
 */
#include "platform/ThreadCache.h"

#include "platform/CorvalenException.h"

#include <QHash>
#include <unordered_map>

namespace {
thread_local QHash<QString, QVariantMap> valueSlots;

struct ObjectKey
{
    QString className;
    QString key;
    bool operator==(const ObjectKey &) const = default;
};

struct ObjectKeyHash
{
    size_t operator()(const ObjectKey &k) const { return qHashMulti(0, k.className, k.key); }
};
} // namespace

QVariantMap &ThreadCache::threadDictionaryForClass(const QString &className)
{
    // Use the reference before adding another class name: QHash may move its values when it grows.
    return valueSlots[className];
}

QVariant ThreadCache::staticValueForKey(const QString &className, const QString &key)
{
    // Looking up with constFind() keeps a mere read from creating an empty slot.
    const auto slot = valueSlots.constFind(className);
    return slot == valueSlots.cend() ? QVariant() : slot->value(key);
}

QVariant ThreadCache::setStaticValue(const QString &className, const QVariant &value, const QString &key)
{
    QVariantMap &slot = threadDictionaryForClass(className);
    if (value.isValid())
        slot.insert(key, value);
    else
        slot.remove(key);
    return value;
}

// Node-based so that references handed out stay put when other keys are added.
static std::unordered_map<ObjectKey, ThreadCache::Entry, ObjectKeyHash> &objectSlots()
{
    thread_local std::unordered_map<ObjectKey, ThreadCache::Entry, ObjectKeyHash> entries;
    return entries;
}

ThreadCache::Entry &ThreadCache::entryFor(const QString &className, const QString &key)
{
    // Creates an empty entry when the key is new; object() then fills it. If its factory throws,
    // the empty entry stays and the next call builds again.
    return objectSlots()[ObjectKey{className, key}];
}

bool ThreadCache::hasObject(const QString &className, const QString &key)
{
    const auto found = objectSlots().find(ObjectKey{className, key});
    // An entry may exist without an object, so the pointer is checked too.
    return found != objectSlots().end() && found->second.pointer;
}

void ThreadCache::removeObject(const QString &className, const QString &key)
{
    // Drops the cache's ownership, so references obtained from object() must no longer be used.
    objectSlots().erase(ObjectKey{className, key});
}

void ThreadCache::throwTypeMismatch(const QString &className, const QString &key)
{
    throw CorvalenException(
        QStringLiteral("Per-thread cache entry %1/%2 already holds another type").arg(className, key));
}
