/*
 * Runs a payment scenario on a worker, shows its rows in a filtered table, and can store them as
 * the payment plan, export them or print them. runReport() saves the document if needed,
 * startRun() records the inputs in m_run and starts the worker, and finishRun() takes the rows
 * back on the main thread. From then on the display, totals, plan saving and export read m_run, so
 * they describe the run that was made and not the present state of the controls. A run and a plan
 * save exclude each other, and updateControls() has to follow a change of either state.
 */
#include "panes/ReportViewController.h"

#include "document/CorvalenDocument.h"
#include "document/SheetQueue.h"
#include "finance/plans/CompactRowSeries.h"
#include "finance/plans/PlanSaver.h"
#include "finance/plans/PlanSaverStoredObjects.h"
#include "finance/plans/Report.h"
#include "finance/plans/ReportCacheForDocument.h"
#include "finance/plans/ReportOptions.h"
#include "panes/ReportRowFilter.h"
#include "panes/ScenarioExport.h"
#include "panes/StatusField.h"
#include "platform/Clock.h"
#include "platform/CurrencyFormatter.h"
#include "platform/Error.h"
#include "platform/ShortDateFormatter.h"
#include "widgets/ReportColumns.h"
#include "widgets/ReportIncludeButton.h"
#include "widgets/ReportRowModel.h"
#include "widgets/ReportSelectorButton.h"
#include "widgets/ReportView.h"
#include "widgets/StackedBarchartView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// These tags are positions in scenarioExportOptions(): the two calendar entries follow the base
// pane's list, so 2 and 3 hold only while that list has exactly two entries.
constexpr int CalendarTag = 2;
constexpr int CalendarWithAmountsTag = 3;
} // namespace

// One callback serves both to start and to cancel a run: runReport() looks at m_running to tell
// which is meant.
ReportViewController::ReportViewController(CorvalenDocument &document)
    : ViewController(document, QStringLiteral("ReportViewController")), m_document(document),
      m_worker(document), m_runControl(this, RunControl::Bar::Busy, [this] { runReport(); })
{
    buildView();
}

ReportViewController::~ReportViewController() = default;

