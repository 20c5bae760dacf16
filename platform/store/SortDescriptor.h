#pragma once

#include <QString>
#include <QVariant>

class ManagedObject;

// One key of an ordering. Text compares by Unicode code points unless caseInsensitive, which
// compares case-folded text (ties broken by the exact text, so the order stays total).
class SortDescriptor
{
public:
    SortDescriptor() = default;
    SortDescriptor(QString keyPath, bool ascending = true, bool caseInsensitive = false);

    const QString &keyPath() const { return m_keyPath; }
    bool ascending() const { return m_ascending; }
    bool caseInsensitive() const { return m_caseInsensitive; }

    // <0, 0, >0 with this descriptor's direction applied.
    int compare(const ManagedObject *a, const ManagedObject *b) const;
    int compareValues(const QVariant &a, const QVariant &b) const;

private:
    QString m_keyPath;
    bool m_ascending = true;
    bool m_caseInsensitive = false;
};
