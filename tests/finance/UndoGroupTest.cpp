/*
 * Checks a scope guard that opens an undo group when it is made and closes it when it is destroyed
 * or closed by hand. Steps registered in between are undone together, under the guard's name. The
 * tests count the undone steps and watch groupingLevel, which must return to zero after each
 * outermost guard.
 */
#include "LedgerHousehold.h"

#include "finance/UndoGroup.h"
#include "platform/UndoManager.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Two registered steps that count down what they undid.
void twoSteps(UndoManager &undo, int &undone)
{
    // The steps hold the counter by reference, so it must still exist when undo() runs them.
    undo.registerUndo([&undone] { ++undone; });
    undo.registerUndo([&undone] { ++undone; });
}

} // namespace

TEST(UndoGroup, AnEditUndoesAsOneStepOnEveryWayOut)
{
    struct Case
    {
        const char *way;
        bool throws;
        bool closedEarly;
    } cases[] = {{"normal end", false, false}, {"exception", true, false}, {"closed early", false, true}};
    for (const Case &c : cases) {
        UndoManager undo;
        int undone = 0;
        try {
            UndoGroup group(&undo, QStringLiteral("Payment"));
            twoSteps(undo, undone);
            if (c.closedEarly) {
                // After an early close the destructor still runs and must not close a second time;
                // the level is therefore checked here and again after the scope.
                group.close();
                EXPECT_EQ(undo.groupingLevel(), 0) << c.way;
            }
            // Unwinding destroys the guard before the handler runs, so the steps made before the
            // failure are already grouped and can be undone.
            if (c.throws)
                throw std::runtime_error("edit failed");
        } catch (const std::runtime_error &) {
            EXPECT_TRUE(c.throws) << c.way;
        }
        EXPECT_EQ(undo.groupingLevel(), 0) << c.way;
        EXPECT_EQ(undo.undoActionName(), QStringLiteral("Payment")) << c.way;
        undo.undo();
        EXPECT_EQ(undone, 2) << c.way;
        EXPECT_FALSE(undo.canUndo()) << c.way;
    }
}

TEST(UndoGroup, ItsNameWinsOverTheNamesOfItsSteps)
{
    UndoManager undo;
    int undone = 0;
    {
        UndoGroup group(&undo);
        group.setActionName(QStringLiteral("Transfer"));
        {
            // The inner guard closes first and brings its own name, yet the outer name, set
            // earlier, must remain.
            UndoGroup inner(&undo, QStringLiteral("Set Amount"));
            twoSteps(undo, undone);
        }
        EXPECT_EQ(undo.groupingLevel(), 1);
    }
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Transfer"));
}

TEST(UndoGroup, NothingToGroupWithoutAnUndoManager)
{
    // The casts choose between the two constructors, since a bare nullptr would fit both pointer
    // types.
    UndoGroup noManager(static_cast<UndoManager *>(nullptr), QStringLiteral("Payment"));
    UndoGroup noContext(static_cast<ObjectContext *>(nullptr));
    noManager.close();
}

TEST(UndoGroup, AnUnmatchedCloseIsStillReportedWhenNothingElseWentWrong)
{
    UndoManager undo;
    // The manual call uses up the guard's group, leaving the destructor with nothing to close. For
    // that error to leave the block, the destructor has to be allowed to throw.
    EXPECT_ANY_THROW({
        UndoGroup group(&undo);
        undo.endUndoGrouping(); // closed behind the guard's back
    });
}

TEST(UndoGroup, OnAContextItOpensOnItsUndoManagerAfterThePendingChanges)
{
    LedgerHousehold home;
    ManagedAccountObject *checking = home.account(QStringLiteral("Checking"), 0);
    // Flush and then clear, so that creating the account is no undoable step here.
    home.context->processPendingChanges();
    UndoManager *undo = home.context->undoManager();
    undo->removeAllActions();
    // This change is still pending when the guard is made. The guard must flush it before opening
    // its group, or undo would go back to Checking instead of Everyday.
    checking->setName(QStringLiteral("Everyday"));
    {
        UndoGroup group(home.context.get(), QStringLiteral("Rename"));
        EXPECT_EQ(undo->groupingLevel(), 1);
        checking->setName(QStringLiteral("Bills"));
    }
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Rename"));
    undo->undo();
    home.context->processPendingChanges();
    EXPECT_EQ(checking->name(), QStringLiteral("Everyday")) << "the earlier edit is a step of its own";
}
