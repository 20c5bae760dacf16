#include "../document/DocumentFixture.h"
#include "HouseholdDocument.h"

#include "document/DemoHousehold.h"
#include "document/SheetQueue.h"
#include "document/ViewMaster.h"
#include "finance/plans/Report.h"
#include "finance/plans/ReportOptions.h"
#include "panes/PaneRegistration.h"
#include "panes/ReportViewController.h"
#include "platform/store/SqliteStore.h"
#include "widgets/GradientHeaderView.h"
#include "widgets/ReportIncludeButton.h"
#include "widgets/ReportRowModel.h"
#include "widgets/ReportSelectorButton.h"
#include "widgets/ReportView.h"
#include "widgets/StackedBarchartView.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

struct ScenarioPane : DocumentFixture
{
    // A household saved to a file and opened again, as a user would open it.
    std::shared_ptr<CorvalenDocument> household(const QString &name, int debts = 8)
    {
        Error error;
        {
            auto fresh = CorvalenDocument::newDocument(&error);
            HouseholdDocument::build(*fresh->managedObjectContext(), Clock::today(), debts);
            EXPECT_TRUE(fresh->saveDocumentAs(path(name), &error))
                << error.localizedDescription().toStdString();
        }
        auto document = CorvalenDocument::openDocument(path(name), &error);
        EXPECT_TRUE(document) << error.localizedDescription().toStdString();
        document->makeWindow();
        return document;
    }

    static bool runAndWait(ReportViewController &pane, int timeoutMs = 30000)
    {
        QSignalSpy finished(&pane, &ReportViewController::runFinished);
        QTest::mouseClick(pane.goButton(), Qt::LeftButton);
        return finished.count() > 0 || finished.wait(timeoutMs);
    }

    static QString cell(const ReportViewController &pane, int row, const QString &identifier)
    {
        const ReportRowModel *model = pane.reportView()->reportModel();
        return model->index(row, model->columnOf(identifier)).data().toString();
    }
};

} // namespace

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
    pane.planChooser()->chooseReport(4);

    ASSERT_TRUE(runAndWait(pane));
    EXPECT_EQ(pane.goButton()->text(), QStringLiteral("Go"));
    EXPECT_EQ(document->metadataValueForKey(QStringLiteral("lastReported")).toInt(), 4);

    Report own;
    own.setDocument(document.get());
    const QVariantMap options{{ReportOptions::MapEventDateToIncome, false},
                              {ReportOptions::PayoffOutOfOrder, false},
                              {ReportOptions::UseCachedReports, false}};
    const ReportRows expected = own.runReport(4, options, {}, nullptr, false);
    ASSERT_FALSE(expected.isEmpty());
    const QList<const ReportRow *> shown = pane.visibleReportRows();
    ASSERT_EQ(shown.size(), expected.size());
    const ReportColumn amount = pane.reportView()->allTableColumns().at(
        pane.reportView()->reportModel()->columnOf(QStringLiteral("amount")));
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(shown[i]->date, expected[i].date) << i;
        EXPECT_EQ(cell(pane, i, QStringLiteral("event")), expected[i].text(ReportRow::Text::Event)) << i;
        EXPECT_EQ(cell(pane, i, QStringLiteral("amount")),
                  amount.text(expected[i].value(QStringLiteral("amount"))))
            << i;
    }
    ASSERT_TRUE(own.outtaDebtOnDate().isValid());
    EXPECT_TRUE(pane.totalsLabel()->text().startsWith(QStringLiteral("Total interest paid: ")));
    EXPECT_TRUE(pane.totalsLabel()->text().contains(QStringLiteral(" | All debts paid off on: ")));
    EXPECT_TRUE(pane.savePlanButton()->isEnabled());

    // Selecting a row shows its debts in the snapshot bar.
    pane.reportView()->selectRow(0);
    ASSERT_TRUE(pane.snapshotBar()->debtSnapshot());
    EXPECT_EQ(pane.snapshotBar()->segments(300, 20).size(), 8);

    QTest::qWait(50);
    document->window()->grab().save(QStringLiteral("/tmp/scenario_pane.png"));
}

