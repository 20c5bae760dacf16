/*
 * Runs the scenario pane on household documents and checks its table, totals, questions, saving
 * and copying, by way of the controls a user would press. Many tests build a document, create a
 * pane on it and call runAndWait, which clicks Go and waits for the finished signal. The
 * calculation posts its progress from another thread, so results are read only after that signal.
 * The document is declared before the pane and so outlives it; in the demo test the document's own
 * view master supplies the pane.
 */
#include "PaneAnswers.h"
#include "ScenarioPaneFixture.h"

#include "document/DemoHousehold.h"
#include "document/SheetQueue.h"
#include "document/ViewMaster.h"
#include "finance/plans/Report.h"
#include "finance/plans/ReportOptions.h"
#include "panes/PaneRegistration.h"
#include "panes/StatusField.h"
#include "platform/store/SqliteStore.h"
#include "widgets/GradientHeaderView.h"
#include "widgets/ReportIncludeButton.h"
#include "widgets/StackedBarchartView.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QScrollBar>
#include <QThread>
#include <atomic>

TEST_F(ScenarioPane, ARunFillsTheTableWithTheEnginesOwnRows)
{
    auto document = household(QStringLiteral("Home.cvl3"));
    ReportViewController pane(*document);
    QAbstractItemModelTester tester(pane.reportView()->reportModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    pane.view()->resize(1100, 600);
    document->window()->setCentralWidget(pane.view());
    document->window()->resize(1100, 640);
    document->window()->show();
    // The same plan number goes to the separate engine below, or the two sets of rows could not be
    // compared.
    pane.planChooser()->chooseReport(4);

    ASSERT_TRUE(runAndWait(pane));
    EXPECT_EQ(pane.goButton()->text(), QStringLiteral("Go"));
    EXPECT_EQ(document->metadataValueForKey(QStringLiteral("lastReported")).toInt(), 4);

    // A second engine works on the same document as the reference. Its cache is turned off, so it
    // calculates the rows itself and cannot hand back those of the pane's run.
    Report own;
    own.setDocument(document.get());
    const QVariantMap options{{ReportOptions::MapEventDateToIncome, false},
                              {ReportOptions::PayoffOutOfOrder, false},
                              {ReportOptions::UseCachedReports, false}};
    const ReportRows expected = own.runReport(4, options, {}, nullptr, false);
    ASSERT_FALSE(expected.isEmpty());
    const QList<const ReportRow *> shown = pane.visibleReportRows();
    // The loop below indexes both lists with one counter, so a difference in length has to end the
    // test here.
    ASSERT_EQ(shown.size(), expected.size());
    // The cell holds formatted text and the engine's row a raw value, so the expected text is made
    // with the column's own formatter.
    const ReportColumn amount = pane.reportView()->allTableColumns().at(
        pane.reportView()->reportModel()->columnOf(QStringLiteral("amount")));
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(shown[i]->date, expected[i].date) << i;
        EXPECT_EQ(cell(pane, i, QStringLiteral("event")), expected[i].text(ReportRow::Text::Event)) << i;
        EXPECT_EQ(cell(pane, i, QStringLiteral("amount")),
                  amount.text(expected[i].value(QStringLiteral("amount"))))
            << i;
    }
    // The label can name a payoff date only if the plan reaches one, so this is made sure of
    // before the text is checked.
    ASSERT_TRUE(own.outtaDebtOnDate().isValid());
    EXPECT_TRUE(pane.totalsLabel()->text().startsWith(QStringLiteral("Total interest paid: ")));
    EXPECT_TRUE(pane.totalsLabel()->text().contains(QStringLiteral(" | All debts paid off on: ")));
    EXPECT_TRUE(pane.savePlanButton()->isEnabled());

    // Selecting a row shows its debts in the snapshot bar.
    pane.reportView()->selectRow(0);
    ASSERT_TRUE(pane.snapshotBar()->debtSnapshot());
    EXPECT_EQ(pane.snapshotBar()->segments(300, 20).size(), 8);

    // Gives the window time to lay out and paint before it is grabbed. The test checks only that
    // the picture could be written, not what it shows.
    QTest::qWait(50);
    EXPECT_TRUE(document->window()->grab().save(path(QStringLiteral("scenario_pane.png"))));
}

