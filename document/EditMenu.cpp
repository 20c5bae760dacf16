/*
 * Keeps two menu actions in step with an undo manager. A change of the manager's stack leads to
 * refresh, which sets the enabled state and title of both actions. Choosing an action runs step,
 * which undoes or redoes, calls the owner's callback and refreshes.
 */
#include "document/EditMenu.h"

#include "platform/UndoManager.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace {
QString titled(const QString &verb, const QString &actionName)
{
    if (actionName.isEmpty())
        return verb;
    // Qt reads a single ampersand in menu text as a shortcut mark and a doubled one as the
    // character: "Fees & Tax" gives "&Undo Fees && Tax".
    QString name = actionName;
    return verb + u' ' + name.replace(u'&', QStringLiteral("&&"));
}
} // namespace

EditMenu::EditMenu(QMenu *menu, UndoManager *undoManager, std::function<void()> afterStep)
    : QObject(menu), m_undoManager(undoManager), m_afterStep(std::move(afterStep))
{
    m_undoAction = menu->addAction(undoTitle({}), QKeySequence::Undo, this, [this] { step(true); });
    m_redoAction = menu->addAction(redoTitle({}), QKeySequence::Redo, this, [this] { step(false); });
    if (undoManager)
        connect(undoManager, &UndoManager::stackChanged, this, &EditMenu::refresh);
    refresh();
}

QString EditMenu::undoTitle(const QString &actionName)
{
    return titled(QStringLiteral("&Undo"), actionName);
}

QString EditMenu::redoTitle(const QString &actionName)
{
    return titled(QStringLiteral("&Redo"), actionName);
}

void EditMenu::refresh()
{
    UndoManager *undo = m_undoManager;
    const bool canUndo = undo && undo->canUndo();
    const bool canRedo = undo && undo->canRedo();
    m_undoAction->setEnabled(canUndo);
    m_redoAction->setEnabled(canRedo);
    m_undoAction->setText(undoTitle(canUndo ? undo->undoActionName() : QString()));
    m_redoAction->setText(redoTitle(canRedo ? undo->redoActionName() : QString()));
}

void EditMenu::step(bool undo)
{
    // Asks the manager again instead of relying on the enabled state; the callback below runs even
    // if no step was taken.
    if (UndoManager *manager = m_undoManager) {
        if (undo && manager->canUndo())
            manager->undo();
        else if (!undo && manager->canRedo())
            manager->redo();
    }
    if (m_afterStep)
        m_afterStep();
    refresh();
}
