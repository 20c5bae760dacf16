#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class Observable;

// What an observer learns about one change: the value before and after.
struct ValueChange
{
    QVariant oldValue;
    QVariant newValue;
};

// The receiving side of per-object key observation. An observer registers itself on an object
// with observeObject() and is told about each announced change of the watched key paths, on the
// thread that made the change. An observer that goes away unregisters itself everywhere.
class Observer
{
public:
    Observer();
    Observer(const Observer &) = delete;
    Observer &operator=(const Observer &) = delete;
    virtual ~Observer();

    virtual void observeValueForKeyPath(const QString &keyPath, Observable *object,
                                        const ValueChange &change);

    // Watch these key paths of the object (dotted paths fire when their first key changes).
    void observeObject(Observable *object, const QStringList &keyPaths);
    // Empty keyPaths stops watching the object altogether.
    void stopObservingObject(Observable *object, const QStringList &keyPaths = {});
    bool isObserving(const Observable *object) const;

private:
    friend class Observable;
    struct Registry;
    std::unique_ptr<Registry> m_registry; // only observers that observe pay for it
};

// An object whose keys can be observed. Changes are announced with will/did pairs (which may nest
// and may be repeated for one key); the old value is read at "will", the new one at "did".
class Observable
{
public:
    Observable() = default;
    Observable(const Observable &) = delete;
    Observable &operator=(const Observable &) = delete;
    virtual ~Observable();

    void willChangeValueForKey(const QString &key);
    void didChangeValueForKey(const QString &key);
    // Announce will and did at once, so observers re-read the key.
    void updateValueForKey(const QString &key);
    void updateValueForKeys(const QStringList &keys);

    bool hasObservers() const { return m_observation != nullptr; }

    // What observers see as the value of a key path; ManagedObject answers its key-path value.
    virtual QVariant observedValueForKeyPath(const QString &keyPath) const;

private:
    friend class Observer;
    struct Observation;
    Observation *m_observation = nullptr; // created on the first observer, so unobserved objects stay small
};
