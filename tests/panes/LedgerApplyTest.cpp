/*
 * Drives the ledger pane through applying planned transactions, which turns them into current ones
 * and moves the balances. A test plans transactions, selects them in the future list, clicks the
 * apply button and then reads the transactions, the balances or the sheet that came up. Applying
 * is expected to be all or nothing, to be undone in one step, and to ask first when a transaction
 * is dated after today. The last test covers adding a transaction according to the rows selected
 * in the budget outline.
 */
#include "LedgerExportFixture.h"

#include "finance/EnvelopeProxy.h"
#include "finance/PaymentSourceProxy.h"
#include "platform/UndoManager.h"

#include "finance/ManagedExpenseObject.h"
#include "panes/BudgetTreeController.h"
#include "panes/ledger/LedgerViewController.h"
#include "panes/ledger/TransactionArrayController.h"
#include "platform/UndoManager.h"

#include <QAbstractItemModelTester>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
using T = ManagedTransactionObject;
using Type = TransactionType;

// The books of LedgerBook in the ledger pane: Checking holds 500, the Fun budget takes at most 100.
struct ApplyingPlan : LedgerBook
{
    // The opening deposit and the limit are processed before the pane is built, so the pane starts
    // from finished books.
    ApplyingPlan()
    {
        primary = checking->primaryEnvelope();
        record(QStringLiteral("Opening"), primary, Type::Deposit, "500", today.addDays(-5));
        fun->setMaximum(d("100"));
        context->processPendingChanges();
        pane = std::make_unique<LedgerViewController>(*document);
        pane->view()->resize(1100, 700);
        pane->view()->show();
        pane->activateView();
        QCoreApplication::processEvents();
    }
    // The pane was built on the inherited document, so it is destroyed before the base takes its
    // own state down.
    ~ApplyingPlan() override { pane.reset(); }

    // The date is counted from today, and a negative number makes the transaction overdue. The
    // final true passed to record marks it as planned. Events are processed so the pane can take
    // in the new row before a test selects it.
    T *planned(const QString &name, ManagedEnvelopeObject *from, TransactionType type, const char *amount,
               int inDays, ManagedEnvelopeObject *to = nullptr)
    {
        T *t = record(name, from, type, amount, today.addDays(inDays), to, true);
        QCoreApplication::processEvents();
        return t;
    }
    // Gives the transactions one common creator, which is what relates them to each other in the
    // selection and undo tests.
    ManagedExpenseObject *bill(const QString &name, const QList<T *> &transactions)
    {
        auto *expense = static_cast<ManagedExpenseObject *>(context->insertNewObject(DataModel::Expense));
        expense->setName(name);
        for (T *t : transactions)
            t->setCreator(expense);
        context->processPendingChanges();
        return expense;
    }
    TransactionArrayController &plan() const { return *pane->futureTransactionsController(); }
    void select(const QList<T *> &transactions)
    {
        QList<ManagedObject *> objects(transactions.begin(), transactions.end());
        plan().setSelectedObjects(objects);
    }
    // Clicks as a user would and lets queued work finish. Whether anything was applied is read
    // from the transactions or from sheetTitle.
    bool apply()
    {
        pane->applyButton()->click();
        QCoreApplication::processEvents();
        return true;
    }
    // Empty when no sheet is up, so comparing with an empty string checks that no question was
    // asked.
    QString sheetTitle() const
    {
        QMessageBox *box = sheet();
        return box ? box->text() : QString();
    }
    // The fatal checks leave only this function, not the test that called it, and they need it to
    // return void.
    void answerSheet(const QString &button)
    {
        QMessageBox *box = sheet();
        ASSERT_TRUE(box);
        if (!pressSheetButton(box, button))
            FAIL() << "no button " << button.toStdString();
    }
    UndoManager &undo() const { return *context->undoManager(); }

    // Default initializers run before the constructor's body, which already counts the opening
    // deposit's date from this one.
    QDate today = Clock::today();
    ManagedEnvelopeObject *primary = nullptr;
    std::unique_ptr<LedgerViewController> pane;
};
} // namespace

