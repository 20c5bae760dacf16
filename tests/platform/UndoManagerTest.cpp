/*
 * Checks an undo manager that collects inverse actions in groups and replays a whole group as one
 * step. While undoing, the actions register their own inverses, and these form the redo step;
 * redoing works the same way back. A group is opened explicitly, or implicitly by the first
 * registration, in which case it lasts until the next turn of the event loop. The tests also cover
 * switched-off registration, misuse, signals and clearing.
 */
#include "platform/UndoManager.h"
#include "platform/Exception.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// A value whose every change registers its own inverse, as the object store's attributes do.
struct Recorded
{
    UndoManager &undo;
    int value = 0;

    void set(int newValue)
    {
        const int old = value;
        value = newValue;
        // During an undo this same call registers the way forward again, which is what redo runs.
        // The action captures this, so the object must stay in place as long as an action can run.
        undo.registerUndo([this, old] { set(old); });
    }
};

// Lets the pending close of an implicit group run, so that changes after this call start a new
// step.
void turnEventLoop()
{
    QCoreApplication::processEvents();
}

} // namespace

TEST(UndoManager, UndoAndRedoRunInversesAndSwapStacks)
{
    UndoManager undo;
    Recorded x{undo};
    undo.beginUndoGrouping();
    x.set(1);
    x.set(2);
    // The name belongs to the group that is open now and moves with it between the undo and redo
    // stacks.
    undo.setActionName("Edit");
    undo.endUndoGrouping();
    undo.beginUndoGrouping();
    x.set(3);
    undo.endUndoGrouping();

    EXPECT_TRUE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
    undo.undo();
    EXPECT_EQ(x.value, 2);
    undo.undo(); // newest first within the group: 2 -> 1 -> 0
    EXPECT_EQ(x.value, 0);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(undo.redoActionName(), "Edit");

    // Redo takes the steps in the order they were first made: 0 to 2, then 2 to 3.
    undo.redo();
    EXPECT_EQ(x.value, 2);
    EXPECT_EQ(undo.undoActionName(), "Edit");
    undo.redo();
    EXPECT_EQ(x.value, 3);
    EXPECT_FALSE(undo.canRedo());
    undo.undo();
    undo.undo();
    EXPECT_EQ(x.value, 0);
}

TEST(UndoManager, NewChangeClearsRedoButReplayDoesNot)
{
    UndoManager undo;
    Recorded x{undo};
    x.set(1);
    turnEventLoop();
    x.set(2);
    turnEventLoop();
    undo.undo();
    EXPECT_TRUE(undo.canRedo());
    undo.redo(); // registers onto the undo stack without losing anything
    undo.undo();
    EXPECT_TRUE(undo.canRedo());
    // A change outside a replay starts a new branch, so the steps waiting for redo are dropped at
    // once.
    x.set(5);
    EXPECT_FALSE(undo.canRedo());
    EXPECT_TRUE(undo.canUndo());
}

TEST(UndoManager, ImplicitGroupClosesAtNextEventLoopTurn)
{
    UndoManager undo;
    Recorded x{undo};
    x.set(1);
    x.set(2);
    // Both registrations share one implicit group, and it counts as undoable while it is still
    // open.
    EXPECT_EQ(undo.groupingLevel(), 1);
    EXPECT_TRUE(undo.canUndo());
    turnEventLoop();
    EXPECT_EQ(undo.groupingLevel(), 0);
    x.set(3);
    turnEventLoop();
    undo.undo();
    EXPECT_EQ(x.value, 2);
    undo.undo(); // both registrations of the first turn undo as one step
    EXPECT_EQ(x.value, 0);
}

TEST(UndoManager, ImplicitGroupIsClosedByUndoOrExplicitGroup)
{
    UndoManager undo;
    Recorded x{undo};
    x.set(1);
    x.set(2);
    undo.undo(); // no event-loop turn in between
    EXPECT_EQ(x.value, 0);
    EXPECT_EQ(undo.groupingLevel(), 0);

    x.set(7);
    // Opening an explicit group first closes the implicit one, so 7 and 8 become separate steps
    // and a single end brings the level back to 0.
    undo.beginUndoGrouping();
    x.set(8);
    undo.endUndoGrouping();
    EXPECT_EQ(undo.groupingLevel(), 0);
    undo.undo();
    EXPECT_EQ(x.value, 7);
    turnEventLoop(); // the stale timer of the closed implicit group must not end anything
    EXPECT_EQ(undo.groupingLevel(), 0);
    undo.undo();
    EXPECT_EQ(x.value, 0);
}

