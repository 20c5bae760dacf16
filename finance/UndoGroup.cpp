/*
 * Ties an undo group to a scope: the constructor opens it, and close, called early or by the
 * destructor, names and ends it.
 */
#include "finance/UndoGroup.h"

#include "platform/UndoManager.h"
#include "platform/store/ObjectContext.h"

#include <exception>

namespace {
UndoManager *processedUndoManager(ObjectContext *context)
{
    if (!context)
        return nullptr;
    context->processPendingChanges();
    return context->undoManager();
}
} // namespace

UndoGroup::UndoGroup(UndoManager *manager, const QString &actionName)
    : m_manager(manager), m_actionName(actionName), m_exceptionsAtStart(std::uncaught_exceptions())
{
    if (m_manager)
        m_manager->beginUndoGrouping();
}

UndoGroup::UndoGroup(ObjectContext *context, const QString &actionName)
    : UndoGroup(processedUndoManager(context), actionName)
{
}

UndoGroup::~UndoGroup() noexcept(false)
{
    // Counts are compared because the scope may itself run inside another unwinding; only an
    // exception raised since construction silences close.
    if (std::uncaught_exceptions() <= m_exceptionsAtStart) {
        close();
        return;
    }
    try {
        close();
    } catch (...) {
        // The exception already on its way out says what went wrong.
    }
}

void UndoGroup::close()
{
    UndoManager *manager = m_manager;
    // Cleared first, so a second call, or the destructor after a throw, does not end the group
    // twice.
    m_manager = nullptr;
    if (!manager)
        return;
    if (!m_actionName.isEmpty())
        manager->setActionName(m_actionName);
    manager->endUndoGrouping();
}