TEST_F(ScenarioPane, ACancelledRunKeepsItsRowsAndAsksBeforeItIsSaved)
{
    auto document = household(QStringLiteral("Long.cvl3"), 200);
    ReportViewController pane(*document);
    // Cancel is clicked when the run shows the first day it reached, and the run waits right
    // after posting that day until the click has come: where it stops depends on no thread's
    // timing, however busy the machine.
    auto *status = pane.view()->findChild<StatusField *>();
    ASSERT_TRUE(status);
    // Written on one thread and read on the other.
    std::atomic<bool> held = false;
    std::atomic<bool> cancelled = false;
    status->onPostedFromRun = [&] {
        // exchange returns the former value, so only the first post waits here and later ones pass
        // straight through.
        if (held.exchange(true))
            return;
        // The limit keeps the run from waiting forever if the click never comes. It then goes on
        // after 30 seconds, and the check of cancelled below fails.
        const QDeadlineTimer deadline(std::chrono::seconds(30));
        while (!cancelled && !deadline.hasExpired())
            QThread::msleep(1);
    };
    QObject::connect(status, &QLineEdit::textChanged, &pane, [&](const QString &text) {
        // Clearing the field is no progress and must not cancel. After the first click further
        // texts are ignored, because the button could read Go again and a second click would start
        // a new run.
        if (text.isEmpty() || cancelled)
            return;
        QTest::mouseClick(pane.goButton(), Qt::LeftButton);
        // Set after the click, so the waiting run goes on only once the request to cancel has been
        // made.
        cancelled = true;
    });
    QSignalSpy finished(&pane, &ReportViewController::runFinished);
    QTest::mouseClick(pane.goButton(), Qt::LeftButton);
    EXPECT_EQ(pane.goButton()->text(), QStringLiteral("Cancel"));
    // The count is looked at first because wait sees only signals that arrive after it is called;
    // one that came earlier would otherwise cost the full timeout.
    ASSERT_TRUE(finished.count() > 0 || finished.wait(30000));
    // The callback refers to local variables that are destroyed before the pane, so it is removed
    // as soon as the run is over.
    status->onPostedFromRun = nullptr;
    EXPECT_TRUE(held);
    EXPECT_TRUE(cancelled);

    EXPECT_TRUE(pane.lastRun().cancelled);
    // A run that was stopped has no payoff date, so the totals stay empty as well.
    EXPECT_FALSE(pane.lastRun().outtaDebtOnDate.isValid());
    EXPECT_TRUE(pane.totalsLabel()->text().isEmpty());
    EXPECT_EQ(pane.goButton()->text(), QStringLiteral("Go"));
    // A stopped run may hold no rows yet. Saving is offered, with a warning that the run was
    // cancelled, only checked here when there are some.
    if (!pane.visibleReportRows().isEmpty()) {
        EXPECT_TRUE(pane.canSavePaymentPlan());
        EXPECT_TRUE(pane.saveConfirmationMessage().contains(QStringLiteral("cancelled")));
    }
}

TEST_F(ScenarioPane, ASecondRunOfAnUnchangedDocumentComesFromTheCache)
{
    auto document = household(QStringLiteral("Cached.cvl3"));
    ReportViewController pane(*document);
    ASSERT_TRUE(runAndWait(pane));
    const qsizetype rows = pane.visibleReportRows().size();
    ASSERT_TRUE(runAndWait(pane));
    // The pane chose the cache by itself: the first run filled it and nothing in the document
    // changed in between. The equal row count shows that the cached report is complete.
    EXPECT_TRUE(pane.lastRun().options.value(ReportOptions::UseCachedReports).toBool());
    EXPECT_EQ(pane.visibleReportRows().size(), rows);
}

TEST_F(ScenarioPane, LeavingDuringARunAsksAndKeepsThePaneOnCancel)
{
    auto document = household(QStringLiteral("Leave.cvl3"), 40);
    ReportViewController pane(*document);
    LeaveQuestion question;
    question.answerFor(pane);
    QSignalSpy finished(&pane, &ReportViewController::runFinished);
    QTest::mouseClick(pane.goButton(), Qt::LeftButton);
    // A quick run may already be over, and then leaving raises no question, so these checks apply
    // only while it is still going.
    if (pane.isRunning()) {
        EXPECT_FALSE(pane.deactivateView());
        EXPECT_EQ(question.asked, 1);
        question.answer = true;
        // The run can also end between the two calls, so either permission to leave or a finished
        // run is accepted.
        EXPECT_TRUE(pane.deactivateView() || !pane.isRunning());
    }
    // Waits for the end even after leaving was allowed, so that no run is still at work when the
    // pane is destroyed. Leaving afterwards must simply succeed.
    ASSERT_TRUE(finished.count() > 0 || finished.wait(30000));
    EXPECT_TRUE(pane.deactivateView());
}

