/*
 * Checks how a document lists its accounts and debts, and how its payment plan is deleted, undone
 * and redone. A plan has two parts: transactions flagged as future, and metadata entries
 * describing it. The tests build both with undo registration suspended, so that the deletion is
 * the only step to take back. They then compare the transactions, the metadata and the dirty flag
 * after each step, and count the progress sent to a recorder.
 */
#include "DocumentFixture.h"

#include "document/PaymentPlanRecord.h"
#include "foundation/ProgressRecorder.h"
#include "platform/UndoManager.h"

#include <QCoreApplication>

namespace {

// Keeps the number of calls, their sum and the latest value. The fractions are shares to be added
// up, not a running position.
struct CountingRecorder : ProgressRecorder
{
    void recordPlanChangeProgress(double fraction) override
    {
        ++steps;
        total += fraction;
        last = fraction;
    }
    int steps = 0;
    double total = 0;
    double last = 0;
};

struct PlanDocument : DocumentFixture
{
    PlanDocument()
    {
        Error error;
        document = CorvalenDocument::newDocument(&error);
        context = document->managedObjectContext();
    }

    // Sets the name by key, so one helper serves accounts and debts without needing their classes.
    ManagedObject *insert(const QString &entity, const QString &name)
    {
        ManagedObject *object = context->insertNewObject(entity);
        object->setValue(name, QStringLiteral("name"));
        return object;
    }

    void plannedTransactions(int count)
    {
        // Stays in force until the function returns, so the metadata writes below are covered as
        // well as the inserts.
        ObjectContext::UndoRegistrationSuspender quiet(*context);
        for (int i = 0; i < count; ++i) {
            ManagedObject *t = context->insertNewObject(QStringLiteral("Transaction"));
            t->setPrimitiveValue(true, QStringLiteral("future"));
            t->setPrimitiveValue(QStringLiteral("Planned %1").arg(i), QStringLiteral("name"));
        }
        context->processPendingChanges();
        document->setMetadataValue(4, QStringLiteral("paymentPlan"));
        document->setMetadataValue(QVariantMap{{QStringLiteral("sortOrder"), 4}},
                                   QStringLiteral("paymentPlanParameters"));
        document->setMetadataValue(QDate(2026, 3, 1), QStringLiteral("paymentPlanDate"));
    }

    // Keeps the order of the list, so comparing the names also checks the sorting.
    static QStringList names(const QList<ManagedObject *> &objects)
    {
        QStringList list;
        for (ManagedObject *o : objects)
            list << o->value(QStringLiteral("name")).toString();
        return list;
    }

    std::shared_ptr<CorvalenDocument> document;
    ObjectContext *context = nullptr;
};

} // namespace

// Accounts come first even when a debt sorts earlier: Aardvark card follows Zeta savings. By
// default only liquid accounts and revolving debts that aren't archived are listed.
TEST_F(PlanDocument, AccountsComeBeforeDebtsEachByName)
{
    insert(QStringLiteral("Account"), QStringLiteral("Zeta savings"))
        ->setValue(true, QStringLiteral("liquid"));
    insert(QStringLiteral("Account"), QStringLiteral("Alpha"))->setValue(false, QStringLiteral("liquid"));
    insert(QStringLiteral("Debt"), QStringLiteral("Aardvark card"))
        ->setValue(true, QStringLiteral("isRevolving"));
    insert(QStringLiteral("Debt"), QStringLiteral("Car loan"))
        ->setValue(false, QStringLiteral("isRevolving"));
    ManagedObject *archived = insert(QStringLiteral("Debt"), QStringLiteral("Old card"));
    archived->setValue(true, QStringLiteral("isRevolving"));
    archived->setValue(true, QStringLiteral("archived"));
    context->processPendingChanges();

    const QString seed = CorvalenDocument::SeedAccountName;
    // Read from the document instead of assumed, so the expected list holds whichever way the new
    // document's own account is set. If it is liquid it goes ahead of Zeta savings.
    const bool seedLiquid =
        context->fetch(QStringLiteral("Account")).first()->value(QStringLiteral("liquid")).toBool();
    QStringList liquid{QStringLiteral("Zeta savings")};
    if (seedLiquid)
        liquid.prepend(seed);
    EXPECT_EQ(names(document->debtsAndAccounts()), liquid + QStringList{QStringLiteral("Aardvark card")});
    // The archived card now joins the list, while Alpha and the car loan are still kept out for
    // not being liquid or revolving.
    EXPECT_EQ(names(document->debtsAndAccounts(true, true)),
              liquid + (QStringList{QStringLiteral("Aardvark card"), QStringLiteral("Old card")}));
    // Here Alpha and the car loan appear, but the archived card doesn't.
    EXPECT_EQ(names(document->debtsAndAccounts(false, false)),
              (QStringList{QStringLiteral("Alpha"), seed, QStringLiteral("Zeta savings"),
                           QStringLiteral("Aardvark card"), QStringLiteral("Car loan")}));
}

