#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <map>

class RepeatDateObject;

// Holds the repeat-rule editor's changes to a scheduled item until they are committed. Committing
// runs every change through the item's own validation and stores them together, or none of them:
// a refused change stays pending, shown in its control, so the user can correct it.
class RepeatObjectController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    RepeatDateObject *content() const { return m_content; }
    // A new item drops the changes made to the previous one.
    void setContent(RepeatDateObject *item);

    // The pending value under the key, else the item's. Every key edited here holds a number.
    QVariant value(const QString &key) const;
    int intValue(const QString &key) const { return value(key).toInt(); }
    void setValue(const QVariant &value, const QString &key);
    bool hasPendingEdits() const { return !m_pending.empty(); }

    // Stores the pending changes when the item accepts all of them; otherwise stores nothing and
    // answers the item's reason.
    bool commitEditing(QString *reason);
    void discardEditing();

signals:
    // The values shown may have changed: after an edit, a commit, a discard or a new item.
    void valuesChanged();

private:
    // The item may answer from a field it has never stored; the editor reads 0 then.
    QVariant storedValue(const QString &key) const;

    RepeatDateObject *m_content = nullptr;
    std::map<QString, QVariant> m_pending;
};