TEST_F(ScenarioPane, RowChoicesHideRowsWithoutRunningAgain)
{
    auto document = household(QStringLiteral("Choices.cvl3"));
    ReportViewController pane(*document);
    ASSERT_TRUE(runAndWait(pane));
    const qsizetype all = pane.visibleReportRows().size();
    pane.includeButton()->apply(ReportIncludeButton::Choice::IncludeOnlyDebts);
    const QList<const ReportRow *> debts = pane.visibleReportRows();
    ASSERT_FALSE(debts.isEmpty());
    EXPECT_LT(debts.size(), all);
    // Rows that report running out of money stay visible under this choice even when they belong
    // to no debt.
    for (const ReportRow *row : debts)
        EXPECT_TRUE(row->entity() == ReportRow::Entity::Debt || row->flag(ReportRow::Flag::OutOfMoney));
    // The choice is stored with the document, so making it counts as an edit.
    EXPECT_TRUE(document->isDocumentEdited());
    pane.includeButton()->apply(ReportIncludeButton::Choice::IncludeAll);
    // The full count is back without another run, so the hidden rows were kept and not thrown
    // away.
    EXPECT_EQ(pane.visibleReportRows().size(), all);
}

TEST_F(ScenarioPane, TextThatIsNoDateRunsToTheEnginesOwnEnd)
{
    auto document = household(QStringLiteral("Words.cvl3"));
    ReportViewController pane(*document);
    pane.endDateField()->setText(QStringLiteral("when pigs fly"));
    ASSERT_TRUE(runAndWait(pane));
    // Text that cannot be read as a date leaves the end date invalid instead of stopping the run.
    // The engine then ends by its own rule, here with a payoff date.
    EXPECT_FALSE(pane.lastRun().endDate.isValid());
    EXPECT_TRUE(pane.lastRun().outtaDebtOnDate.isValid());
}

TEST_F(ScenarioPane, GoOnAChangedDocumentSavesItAndRunsAfresh)
{
    auto document = household(QStringLiteral("Changed.cvl3"));
    ReportViewController pane(*document);
    ObjectContext &context = *document->managedObjectContext();
    context.fetch(QStringLiteral("Expense"))
        .first()
        ->setValue(QVariant::fromValue(Decimal(75)), QStringLiteral("amount"));
    context.processPendingChanges();
    // Makes sure that there really is something to save, or the check after the run would prove
    // nothing.
    ASSERT_TRUE(document->hasStoredChanges());
    ASSERT_TRUE(runAndWait(pane));
    EXPECT_FALSE(document->hasStoredChanges());
    // The change makes a cached report out of date, so the pane must not ask for one, unlike in a
    // second run of an unchanged document.
    EXPECT_FALSE(pane.lastRun().options.value(ReportOptions::UseCachedReports).toBool());
}

TEST_F(ScenarioPane, GoWhoseSaveFailsSaysWhyAndRunsNothing)
{
    auto document = household(QStringLiteral("NoSave.cvl3"));
    ReportViewController pane(*document);
    objects(*document, QStringLiteral("Expense"))
        .first()
        ->setValue(QVariant::fromValue(Decimal(75)), QStringLiteral("amount"));
    document->managedObjectContext()->processPendingChanges();
    // Read before the failing save, so that the comparison at the end can show the file was left
    // as it was.
    const QByteArray onDisk = bytesOf(path(QStringLiteral("NoSave.cvl3")));
    // The hook answers false, which makes the store's write fail without touching the file system.
    document->managedObjectContext()->store()->setWriteHook([](const QString &) { return false; });

    QSignalSpy finished(&pane, &ReportViewController::runFinished);
    QTest::mouseClick(pane.goButton(), Qt::LeftButton);
    // Read directly after the click: the save is tried before the run begins, so the button is
    // back at Go without any waiting.
    EXPECT_EQ(pane.goButton()->text(), QStringLiteral("Go"));
    EXPECT_FALSE(pane.isRunning());
    // That a signal does not come can only be shown by waiting a while, so this line takes its
    // full 200 milliseconds when all is well.
    EXPECT_FALSE(finished.wait(200));
    EXPECT_TRUE(pane.visibleReportRows().isEmpty());
    auto *sheet = qobject_cast<QMessageBox *>(SheetQueue::forWindow(document->window())->currentSheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(), QStringLiteral("The document could not be saved"));
    EXPECT_EQ(bytesOf(path(QStringLiteral("NoSave.cvl3"))), onDisk);
    EXPECT_TRUE(document->isDocumentEdited());
    // Takes the hook away again, so writes work once more before the document is torn down.
    document->managedObjectContext()->store()->setWriteHook({});
}

