/*
 * Turns the choice in the selector into an amortization table: the debt is copied to a snapshot, a
 * worker job computes the rows from it, and the outcome comes back to fill the status line and the
 * table. One job runs at a time. `m_running` spans a request from its acceptance to its end,
 * `m_stopped` says that a newer request is waiting for the current job to end, and `m_latestTag`
 * holds the choice to compute then. A request that ends without a job must clear `m_running`
 * itself, since no outcome will do it.
 */
#include "panes/amortization/AmortizationTableController.h"

#include "document/CorvalenDocument.h"
#include "document/GradientBarView.h"
#include "finance/ManagedDebtObject.h"
#include "finance/plans/Report.h"
#include "panes/PaneWorker.h"
#include "panes/amortization/AmortizationProjection.h"
#include "panes/amortization/AmortizationSchedule.h"
#include "panes/amortization/AmortizationTableModel.h"
#include "platform/UserDefaults.h"
#include "platform/store/ObjectContext.h"
#include "widgets/ColumnFitting.h"
#include "widgets/TableLook.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

// What the main thread and one job share: the run to stop and the stop mark.
struct AmortizationTableController::Job
{
    Report report;
    std::atomic<bool> stop{false};

    // The mark is never cleared, so a stopped job cannot be used again and a new one is made for
    // the next start. Relaxed order is enough because the mark hands no other data to the job.
    void requestStop()
    {
        stop.store(true, std::memory_order_relaxed);
        report.setRunning(false);
    }
};

struct AmortizationTableController::Outcome
{
    // Identifies the job, so that a result can be matched with the current one.
    std::shared_ptr<Job> job;
    QList<AmortizationRow> rows;
    bool failed = false;
};

AmortizationTableController::AmortizationTableController(CorvalenDocument &document, DebtSource selectedDebt,
                                                         QObject *parent)
    : QObject(parent), m_document(document), m_selectedDebt(std::move(selectedDebt))
{
    buildView();
}

AmortizationTableController::~AmortizationTableController()
{
    // Asks the job to stop without waiting for it; the work holds its own share of the job, the
    // model and the snapshot and does not use the controller.
    if (m_job)
        m_job->requestStop();
}

void AmortizationTableController::buildView()
{
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("amortizationTableView"));
    // It shares the height the debt's view leaves; it never makes the pane taller.
    m_view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    auto *layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_selector = new QComboBox(m_view);
    m_selector->setObjectName(QStringLiteral("amortizationTableSelectorButton"));
    m_selector->addItem(QStringLiteral("Amortization with minimum payments"), 0);
    m_selector->addItem(QStringLiteral("Amortization with the saved payment plan"), 1);
    // `activated` is sent for the user's choices and not for setCurrentIndex, so selectTag() does
    // not start another request.
    connect(m_selector, &QComboBox::activated, this,
            [this](int index) { chooseAmortizationTableWithTag(m_selector->itemData(index).toInt()); });
    m_status = new GradientBarView(m_view);
    m_status->setObjectName(QStringLiteral("amortizationTableStatus"));
    m_status->setTitleAlignment(GradientBarView::Right);
    m_status->setTitleSize(float(m_view->font().pointSizeF() - 1));
    m_status->setFixedHeight(22);
    m_model = new AmortizationTableModel(this);
    m_table = new QTableView(m_view);
    m_table->setObjectName(QStringLiteral("amortizationTable"));
    m_table->setModel(m_model);
    TableLook::apply(*m_table);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The last column stretches by itself; a change of any other is the user's.
    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (!m_fittingColumns && column + 1 < m_model->columnCount())
            m_userColumnWidths = true;
    });
    // The status has a line of its own: a payoff day with a large interest total is wider than
    // what the selector leaves beside it.
    auto *row = new QHBoxLayout;
    row->addWidget(m_selector);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addWidget(m_status);
    layout->addWidget(m_table, 1);
}

int AmortizationTableController::selectedTag() const
{
    return m_document.metadataValueForKey(SelectedTableKey).toInt() == 1 ? 1 : 0;
}

const QList<AmortizationRow> &AmortizationTableController::amortizationTable() const
{
    return m_model->rows();
}

void AmortizationTableController::setTable(const QList<AmortizationRow> &rows, bool shown)
{
    // Tells an empty result from no result: a new request clears the table with false, an outcome
    // sets true even with no rows.
    m_hasTable = shown;
    m_model->setRows(rows);
    // The columns follow the figures of each table until the user sets a width of their own.
    if (!m_userColumnWidths && !rows.isEmpty()) {
        // Fitting resizes sections too; without this mark the handler in buildView() would take
        // that for the user's doing and the columns would never be fitted again.
        m_fittingColumns = true;
        ColumnFitting::fit(m_table);
        m_fittingColumns = false;
    }
    emit tableChanged();
}

