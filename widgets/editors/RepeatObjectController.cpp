/*
 * Buffers number edits by key in front of a scheduled item: reads prefer the buffered value, and a
 * commit first checks every entry, then writes them all. valuesChanged goes out after the buffer
 * has reached its new state, so a listener can read back at once. The item is held as a plain
 * pointer, so it must be replaced or cleared before it is destroyed.
 */
#include "widgets/editors/RepeatObjectController.h"

#include "finance/UndoGroup.h"
#include "foundation/RepeatDateObject.h"
#include "platform/Error.h"
#include "platform/store/ObjectContext.h"

#include <QList>
#include <utility>

void RepeatObjectController::setContent(RepeatDateObject *item)
{
    m_content = item;
    m_pending.clear();
    emit valuesChanged();
}

QVariant RepeatObjectController::storedValue(const QString &key) const
{
    if (!m_content)
        return QVariant();
    const QVariant value = m_content->value(key);
    return value.isValid() ? value : QVariant(0);
}

QVariant RepeatObjectController::value(const QString &key) const
{
    const auto pending = m_pending.find(key);
    return pending != m_pending.end() ? pending->second : storedValue(key);
}

// With 3 stored, an edit to 5 and then back to 3 leaves no pending entry.
void RepeatObjectController::setValue(const QVariant &value, const QString &key)
{
    if (!m_content)
        return;
    // Every field edited here is a whole number; an edit back to the stored number is no edit.
    if (value.toLongLong() == storedValue(key).toLongLong())
        m_pending.erase(key);
    else
        m_pending[key] = value;
    // Sent even when the number stays the same, so a listener that refills its controls must keep
    // them from calling back here.
    emit valuesChanged();
}

bool RepeatObjectController::commitEditing(QString *reason)
{
    if (!m_content || m_pending.empty())
        return true;
    // Every change is judged against the rule as stored, so they are all checked before any is kept.
    QList<std::pair<QString, QVariant>> accepted;
    for (const auto &[key, pending] : m_pending) {
        // The item is given a modifiable copy, and that copy, with whatever validation changed in
        // it, is what gets stored.
        QVariant value = pending;
        Error error;
        if (!m_content->validateValue(value, key, &error)) {
            if (reason)
                *reason = error.localizedDescription();
            return false;
        }
        accepted.append({key, value});
    }
    {
        // The group ends with this block, before valuesChanged is sent.
        UndoGroup group(m_content->context() ? m_content->context()->undoManager() : nullptr,
                        QStringLiteral("Repeat Rule"));
        for (const auto &[key, value] : accepted)
            m_content->setValue(value, key);
    }
    m_pending.clear();
    emit valuesChanged();
    return true;
}

void RepeatObjectController::discardEditing()
{
    if (m_pending.empty())
        return;
    m_pending.clear();
    emit valuesChanged();
}