void ReportViewController::buildView()
{
    // The unique_ptr owns the tree until setView() takes it. Widgets made here without a parent
    // get one when their layout is attached, so the member pointers own nothing.
    auto view = std::make_unique<QWidget>();
    view->resize(900, 520);
    auto *layout = new QVBoxLayout(view.get());

    auto *runRow = new QHBoxLayout;
    m_planChooser = new ReportSelectorButton(m_document);
    m_planChooser->setObjectName(QStringLiteral("planChooser"));
    connect(m_planChooser, &ReportSelectorButton::planChosen, this,
            [this](int plan) { setReportIndex(plan); });
    setReportIndex(m_planChooser->chosenPlan());
    m_endDateField = new QLineEdit;
    m_endDateField->setObjectName(QStringLiteral("endDateField"));
    // Short enough to stay whole beside the spinner of a run in a window of the usual width.
    m_endDateField->setPlaceholderText(QStringLiteral("end date"));
    m_endDateField->setToolTip(
        QStringLiteral("Optional: the day the run stops, in numbers or words (\"next year\")"));
    m_endDateField->setMaximumWidth(140);
    m_payItOff = new QCheckBox(QStringLiteral("Pay off when cash covers it"));
    m_mapToPayday = new QCheckBox(QStringLiteral("Map events to payday"));
    m_runControl.goButton()->setDefault(true);
    m_runControl.indicator()->setMaximumWidth(80);
    m_statusField = new StatusField;
    // A label that the run writes into, not a box to type in.
    QPalette statusLook = m_statusField->palette();
    statusLook.setColor(QPalette::Base, statusLook.color(QPalette::Window));
    m_statusField->setPalette(statusLook);
    // A cancel made before the worker got going would be lost when the run sets itself running;
    // repeating it at each status the run posts makes it stick.
    m_statusField->onStatus = [this] {
        if (m_cancelRequested && m_currentReport)
            m_currentReport->setRunning(false);
    };
    runRow->addWidget(m_planChooser);
    runRow->addWidget(m_endDateField);
    runRow->addWidget(m_payItOff);
    runRow->addWidget(m_mapToPayday);
    runRow->addStretch(1);
    runRow->addWidget(m_statusField);
    runRow->addWidget(m_runControl.indicator());
    runRow->addWidget(m_runControl.goButton());
    layout->addLayout(runRow);

    m_table = new ReportView(m_document);
    m_table->setUpColumns(ReportColumns::load());
    m_table->redisplayColumns();
    layout->addWidget(m_table, 1);
    // These handlers use m_snapshotBar, which is created only after them, so nothing in between
    // may change the current row or reset the model.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showSelectedSnapshot(); });
    // A model reset clears the selection without emitting currentRowChanged, so without this the
    // bar would go on showing a row that is gone.
    connect(m_table->reportModel(), &QAbstractItemModel::modelReset, this,
            [this] { showSelectedSnapshot(); });

    m_snapshotBar = new StackedBarchartView;
    m_snapshotBar->setFixedHeight(24);
    layout->addWidget(m_snapshotBar);

    auto *planRow = new QHBoxLayout;
    m_includeButton = new ReportIncludeButton(m_document);
    connect(m_includeButton, &ReportIncludeButton::choicesChanged, this,
            [this] { displayAppropriateRows(); });
    m_colorCodeButton = new QCheckBox(QStringLiteral("Colour-code debts"));
    // Set before the signal is connected, so loading the stored value does not write it back to
    // the metadata.
    m_colorCodeButton->setChecked(m_document.metadataValueForKey(ReportView::ColorCodedRowsKey).toBool());
    connect(m_colorCodeButton, &QCheckBox::toggled, this, [this](bool on) {
        m_document.setMetadataValue(on ? 1 : 0, ReportView::ColorCodedRowsKey);
        if (!m_running)
            displayAppropriateRows();
    });
    m_totals = new QLabel;
    m_totals->setObjectName(QStringLiteral("totals"));
    m_savePlanButton = new QPushButton(QStringLiteral("Save as Payment Plan…"));
    m_savePlanButton->setObjectName(QStringLiteral("savePlanButton"));
    connect(m_savePlanButton, &QPushButton::clicked, this, [this] { savePaymentPlan(); });
    m_savePlanIndicator = new QProgressBar;
    m_savePlanIndicator->setRange(0, 100);
    m_savePlanIndicator->setValue(0);
    m_savePlanIndicator->setMaximumWidth(120);
    m_savePlanIndicator->setTextVisible(false);
    planRow->addWidget(m_includeButton);
    planRow->addWidget(m_colorCodeButton);
    planRow->addWidget(m_totals, 1);
    planRow->addWidget(m_savePlanIndicator);
    planRow->addWidget(m_savePlanButton);
    layout->addLayout(planRow);

    setView(std::move(view));
    updateControls();
}

QLineEdit *ReportViewController::endDateField() const
{
    return m_endDateField;
}

void ReportViewController::activateView()
{
    m_runControl.indicator()->setVisible(m_running);
    m_table->redisplayColumns();
}

bool ReportViewController::deactivateView()
{
    // A plan save is started without a cancel function, so it cannot be abandoned; the pane has to
    // stay until finishPlanSave().
    if (m_savingPaymentPlan) {
        m_document.displaySheetWith(
            QStringLiteral("Payment plan is saving"),
            QStringLiteral(
                "You must wait for the payment plan to save before switching panes. Please be patient."));
        return false;
    }
    // With no run under way this passes without a question. If the user agrees, the run is only
    // asked to stop, and finishRun() still takes in its result later.
    if (!m_worker.mayLeave(
            m_running && m_currentReport, QStringLiteral("Terminate report?"),
            QStringLiteral("Leaving the reports screen will terminate your currently processing report"),
            [this] { stopRunningReport(); }))
        return false;
    return ViewController::deactivateView();
}

void ReportViewController::stopRunningReport()
{
    if (m_currentReport && m_running) {
        // The flag outlasts this call: onStatus repeats the stop while it is set, and finishRun()
        // receives it to mark the rows as cut short.
        m_cancelRequested = true;
        m_currentReport->setRunning(false);
    }
}

void ReportViewController::setReportIndex(int plan)
{
    m_reportIndex = plan;
}

