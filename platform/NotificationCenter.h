#pragma once

#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

// Document-wide notices by name. Posting delivers synchronously on the posting thread to every
// observer of that name whose sender filter matches. Safe to use from several threads.
class NotificationCenter
{
public:
    struct Notification
    {
        QString name;
        const void *sender = nullptr;
        QVariantMap userInfo;
    };
    using Observer = std::function<void(const Notification &)>;
    using Token = uint64_t;

    static NotificationCenter &defaultCenter();

    // `sender` null observes every sender.
    Token addObserver(const QString &name, const void *sender, Observer observer);
    void removeObserver(Token token);
    void post(const QString &name, const void *sender = nullptr, const QVariantMap &userInfo = {});

private:
    struct Entry
    {
        QString name;
        const void *sender;
        Observer observer;
    };
    std::mutex m_mutex;
    std::map<Token, Entry> m_entries;
    Token m_next = 1;
};