TEST_F(ScenarioPane, TheSavedRunIsThePlanInTheReopenedFile)
{
    auto document = household(QStringLiteral("Plan.cvl3"));
    ReportViewController pane(*document);
    pane.planChooser()->chooseReport(16);
    ASSERT_TRUE(runAndWait(pane));
    const int plan = pane.lastRun().plan;
    EXPECT_EQ(plan, 16);

    QSignalSpy saved(&pane, &ReportViewController::planSaveFinished);
    QTest::mouseClick(pane.savePlanButton(), Qt::LeftButton);
    auto *sheet = qobject_cast<QMessageBox *>(SheetQueue::forWindow(document->window())->currentSheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(), QStringLiteral("Save this as your new payment plan?"));
    QTest::mouseClick(sheet->button(QMessageBox::Save), Qt::LeftButton);
    ASSERT_TRUE(saved.wait(30000));
    EXPECT_TRUE(saved.first().first().toBool());
    EXPECT_FALSE(pane.savingPaymentPlan());
    EXPECT_FALSE(pane.savePlanButton()->isEnabled());
    EXPECT_TRUE(pane.goButton()->isEnabled());
    EXPECT_EQ(pane.savePlanIndicator()->value(), 0);
    const int planned = int(document->futureTransactions().size());
    EXPECT_GT(planned, 0);
    EXPECT_FALSE(document->isDocumentEdited());

    Error error;
    document.reset();
    auto reopened = CorvalenDocument::openDocument(path(QStringLiteral("Plan.cvl3")), &error);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(int(reopened->futureTransactions().size()), planned);
    EXPECT_EQ(reopened->metadataValueForKey(QStringLiteral("paymentPlan")).toInt(), 16);
    const QVariantMap parameters =
        reopened->metadataValueForKey(QStringLiteral("paymentPlanParameters")).toMap();
    EXPECT_EQ(parameters.value(QStringLiteral("sortOrder")).toInt(), 16);
    EXPECT_TRUE(reopened->metadataValueForKey(QStringLiteral("paymentPlanPayOffDate")).toDate().isValid());
}

TEST_F(ScenarioPane, ACancelledRunKeepsItsRowsAndAsksBeforeItIsSaved)
{
    auto document = household(QStringLiteral("Long.cvl3"), 40);
    ReportViewController pane(*document);
    QSignalSpy finished(&pane, &ReportViewController::runFinished);
    QTest::mouseClick(pane.goButton(), Qt::LeftButton);
    EXPECT_EQ(pane.goButton()->text(), QStringLiteral("Cancel"));
    QTest::qWait(5);
    QTest::mouseClick(pane.goButton(), Qt::LeftButton);
    ASSERT_TRUE(finished.count() > 0 || finished.wait(30000));

    EXPECT_TRUE(pane.lastRun().cancelled);
    EXPECT_FALSE(pane.lastRun().outtaDebtOnDate.isValid());
    EXPECT_TRUE(pane.totalsLabel()->text().isEmpty());
    EXPECT_EQ(pane.goButton()->text(), QStringLiteral("Go"));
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
    EXPECT_TRUE(pane.lastRun().options.value(ReportOptions::UseCachedReports).toBool());
    EXPECT_EQ(pane.visibleReportRows().size(), rows);
}