QDate ReportViewController::endDateFromField() const
{
    // Text that does not read as a date is no end date, never an error.
    return ShortDateFormatter::shared().parse(m_endDateField->text()).value_or(QDate());
}

void ReportViewController::runReport()
{
    if (m_running) {
        // Returns at once: m_running stays true until the worker's result reaches finishRun().
        stopRunningReport();
        return;
    }
    if (m_savingPaymentPlan)
        return;
    // A document with a file is saved first, so the run and its cached result match the file; an
    // untitled one runs as it is and keeps nothing cached.
    switch (m_runControl.begin(m_worker)) {
    case PaneWorker::SaveFirst::Failed:
        setIdle();
        return;
    case PaneWorker::SaveFirst::Saved:
        // The save shows that the document had changed, so a result cached earlier may not match;
        // false asks for a new simulation.
        startRun(false);
        return;
    case PaneWorker::SaveFirst::NotNeeded:
        // NotNeeded covers two cases: an unchanged file, whose cached result may be used, and an
        // untitled document, told apart by its empty path.
        startRun(!m_document.filePath().isEmpty());
        return;
    }
}

// Copies the inputs into m_run on the main thread, then hands the worker its own copies, so later
// edits to the controls cannot alter a run under way.
void ReportViewController::startRun(bool useCache)
{
    m_running = true;
    m_cancelRequested = false;
    m_canSavePaymentPlan = false;
    m_run = RunRecord();
    // With this empty list displayAppropriateRows() clears the previous run from the table.
    m_run.rows = std::make_shared<const ReportRows>();
    m_run.plan = m_reportIndex;
    m_run.endDate = endDateFromField();
    m_run.options = {{ReportOptions::MapEventDateToIncome, m_mapToPayday->isChecked()},
                     {ReportOptions::PayoffOutOfOrder, m_payItOff->isChecked()},
                     {ReportOptions::UseCachedReports, useCache}};
    displayAppropriateRows();
    updateControls();
    m_document.setMetadataValue(m_run.plan, ReportSelectorButton::LastReportedKey);

    auto report = std::make_shared<Report>();
    report->setDocument(&m_document);
    auto cache = std::make_shared<ReportCacheForDocument>(m_document);
    // After a save useCache is false, yet the cache is still attached because the document has a
    // path. The report gets a bare pointer; the shared_ptr captured by the work function keeps the
    // cache alive while the report runs.
    if (useCache || !m_document.filePath().isEmpty())
        report->setCache(cache.get());
    m_currentReport = report;
    const int plan = m_run.plan;
    const QVariantMap options = m_run.options;
    const QDate endDate = m_run.endDate;
    StatusTarget *status = m_statusField;
    struct Outcome
    {
        ReportRows rows;
        QString failure;
    };
    // The cancel function holds the report itself, so the document can stop the run without going
    // through this pane.
    m_worker.start([report] { report->setRunning(false); },
                   [report, cache, plan, options, endDate, status] {
                       Outcome outcome;
                       // An exception that left the thread function would end the program, so it
                       // travels back as text in the Outcome.
                       try {
                           outcome.rows = report->runReport(plan, options, endDate, status, true);
                       } catch (...) {
                           outcome.failure = PaneWorker::failureText(std::current_exception());
                       }
                       return outcome;
                   },
                   [this, report](Outcome outcome) {
                       // m_cancelRequested is read when this runs on the main thread, so a cancel
                       // made at any time before then counts.
                       finishRun(report, std::move(outcome.rows), outcome.failure, m_cancelRequested);
                   });
}

