#pragma once

#include "platform/UndoManager.h"

// Opens an undo group for its lifetime, so that every way out of an edit closes it. A context
// without an undo manager (a report context) gets no group.
class UndoGroup
{
public:
    explicit UndoGroup(UndoManager *manager) : m_manager(manager)
    {
        if (m_manager)
            m_manager->beginUndoGrouping();
    }
    ~UndoGroup() { close(); }
    UndoGroup(const UndoGroup &) = delete;
    UndoGroup &operator=(const UndoGroup &) = delete;

    void close()
    {
        if (m_manager)
            m_manager->endUndoGrouping();
        m_manager = nullptr;
    }

private:
    UndoManager *m_manager;
};
