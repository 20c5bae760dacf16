/*
 * Runs payment plans in a ReportViewController, saves them and checks what reaches the document,
 * its metadata and the disk. A run has to finish first, because its rows are what a save turns
 * into the document's future transactions. Saving then starts from the button and its sheet, from
 * the fixture's helpers or from a direct startSavingPlan call, and goes on in the event loop until
 * planSaveFinished reports success or failure. Documents that have a file are reopened or compared
 * byte for byte. Untitled ones take their target from the answer a test supplies, where an empty
 * path means that the user cancels.
 */
#include "ScenarioPaneFixture.h"

#include "document/SheetQueue.h"
#include "finance/plans/Report.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressBar>

TEST_F(ScenarioPane, TheSavedRunIsThePlanInTheReopenedFile)
{
    auto document = household(QStringLiteral("Plan.cvl3"));
    ReportViewController pane(*document);
    pane.planChooser()->chooseReport(16);
    ASSERT_TRUE(runAndWait(pane));
    const int plan = pane.lastRun().plan;
    EXPECT_EQ(plan, 16);

    // The spy must exist before the click, since it records only signals sent after its
    // construction. Its wait() runs the event loop, and with it the save, for at most 30 seconds.
    QSignalSpy saved(&pane, &ReportViewController::planSaveFinished);
    QTest::mouseClick(pane.savePlanButton(), Qt::LeftButton);
    // The question is a sheet in the window's queue and does not block, so the click returns while
    // it is open and the test can press Save itself. The cast yields null for no sheet or another
    // kind of widget, and the assertion stops the test before it is used.
    auto *sheet = qobject_cast<QMessageBox *>(SheetQueue::forWindow(document->window())->currentSheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(), QStringLiteral("Save this as your new payment plan?"));
    QTest::mouseClick(sheet->button(QMessageBox::Save), Qt::LeftButton);
    ASSERT_TRUE(saved.wait(30000));
    EXPECT_TRUE(saved.first().first().toBool());
    EXPECT_FALSE(pane.savingPaymentPlan());
    // The two buttons part ways after a save: these rows are already stored, so there is nothing
    // left to save, but a new run may start.
    EXPECT_FALSE(pane.savePlanButton()->isEnabled());
    EXPECT_TRUE(pane.goButton()->isEnabled());
    EXPECT_EQ(pane.savePlanIndicator()->value(), 0);
    const int planned = int(document->futureTransactions().size());
    EXPECT_GT(planned, 0);
    // With a file already chosen, saving the plan also writes the document, so no unsaved edit
    // remains.
    EXPECT_FALSE(document->isDocumentEdited());

    Error error;
    // The first document goes away before the file is opened, so the checks below read what was
    // written and not objects still in memory. The count had to be taken into planned beforehand.
    document.reset();
    auto reopened = CorvalenDocument::openDocument(path(QStringLiteral("Plan.cvl3")), &error);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(int(reopened->futureTransactions().size()), planned);
    EXPECT_EQ(reopened->metadataValueForKey(QStringLiteral("paymentPlan")).toInt(), 16);
    // The parameters repeat the plan number as sortOrder, so 16 has to come back from both places.
    const QVariantMap parameters =
        reopened->metadataValueForKey(QStringLiteral("paymentPlanParameters")).toMap();
    EXPECT_EQ(parameters.value(QStringLiteral("sortOrder")).toInt(), 16);
    EXPECT_TRUE(reopened->metadataValueForKey(QStringLiteral("paymentPlanPayOffDate")).toDate().isValid());
}