void ReportViewController::finishRun(std::shared_ptr<Report> report, ReportRows rows, const QString &failure,
                                     bool cancelled)
{
    m_run.rows = std::make_shared<const ReportRows>(std::move(rows));
    // A cancel that came after the debts were paid off stopped nothing that matters.
    m_run.cancelled = cancelled && !report->outtaDebtOnDate().isValid();
    m_run.failed = !failure.isEmpty() || !report->reportError().isNull();
    if (!m_run.failed) {
        // A cancelled run with rows may still be saved; saveConfirmationMessage() then warns about
        // what it holds.
        m_canSavePaymentPlan = !m_run.rows->isEmpty();
        const std::optional<Decimal> interest = report->totalInterestPaid();
        // Interest is kept only along with a debt-free date: a run that stopped short has no final
        // total, and combinedDisplayString() then returns nothing.
        if (interest && report->outtaDebtOnDate().isValid()) {
            m_run.totalInterestPaid = interest;
            m_run.outtaDebtOnDate = report->outtaDebtOnDate();
        }
    }
    if (!failure.isEmpty())
        m_document.displaySheetWith(QStringLiteral("The report could not be run"), failure);
    // Must be cleared before setIdle(), whose updateControls() would otherwise leave the inputs
    // disabled.
    m_running = false;
    m_currentReport.reset();
    displayAppropriateRows();
    setIdle();
    if (QMainWindow *window = m_document.window())
        QApplication::alert(window);
    // Emitted last, so listeners find the rows, totals and controls settled.
    emit runFinished();
}

void ReportViewController::setIdle()
{
    m_runControl.setIdle();
    m_totals->setText(combinedDisplayString());
    updateControls();
}

bool ReportViewController::canSavePaymentPlan() const
{
    return m_canSavePaymentPlan && !m_running && !m_savingPaymentPlan;
}

bool ReportViewController::canRunReport() const
{
    // Stays true during a run, because the same button then cancels it.
    return !m_savingPaymentPlan;
}

void ReportViewController::updateControls()
{
    m_runControl.goButton()->setEnabled(canRunReport());
    m_planChooser->setEnabled(!m_running && !m_savingPaymentPlan);
    m_endDateField->setEnabled(!m_running && !m_savingPaymentPlan);
    m_savePlanButton->setEnabled(canSavePaymentPlan());
    // The save bar shows only while a plan is being saved; idle, it would be an empty box.
    m_savePlanIndicator->setVisible(m_savingPaymentPlan);
}

void ReportViewController::displayAppropriateRows()
{
    // The filter is rebuilt from the metadata on each call, so a changed choice takes effect on
    // the rows already held.
    const ReportRowFilter filter(m_document.metadataValueForKey(ReportIncludeButton::IncludedRowsKey).toMap(),
                                 m_document.metadataValueForKey(ReportIncludeButton::RowLevelKey).toMap());
    const std::shared_ptr<const ReportRows> rows =
        m_run.rows ? m_run.rows : std::make_shared<const ReportRows>();
    // The model shares the full list and gets the indexes to show: of five rows with the second
    // and fourth hidden, it receives 0, 2 and 4.
    m_table->reportModel()->setRows(rows, filter.visibleRows(*rows));
    m_table->viewport()->update();
}

QList<const ReportRow *> ReportViewController::visibleReportRows() const
{
    QList<const ReportRow *> rows;
    const ReportRowModel *model = m_table->reportModel();
    for (int i = 0; i < model->rowCount(); ++i)
        rows.append(model->rowAt(i));
    return rows;
}

void ReportViewController::showSelectedSnapshot()
{
    // With no current row the index gives -1, so this relies on rowAt() answering null, which is
    // then passed on to the bar.
    const ReportRow *row = m_table->reportModel()->rowAt(m_table->selectionModel()->currentIndex().row());
    m_snapshotBar->setDebtSnapshot(row ? row->debtSnapshot() : nullptr);
}

QString ReportViewController::combinedDisplayString() const
{
    if (!m_run.totalInterestPaid || !m_run.outtaDebtOnDate.isValid())
        return {};
    // The two-argument arg() fills both places in one pass, so text in the formatted amount is not
    // mistaken for a place marker.
    return QStringLiteral("Total interest paid: %1 | All debts paid off on: %2")
        .arg(CurrencyFormatter::shared().format(*m_run.totalInterestPaid),
             ShortDateFormatter::shared().format(m_run.outtaDebtOnDate));
}

// ---- saving the run as the payment plan ----

