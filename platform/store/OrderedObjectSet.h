#pragma once

#include <QList>
#include <QSet>

class ManagedObject;

// The members of a to-many relationship: no duplicates, kept in the order they were added.
// Membership tests stay fast for large sets (an account's thousands of transactions).
class OrderedObjectSet
{
public:
    using const_iterator = QList<ManagedObject *>::const_iterator;

    bool contains(const ManagedObject *object) const;
    qsizetype indexOf(const ManagedObject *object) const;
    qsizetype size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    ManagedObject *at(qsizetype index) const { return m_items.at(index); }
    const QList<ManagedObject *> &toList() const { return m_items; }
    const_iterator begin() const { return m_items.cbegin(); }
    const_iterator end() const { return m_items.cend(); }

    // False when already present / absent.
    bool append(ManagedObject *object);
    bool insert(qsizetype index, ManagedObject *object);
    bool remove(ManagedObject *object);
    void clear();
    // Replaces the members with a list already known to hold no duplicates (copies, restores).
    void assignUnique(QList<ManagedObject *> members);

private:
    void buildIndex() const;
    QList<ManagedObject *> m_items;
    mutable QSet<const ManagedObject *> m_index; // built only past a handful of members
};