TEST(UndoManager, NestedGroupsUndoAsOneAndEmptyGroupsAreDropped)
{
    UndoManager undo;
    Recorded x{undo};
    undo.beginUndoGrouping();
    undo.endUndoGrouping();
    EXPECT_FALSE(undo.canUndo());

    undo.beginUndoGrouping();
    x.set(1);
    undo.beginUndoGrouping();
    x.set(2);
    // An empty group inside another leaves no trace; after its end the level is 2 because two
    // outer groups are still open.
    undo.beginUndoGrouping();
    undo.endUndoGrouping();
    EXPECT_EQ(undo.groupingLevel(), 2);
    undo.endUndoGrouping();
    x.set(3);
    undo.endUndoGrouping();
    undo.undo();
    EXPECT_EQ(x.value, 0);
    EXPECT_FALSE(undo.canUndo());
}

TEST(UndoManager, DisabledRegistrationIsCounted)
{
    UndoManager undo;
    Recorded x{undo};
    undo.disableUndoRegistration();
    undo.disableUndoRegistration();
    x.set(1);
    undo.enableUndoRegistration();
    // Two calls to disable need two calls to enable, so the change to 2 goes unrecorded as well.
    EXPECT_FALSE(undo.isUndoRegistrationEnabled());
    x.set(2);
    undo.enableUndoRegistration();
    EXPECT_TRUE(undo.isUndoRegistrationEnabled());
    EXPECT_FALSE(undo.canUndo());
    x.set(3);
    undo.undo();
    // Undo returns to 2, the value before the only recorded change, and not to 0.
    EXPECT_EQ(x.value, 2);
}

TEST(UndoManager, MisuseThrowsNamedException)
{
    UndoManager undo;
    try {
        undo.endUndoGrouping();
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.name(), "UndoManagerException");
    }
    // Enabling without an earlier disable would take the count below zero, so it throws.
    EXPECT_THROW(undo.enableUndoRegistration(), Exception);
    undo.beginUndoGrouping();
    // An explicit group left open blocks undo, unlike an implicit one, which undo closes by
    // itself.
    EXPECT_THROW(undo.undo(), Exception);
    undo.endUndoGrouping();

    // An action may not close the group that collects its own inverse.
    undo.registerUndo([&undo] { undo.endUndoGrouping(); });
    EXPECT_THROW(undo.undo(), Exception);
    // An exception from an action must still end the replay state and close its group, or the
    // manager would be stuck.
    EXPECT_FALSE(undo.isUndoing());
    EXPECT_EQ(undo.groupingLevel(), 0);
}

TEST(UndoManager, StateFlagsAndSignalsDuringReplay)
{
    UndoManager undo;
    int undone = 0, redone = 0, changed = 0;
    QObject::connect(&undo, &UndoManager::didUndo, [&] { ++undone; });
    QObject::connect(&undo, &UndoManager::didRedo, [&] { ++redone; });
    QObject::connect(&undo, &UndoManager::stackChanged, [&] { ++changed; });
    bool sawUndoing = false;
    bool sawRedoing = false;
    // Stored in a named std::function so that the action can register itself again. It is captured
    // by reference and has to outlive the replays.
    std::function<void()> flip = [&] {
        sawUndoing |= undo.isUndoing();
        sawRedoing |= undo.isRedoing();
        undo.registerUndo(flip);
    };
    undo.registerUndo(flip, "Flip");
    EXPECT_EQ(undo.undoActionName(), "Flip");
    // Only some change signal is required; how many are sent for one registration is left open.
    EXPECT_GT(changed, 0);
    undo.undo();
    undo.redo();
    EXPECT_TRUE(sawUndoing);
    EXPECT_TRUE(sawRedoing);
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(redone, 1);
    EXPECT_EQ(undo.undoActionName(), "Flip");
    EXPECT_FALSE(undo.isUndoing() || undo.isRedoing());
}

TEST(UndoManager, RemoveAllActionsEmptiesEverything)
{
    UndoManager undo;
    Recorded x{undo};
    x.set(1);
    turnEventLoop();
    x.set(2);
    turnEventLoop();
    undo.undo();
    undo.beginUndoGrouping();
    x.set(9);
    undo.removeAllActions();
    // Clearing drops the actions but keeps the group open, so the caller's matching end is still
    // valid and then closes an empty group.
    EXPECT_EQ(undo.groupingLevel(), 1);
    undo.endUndoGrouping();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
}