QString ReportViewController::saveConfirmationMessage() const
{
    // A run with a debt-free date needs no warning. Otherwise a cancel is named before an end
    // date, since a run that had an end date may have been stopped earlier than that.
    QString message = QStringLiteral("Save this as your new payment plan?");
    if (m_run.outtaDebtOnDate.isValid())
        return message;
    // A plan that stops short must not pass for one that gets the household out of debt.
    if (m_run.cancelled)
        message += QStringLiteral("\n\nThis run was cancelled before every debt was paid off: the plan will "
                                  "hold only the payments simulated until then.");
    else if (m_run.endDate.isValid())
        message +=
            QStringLiteral("\n\nThis run ends on %1, before every debt is paid off: the plan will hold "
                           "only the payments until then.")
                .arg(ShortDateFormatter::shared().format(m_run.endDate));
    else
        message += QStringLiteral("\n\nThis run does not pay every debt off.");
    return message;
}

void ReportViewController::savePaymentPlan()
{
    if (!canSavePaymentPlan())
        return;
    auto *sheet = new QMessageBox(QMessageBox::Question, QStringLiteral("Confirm payment plan"),
                                  saveConfirmationMessage(), QMessageBox::Save | QMessageBox::Cancel);
    sheet->setObjectName(QStringLiteral("confirmPaymentPlan"));
    sheet->setDefaultButton(QMessageBox::Save);
    // Closing the sheet by Cancel or Escape leaves another button as the clicked one, and nothing
    // is saved.
    connect(sheet, &QMessageBox::finished, this, [this, sheet](int) {
        if (sheet->clickedButton() == sheet->button(QMessageBox::Save))
            startSavingPlan();
    });
    SheetQueue::forWindow(m_document.window())->present(sheet);
}

void ReportViewController::startSavingPlan()
{
    // Checked again because the sheet is answered later, when a run or another save may have
    // begun.
    if (!m_run.rows || m_savingPaymentPlan || m_running)
        return;
    m_savingPaymentPlan = true;
    m_canSavePaymentPlan = false;
    m_saveProgress = 0;
    m_savePlanIndicator->setValue(0);
    updateControls();

    PlanSaver::Run run;
    run.plan = m_run.plan;
    // The run's own parameters travel with its rows: the document's last run may be another.
    run.parameters = {{QStringLiteral("sortOrder"), m_run.plan},
                      {QStringLiteral("reportOptions"), m_run.options}};
    if (m_run.endDate.isValid())
        run.parameters.insert(QStringLiteral("endDate"), m_run.endDate);
    if (m_run.outtaDebtOnDate.isValid() && m_run.totalInterestPaid) {
        run.outtaDebtOnDate = m_run.outtaDebtOnDate;
        run.totalInterestPaid = m_run.totalInterestPaid;
    }
    // The worker's own reference keeps these rows alive and unchanged even if m_run is replaced.
    const std::shared_ptr<const ReportRows> rows = m_run.rows;
    m_worker.start(
        nullptr,
        [this, run, rows]() mutable {
            QString failure;
            try {
                // run.rows points at this local, so the series has to outlive the
                // createTransactionsForDocument() call. `run` is the lambda's own copy, and
                // writing to it is why the lambda is mutable.
                CompactRowSeries series(*rows);
                run.rows = &series;
                PlanSaverStoredObjects objects;
                PlanSaver::createTransactionsForDocument(m_document, run, this, objects);
            } catch (...) {
                failure = PaneWorker::failureText(std::current_exception());
            }
            return failure;
        },
        [this](const QString &failure) { finishPlanSave(failure); });
}

void ReportViewController::recordPlanChangeProgress(double fraction)
{
    // `fraction` is a step, not a total. Steps of 0.25 and 0.125 add up to 37.5, and adding 0.5
    // before the cut to int shows 38.
    m_saveProgress += fraction * 100.0;
    m_savePlanIndicator->setValue(int(m_saveProgress + 0.5));
}

void ReportViewController::finishPlanSave(const QString &failure)
{
    m_savingPaymentPlan = false;
    m_saveProgress = 0;
    m_savePlanIndicator->setValue(0);
    // Another save needs a new run, after a failure as well as after a success.
    m_canSavePaymentPlan = false;
    updateControls();
    bool saved = failure.isEmpty();
    if (!saved) {
        // The old plan is still in place, and nothing is written to the file.
        m_document.displaySheetWith(QStringLiteral("The payment plan could not be saved"), failure);
    } else {
        // The new plan counts as an edit until a save reaches a file: a document never saved
        // asks where to go, and cancelling that keeps the plan in the window, marked edited.
        m_document.updateChangeCount();
        // The result replaces the earlier true, so planSaveFinished() reports false when the plan
        // was made but the document's save did not succeed.
        saved = m_document.saveAction();
    }
    if (QMainWindow *window = m_document.window())
        QApplication::alert(window);
    emit planSaveFinished(saved);
}

