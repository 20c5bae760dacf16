/*
 * Tests deleting the selected rows of the ledger's payment plan and refreshing the plan, each on a
 * document with its ledger pane shown. DeletingPlan builds a plan of one row by hand, ties it to a
 * monthly expense and selects it, so a test only has to run the delete action and look at the
 * expense and the document. RefreshingPlan saves a plan and its parameters in the demo document. A
 * refresh ends after startRefresh has returned, so tests that start one wait for refreshFinished
 * before they judge the result.
 */
#include "LedgerExportFixture.h"
#include "LedgerFixture.h"

#include "finance/ManagedExpenseObject.h"
#include "foundation/repeat/RepeatRule.h"
#include "panes/ledger/LedgerPaymentPlanActions.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
using T = ManagedTransactionObject;
using Type = TransactionType;

struct DeletingPlan : LedgerBook
{
    DeletingPlan()
    {
        bill = static_cast<ManagedExpenseObject *>(context->insertNewObject(DataModel::Expense));
        bill->setName(QStringLiteral("Gym"));
        RepeatRule rule;
        rule.nextDate = today.addDays(10);
        rule.repeatMultiplier = 1;
        rule.setRepeatRule(RepeatRule::EveryMonth, true);
        bill->setRepeatRuleFields(rule);
        // Due on the bill's own next date, so a delete that advances has to move the bill past
        // this day and a plain delete has to leave it there.
        due = record(QStringLiteral("Gym"), checking->primaryEnvelope(), Type::Withdrawal, "30",
                     today.addDays(10), nullptr, true);
        due->setCreator(bill);
        context->processPendingChanges();
        // Even 0 is a valid QVariant, so the later check for an invalid value shows that the
        // delete removed the entry.
        document->setMetadataValue(0, PlanSaver::PaymentPlanKey);
        pane = std::make_unique<LedgerViewController>(*document);
        pane->view()->show();
        pane->activateView();
        QCoreApplication::processEvents();
        // The delete action works on the selection, so the row is selected last, once the pane is
        // active and its events have run.
        pane->futureTransactionsController()->setSelectedObjects({due});
    }
    ~DeletingPlan() override { pane.reset(); }

    QDate today = Clock::today();
    ManagedExpenseObject *bill = nullptr;
    T *due = nullptr;
    std::unique_ptr<LedgerViewController> pane;
};

struct RefreshingPlan : LedgerFixture
{
    RefreshingPlan()
    {
        openDemo();
        // The 5 comes back as sortOrder in the saved parameters, which is how a test sees that a
        // refresh kept them.
        savePlan(5, {}, Clock::today().addYears(3));
        Error error;
        EXPECT_TRUE(document->saveDocument(&error));
        pane = std::make_unique<LedgerViewController>(*document);
        show(*pane);
    }
    ~RefreshingPlan() override { pane.reset(); }

    // The spy is connected before the start so that it catches the signal. False means that the
    // refresh did not start, did not finish within 60 seconds, or reported failure in the signal's
    // first argument.
    bool refreshAndWait()
    {
        QSignalSpy finished(pane->paymentPlanActions(), &LedgerPaymentPlanActions::refreshFinished);
        if (!pane->paymentPlanActions()->startRefresh())
            return false;
        return finished.wait(60000) && finished.first().first().toBool();
    }
    // Collects ids instead of pointers, so a set taken before a refresh can still be compared
    // after its rows are gone.
    QSet<ObjectId> planIds() const
    {
        QSet<ObjectId> ids;
        for (ManagedObject *object : document->futureTransactions())
            ids.insert(object->objectId());
        return ids;
    }
    // Counts the transactions that are not part of the plan: with 12 fetched and 4 of them future,
    // the result is 8. It reads through context, which must belong to the open document.
    int appliedCount() const
    {
        int applied = 0;
        for (ManagedObject *object : context->fetch(DataModel::Transaction))
            applied += object->value(QStringLiteral("future")).toBool() ? 0 : 1;
        return applied;
    }

    std::unique_ptr<LedgerViewController> pane;
};
} // namespace

TEST_F(DeletingPlan, DeleteAndAdvanceMovesTheItemPastTheRowsOwnDate)
{
    // The row has no event date although it was recorded with a day, so advancing the bill cannot
    // depend on it.
    ASSERT_FALSE(due->eventDate().isValid());
    pane->paymentPlanActions()->deleteSelected(true);
    EXPECT_TRUE(due->isDeleted() || !context->fetch(DataModel::Transaction).contains(due));
    EXPECT_GT(bill->nextDate(), today.addDays(10));
    EXPECT_FALSE(document->metadataValueForKey(PlanSaver::PaymentPlanKey).isValid());
    EXPECT_FALSE(document->paymentPlanMayBeDirty());
}