TEST_F(ScenarioPane, LeavingDuringARunAsksAndKeepsThePaneOnCancel)
{
    auto document = household(QStringLiteral("Leave.cvl3"), 40);
    ReportViewController pane(*document);
    int asked = 0;
    bool answer = false;
    pane.setTerminateQuestion([&] {
        ++asked;
        return answer;
    });
    QSignalSpy finished(&pane, &ReportViewController::runFinished);
    QTest::mouseClick(pane.goButton(), Qt::LeftButton);
    if (pane.isRunning()) {
        EXPECT_FALSE(pane.deactivateView());
        EXPECT_EQ(asked, 1);
        answer = true;
        EXPECT_TRUE(pane.deactivateView() || !pane.isRunning());
    }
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
    for (const ReportRow *row : debts)
        EXPECT_TRUE(row->entity() == ReportRow::Entity::Debt || row->flag(ReportRow::Flag::OutOfMoney));
    EXPECT_TRUE(document->isDocumentEdited());
    pane.includeButton()->apply(ReportIncludeButton::Choice::IncludeAll);
    EXPECT_EQ(pane.visibleReportRows().size(), all);
}

TEST_F(ScenarioPane, ExportingOrPrintingBeforeARunOnlyExplains)
{
    auto document = household(QStringLiteral("Empty.cvl3"));
    ReportViewController pane(*document);
    pane.exportItems();
    QCoreApplication::processEvents();
    auto *sheet = qobject_cast<QMessageBox *>(SheetQueue::forWindow(document->window())->currentSheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(), QStringLiteral("No report to export"));
    EXPECT_FALSE(pane.exportPanel());
}

namespace {
bool saveAndWait(ReportViewController &pane)
{
    QSignalSpy saved(&pane, &ReportViewController::planSaveFinished);
    pane.startSavingPlan();
    if (!saved.wait(30000))
        return false;
    return saved.first().first().toBool();
}
} // namespace

