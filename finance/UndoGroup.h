#pragma once

#include <QString>

class ObjectContext;
class UndoManager;

// Opens an undo group for its lifetime, so that every way out of an edit, an exception included,
// closes it and the edit undoes as one step. A context without an undo manager (a report
// context) gets no group.
class UndoGroup
{
public:
    // The action name, when given, names the whole group in the Edit menu.
    explicit UndoGroup(UndoManager *manager, const QString &actionName = {});
    // Processes the context's pending changes first, so that the delete rules and notices of
    // earlier edits are not folded into this group.
    explicit UndoGroup(ObjectContext *context, const QString &actionName = {});
    // Closing while an exception unwinds never throws over it; otherwise an unmatched group is
    // reported as the undo manager reports it.
    ~UndoGroup() noexcept(false);
    UndoGroup(const UndoGroup &) = delete;
    UndoGroup &operator=(const UndoGroup &) = delete;

    // Names the group when it closes, over any name the steps inside gave it.
    void setActionName(const QString &name) { m_actionName = name; }
    // Closes the group early; the destructor then does nothing.
    void close();

private:
    UndoManager *m_manager;
    QString m_actionName;
    int m_exceptionsAtStart;
};
