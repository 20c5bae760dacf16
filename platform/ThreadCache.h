#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

// Helpers that are costly to build (formatters, sort orders, predicates) are built once per
// thread and never shared: each thread owns its own slots, so workers and the main thread never
// contend and nothing here needs a lock. A slot is a dictionary named after a class; helpers pick
// a fixed class name so that everything on the thread shares that slot.
class ThreadCache
{
public:
    // The slot shared by helpers that belong to no particular class (formatters, calendars).
    static inline const QString CommonSlot = QStringLiteral("Object");

    // The calling thread's slot for the class name, created empty on first use.
    static QVariantMap &threadDictionaryForClass(const QString &className);
    static QVariant staticValueForKey(const QString &className, const QString &key);
    // An invalid value removes the key. Returns the value.
    static QVariant setStaticValue(const QString &className, const QVariant &value, const QString &key);

    // The calling thread's object under (class name, key), built by `make` on first use. `make`
    // returns a T, a std::unique_ptr<T> or a std::shared_ptr<T>. The reference stays valid until
    // the key is removed or the thread ends; never hand it to another thread. Asking for a key
    // that holds another type throws CorvalenException.
    template <class T, class Factory>
    static T &object(const QString &className, const QString &key, Factory &&make)
    {
        Entry &entry = entryFor(className, key);
        if (!entry.pointer) {
            entry.pointer = wrap<T>(std::forward<Factory>(make)());
            entry.type = &typeid(T);
        } else if (*entry.type != typeid(T)) {
            // Replacing it would leave the first owner's reference dangling.
            throwTypeMismatch(className, key);
        }
        return *static_cast<T *>(entry.pointer.get());
    }
    static bool hasObject(const QString &className, const QString &key);
    static void removeObject(const QString &className, const QString &key);

    // One stored object with the type it was built as.
    struct Entry
    {
        std::shared_ptr<void> pointer;
        const std::type_info *type = nullptr;
    };

private:
    static Entry &entryFor(const QString &className, const QString &key);
    [[noreturn]] static void throwTypeMismatch(const QString &className, const QString &key);

    template <class T, class Made> static std::shared_ptr<void> wrap(Made &&made)
    {
        using Plain = std::remove_cvref_t<Made>;
        if constexpr (std::is_same_v<Plain, std::shared_ptr<T>>)
            return made;
        else if constexpr (std::is_same_v<Plain, std::unique_ptr<T>>)
            return std::shared_ptr<T>(std::move(made));
        else
            return std::make_shared<T>(std::forward<Made>(made));
    }
};