// ---- exports and printing ----

QStringList ReportViewController::scenarioExportOptions()
{
    return ViewController::exportOptions() +
           QStringList{QStringLiteral("iCal"), QStringLiteral("iCal with dollar amounts")};
}

bool ReportViewController::writeExport(const QString &path, int tag, Error *error) const
{
    // Only rows the filter lets through are exported, in table order.
    const QList<const ReportRow *> rows = visibleReportRows();
    if (tag == CalendarTag || tag == CalendarWithAmountsTag) {
        ScenarioExport::CalendarSettings settings =
            ScenarioExport::calendarSettingsFromDefaults(tag == CalendarWithAmountsTag);
        // Joins the document identifier and the plan number, so exports of one plan share a base
        // while another plan gets a different one.
        settings.uidBase =
            QStringLiteral("%1-%2").arg(m_document.metadata().documentIdentifier()).arg(m_run.plan);
        settings.stamp = Clock::nowUtc();
        return writeText(path, ScenarioExport::iCalendar(rows, settings), Utf8, error);
    }
    // For the text formats the tag, 0 or 1, is handed on as the encoding itself.
    return writeText(path, ScenarioExport::tabText(m_table->currentColumns(), rows), tag, error);
}

void ReportViewController::exportItems()
{
    if (visibleReportRows().isEmpty()) {
        m_document.displaySheetWith(
            QStringLiteral("No report to export"),
            QStringLiteral("You must run a report before you can export the results"));
        return;
    }
    // The first format offered is a text one; changeFileType() follows the choice from there.
    QFileDialog *panel = newExportPanel(QStringLiteral("Text files (*.txt)"), QStringLiteral("txt"));
    auto *encoding = new QComboBox(panel);
    encoding->setObjectName(QStringLiteral("exportEncodingButton"));
    const QStringList options = scenarioExportOptions();
    for (int tag = 0; tag < options.size(); ++tag)
        encoding->addItem(options[tag], tag);
    addExportChoice(panel, QStringLiteral("Format:"), encoding);
    // Connected after the items are added, because the first addItem() changes the current index
    // and would call changeFileType() too early.
    connect(encoding, &QComboBox::currentIndexChanged, this, [this] { changeFileType(); });
    const QString name =
        m_document.displayName().isEmpty() ? QStringLiteral("Untitled") : m_document.displayName();
    // The suggested name uses the plan that was run, which may differ from the one now chosen.
    presentExportPanel(panel, QStringLiteral("%1 - %2").arg(name, Report::nameOfReport(m_run.plan)),
                       [this, encoding](const QString &path) {
                           Error error;
                           if (!writeExport(path, encoding->currentData().toInt(), &error))
                               alertExportFailure(error);
                       });
}

void ReportViewController::changeFileType()
{
    QFileDialog *panel = exportPanel();
    if (!panel)
        return;
    auto *encoding = panel->findChild<QComboBox *>(QStringLiteral("exportEncodingButton"));
    const int tag = encoding ? encoding->currentData().toInt() : 0;
    const bool calendar = tag == CalendarTag || tag == CalendarWithAmountsTag;
    panel->setNameFilter(calendar ? QStringLiteral("Calendar files (*.ics)")
                                  : QStringLiteral("Text files (*.txt)"));
    // Filter and suffix change together, so a name typed without an extension gets the one that
    // fits the format.
    panel->setDefaultSuffix(calendar ? QStringLiteral("ics") : QStringLiteral("txt"));
}

QString ReportViewController::printHtml() const
{
    return ScenarioExport::printHtml(printHeader(), m_table->currentColumns(), visibleReportRows());
}

void ReportViewController::print()
{
    // Tests the visible rows, so a run whose rows are all hidden by the filter counts as nothing
    // to print.
    if (visibleReportRows().isEmpty()) {
        m_document.displaySheetWith(QStringLiteral("No report to print"),
                                    QStringLiteral("You must run a report before you can print the results"));
        return;
    }
    ViewController::print();
}