TEST_F(ScenarioPane, AnEndDatedRunSavesWithoutAPayoffAndWithItsOwnParameters)
{
    auto document = household(QStringLiteral("Ends.cvl3"));
    ReportViewController pane(*document);
    pane.planChooser()->chooseReport(2);
    pane.endDateField()->setText(QStringLiteral("2026-05-01"));
    ASSERT_TRUE(runAndWait(pane));
    EXPECT_EQ(pane.lastRun().endDate, QDate(2026, 5, 1));
    // An invalid date here is how a run says that it ended with debts left. The confirmation text
    // depends on it, and so does the payoff metadata checked at the end.
    EXPECT_FALSE(pane.lastRun().outtaDebtOnDate.isValid());
    EXPECT_TRUE(pane.saveConfirmationMessage().contains(QStringLiteral("before every debt is paid off")));

    // Another run since then must not lend the saved plan its parameters.
    Report other;
    // This run works on the same document but with plan 9 and an end date in 2027. If the save
    // took its parameters from the latest run on the document and not from the pane's own, the
    // checks below would find 9 and 2027 in place of 2 and 2026-05-01.
    other.setDocument(document.get());
    other.runReport(9, {}, QDate(2027, 1, 1), nullptr, false);
    // A leftover payoff date is planted on purpose. Saving a plan without a payoff must remove the
    // entry; just not writing it would leave 2030 in place and fail the check for an invalid
    // value.
    document->setMetadataValue(QDate(2030, 1, 1), QStringLiteral("paymentPlanPayOffDate"));

    ASSERT_TRUE(saveAndWait(pane));
    EXPECT_EQ(document->metadataValueForKey(QStringLiteral("paymentPlan")).toInt(), 2);
    const QVariantMap parameters =
        document->metadataValueForKey(QStringLiteral("paymentPlanParameters")).toMap();
    EXPECT_EQ(parameters.value(QStringLiteral("sortOrder")).toInt(), 2);
    EXPECT_EQ(parameters.value(QStringLiteral("endDate")).toDate(), QDate(2026, 5, 1));
    EXPECT_FALSE(document->metadataValueForKey(QStringLiteral("paymentPlanPayOffDate")).isValid());
    EXPECT_FALSE(document->metadataValueForKey(QStringLiteral("paymentPlanTotalInterestPaid")).isValid());
}

TEST_F(ScenarioPane, AFailedSaveSaysWhyKeepsTheOldPlanAndWritesNothing)
{
    auto document = household(QStringLiteral("Fails.cvl3"));
    ReportViewController pane(*document);
    ASSERT_TRUE(runAndWait(pane));
    // The first save succeeds and provides the old plan that the failing one must leave alone.
    ASSERT_TRUE(saveAndWait(pane));
    const int oldPlan = int(document->futureTransactions().size());
    ASSERT_GT(oldPlan, 0);

    ASSERT_TRUE(runAndWait(pane));
    // An item the run's rows name goes before the rows are saved.
    ObjectContext &context = *document->managedObjectContext();
    context.deleteObject(context.fetch(QStringLiteral("Expense")).first());
    context.processPendingChanges();
    // Read directly before the failing attempt, so a difference in the later comparison can only
    // come from that attempt.
    const QByteArray onDisk = bytesOf(path(QStringLiteral("Fails.cvl3")));

    EXPECT_FALSE(saveAndWait(pane));
    auto *sheet = qobject_cast<QMessageBox *>(SheetQueue::forWindow(document->window())->currentSheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(), QStringLiteral("The payment plan could not be saved"));
    // Either text may carry the reason; the check fails only when both are empty.
    EXPECT_FALSE(sheet->informativeText().isEmpty() && sheet->detailedText().isEmpty());
    // A save replaces the previous plan, so the unchanged count shows that the old transactions
    // were not lost when the new rows failed.
    EXPECT_EQ(int(document->futureTransactions().size()), oldPlan);
    EXPECT_EQ(bytesOf(path(QStringLiteral("Fails.cvl3"))), onDisk);
    EXPECT_FALSE(pane.savingPaymentPlan());
    EXPECT_TRUE(pane.goButton()->isEnabled());
}

