/*
 * Tells observers about changes to an object's keys. Each link is recorded twice, in the object's
 * Observation and in the observer's Registry, so whichever side is destroyed first can remove
 * itself from the other. A change is a pair of calls: willChangeValueForKey reads old values, and
 * didChangeValueForKey reads new ones and delivers both. Pairs for the same key match last in,
 * first out. An Observation is created at the first observer and deleted once it has neither
 * entries nor pending frames.
 */
#include "platform/Observable.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <algorithm>

// A set: a list controller observes every row of a long ledger, and each row that goes must not
// cost a search through all the others.
struct Observer::Registry
{
    QSet<Observable *> observed;
};

struct Observable::Observation
{
    struct Entry
    {
        // Not owned; the observer's destructor removes the entry, so the pointer does not outlive
        // it.
        Observer *observer;
        QStringList keyPaths;
    };
    QList<Entry> entries;
    // Old values read at "will", per changing key; a stack because will/did pairs may nest.
    QHash<QString, QList<QHash<QString, QVariant>>> pending;

    Entry *find(const Observer *observer)
    {
        for (Entry &entry : entries) {
            if (entry.observer == observer)
                return &entry;
        }
        return nullptr;
    }
};

namespace {

// A change to "debt" concerns the paths "debt" and "debt.name" but not "debtor". It does not work
// upwards: a change to "debt.name" leaves a watcher of "debt" untold.
bool pathWatchesKey(const QString &keyPath, const QString &key)
{
    return keyPath == key ||
           (keyPath.size() > key.size() && keyPath.startsWith(key) && keyPath[key.size()] == u'.');
}

} // namespace

Observer::Observer() = default;

Observer::~Observer()
{
    if (!m_registry)
        return;
    // Walks a copy, because stopObservingObject removes each object from the registry's own set.
    const QSet<Observable *> observed = m_registry->observed;
    for (Observable *object : observed)
        stopObservingObject(object);
}

void Observer::observeValueForKeyPath(const QString &, Observable *, const ValueChange &) {}

// Observing the same object again extends the existing entry, and a path already there is not
// added twice, so each observer is told once per path and change.
void Observer::observeObject(Observable *object, const QStringList &keyPaths)
{
    if (!object || keyPaths.isEmpty())
        return;
    if (!object->m_observation)
        object->m_observation = new Observable::Observation;
    Observable::Observation::Entry *entry = object->m_observation->find(this);
    if (!entry) {
        object->m_observation->entries.append(Observable::Observation::Entry{this, QStringList()});
        entry = &object->m_observation->entries.last();
        if (!m_registry)
            m_registry = std::make_unique<Registry>();
        m_registry->observed.insert(object);
    }
    for (const QString &path : keyPaths) {
        if (!entry->keyPaths.contains(path))
            entry->keyPaths.append(path);
    }
}

void Observer::stopObservingObject(Observable *object, const QStringList &keyPaths)
{
    if (!object || !object->m_observation)
        return;
    Observable::Observation *observation = object->m_observation;
    Observable::Observation::Entry *entry = observation->find(this);
    if (!entry)
        return;
    // An empty list means stop altogether. Otherwise the observer stays registered until its last
    // path is gone.
    if (!keyPaths.isEmpty()) {
        for (const QString &path : keyPaths)
            entry->keyPaths.removeAll(path);
        if (!entry->keyPaths.isEmpty())
            return;
    }
    observation->entries.removeIf([this](const auto &e) { return e.observer == this; });
    if (m_registry)
        m_registry->observed.remove(object);
    // With a frame pending, a "did" is still to come and needs the Observation; it does the
    // clean-up then.
    if (observation->entries.isEmpty() && observation->pending.isEmpty()) {
        delete observation;
        object->m_observation = nullptr;
    }
}

bool Observer::isObserving(const Observable *object) const
{
    return m_registry && m_registry->observed.contains(const_cast<Observable *>(object));
}

Observable::~Observable()
{
    if (!m_observation)
        return;
    // Without this an observer destroyed later would reach into an object that no longer exists.
    for (const auto &entry : std::as_const(m_observation->entries)) {
        if (entry.observer->m_registry)
            entry.observer->m_registry->observed.remove(this);
    }
    delete m_observation;
}

QVariant Observable::observedValueForKeyPath(const QString &) const
{
    return {};
}

void Observable::willChangeValueForKey(const QString &key)
{
    if (!m_observation)
        return;
    QHash<QString, QVariant> olds;
    // A path watched by several observers is read once.
    for (const auto &entry : std::as_const(m_observation->entries)) {
        for (const QString &path : entry.keyPaths) {
            if (pathWatchesKey(path, key) && !olds.contains(path))
                olds.insert(path, observedValueForKeyPath(path));
        }
    }
    // Appended even when nothing was read, so that the matching "did" takes off its own frame and
    // not that of an outer pair.
    m_observation->pending[key].append(olds);
}

void Observable::didChangeValueForKey(const QString &key)
{
    if (!m_observation)
        return;
    QHash<QString, QVariant> olds;
    auto frames = m_observation->pending.find(key);
    // No frame exists when observing began after the "will"; old values are then invalid
    // QVariants.
    if (frames != m_observation->pending.end()) {
        olds = frames->takeLast();
        if (frames->isEmpty())
            m_observation->pending.erase(frames);
    }
    // Observers may stop observing (or start) while being told, so walk a copy and re-check.
    const auto entries = m_observation->entries;
    QHash<QString, QVariant> news;
    for (const auto &entry : entries) {
        for (const QString &path : entry.keyPaths) {
            if (!pathWatchesKey(path, key))
                continue;
            // An earlier callback may have removed this observer, or the whole Observation with
            // the last one. Observers added during delivery are not in the copy and hear only of
            // later changes.
            if (!m_observation || !m_observation->find(entry.observer))
                break;
            // Read once per path, so every observer of it gets the same new value in this
            // delivery.
            if (!news.contains(path))
                news.insert(path, observedValueForKeyPath(path));
            entry.observer->observeValueForKeyPath(path, this, {olds.value(path), news.value(path)});
        }
    }
    // Deletes what stopObservingObject had to leave behind while a frame was pending.
    if (m_observation && m_observation->entries.isEmpty() && m_observation->pending.isEmpty()) {
        delete m_observation;
        m_observation = nullptr;
    }
}

// Old and new values are read back to back with no change between them, so this announces a key
// rather than recording a change.
void Observable::updateValueForKey(const QString &key)
{
    willChangeValueForKey(key);
    didChangeValueForKey(key);
}

// Old values for all keys are read before any observer runs. Going back in reverse nests the
// pairs: for a and b the order is will a, will b, did b, did a.
void Observable::updateValueForKeys(const QStringList &keys)
{
    for (const QString &key : keys)
        willChangeValueForKey(key);
    for (auto it = keys.crbegin(); it != keys.crend(); ++it)
        didChangeValueForKey(*it);
}