TEST_F(ApplyingPlan, TheRelatedTransactionsOfADayAreSelectedTogether)
{
    // Attached before any row is added, so a model that breaks the item model rules while rows
    // arrive or are selected stops the run at once.
    QAbstractItemModelTester tester(plan().arrangedModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    T *a = planned("Insurance", primary, Type::Withdrawal, "10", 0);
    T *b = planned("Insurance", groceries, Type::Withdrawal, "20", 0);
    T *c = planned("Insurance", fun, Type::Withdrawal, "30", 0);
    T *later = planned("Insurance", primary, Type::Withdrawal, "10", 30);
    bill("Insurance", {a, b, c, later});
    // Selecting b alone brings in a and c, which share its creator and its day though they draw on
    // other envelopes. The fourth shares the creator but falls 30 days later, so it stays out.
    select({b});
    EXPECT_EQ(plan().selectedObjects().size(), 3);
    EXPECT_FALSE(plan().selectedObjects().contains(later));
}

// The budget takes 100. The first transfer uses 70 and leaves room for 30, so the second is cut
// from 70 to 30 and its memo says why. Judged only against the balance before the apply, both
// would pass whole and bring the budget to 140.
TEST_F(ApplyingPlan, TwoTransfersIntoACappedBudgetSeeEachOther)
{
    T *first = planned("Fun money", primary, Type::Transfer, "70", 0, fun);
    T *second = planned("More fun", primary, Type::Transfer, "70", 0, fun);
    select({first, second});
    apply();
    EXPECT_FALSE(first->future());
    EXPECT_FALSE(second->future());
    EXPECT_EQ(first->amount(), d("70"));
    EXPECT_EQ(second->amount(), d("30"));
    EXPECT_TRUE(second->memo().contains(QStringLiteral("Budget Fun would be overfunded")));
    EXPECT_EQ(fun->balance(), d("100"));
    // The applied rows left the plan's list for the current one.
    EXPECT_EQ(plan().arrangedRowOf(first), -1);
    EXPECT_GE(pane->transactionsArrayController()->arrangedRowOf(second), 0);
}

TEST_F(ApplyingPlan, OneRefusedTransactionAppliesNothingAndSaysWhy)
{
    // This one is already current and puts 150 into a budget limited to 100. No room is left, so
    // the planned transfer is refused and not cut down.
    record(QStringLiteral("Fill up"), primary, Type::Transfer, "150", today.addDays(-1), fun);
    T *fine = planned("Rent", primary, Type::Withdrawal, "50", 0);
    T *refused = planned("Fun money", primary, Type::Transfer, "10", 0, fun);
    select({fine, refused});
    apply();
    // The withdrawal of 50 could be applied by itself, but stays planned because it was selected
    // together with the refused one.
    EXPECT_TRUE(fine->future());
    EXPECT_TRUE(refused->future());
    EXPECT_EQ(sheetTitle(), TransactionArrayController::CannotApplyTitle);
}

TEST_F(ApplyingPlan, ApplyingIsOneUndoStepThatRestoresTheBalances)
{
    T *rent = planned("Rent", primary, Type::Withdrawal, "120", 0);
    T *food = planned("Food", groceries, Type::Withdrawal, "30", -1);
    select({rent, food});
    // Compared as a difference, since building the pane and planning have already refreshed it.
    // Applying two transactions may add only one refresh, and the undo one more.
    const int refreshes = pane->refreshCount();
    apply();
    EXPECT_EQ(sheetTitle(), QString()); // nothing after today: no question
    // 500 - 120 = 380. The 30 for food comes out of Groceries and leaves this balance alone.
    EXPECT_EQ(primary->balance(), d("380"));
    EXPECT_EQ(pane->refreshCount(), refreshes + 1);
    undo().undo();
    QCoreApplication::processEvents();
    EXPECT_TRUE(rent->future());
    EXPECT_TRUE(food->future());
    EXPECT_GE(plan().arrangedRowOf(rent), 0);
    EXPECT_EQ(pane->transactionsArrayController()->arrangedRowOf(rent), -1);
    EXPECT_EQ(primary->balance(), d("500"));
    EXPECT_EQ(pane->refreshCount(), refreshes + 2);
}

TEST_F(ApplyingPlan, FutureTransactionsAreAskedAbout)
{
    struct Case
    {
        QString answer;
        bool applied;
        int daysFromToday;
    };
    // Each transaction starts out dated tomorrow, and the last number is where its date must be
    // after the answer. Only mapping to today moves it, and Cancel leaves it both planned and
    // dated tomorrow.
    const Case cases[] = {{TransactionArrayController::KeepDatesTitle, true, 1},
                          {TransactionArrayController::MapToTodayTitle, true, 0},
                          {QStringLiteral("Cancel"), false, 1}};
    for (const Case &c : cases) {
        T *rent = planned("Rent " + c.answer, primary, Type::Withdrawal, "10", 1);
        select({rent});
        apply();
        // Stops here if the wrong sheet or none is up, before an answer is pressed.
        ASSERT_EQ(sheetTitle(), TransactionArrayController::FutureTransactionsTitle)
            << c.answer.toStdString();
        answerSheet(c.answer);
        EXPECT_EQ(!rent->future(), c.applied) << c.answer.toStdString();
        EXPECT_EQ(rent->date(), today.addDays(c.daysFromToday)) << c.answer.toStdString();
    }
}

// All three share a creator, and the mapped one lands on the day where another already is. An undo
// that looked for its transactions by creator and date would take both back to tomorrow, so it has
// to keep to the ones it applied.
TEST_F(ApplyingPlan, UndoingMapToTodayMovesOnlyWhatItApplied)
{
    T *tomorrow = planned("Gym", primary, Type::Withdrawal, "10", 1);
    T *todays = planned("Gym", primary, Type::Withdrawal, "10", 0);
    T *nextMonth = planned("Gym", primary, Type::Withdrawal, "10", 31);
    bill("Gym", {tomorrow, todays, nextMonth});
    select({tomorrow});
    apply();
    answerSheet(TransactionArrayController::MapToTodayTitle);
    ASSERT_FALSE(tomorrow->future());
    EXPECT_EQ(tomorrow->date(), today);

    undo().undo();
    QCoreApplication::processEvents();
    EXPECT_TRUE(tomorrow->future());
    EXPECT_EQ(tomorrow->date(), today.addDays(1));
    EXPECT_EQ(todays->date(), today) << "a planned transaction the apply never touched moved";
    EXPECT_TRUE(todays->future());
    EXPECT_EQ(nextMonth->date(), today.addDays(31));

    // Redo must be just as exact: the transaction that was planned for today all along stays
    // planned.
    undo().redo();
    QCoreApplication::processEvents();
    EXPECT_FALSE(tomorrow->future());
    EXPECT_EQ(tomorrow->date(), today);
    EXPECT_TRUE(todays->future());
    EXPECT_EQ(todays->date(), today);
}

TEST_F(ApplyingPlan, AddingFollowsTheOutlineSelection)
{
    BudgetTreeController &tree = *pane->budgetTreeController();
    // With two accounts selected, the new transaction goes to the primary envelope of the first
    // and becomes the selection.
    tree.selectNodes({checking->moneyProxy(), savings->moneyProxy()});
    T *added = pane->transactionsArrayController()->addTransaction();
    ASSERT_TRUE(added);
    EXPECT_EQ(added->envelope(), primary);
    EXPECT_EQ(pane->transactionsArrayController()->selectedObjects(), QList<ManagedObject *>{added});

    // The count shows that a null result also means nothing was inserted, not that an object was
    // created and left behind.
    const int before = int(context->fetch(DataModel::Transaction).size());
    tree.selectNodes({groceries->moneyProxy(), fun->moneyProxy()});
    EXPECT_EQ(pane->transactionsArrayController()->addTransaction(), nullptr);
    EXPECT_EQ(int(context->fetch(DataModel::Transaction).size()), before);
}
