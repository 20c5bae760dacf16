#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// Records inverse actions in nested groups. Undoing a group runs its actions newest first while
// registrations made during the undo are collected as the redo group, and the other way round.
// Main thread only: implicit groups close on the event loop, and actions touch the model freely.
class UndoManager : public QObject
{
    Q_OBJECT
public:
    explicit UndoManager(QObject *parent = nullptr);
    ~UndoManager() override;

    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const;

    // Registration outside any open group opens a top-level group that closes by itself at the
    // next turn of the event loop (or at the next explicit beginUndoGrouping / undo).
    void registerUndo(std::function<void()> action);
    void registerUndo(std::function<void()> action, const QString &actionName);
    void setActionName(const QString &name);
    QString undoActionName() const;
    QString redoActionName() const;

    // Counted: registration is on again only after as many enables as disables.
    void disableUndoRegistration();
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const;

    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();
    bool isUndoing() const;
    bool isRedoing() const;
    // Empties both stacks and whatever open groups hold; open groups stay open.
    void removeAllActions();

signals:
    // Before the actions of an undo or redo run (only when there is one to run).
    void willUndo();
    void willRedo();
    void didUndo();
    void didRedo();
    void stackChanged(); // anything that may change canUndo / canRedo / action names

private:
    void replay(bool forward);

    struct Group;
    struct Private;
    std::unique_ptr<Private> d;
};
