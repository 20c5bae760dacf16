/*
 * Collects closures that take back changes and replays them as undo and redo steps. Registration
 * appends to the innermost open group, opening an implicit one if none is open. Ending a group
 * folds it into its parent or, at top level, pushes it on the undo stack. Undo and redo share one
 * replay routine: it pops a step, runs it while a fresh bottom group collects what the actions
 * register, and pushes that collection on the opposite stack. Explicit groups must be closed
 * before either is called.
 */
#include "platform/UndoManager.h"

#include "platform/Exception.h"

#include <QTimer>
#include <variant>

namespace {
const QString UndoManagerException = QStringLiteral("UndoManagerException");
}

struct UndoManager::Group
{
    QString actionName;
    // Actions and nested groups share one sequence so that their relative order survives: items A,
    // [B, C], D run as D, C, B, A.
    std::vector<std::variant<std::function<void()>, std::unique_ptr<Group>>> items;

    bool isEmpty() const { return items.empty(); }

    // Newest first, nested groups included, so that later changes are taken back before the
    // earlier ones they may depend on.
    void run() const
    {
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            if (const auto *action = std::get_if<std::function<void()>>(&*it))
                (*action)();
            else
                std::get<std::unique_ptr<Group>>(*it)->run();
        }
    }
};

struct UndoManager::Private
{
    std::vector<std::unique_ptr<Group>> undoStack;
    std::vector<std::unique_ptr<Group>> redoStack;
    // Outermost first. During undo or redo the bottom one collects the inverse group.
    std::vector<std::unique_ptr<Group>> openGroups;
    bool implicitOpen = false;
    // Tells a queued timer which implicit group it was started for. If undo() closes group 1 early
    // and a new registration opens group 2 in the same turn, the first timer finds 2 instead of 1
    // and leaves the new group alone.
    uint64_t implicitGeneration = 0;
    int disableCount = 0;
    bool undoing = false;
    bool redoing = false;
};

UndoManager::UndoManager(QObject *parent) : QObject(parent), d(std::make_unique<Private>()) {}

UndoManager::~UndoManager() = default;

void UndoManager::beginUndoGrouping()
{
    // An explicit group must not nest in an implicit one, or the pending timer would close the
    // explicit group instead.
    if (d->implicitOpen)
        endUndoGrouping();
    d->openGroups.push_back(std::make_unique<Group>());
}

void UndoManager::endUndoGrouping()
{
    // While replaying, the bottom group is the manager's own collector, not the caller's.
    const size_t callerGroups = d->openGroups.size() - ((d->undoing || d->redoing) ? 1 : 0);
    // During a replay with only the collector open this is 1 - 1 = 0 and throws; with one group
    // opened by an action it is 2 - 1 = 1 and that group may close.
    if (d->openGroups.empty() || callerGroups == 0)
        throw Exception(UndoManagerException,
                        QStringLiteral("endUndoGrouping called without a matching beginUndoGrouping"));
    std::unique_ptr<Group> group = std::move(d->openGroups.back());
    d->openGroups.pop_back();
    if (d->openGroups.empty())
        d->implicitOpen = false;
    if (group->isEmpty())
        return; // nothing to take back: no step in the Edit menu
    if (!d->openGroups.empty()) {
        d->openGroups.back()->items.emplace_back(std::move(group));
        return;
    }
    // A top-level group closed outside undo/redo; the inverse groups are stacked by undo()/redo().
    if (d->undoing || d->redoing)
        return;
    d->undoStack.push_back(std::move(group));
    emit stackChanged();
}

int UndoManager::groupingLevel() const
{
    // Counts the implicit group and the replay collector too, so an action run by undo() sees at
    // least 1.
    return static_cast<int>(d->openGroups.size());
}

void UndoManager::registerUndo(std::function<void()> action)
{
    if (!action || !isUndoRegistrationEnabled())
        return;
    bool changed = false;
    // Registrations made during a replay must leave the redo stack alone, since its remaining
    // steps are still to be redone.
    if (!d->undoing && !d->redoing && !d->redoStack.empty()) {
        d->redoStack.clear(); // a new change makes the undone future unreachable
        changed = true;
    }
    if (d->openGroups.empty()) {
        d->openGroups.push_back(std::make_unique<Group>());
        d->implicitOpen = true;
        const uint64_t generation = ++d->implicitGeneration;
        // One user action's many registrations become one step: the group ends with this turn.
        QTimer::singleShot(0, this, [this, generation] {
            if (d->implicitOpen && d->implicitGeneration == generation)
                endUndoGrouping();
        });
        changed = true;
    }
    d->openGroups.back()->items.emplace_back(std::move(action));
    // Emitted after the append, because canUndo() counts an implicit group only once it holds
    // something.
    if (changed)
        emit stackChanged();
}

