#pragma once

#include <QReadWriteLock>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>

class QSettings;

// Application-wide settings: what the user stored, else the default registered at launch.
// Registered defaults live only in memory and are never written to the settings file.
class UserDefaults
{
public:
    // Over the platform's native settings for the application.
    UserDefaults();
    // Over an ini file at `path` (tests point this at a temporary folder).
    explicit UserDefaults(const QString &iniPath);
    ~UserDefaults();

    // The shared instance the program uses.
    static UserDefaults &standard();
    // Repoints the shared instance at an ini file; an empty path returns it to native settings.
    // Registered defaults are dropped, as they would be at a fresh launch.
    static void useFile(const QString &iniPath);

    void registerDefaults(const QVariantMap &defaults);
    QVariant value(const QString &key) const;
    void setValue(const QVariant &value, const QString &key);
    void removeValue(const QString &key);
    void synchronize();

    bool boolValue(const QString &key) const { return value(key).toBool(); }
    int intValue(const QString &key) const { return value(key).toInt(); }
    QString stringValue(const QString &key) const { return value(key).toString(); }

private:
    mutable QReadWriteLock m_lock;
    std::unique_ptr<QSettings> m_settings;
    QVariantMap m_defaults;
};