TEST_F(ScenarioPane, AnEndDatedRunSavesWithoutAPayoffAndWithItsOwnParameters)
{
    auto document = household(QStringLiteral("Ends.cvl3"));
    ReportViewController pane(*document);
    pane.planChooser()->chooseReport(2);
    pane.endDateField()->setText(QStringLiteral("2026-05-01"));
    ASSERT_TRUE(runAndWait(pane));
    EXPECT_EQ(pane.lastRun().endDate, QDate(2026, 5, 1));
    EXPECT_FALSE(pane.lastRun().outtaDebtOnDate.isValid());
    EXPECT_TRUE(pane.saveConfirmationMessage().contains(QStringLiteral("before every debt is paid off")));

    // Another run since then must not lend the saved plan its parameters.
    Report other;
    other.setDocument(document.get());
    other.runReport(9, {}, QDate(2027, 1, 1), nullptr, false);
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

TEST_F(ScenarioPane, TextThatIsNoDateRunsToTheEnginesOwnEnd)
{
    auto document = household(QStringLiteral("Words.cvl3"));
    ReportViewController pane(*document);
    pane.endDateField()->setText(QStringLiteral("when pigs fly"));
    ASSERT_TRUE(runAndWait(pane));
    EXPECT_FALSE(pane.lastRun().endDate.isValid());
    EXPECT_TRUE(pane.lastRun().outtaDebtOnDate.isValid());
}

TEST_F(ScenarioPane, AFailedSaveSaysWhyKeepsTheOldPlanAndWritesNothing)
{
    auto document = household(QStringLiteral("Fails.cvl3"));
    ReportViewController pane(*document);
    ASSERT_TRUE(runAndWait(pane));
    ASSERT_TRUE(saveAndWait(pane));
    const int oldPlan = int(document->futureTransactions().size());
    ASSERT_GT(oldPlan, 0);

    ASSERT_TRUE(runAndWait(pane));
    // An item the run's rows name goes before the rows are saved.
    ObjectContext &context = *document->managedObjectContext();
    context.deleteObject(context.fetch(QStringLiteral("Expense")).first());
    context.processPendingChanges();
    const QByteArray onDisk = bytesOf(path(QStringLiteral("Fails.cvl3")));

    EXPECT_FALSE(saveAndWait(pane));
    auto *sheet = qobject_cast<QMessageBox *>(SheetQueue::forWindow(document->window())->currentSheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(), QStringLiteral("The payment plan could not be saved"));
    EXPECT_FALSE(sheet->informativeText().isEmpty() && sheet->detailedText().isEmpty());
    EXPECT_EQ(int(document->futureTransactions().size()), oldPlan);
    EXPECT_EQ(bytesOf(path(QStringLiteral("Fails.cvl3"))), onDisk);
    EXPECT_FALSE(pane.savingPaymentPlan());
    EXPECT_TRUE(pane.goButton()->isEnabled());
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
    ASSERT_TRUE(document->hasStoredChanges());
    ASSERT_TRUE(runAndWait(pane));
    EXPECT_FALSE(document->hasStoredChanges());
    EXPECT_FALSE(pane.lastRun().options.value(ReportOptions::UseCachedReports).toBool());
}

TEST_F(ScenarioPane, ExportsAndThePrintoutHoldTheShownColumnsOfTheShownRows)
{
    auto document = household(QStringLiteral("Export.cvl3"));
    ReportViewController pane(*document);
    ASSERT_TRUE(runAndWait(pane));
    pane.includeButton()->apply(ReportIncludeButton::Choice::IncludeOnlyDebts);
    const QList<const ReportRow *> shown = pane.visibleReportRows();
    const QList<ReportColumn> columns = pane.reportView()->currentColumns();
    ASSERT_FALSE(columns.isEmpty());

    Error error;
    ASSERT_TRUE(pane.writeExport(path(QStringLiteral("plan.txt")), 0, &error));
    const QStringList lines = QString::fromLatin1(bytesOf(path(QStringLiteral("plan.txt")))).split(u'\n');
    EXPECT_EQ(lines.size(), shown.size() + 2);
    EXPECT_EQ(lines.first().split(u'\t').size(), columns.size());
    EXPECT_EQ(lines.first().split(u'\t').first(), columns.first().title);

    ASSERT_TRUE(pane.writeExport(path(QStringLiteral("plan.ics")), 2, &error));
    const QByteArray calendar = bytesOf(path(QStringLiteral("plan.ics")));
    EXPECT_TRUE(calendar.startsWith("BEGIN:VCALENDAR\r\n"));
    EXPECT_EQ(calendar.count("BEGIN:VEVENT"), shown.size()); // every debt row moves money

    const QString html = pane.printHtml();
    EXPECT_EQ(html.count(QStringLiteral("<tbody><tr class")), shown.size());
}

TEST_F(ScenarioPane, TheExportPanelOffersTheExtensionOfTheChosenFormat)
{
    auto document = household(QStringLiteral("Panel.cvl3"));
    ReportViewController pane(*document);
    ASSERT_TRUE(runAndWait(pane));
    pane.exportItems();
    QFileDialog *panel = pane.exportPanel();
    ASSERT_TRUE(panel);
    auto *encoding = panel->findChild<QComboBox *>(QStringLiteral("exportEncodingButton"));
    ASSERT_TRUE(encoding);
    EXPECT_EQ(encoding->count(), 4);
    EXPECT_EQ(panel->defaultSuffix(), QStringLiteral("txt"));
    encoding->setCurrentIndex(3);
    EXPECT_EQ(panel->defaultSuffix(), QStringLiteral("ics"));
    encoding->setCurrentIndex(1);
    EXPECT_EQ(panel->defaultSuffix(), QStringLiteral("txt"));
    EXPECT_TRUE(
        panel->selectedFiles().value(0).contains(QStringLiteral("Panel - Highest interest payment plan")))
        << panel->selectedFiles().value(0).toStdString();
    panel->reject();
}

namespace {
// A household that was never saved, in its window; the file dialog answers from `answers`.
struct UntitledScenarioPane : ScenarioPane
{
    UntitledScenarioPane()
    {
        CorvalenDocument::setSavePathQuestion([this](QWidget *, const QString &proposed) {
            proposals.append(proposed);
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
    }
    ~UntitledScenarioPane() override { CorvalenDocument::setSavePathQuestion(nullptr); }

    std::shared_ptr<CorvalenDocument> untitledHousehold()
    {
        Error error;
        auto document = CorvalenDocument::newDocument(&error);
        EXPECT_TRUE(document) << error.localizedDescription().toStdString();
        HouseholdDocument::build(*document->managedObjectContext(), Clock::today());
        document->managedObjectContext()->processPendingChanges();
        document->makeWindow();
        return document;
    }

    // Runs the chosen plan and saves it, answering the file dialog with `answer`.
    bool runAndSave(ReportViewController &pane, int plan, const QString &answer)
    {
        pane.planChooser()->chooseReport(plan);
        EXPECT_TRUE(runAndWait(pane));
        answers = {answer};
        return saveAndWait(pane);
    }

    QStringList answers;
    QStringList proposals;
};
} // namespace

TEST_F(UntitledScenarioPane, SavingAPlanAsksWhereToSaveAndWritesTheFile)
{
    auto document = untitledHousehold();
    ReportViewController pane(*document);
    ASSERT_TRUE(runAndSave(pane, 4, path(QStringLiteral("Chosen"))));
    ASSERT_EQ(proposals.size(), 1);
    EXPECT_EQ(document->filePath(), path(QStringLiteral("Chosen.cvl3")));
    EXPECT_FALSE(document->isDocumentEdited());
    const int planned = int(document->futureTransactions().size());
    ASSERT_GT(planned, 0);

    Error error;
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
    EXPECT_FALSE(runAndSave(pane, 4, QString()));
    EXPECT_TRUE(document->filePath().isEmpty());
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_TRUE(document->window()->isWindowModified());
    EXPECT_GT(document->futureTransactions().size(), 0);
    EXPECT_EQ(document->metadataValueForKey(QStringLiteral("paymentPlan")).toInt(), 4);
    EXPECT_FALSE(pane.savingPaymentPlan());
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
    const qsizetype applied =
        objects(*document, QStringLiteral("Transaction")).size() - document->futureTransactions().size();
    EXPECT_FALSE(runAndSave(pane, 16, QString()));
    const int planned = int(document->futureTransactions().size());
    {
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
        EXPECT_GT(document->futureTransactions().size(), 0);
        EXPECT_TRUE(pane.goButton()->isEnabled());
        if (c.folderAtTarget) {
            EXPECT_TRUE(QFileInfo(target).isDir());
            EXPECT_EQ(bytesOf(QDir(target).filePath(QStringLiteral("kept.txt"))), QByteArray("kept"));
        } else {
            EXPECT_FALSE(QFileInfo::exists(target));
        }
    }
}

TEST_F(ScenarioPane, TheDemoHouseholdsRunReadsWholeInTheWindow)
{
    registerPanes();
    Error error;
    {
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
    const QSize before = pane->view()->size();
    ASSERT_TRUE(runAndWait(*pane));
    QTest::qWait(50);
    document->window()->grab().save(QStringLiteral("/tmp/scenario_demo.png"));

    // The run neither widens the window nor cuts a text short, and money lines up on the right.
    EXPECT_EQ(pane->view()->size(), before);
    const ReportView *table = pane->reportView();
    const ReportRowModel *model = table->reportModel();
    ASSERT_GT(model->rowCount(), 0);
    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
    const QFontMetrics metrics(table->font());
    for (const ReportColumn &column : table->currentColumns()) {
        const int c = model->columnOf(column.identifier);
        int widest = 0;
        for (int row = 0; row < model->rowCount(); ++row)
            widest = std::max(widest, metrics.horizontalAdvance(model->index(row, c).data().toString()));
        EXPECT_LT(widest, table->columnWidth(c)) << column.identifier.toStdString();
        if (column.formatter == ReportColumn::Formatter::Currency)
            EXPECT_EQ(model->index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
                      Qt::AlignRight);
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
    for (QAction *action : menu->actions())
        if (action->text() == QStringLiteral("   Interest"))
            action->trigger();
    table->horizontalHeader()->moveSection(table->horizontalHeader()->visualIndex(1), 0);
    const QList<ReportColumn> shown = table->currentColumns();
    ASSERT_EQ(shown.first().identifier, QStringLiteral("event"));
    QStringList expected;
    QStringList titles;
    for (const ReportColumn &column : shown)
        titles << column.title;
    EXPECT_FALSE(titles.contains(QStringLiteral("Interest")));
    expected << titles.join(u'\t');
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
    QTest::keySequence(table, QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), expected.join(u'\n'));
}

TEST_F(ScenarioPane, WhileThePlanSavesThePaneStaysAndItsBarRunsToTheEndAndBack)
{
    auto document = household(QStringLiteral("Saving.cvl3"));
    ReportViewController pane(*document);
    ASSERT_TRUE(runAndWait(pane));
    ASSERT_TRUE(saveAndWait(pane)); // a plan to delete, so the bar counts deletions and rows
    ASSERT_TRUE(runAndWait(pane));
    ASSERT_TRUE(pane.savePlanButton()->isEnabled());

    QList<int> bar;
    QObject::connect(pane.savePlanIndicator(), &QProgressBar::valueChanged,
                     [&](int value) { bar.append(value); });
    QSignalSpy saved(&pane, &ReportViewController::planSaveFinished);
    pane.startSavingPlan();
    EXPECT_TRUE(pane.savingPaymentPlan());
    EXPECT_FALSE(pane.goButton()->isEnabled());
    EXPECT_FALSE(pane.savePlanButton()->isEnabled());
    EXPECT_FALSE(pane.planChooser()->isEnabled());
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
    EXPECT_EQ(*std::max_element(bar.begin(), bar.end()), 100);
    EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end() - 1));
    EXPECT_EQ(bar.last(), 0);
    EXPECT_TRUE(pane.deactivateView());

    // Saved rows are not saved twice: only the next successful run enables saving again.
    EXPECT_FALSE(pane.savePlanButton()->isEnabled());
    EXPECT_TRUE(pane.goButton()->isEnabled());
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
    for (int i = 0; i < 100; ++i) {
        pane.recordPlanChangeProgress(step);
        EXPECT_EQ(pane.savePlanIndicator()->value(), i + 1) << i;
    }
}

TEST_F(ScenarioPane, GoWhoseSaveFailsSaysWhyAndRunsNothing)
{
    auto document = household(QStringLiteral("NoSave.cvl3"));
    ReportViewController pane(*document);
    objects(*document, QStringLiteral("Expense"))
        .first()
        ->setValue(QVariant::fromValue(Decimal(75)), QStringLiteral("amount"));
    document->managedObjectContext()->processPendingChanges();
    const QByteArray onDisk = bytesOf(path(QStringLiteral("NoSave.cvl3")));
    document->managedObjectContext()->store()->setWriteHook([](const QString &) { return false; });

    QSignalSpy finished(&pane, &ReportViewController::runFinished);
    QTest::mouseClick(pane.goButton(), Qt::LeftButton);
    EXPECT_EQ(pane.goButton()->text(), QStringLiteral("Go"));
    EXPECT_FALSE(pane.isRunning());
    EXPECT_FALSE(finished.wait(200));
    EXPECT_TRUE(pane.visibleReportRows().isEmpty());
    auto *sheet = qobject_cast<QMessageBox *>(SheetQueue::forWindow(document->window())->currentSheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(), QStringLiteral("The document could not be saved"));
    EXPECT_EQ(bytesOf(path(QStringLiteral("NoSave.cvl3"))), onDisk);
    EXPECT_TRUE(document->isDocumentEdited());
    document->managedObjectContext()->store()->setWriteHook({});
}
