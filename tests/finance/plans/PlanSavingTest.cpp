/*
 * Saves plans over the fixture's old one and checks that a save either replaces the plan
 * everywhere or changes nothing. A successful save must show in the open context, in the file and
 * in the document's metadata; the failure tests expect an exception and then the old state in all
 * three. Other tests run the saver on a worker thread, save a run without rows, and call the two
 * halves of a save one after the other: writePlan fills a copy and the file, then adoptPlan brings
 * the result into the main context.
 */
#include "PlanSavingFixture.h"
#include "WorkerWait.h"

#include <atomic>
#include <thread>

using namespace plan_saving;

TEST_F(PlanSaving, SavedPlanHoldsATransactionPerMoneyMovingRow)
{
    const DictionaryRowSeries rows(everyKindOfRow());
    CountingObjects objects;
    Recorder recorder;
    const PlanSaver::Written written =
        PlanSaver::createTransactionsForDocument(document, run(rows), &recorder, objects);
    drainPosts();

    // In text order, because futureOf sorts lines as strings: type 10 therefore stands before type
    // 2.
    const QStringList expected{
        "0 Interest accrued 1.25 Debts and Expenses>- by Checking",
        "0 Salary 2000 Debts and Expenses>- by Salary",
        "1 Maintenance fee 5 Debts and Expenses>- by Checking",
        "1 Rent 900 Debts and Expenses>- by Rent",
        "10 Interest accrued 1.05 Cash advances>- by Card",
        "10 Interest accrued 3.1 Purchases>- by Card",
        "2 Salary funding for Vacation 150 Debts and Expenses>Vacation by Salary",
        "2 Transfer 100 Debts and Expenses>Debts and Expenses by Save",
        "3 Payment for Card 0 Debts and Expenses>Card balance by Card",
        "3 Payment for Card 75 Debts and Expenses>Card balance by Card min 25 escrow 0 fee 2",
        "4 Fuel 60 Card balance>- by Fuel",
    };
    EXPECT_EQ(futureOf(*household.context), expected);
    EXPECT_EQ(futureInFile(), expected);
    // The two deleted entries are the old plan's payment and rent.
    EXPECT_EQ(written.deleted, 2);
    EXPECT_EQ(written.created, expected.size());
    EXPECT_FALSE(household.context->hasChanges());
    for (ManagedObject *t : household.context->fetch(DataModel::Transaction))
        if (t->value("future").toBool()) {
            EXPECT_TRUE(t->value("fromPaymentPlan").toBool());
            EXPECT_EQ(t->value("date").toDate(), Due);
            EXPECT_EQ(t->value("eventDate").toDate(), Unmapped);
            EXPECT_EQ(t->value("originalAmount"), t->value("amount"));
        }
    // The applied entry stays.
    EXPECT_EQ(household.context->fetch(DataModel::Transaction).size(), expected.size() + 1);
    // Each name is looked up once for the whole save.
    for (auto it = objects.lookups.cbegin(); it != objects.lookups.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();

    // The figures are the run's, not the last row's.
    EXPECT_EQ(document.metadata.value(PlanSaver::PaymentPlanKey), 2);
    // Calling run() again builds equal parameters from fixed values, so it can serve as the
    // expectation.
    EXPECT_EQ(document.metadata.value(PlanSaver::PaymentPlanParametersKey), run(rows).parameters);
    EXPECT_EQ(document.metadata.value(PlanSaver::PaymentPlanPayOffDateKey), QDate(2028, 7, 1));
    EXPECT_EQ(document.metadata.value(PlanSaver::PaymentPlanTotalInterestPaidKey), money("812.40"));
    EXPECT_EQ(document.metadata.value(PlanSaver::UpgradedPlanWarningKey), false);
    EXPECT_TRUE(document.metadata.value(PlanSaver::PaymentPlanDateKey).toDateTime().isValid());
    // Both flags must be down again after the save, or the document would still count as busy.
    EXPECT_FALSE(document.refreshing);
    EXPECT_FALSE(document.metadataLocked);

    // One step per row, including rows that make no transaction, plus two for the save as a whole:
    // 12 rows give 14 steps.
    ASSERT_EQ(recorder.steps.size(), rows.rowCount() + 2);
    // The steps are rounded fractions, so their sum is compared with a tolerance.
    EXPECT_NEAR(recorder.total(), 1.0, 1e-5);
}

TEST_F(PlanSaving, FailedSaveLeavesTheOldPlanAndItsMetadata)
{
    struct Case
    {
        const char *what;
        QList<QVariantMap> rows;
        int failOn;
    };
    QList<QVariantMap> goneLast = everyKindOfRow();
    // Nothing in the household is called Gym. The bad row comes last, so the rows before it have
    // been handled by the time the save fails.
    goneLast.append(row("Expense", "Gym", {{"amount", money("30")}}));
    QList<QVariantMap> noPaymentEnvelope = everyKindOfRow();
    noPaymentEnvelope.append(row("Debt", "Loan", {{"amount", money("30")}}));
    ManagedDebtObject *loan = household.debt("Loan", false);
    loan->setAccount(checking);
    // With its envelope archived, the loan can still be found by name but has nowhere to take a
    // payment.
    loan->envelopes().first()->setArchived(true);
    // The account itself refuses to name a budget when none of its budgets is the primary one.
    QList<QVariantMap> noPrimaryBudget = everyKindOfRow();
    noPrimaryBudget.append(row("Account", "Brokerage", {{"interest", money("2")}}));
    auto *brokerage = household.insert<ManagedAccountObject>(DataModel::Account, "Brokerage");
    household.insert<ManagedBudgetObject>(DataModel::Budget, "Bonds")->setAccount(brokerage);
    Error error;
    // The setup must be saved before the cases run, or expectUnchanged would find these additions
    // as pending changes.
    ASSERT_TRUE(household.context->save(&error));
    const Case cases[] = {
        {"a row names an object that is gone", goneLast, 0},
        {"a debt without a payment envelope", noPaymentEnvelope, 0},
        {"an account without a primary budget", noPrimaryBudget, 0},
        {"the ledger refuses a transaction", everyKindOfRow(), 4},
    };
    for (const Case &c : cases) {
        const DictionaryRowSeries rows(c.rows);
        CountingObjects objects;
        // With 0 the ledger refuses nothing and the rows themselves cause the failure; with 4 the
        // refusal comes after three transactions were made.
        objects.failOn = c.failOn;
        EXPECT_THROW(PlanSaver::createTransactionsForDocument(document, run(rows), nullptr, objects),
                     Exception)
            << c.what;
        drainPosts();
        // Checked inside the loop, which also confirms that the next case starts from the same old
        // plan.
        expectUnchanged(c.what);
    }
}

TEST_F(PlanSaving, FailedWriteLeavesTheOldPlanAndItsMetadata)
{
    // The file is swapped for one that is not a document, so the copy's own connection cannot
    // write; the original comes back afterwards to show it was not written either.
    const QString kept = folder.filePath("kept.corvalen");
    ASSERT_TRUE(QFile::rename(path, kept));
    {
        // The inner block closes the file, so its bytes are written out before the saver opens the
        // path.
        QFile garbage(path);
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(4096, 'x'));
    }
    const DictionaryRowSeries rows(everyKindOfRow());
    PlanSaverStoredObjects objects;
    EXPECT_THROW(PlanSaver::createTransactionsForDocument(document, run(rows), nullptr, objects), Exception);
    drainPosts();
    // The garbage has to go first, since QFile::rename does not overwrite an existing file. Both
    // steps precede the check below, which reopens the path.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(kept, path));
    expectUnchanged("failed write");
}

