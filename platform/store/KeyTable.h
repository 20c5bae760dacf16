#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <initializer_list>

// The keys one entity class answers by name beyond what ManagedObject stores for it, declared
// once: for each, its getter (what value(key) answers), its setter (what setValue(value, key)
// does instead of storing the value as it is) and whether it is derived (computed from other
// values, with no stored attribute or relationship of that name). The class's value() and
// setValue() ask its table first and hand every other key to their base class, so a new key
// cannot miss a branch, and tests can walk every key a class declares.
template <class T> class KeyTable
{
public:
    using Getter = QVariant (*)(const T &);
    using Setter = void (*)(T &, const QVariant &);

    struct Key
    {
        QString name;
        Getter get = nullptr; // none: the stored value answers
        Setter set = nullptr; // none: the value is stored as it is (or refused if not a key)
        bool derived = true;
    };

    KeyTable(std::initializer_list<Key> keys) : m_keys(keys)
    {
        for (qsizetype i = 0; i < m_keys.size(); ++i)
            m_index.insert(m_keys.at(i).name, i);
    }
    KeyTable(const KeyTable &) = delete;
    KeyTable &operator=(const KeyTable &) = delete;

    const QList<Key> &keys() const { return m_keys; }

    const Key *find(const QString &name) const
    {
        const auto found = m_index.constFind(name);
        return found == m_index.cend() ? nullptr : &m_keys.at(*found);
    }

    // False, and `result` untouched, when the table has no getter for the key.
    bool read(const T &object, const QString &name, QVariant &result) const
    {
        const Key *key = find(name);
        if (!key || !key->get)
            return false;
        result = key->get(object);
        return true;
    }

    // False when the table has no setter for the key.
    bool write(T &object, const QVariant &value, const QString &name) const
    {
        const Key *key = find(name);
        if (!key || !key->set)
            return false;
        key->set(object, value);
        return true;
    }

private:
    QList<Key> m_keys;
    QHash<QString, qsizetype> m_index;
};
