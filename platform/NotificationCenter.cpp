#include "platform/NotificationCenter.h"

#include <vector>

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString &name, const void *sender,
                                                          Observer observer)
{
    std::lock_guard lock(m_mutex);
    const Token token = m_next++;
    m_entries.emplace(token, Entry{name, sender, std::move(observer)});
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    std::lock_guard lock(m_mutex);
    m_entries.erase(token);
}

void NotificationCenter::post(const QString &name, const void *sender, const QVariantMap &userInfo)
{
    // Observers run without the lock, so they may post, add or remove freely.
    std::vector<std::pair<Token, Observer>> snapshot;
    {
        std::lock_guard lock(m_mutex);
        for (const auto &[token, entry] : m_entries) {
            if (entry.name == name && (!entry.sender || entry.sender == sender))
                snapshot.emplace_back(token, entry.observer);
        }
    }
    const Notification notification{name, sender, userInfo};
    for (const auto &[token, observer] : snapshot) {
        // One removed by an earlier observer of this same post may belong to an object already
        // gone; calling it would reach freed memory.
        {
            std::lock_guard lock(m_mutex);
            if (!m_entries.count(token))
                continue;
        }
        observer(notification);
    }
}