TEST_F(DeletingPlan, DeleteLeavesTheItemWhereItWasAndUndoesInOneStep)
{
    pane->paymentPlanActions()->deleteSelected(false);
    EXPECT_EQ(bill->nextDate(), today.addDays(10));
    EXPECT_TRUE(document->futureTransactions().isEmpty());
    // A single undo has to bring the row back.
    context->undoManager()->undo();
    context->processPendingChanges();
    EXPECT_EQ(document->futureTransactions().size(), 1);
}

TEST_F(DeletingPlan, TheSheetOffersBothDeletions)
{
    pane->deleteSelectedPlanButton()->click();
    QMessageBox *box = sheet();
    ASSERT_TRUE(box);
    QStringList buttons;
    for (QAbstractButton *button : box->buttons())
        buttons << button->text();
    EXPECT_TRUE(buttons.contains(LedgerPaymentPlanActions::DeleteAndAdvanceTitle));
    EXPECT_TRUE(buttons.contains(LedgerPaymentPlanActions::DeleteTitle));
    EXPECT_EQ(box->informativeText(), LedgerPaymentPlanActions::DeleteSelectedMessage);
}

TEST_F(RefreshingPlan, ReplacesThePlanWithOneOfTheSameParametersAndSavesIt)
{
    const QSet<ObjectId> before = planIds();
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(refreshAndWait());
    const QSet<ObjectId> after = planIds();
    EXPECT_FALSE(after.isEmpty());
    // No id may survive: the rows are replaced, not updated in place.
    EXPECT_FALSE(after.intersects(before));
    EXPECT_EQ(document->metadataValueForKey(PlanSaver::PaymentPlanParametersKey).toMap().value("sortOrder"),
              5);
    EXPECT_FALSE(document->hasStoredChanges());
    Error error;
    EXPECT_TRUE(document->saveDocument(&error)) << error.localizedDescription().toStdString();
}

TEST_F(RefreshingPlan, UnsavedChangesAreSavedFirstAndNothingIsDuplicated)
{
    auto *account = static_cast<ManagedAccountObject *>(context->fetch(DataModel::Account).first());
    account->setName(QStringLiteral("Renamed before refresh"));
    context->processPendingChanges();
    const int applied = appliedCount();
    ASSERT_TRUE(refreshAndWait());
    Error error;
    ASSERT_TRUE(document->saveDocument(&error)) << error.localizedDescription().toStdString();
    const QString file = document->filePath();
    // The pane was built on the document, so it goes first; the file path was read while the
    // document was still there.
    pane.reset();
    document.reset();
    document = CorvalenDocument::openDocument(file, &error);
    ASSERT_TRUE(document) << error.localizedDescription().toStdString();
    // The old context went with the old document, and appliedCount below reads through this
    // pointer.
    context = document->managedObjectContext();
    EXPECT_TRUE(named(DataModel::Account, QStringLiteral("Renamed before refresh")));
    EXPECT_EQ(appliedCount(), applied);
}

TEST_F(RefreshingPlan, LeavingWhileThePlanIsSimulatedIsRefused)
{
    QSignalSpy finished(pane->paymentPlanActions(), &LedgerPaymentPlanActions::refreshFinished);
    ASSERT_TRUE(pane->paymentPlanActions()->startRefresh());
    // The pane stops observing while the refresh runs and resumes once it has finished, which is
    // also when leaving is allowed again.
    EXPECT_FALSE(pane->isObserving());
    EXPECT_FALSE(pane->deactivateView());
    QMessageBox *box = sheet();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), LedgerViewController::SavingTitle);
    // Sheets show their message as rich text, with non-breaking spaces.
    QString message = box->informativeText();
    message.replace(QChar(0xA0), u' ');
    EXPECT_TRUE(message.contains(LedgerViewController::SavingMessage)) << message.toStdString();
    box->reject();
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_TRUE(pane->isObserving());
    EXPECT_TRUE(pane->deactivateView());
    EXPECT_FALSE(pane->isObserving());
}

TEST_F(RefreshingPlan, WithoutSavedParametersThereIsNothingToRefresh)
{
    // An invalid QVariant stands for no saved parameters.
    document->setMetadataValue(QVariant(), PlanSaver::PaymentPlanParametersKey);
    pane->refreshPlanButton()->click();
    QMessageBox *box = sheet();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), LedgerPaymentPlanActions::CannotRefreshTitle);
}
