#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QAction;
class QMenu;
class UndoManager;

// The Undo and Redo items of a window's Edit menu. They follow the undo manager: enabled when
// there is a step to take, titled with the step's action name ("Undo Payment").
class EditMenu : public QObject
{
    Q_OBJECT
public:
    // Adds the two items to the menu, which owns this object. `afterStep` runs after each undo
    // or redo, so the owner can take in the changes.
    EditMenu(QMenu *menu, UndoManager *undoManager, std::function<void()> afterStep);

    QAction *undoAction() const { return m_undoAction; }
    QAction *redoAction() const { return m_redoAction; }

    // "&Undo" alone without an action name; an ampersand in the name is shown, not a shortcut.
    static QString undoTitle(const QString &actionName);
    static QString redoTitle(const QString &actionName);

private:
    void refresh();
    void step(bool undo);

    QPointer<UndoManager> m_undoManager;
    std::function<void()> m_afterStep;
    QAction *m_undoAction;
    QAction *m_redoAction;
};