void AmortizationTableController::setStatus(const QString &title, bool red)
{
    m_status->setTitleColor(red ? QColor(Qt::red) : QColor(Qt::black));
    m_status->setTitle(title);
    emit tableChanged();
}

void AmortizationTableController::selectTag(int tag)
{
    m_selector->setCurrentIndex(m_selector->findData(tag));
}

void AmortizationTableController::endRequest()
{
    m_running = false;
}

void AmortizationTableController::chooseAmortizationTableWithTag(int tag)
{
    tag = tag == 1 ? 1 : 0;
    m_latestTag = tag;
    // A job is still going: it stops, and its end asks again with the latest tag.
    if (m_stopped)
        return;
    if (m_running) {
        // With a job for 0 running, choosing 1 and then 0 again stops it once and leaves 0 as the
        // latest tag, so one new job follows rather than two.
        m_stopped = true;
        if (m_job)
            m_job->requestStop();
        return;
    }
    m_running = true;
    setTable({}, false);
    setStatus(QString(), false);
    // Stored before the debt is checked, so the choice is kept even when there is nothing to
    // compute.
    m_document.setMetadataValue(tag, SelectedTableKey);
    selectTag(tag);

    ManagedDebtObject *debt = m_selectedDebt ? m_selectedDebt() : nullptr;
    if (!debt || debt->isDeleted() || !debt->loaded() || debt->isArchivedObject())
        return endRequest();
    if (tag == AmortizationSnapshot::SavedPlan) {
        if (!m_document.hasPaymentPlan()) {
            m_document.displaySheetWith(NoPlanTitle, NoPlanMessage);
            endRequest();
            m_latestTag = 0;
            m_document.setMetadataValue(0, SelectedTableKey);
            selectTag(0);
            return;
        }
        chooseAmortizationTableWithUserInfo(AmortizationSnapshot::savedPlan(*debt));
        return;
    }
    chooseAmortizationTableWithUserInfo(AmortizationSnapshot::projection(*debt));
}

void AmortizationTableController::chooseAmortizationTableWithUserInfo(AmortizationSnapshot snapshot)
{
    // Applies to both tables; when the setting is off the snapshot is dropped and the table stays
    // empty.
    if (!UserDefaults::standard().boolValue(EnableSetting)) {
        setStatus(AmortizationSchedule::DisabledText, true);
        return endRequest();
    }
    startJob(std::move(snapshot));
}

void AmortizationTableController::startJob(AmortizationSnapshot snapshot)
{
    auto job = std::make_shared<Job>();
    m_job = job;
    ++m_startedJobs;
    std::shared_ptr<const ManagedObjectModel> model = m_document.managedObjectContext()->sharedModel();
    PaneWorker worker(m_document);
    worker.startFor(
        this, [job] { job->requestStop(); },
        [job, model = std::move(model), snapshot = std::move(snapshot)] {
            Outcome outcome;
            outcome.job = job;
            // The work lambda is const, so the captured days are copied; the saved plan's are
            // already complete and go straight to the rows.
            AmortizationSnapshot::Days days = snapshot.days;
            if (snapshot.selection == AmortizationSnapshot::Projection) {
                AmortizationProjection::Result result =
                    AmortizationProjection::run(snapshot, model, job->report, job->stop);
                days = std::move(result.days);
                outcome.failed = result.failed;
            }
            // Also done after a failed run; whatever days it gave are shown under the red status.
            outcome.rows = AmortizationSchedule::rows(snapshot.balance, days);
            return outcome;
        },
        [this](const Outcome &outcome) { takeOutcome(outcome); });
}

void AmortizationTableController::takeOutcome(const Outcome &outcome)
{
    if (outcome.job != m_job)
        return;
    // The job and `m_running` are cleared here, and `m_stopped` below, before the request is
    // repeated; otherwise it would take a job to be still running and return without starting one.
    m_job.reset();
    m_running = false;
    if (m_stopped) {
        // What the stopped job found no longer matters: the latest request is computed now.
        m_stopped = false;
        emit jobEnded();
        chooseAmortizationTableWithTag(m_latestTag);
        return;
    }
    if (outcome.failed)
        setStatus(AmortizationSchedule::CannotBePaidOffText, true);
    else
        setStatus(AmortizationSchedule::statusText(outcome.rows), false);
    // setStatus() has already sent tableChanged while the table was still empty; this sends it
    // again with the rows in place.
    setTable(outcome.rows, true);
    emit jobEnded();
}
