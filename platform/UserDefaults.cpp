/*
 * Looks up settings in QSettings first and then in an in-memory map of defaults, with one
 * read-write lock guarding both. Reads share the lock, while writes, syncing and swapping the
 * backing file take it exclusively.
 */
#include "platform/UserDefaults.h"

#include <QSettings>

UserDefaults::UserDefaults() : m_settings(std::make_unique<QSettings>()) {}

UserDefaults::UserDefaults(const QString &iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

UserDefaults::~UserDefaults() = default;

UserDefaults &UserDefaults::standard()
{
    static UserDefaults instance;
    return instance;
}

void UserDefaults::useFile(const QString &iniPath)
{
    // The shared instance stays the same object so that references callers hold remain valid.
    UserDefaults &shared = standard();
    QWriteLocker locker(&shared.m_lock);
    shared.m_settings = iniPath.isEmpty() ? std::make_unique<QSettings>()
                                          : std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
    shared.m_defaults.clear();
}

void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    QWriteLocker locker(&m_lock);
    // A key registered again takes the newer default; other keys keep theirs.
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        m_defaults.insert(it.key(), it.value());
}

QVariant UserDefaults::value(const QString &key) const
{
    // QSettings reads are reentrant but not safe against a concurrent write, hence the lock.
    QReadLocker locker(&m_lock);
    const QVariant stored = m_settings->value(key);
    // Validity, not truth, decides: a stored false or 0 still wins over the default.
    return stored.isValid() ? stored : m_defaults.value(key);
}

void UserDefaults::setValue(const QVariant &value, const QString &key)
{
    QWriteLocker locker(&m_lock);
    // Storing an invalid value erases the entry, so the registered default shows through again.
    if (value.isValid())
        m_settings->setValue(key, value);
    else
        m_settings->remove(key);
}

void UserDefaults::removeValue(const QString &key)
{
    setValue(QVariant(), key);
}

void UserDefaults::synchronize()
{
    QWriteLocker locker(&m_lock);
    m_settings->sync();
}