void UndoManager::registerUndo(std::function<void()> action, const QString &actionName)
{
    // Tested before the move empties the action. When nothing gets registered, the name must not
    // land on an older step.
    const bool registered = action && isUndoRegistrationEnabled();
    registerUndo(std::move(action));
    if (registered)
        setActionName(actionName);
}

void UndoManager::setActionName(const QString &name)
{
    Group *target = nullptr;
    if (!d->openGroups.empty())
        target = d->openGroups.front().get();
    else if (!d->undoStack.empty())
        target = d->undoStack.back().get();
    if (!target || target->actionName == name)
        return;
    target->actionName = name;
    emit stackChanged();
}

QString UndoManager::undoActionName() const
{
    // An open implicit group counts as the latest step because undo() closes and replays it; an
    // explicit one does not, as undo() throws while it is open.
    if (d->implicitOpen && !d->openGroups.front()->isEmpty())
        return d->openGroups.front()->actionName;
    return d->undoStack.empty() ? QString() : d->undoStack.back()->actionName;
}

QString UndoManager::redoActionName() const
{
    return d->redoStack.empty() ? QString() : d->redoStack.back()->actionName;
}

void UndoManager::disableUndoRegistration()
{
    ++d->disableCount;
}

void UndoManager::enableUndoRegistration()
{
    if (d->disableCount == 0)
        throw Exception(UndoManagerException,
                        QStringLiteral("enableUndoRegistration called without a matching disable"));
    --d->disableCount;
}

bool UndoManager::isUndoRegistrationEnabled() const
{
    return d->disableCount == 0;
}

bool UndoManager::canUndo() const
{
    if (d->implicitOpen && !d->openGroups.front()->isEmpty())
        return true;
    return !d->undoStack.empty();
}

bool UndoManager::canRedo() const
{
    return !d->redoStack.empty();
}

void UndoManager::undo()
{
    replay(false);
}

void UndoManager::redo()
{
    replay(true);
}

void UndoManager::replay(bool forward)
{
    // An action that calls undo() or redo() itself is ignored.
    if (d->undoing || d->redoing)
        return;
    if (d->implicitOpen)
        endUndoGrouping();
    if (!d->openGroups.empty())
        throw Exception(UndoManagerException,
                        QStringLiteral("%1 called with an undo group still open")
                            .arg(forward ? QStringLiteral("redo") : QStringLiteral("undo")));
    auto &from = forward ? d->redoStack : d->undoStack;
    auto &to = forward ? d->undoStack : d->redoStack;
    if (from.empty())
        return;
    if (forward)
        emit willRedo();
    else
        emit willUndo();
    std::unique_ptr<Group> group = std::move(from.back());
    from.pop_back();
    {
        // Puts the flag and the collecting group back however the actions end.
        struct Restore
        {
            Private &p;
            ~Restore()
            {
                p.undoing = p.redoing = false;
                p.openGroups.clear();
            }
        } restore{*d};
        // With the collector in place, registerUndo() finds an open group and starts no implicit
        // one.
        d->openGroups.push_back(std::make_unique<Group>());
        (forward ? d->redoing : d->undoing) = true;
        group->run();
        std::unique_ptr<Group> inverse = std::move(d->openGroups.front());
        // Actions that register nothing leave no step to go the other way.
        if (!inverse->isEmpty()) {
            inverse->actionName = group->actionName;
            to.push_back(std::move(inverse));
        }
    }
    if (forward)
        emit didRedo();
    else
        emit didUndo();
    emit stackChanged();
}

bool UndoManager::isUndoing() const
{
    return d->undoing;
}

bool UndoManager::isRedoing() const
{
    return d->redoing;
}

void UndoManager::removeAllActions()
{
    d->undoStack.clear();
    d->redoStack.clear();
    // Emptied groups later close without making a step. A step being replayed is owned by
    // replay(), so an action may call this.
    for (auto &group : d->openGroups)
        group->items.clear();
    emit stackChanged();
}