TEST_F(ScenarioPane, TheDemoHouseholdsRunReadsWholeInTheWindow)
{
    // The pane is later chosen by name, so the panes have to be registered before that.
    registerPanes();
    Error error;
    {
        // The block lets go of the new document before the file is opened, so the rest of the test
        // works on what was really stored.
        auto fresh = CorvalenDocument::newDocument(&error);
        DemoHousehold::build(*fresh->managedObjectContext(), Clock::today());
        ASSERT_TRUE(fresh->saveDocumentAs(path(QStringLiteral("Demo.cvl3")), &error));
    }
    auto document = CorvalenDocument::openDocument(path(QStringLiteral("Demo.cvl3")), &error);
    ASSERT_TRUE(document);
    document->initializeDocument();
    document->showWindows();
    document->chooseView(QStringLiteral("Scenarios"));
    auto *pane = dynamic_cast<ReportViewController *>(document->viewMaster()->selectedViewController());
    ASSERT_TRUE(pane);
    // Taken before the run, because the point is that filling the table leaves the size alone.
    const QSize before = pane->view()->size();
    ASSERT_TRUE(runAndWait(*pane));
    QTest::qWait(50);
    EXPECT_TRUE(document->window()->grab().save(path(QStringLiteral("scenario_demo.png"))));

    // The run neither widens the window nor cuts a text short, and money lines up on the right.
    EXPECT_EQ(pane->view()->size(), before);
    const ReportView *table = pane->reportView();
    const ReportRowModel *model = table->reportModel();
    ASSERT_GT(model->rowCount(), 0);
    // A maximum of 0 means there is nothing to scroll, so the shown columns fit the width
    // together.
    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
    const QFontMetrics metrics(table->font());
    for (const ReportColumn &column : table->currentColumns()) {
        // The shown columns may be fewer than the model's or in another order, so the model column
        // is looked up by identifier and not counted.
        const int c = model->columnOf(column.identifier);
        int widest = 0;
        for (int row = 0; row < model->rowCount(); ++row)
            widest = std::max(widest, metrics.horizontalAdvance(model->index(row, c).data().toString()));
        // The widest text has to be truly smaller than its column. With equal widths a cell's
        // margins would already cut the text short.
        EXPECT_LT(widest, table->columnWidth(c)) << column.identifier.toStdString();
        if (column.formatter == ReportColumn::Formatter::Currency) {
            // The alignment can carry a vertical flag as well, so only the right-hand bit is
            // compared.
            EXPECT_EQ(model->index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
                      Qt::AlignRight);
        }
    }
    // The first row comes selected, so the snapshot bar shows its debts.
    EXPECT_EQ(table->selectionModel()->currentIndex().row(), 0);
    EXPECT_TRUE(pane->snapshotBar()->debtSnapshot());
    EXPECT_FALSE(pane->savePlanIndicator()->isVisible());
    document->close();
}

TEST_F(ScenarioPane, TheReportTableLooksLikeEveryListAndCopiesItsSelectedRows)
{
    auto document = household(QStringLiteral("Copy.cvl3"));
    ReportViewController pane(*document);
    ReportView *table = pane.reportView();
    EXPECT_TRUE(dynamic_cast<GradientHeaderView *>(table->horizontalHeader()));
    EXPECT_EQ(table->palette().color(QPalette::Base), QColor(220, 228, 235));
    EXPECT_TRUE(table->showGrid());
    EXPECT_FALSE(table->alternatingRowColors());
    ASSERT_TRUE(runAndWait(pane));

    // The user hides a column and moves another: the copy holds what is shown, as it is shown.
    std::unique_ptr<QMenu> menu(table->contextMenu(nullptr));
    // Triggering the entry of a shown column hides it. If no entry had this text, the check that
    // Interest is missing from the titles would fail.
    for (QAction *action : menu->actions())
        if (action->text() == QStringLiteral("   Interest"))
            action->trigger();
    // moveSection takes positions on screen, while 1 is a column number of the model, so it is
    // translated first. The event column then leads.
    table->horizontalHeader()->moveSection(table->horizontalHeader()->visualIndex(1), 0);
    const QList<ReportColumn> shown = table->currentColumns();
    ASSERT_EQ(shown.first().identifier, QStringLiteral("event"));
    QStringList expected;
    QStringList titles;
    for (const ReportColumn &column : shown)
        titles << column.title;
    EXPECT_FALSE(titles.contains(QStringLiteral("Interest")));
    expected << titles.join(u'\t');
    // The expected text lists row 0 before row 2, although the rows are selected the other way
    // round below. The copy follows the table and not the order of selection.
    for (int row : {0, 2}) {
        QStringList fields;
        for (const ReportColumn &column : shown)
            fields << cell(pane, row, column.identifier);
        expected << fields.join(u'\t');
    }
    table->selectionModel()->clearSelection();
    for (int row : {2, 0})
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table->setFocus();
    // The copy is made with the platform's key sequence, so the way from the key to the clipboard
    // is tested along with the text.
    QTest::keySequence(table, QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), expected.join(u'\n'));
}