TEST_F(PlanSaving, WorkerPostsProgressAndTheMainThreadTakesThePlanIn)
{
    const DictionaryRowSeries rows(everyKindOfRow());
    PlanSaverStoredObjects objects;
    Recorder recorder;
    // Written by the worker while this thread polls it, hence atomic.
    std::atomic<bool> done = false;
    // The lambda captures locals by reference, so the thread must be joined before they go out of
    // scope.
    std::thread worker([&] {
        PlanSaver::createTransactionsForDocument(document, run(rows), &recorder, objects);
        done = true;
    });
    // The worker never waits for this thread, so it may finish before anything is taken in.
    runEventsUntil(done, "the plan saver's worker");
    worker.join();
    // Posts made just before the worker ended may still be queued, so they are run before the
    // results are read.
    drainPosts();

    // The save ran on the worker, yet its progress must have been delivered on this thread.
    EXPECT_TRUE(recorder.onMainThread);
    ASSERT_EQ(recorder.steps.size(), rows.rowCount() + 2);
    EXPECT_NEAR(recorder.total(), 1.0, 1e-5);
    EXPECT_EQ(futureOf(*household.context).size(), 11);
    EXPECT_EQ(document.metadata.value(PlanSaver::PaymentPlanKey), 2);
}

TEST_F(PlanSaving, EmptyRunDeletesTheOldPlanAndRecordsNoFigures)
{
    const DictionaryRowSeries rows;
    PlanSaverStoredObjects objects;
    Recorder recorder;
    // No pay-off date and no interest total: the run has no figures to record.
    PlanSaver::Run empty{&rows, 7, {{"sortOrder", 7}}, std::nullopt, std::nullopt};
    PlanSaver::createTransactionsForDocument(document, empty, &recorder, objects);
    drainPosts();

    EXPECT_TRUE(futureOf(*household.context).isEmpty());
    EXPECT_TRUE(futureInFile().isEmpty());
    EXPECT_EQ(document.metadata.value(PlanSaver::PaymentPlanKey), 7);
    // The old metadata held a pay-off date in 2030, so the key has to be removed and not merely
    // left unset.
    EXPECT_FALSE(document.metadata.contains(PlanSaver::PaymentPlanPayOffDateKey));
    EXPECT_FALSE(document.metadata.contains(PlanSaver::PaymentPlanTotalInterestPaidKey));
    // Without rows, just the two steps of the save itself remain, and they share the whole
    // progress equally.
    EXPECT_EQ(recorder.steps, (QList<double>{0.5, 0.5}));
}

TEST_F(PlanSaving, MainContextChangesOnlyWhenThePlanIsTakenIn)
{
    // The ledger's refresh writes into a copy of its own making.
    const std::unique_ptr<ObjectContext> copy = household.context->cloneForReport();
    const DictionaryRowSeries rows(everyKindOfRow());
    PlanSaverStoredObjects objects;
    // Called directly on a copy, this half leaves the main context and the metadata alone.
    const PlanSaver::Written written = PlanSaver::writePlan(*copy, run(rows), nullptr, objects);

    EXPECT_EQ(futureOf(*household.context), oldFuture);
    EXPECT_EQ(document.metadata, oldMetadata);
    // At this point the file already holds the new plan of 11 while the main context still shows
    // the old one.
    EXPECT_EQ(futureInFile().size(), 11);

    // Needs the result of writePlan, so it can only come second. It runs directly on this thread,
    // and the checks follow without draining posts.
    PlanSaver::adoptPlan(document, run(rows), written);
    EXPECT_EQ(futureOf(*household.context), futureOf(*copy));
    EXPECT_EQ(document.metadata.value(PlanSaver::PaymentPlanKey), 2);
    EXPECT_FALSE(household.context->hasChanges());
}