TEST_F(ScenarioPane, WhileThePlanSavesThePaneStaysAndItsBarRunsToTheEndAndBack)
{
    auto document = household(QStringLiteral("Saving.cvl3"));
    ReportViewController pane(*document);
    ASSERT_TRUE(runAndWait(pane));
    ASSERT_TRUE(saveAndWait(pane)); // a plan to delete, so the bar counts deletions and rows
    ASSERT_TRUE(runAndWait(pane));
    ASSERT_TRUE(pane.savePlanButton()->isEnabled());

    // QProgressBar sends valueChanged only when the value differs from the last one, so the list
    // holds the steps of the bar without repeats.
    QList<int> bar;
    QObject::connect(pane.savePlanIndicator(), &QProgressBar::valueChanged,
                     [&](int value) { bar.append(value); });
    QSignalSpy saved(&pane, &ReportViewController::planSaveFinished);
    // Called directly, this skips the confirmation question. It returns while the save is still
    // under way, and the checks up to wait() look at that state in between.
    pane.startSavingPlan();
    EXPECT_TRUE(pane.savingPaymentPlan());
    EXPECT_FALSE(pane.goButton()->isEnabled());
    EXPECT_FALSE(pane.savePlanButton()->isEnabled());
    EXPECT_FALSE(pane.planChooser()->isEnabled());
    // False means that the pane refuses to be left; the sheet open afterwards gives the user the
    // reason.
    EXPECT_FALSE(pane.deactivateView());
    auto *sheet = qobject_cast<QMessageBox *>(SheetQueue::forWindow(document->window())->currentSheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(), QStringLiteral("Payment plan is saving"));
    EXPECT_TRUE(sheet->informativeText().contains(QStringLiteral("patient")));
    sheet->accept();
    pane.runReport(); // Go is disabled; a stray click starts nothing
    EXPECT_FALSE(pane.isRunning());

    ASSERT_TRUE(saved.wait(30000));
    ASSERT_TRUE(saved.first().first().toBool());
    ASSERT_FALSE(bar.isEmpty());
    // A list such as 1, 50, 100, 0 passes. The closing 0 is the bar's reset, so the sort check
    // stops one short of the end, which is valid because the list was found not to be empty.
    EXPECT_EQ(*std::max_element(bar.begin(), bar.end()), 100);
    EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end() - 1));
    EXPECT_EQ(bar.last(), 0);
    EXPECT_TRUE(pane.deactivateView());

    // Saved rows are not saved twice: only the next successful run enables saving again.
    EXPECT_FALSE(pane.savePlanButton()->isEnabled());
    EXPECT_TRUE(pane.goButton()->isEnabled());
    // Refreshing the rows works out the buttons again and must not bring Save back for rows that
    // are already stored.
    pane.displayAppropriateRows();
    EXPECT_FALSE(pane.savePlanButton()->isEnabled());
    ASSERT_TRUE(runAndWait(pane));
    EXPECT_TRUE(pane.savePlanButton()->isEnabled());
}

TEST_F(ScenarioPane, ProgressFractionsOfADeletedPlanAndNewRowsAddUpToAFullBar)
{
    auto document = household(QStringLiteral("Bar.cvl3"));
    ReportViewController pane(*document);
    // 30 planned transactions deleted and 70 rows written, each reported as 1/100 in single
    // precision as the plan writer sends it.
    const float step = float(1.0 / 100);
    // Each share is added to what earlier calls left, so rounding matters. In single precision
    // 0.01 is slightly too small: after one step the sum times 100 is about 0.99999998, which
    // would show as 0 if it were cut off, while the bar must show 1, then 2, and so on up to 100.
    for (int i = 0; i < 100; ++i) {
        pane.recordPlanChangeProgress(step);
        EXPECT_EQ(pane.savePlanIndicator()->value(), i + 1) << i;
    }
}

TEST_F(UntitledScenarioPane, SavingAPlanAsksWhereToSaveAndWritesTheFile)
{
    auto document = untitledHousehold();
    ReportViewController pane(*document);
    // The answer has no extension, yet the document ends up at Chosen.cvl3, so the extension is
    // added on the way.
    ASSERT_TRUE(runAndSave(pane, 4, path(QStringLiteral("Chosen"))));
    ASSERT_EQ(proposals.size(), 1);
    EXPECT_EQ(document->filePath(), path(QStringLiteral("Chosen.cvl3")));
    EXPECT_FALSE(document->isDocumentEdited());
    const int planned = int(document->futureTransactions().size());
    ASSERT_GT(planned, 0);

    Error error;
    // The first document stays open this time, so the expenses of both can be counted side by
    // side.
    auto reopened = CorvalenDocument::openDocument(path(QStringLiteral("Chosen.cvl3")), &error);
    ASSERT_TRUE(reopened) << error.localizedDescription().toStdString();
    EXPECT_EQ(int(reopened->futureTransactions().size()), planned);
    EXPECT_EQ(reopened->metadataValueForKey(QStringLiteral("paymentPlan")).toInt(), 4);
    EXPECT_EQ(objects(*reopened, QStringLiteral("Expense")).size(),
              objects(*document, QStringLiteral("Expense")).size());
}