TEST_F(PlanDocument, ArchivedSourcesHaveProxiesOnlyWhileTheFilterShowsThem)
{
    ManagedObject *archived = insert(QStringLiteral("Account"), QStringLiteral("Closed"));
    archived->setValue(true, QStringLiteral("archived"));
    context->processPendingChanges();
    // The one entry is the account every new document starts with; the archived one is counted
    // only after the filter is changed.
    EXPECT_EQ(document->debtsAndAccountsByProxy().size(), 1);
    document->setMetadataValue(1, QStringLiteral("archivedItemsFilter"));
    EXPECT_EQ(document->debtsAndAccountsByProxy().size(), 2);
}

TEST_F(PlanDocument, DeletingReportsEveryStepAndProcessesInBatches)
{
    plannedTransactions(600);
    CountingRecorder recorder;
    EXPECT_TRUE(document->hasPaymentPlan());
    EXPECT_EQ(document->deletePaymentPlanWithRecorder(&recorder, 400), 600);
    // Lets the event loop run before the calls are counted, so progress that was queued has
    // arrived.
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.steps, 600);
    // The figures fit 600 deletions and the 400 passed in sharing one scale: 1 / (600 + 400) is
    // 0.001 a step, and 600 steps make 0.6, leaving the rest to whatever work follows.
    EXPECT_NEAR(recorder.last, 0.001, 1e-7);
    EXPECT_NEAR(recorder.total, 0.6, 1e-4);
    EXPECT_FALSE(document->hasPaymentPlan());
    for (const char *key : {"paymentPlan", "paymentPlanParameters", "paymentPlanDate"})
        EXPECT_FALSE(document->metadataValueForKey(QString::fromLatin1(key)).isValid()) << key;
}

// Metadata without any planned transaction deletes nothing and returns 0, yet the plan entry and
// the dirty flag must still be cleared. The pay-off date is not part of what is cleared and
// survives.
TEST_F(PlanDocument, DeletingNoPlanStillClearsTheRecordAndSendsNoProgress)
{
    document->setMetadataValue(4, QStringLiteral("paymentPlan"));
    document->setMetadataValue(QDate(2030, 1, 1), QStringLiteral("paymentPlanPayOffDate"));
    document->setPaymentPlanMayBeDirty(true);
    CountingRecorder recorder;
    EXPECT_EQ(document->deletePaymentPlanWithRecorder(&recorder, 0), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.steps, 0);
    EXPECT_FALSE(document->metadataValueForKey(QStringLiteral("paymentPlan")).isValid());
    EXPECT_EQ(document->metadataValueForKey(QStringLiteral("paymentPlanPayOffDate")).toDate(),
              QDate(2030, 1, 1));
    EXPECT_FALSE(document->paymentPlanMayBeDirty());
}

// One undo must restore the transactions, the metadata and the dirty flag together, and a redo
// must remove them together. If the flag came back false, the restored plan would look up to date
// when it wasn't.
TEST_F(PlanDocument, UndoingADeletionGivesBackAPlanThatCanBeRefreshed)
{
    plannedTransactions(3);
    document->setPaymentPlanMayBeDirty(true);
    const QVariant parameters = document->metadataValueForKey(QStringLiteral("paymentPlanParameters"));
    EXPECT_EQ(document->deletePaymentPlan(), 3);
    // Neither the refreshing state nor the metadata lock may outlast the deletion.
    EXPECT_FALSE(document->refreshingPaymentPlan());
    EXPECT_FALSE(document->lockedMetadata());
    ASSERT_TRUE(context->undoManager()->canUndo());

    context->undoManager()->undo();
    EXPECT_EQ(document->futureTransactions().size(), 3);
    EXPECT_EQ(document->metadataValueForKey(QStringLiteral("paymentPlan")).toInt(), 4);
    EXPECT_EQ(document->metadataValueForKey(QStringLiteral("paymentPlanParameters")), parameters);
    EXPECT_EQ(document->metadataValueForKey(QStringLiteral("paymentPlanDate")).toDate(), QDate(2026, 3, 1));
    EXPECT_TRUE(document->paymentPlanMayBeDirty());

    context->undoManager()->redo();
    EXPECT_TRUE(document->futureTransactions().isEmpty());
    EXPECT_FALSE(document->metadataValueForKey(QStringLiteral("paymentPlan")).isValid());
    EXPECT_FALSE(document->paymentPlanMayBeDirty());
}

// Whether there is a plan follows from the future transactions alone. Once none is left the answer
// is no, even though the metadata entry is still there.
TEST_F(PlanDocument, AppliedTransactionsNoLongerMakeAPlan)
{
    plannedTransactions(2);
    for (ManagedObject *t : document->futureTransactions())
        t->setPrimitiveValue(false, QStringLiteral("future"));
    EXPECT_FALSE(document->hasPaymentPlan());
    EXPECT_TRUE(document->metadataValueForKey(QStringLiteral("paymentPlan")).isValid());
}