TEST_F(UntitledScenarioPane, CancellingTheSaveKeepsThePlanInTheEditedWindow)
{
    auto document = untitledHousehold();
    ReportViewController pane(*document);
    // False speaks only of the file: the plan itself is already in the document, which therefore
    // counts as edited.
    EXPECT_FALSE(runAndSave(pane, 4, QString()));
    EXPECT_TRUE(document->filePath().isEmpty());
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_TRUE(document->window()->isWindowModified());
    EXPECT_GT(document->futureTransactions().size(), 0);
    EXPECT_EQ(document->metadataValueForKey(QStringLiteral("paymentPlan")).toInt(), 4);
    EXPECT_FALSE(pane.savingPaymentPlan());
    // The rows have gone into the document even without a file, so they cannot be saved a second
    // time from here.
    EXPECT_FALSE(pane.savePlanButton()->isEnabled());

    // An edit and a second plan, still without a file, replace the first one whole: as many
    // planned transactions as the same plan saved first, and the ledger untouched.
    auto edit = [](CorvalenDocument &d) {
        ObjectContext &context = *d.managedObjectContext();
        context.fetch(QStringLiteral("Expense"))
            .first()
            ->setValue(QVariant::fromValue(Decimal(75)), QStringLiteral("amount"));
        context.processPendingChanges();
    };
    edit(*document);
    const qsizetype expenses = objects(*document, QStringLiteral("Expense")).size();
    const qsizetype accounts = objects(*document, QStringLiteral("Account")).size();
    // Planned transactions are stored as Transaction objects too. Taking them off the total leaves
    // those that belong to no plan, and that number must be the same after the second plan.
    const qsizetype applied =
        objects(*document, QStringLiteral("Transaction")).size() - document->futureTransactions().size();
    EXPECT_FALSE(runAndSave(pane, 16, QString()));
    const int planned = int(document->futureTransactions().size());
    {
        // A fresh household gets the same edit and only plan 16. If anything of plan 4 had
        // survived in the first document, planned would be larger than the count here.
        auto reference = untitledHousehold();
        ReportViewController referencePane(*reference);
        edit(*reference);
        EXPECT_FALSE(runAndSave(referencePane, 16, QString()));
        ASSERT_GT(reference->futureTransactions().size(), 0);
        EXPECT_EQ(planned, int(reference->futureTransactions().size()));
    }
    EXPECT_EQ(objects(*document, QStringLiteral("Transaction")).size() - planned, applied);
    EXPECT_EQ(document->metadataValueForKey(QStringLiteral("paymentPlan")).toInt(), 16);
    EXPECT_EQ(objects(*document, QStringLiteral("Expense")).size(), expenses);

    // The menu's Save then writes all of it.
    answers = {path(QStringLiteral("Later.cvl3"))};
    ASSERT_TRUE(document->saveAction());
    EXPECT_FALSE(document->isDocumentEdited());
    Error error;
    auto reopened = CorvalenDocument::openDocument(path(QStringLiteral("Later.cvl3")), &error);
    ASSERT_TRUE(reopened) << error.localizedDescription().toStdString();
    EXPECT_EQ(int(reopened->futureTransactions().size()), planned);
    EXPECT_EQ(objects(*reopened, QStringLiteral("Expense")).size(), expenses);
    EXPECT_EQ(objects(*reopened, QStringLiteral("Account")).size(), accounts);
    EXPECT_EQ(reopened->metadataValueForKey(QStringLiteral("paymentPlan")).toInt(), 16);
}

TEST_F(UntitledScenarioPane, AFailingSaveIsReportedAndKeepsThePlanAndTheFiles)
{
    // Two targets that cannot be written: one in a folder that does not exist, and one whose name
    // a folder already has.
    struct Case
    {
        const char *target;
        bool folderAtTarget;
    } cases[] = {{"no such folder/Plan.cvl3", false}, {"Taken.cvl3", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        const QString target = path(QString::fromLatin1(c.target));
        if (c.folderAtTarget) {
            ASSERT_TRUE(QDir().mkpath(target));
            // The file closes at the end of this block, which puts its text on disk before the
            // save begins. It is there to show whether a failing save replaces or empties the
            // folder.
            QFile inside(QDir(target).filePath(QStringLiteral("kept.txt")));
            ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
            inside.write("kept");
        }
        auto document = untitledHousehold();
        ReportViewController pane(*document);
        EXPECT_FALSE(runAndSave(pane, 4, target));
        auto *sheet = qobject_cast<QMessageBox *>(SheetQueue::forWindow(document->window())->currentSheet());
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->text(), QStringLiteral("The document could not be saved"));
        EXPECT_TRUE(document->filePath().isEmpty());
        EXPECT_TRUE(document->isDocumentEdited());
        // A failed write is treated like a cancelled one: the plan stays in the document, which
        // still has no path and counts as edited.
        EXPECT_GT(document->futureTransactions().size(), 0);
        EXPECT_TRUE(pane.goButton()->isEnabled());
        if (c.folderAtTarget) {
            // The folder must still be one with its content intact, and in the other case nothing
            // may have appeared at the target.
            EXPECT_TRUE(QFileInfo(target).isDir());
            EXPECT_EQ(bytesOf(QDir(target).filePath(QStringLiteral("kept.txt"))), QByteArray("kept"));
        } else {
            EXPECT_FALSE(QFileInfo::exists(target));
        }
    }
}
