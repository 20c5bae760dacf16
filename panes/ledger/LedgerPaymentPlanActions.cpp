/*
 * Puts a question on a sheet for each way of deleting or refreshing the plan, and runs the
 * matching operation once the sheet is answered. A refresh goes through startRefresh, which saves
 * the document if needed, simulates and writes the plan on a worker, and then finishRefresh, which
 * puts the pane back to normal and saves again. Two flags follow that run: m_refreshing bars a
 * second start until finishRefresh, while m_simulating covers the simulation alone. Deletions hold
 * back the pane's own refreshes while the objects change.
 */
#include "panes/ledger/LedgerPaymentPlanActions.h"

#include "document/CorvalenDocument.h"
#include "document/SheetQueue.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/UndoGroup.h"
#include "finance/plans/CompactRowSeries.h"
#include "finance/plans/PlanSaver.h"
#include "finance/plans/PlanSaverStoredObjects.h"
#include "finance/plans/Report.h"
#include "foundation/ActionObject.h"
#include "panes/PaneWorker.h"
#include "panes/ledger/LedgerViewController.h"
#include "panes/ledger/PlannedTransactionApply.h"
#include "panes/ledger/TransactionArrayController.h"
#include "platform/Error.h"
#include "platform/UndoManager.h"
#include "platform/store/ObjectContext.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

// Neither shows the box nor gives it buttons: the caller adds these, connects finished and then
// calls present. The title is also the main text because macOS shows no window title on a message
// box.
QMessageBox *confirmation(QWidget *window, const QString &title, const QString &message)
{
    auto *box = new QMessageBox(window);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(message);
    return box;
}

// A document without a window still gets its question, as a box of its own. The open call returns
// at once, so the answer has to be taken from finished and not after this call.
void present(QWidget *window, QMessageBox *box)
{
    if (window)
        SheetQueue::forWindow(window)->present(box);
    else
        box->open();
}

} // namespace

LedgerPaymentPlanActions::LedgerPaymentPlanActions(LedgerViewController &pane)
    : m_pane(pane), m_document(pane.corvalenDocument())
{
}

LedgerPaymentPlanActions::~LedgerPaymentPlanActions() = default;

// ---- deleting ----

void LedgerPaymentPlanActions::deleteSelectedPaymentPlan()
{
    // With nothing selected there is nothing to ask about.
    if (m_pane.futureTransactionsController()->selectedObjects().isEmpty())
        return;
    QMessageBox *box = confirmation(m_document.window(), ConfirmDeletionTitle, DeleteSelectedMessage);
    QPushButton *advance = box->addButton(DeleteAndAdvanceTitle, QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton *remove = box->addButton(DeleteTitle, QMessageBox::DestructiveRole);
    box->setDefaultButton(advance);
    // The clicked button is compared by pointer, since the result code says nothing usable about
    // buttons added with their own text. Cancel matches neither pointer, so nothing is deleted.
    connect(box, &QMessageBox::finished, this, [this, box, advance, remove] {
        if (box->clickedButton() == advance)
            deleteSelected(true);
        else if (box->clickedButton() == remove)
            deleteSelected(false);
    });
    present(m_document.window(), box);
}

// Works in three steps: narrow the selection to planned transactions, widen it to the related
// ones, then advance and delete inside one undo group.
void LedgerPaymentPlanActions::deleteSelected(bool advance)
{
    ObjectContext *context = m_document.managedObjectContext();
    QList<ManagedTransactionObject *> selected;
    for (ManagedObject *object : m_pane.futureTransactionsController()->selectedObjects())
        if (auto *transaction = dynamic_cast<ManagedTransactionObject *>(object);
            transaction && transaction->future())
            selected.append(transaction);
    const QList<ManagedTransactionObject *> doomed = PlannedTransactionApply(selected).transactions();
    if (doomed.isEmpty() || !context)
        return;
    // Earlier edits are taken in before the group opens, so that they do not become part of this
    // deletion's undo step.
    context->processPendingChanges();
    // Keeps refreshElements from reading the ledger while only some of the objects are gone.
    m_pane.setCannotRefreshInterface(true);
    {
        UndoGroup group(context->undoManager());
        // All creators advance before the first deletion, because both the creator and the
        // occurrence date are read from the transactions about to go.
        if (advance)
            for (ManagedTransactionObject *transaction : doomed)
                if (ActionObject *creator = transaction->creator()) {
                    // A row without an event date still names its occurrence by its own date.
                    const QDate occurrence =
                        transaction->eventDate().isValid() ? transaction->eventDate() : transaction->date();
                    creator->advancePastDate(occurrence);
                }
        for (ManagedTransactionObject *transaction : doomed)
            context->deleteObject(transaction);
        // The deletions are processed while the group is still open, so they are undone together
        // with the advances.
        context->processPendingChanges();
        if (context->undoManager())
            context->undoManager()->setActionName(QStringLiteral("Delete Planned Transactions"));
    }
    // When the last planned transaction has gone, the plan's metadata entry is emptied too;
    // otherwise the document would still describe a plan with no rows.
    if (m_document.futureTransactions().isEmpty()) {
        m_document.setMetadataValue(QVariant(), PlanSaver::PaymentPlanKey);
        m_document.setPaymentPlanMayBeDirty(false);
    }
    // The hold must end first, as refreshElements returns at once while it is set.
    m_pane.setCannotRefreshInterface(false);
    m_pane.refreshAllElements();
}

void LedgerPaymentPlanActions::deletePaymentPlan()
{
    QMessageBox *box = confirmation(m_document.window(), ConfirmDeletionTitle, DeletePlanMessage);
    QPushButton *remove = box->addButton(DeleteTitle, QMessageBox::DestructiveRole);
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(remove);
    connect(box, &QMessageBox::finished, this, [this, box, remove] {
        if (box->clickedButton() == remove)
            deleteWholePlan();
    });
    present(m_document.window(), box);
}

void LedgerPaymentPlanActions::deleteWholePlan()
{
    m_pane.setCannotRefreshInterface(true);
    m_document.deletePaymentPlan();
    m_pane.setCannotRefreshInterface(false);
}

// ---- refreshing ----

void LedgerPaymentPlanActions::refreshPaymentPlan()
{
    if (m_refreshing)
        return;
    // Checked before asking, so the user is not made to confirm a refresh that cannot run.
    // startRefresh checks again, because it can also be called directly.
    if (!m_document.metadataValueForKey(PlanSaver::PaymentPlanParametersKey).isValid()) {
        m_document.displaySheetWith(CannotRefreshTitle, NotCachedMessage);
        return;
    }
    QMessageBox *box = confirmation(m_document.window(), ConfirmRefreshTitle, ConfirmRefreshMessage);
    box->setIcon(QMessageBox::Question);
    QPushButton *refresh = box->addButton(RefreshTitle, QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(refresh);
    connect(box, &QMessageBox::finished, this, [this, box, refresh] {
        if (box->clickedButton() == refresh)
            startRefresh();
    });
    present(m_document.window(), box);
}

bool LedgerPaymentPlanActions::startRefresh()
{
    if (m_refreshing)
        return false;
    const QVariantMap parameters =
        m_document.metadataValueForKey(PlanSaver::PaymentPlanParametersKey).toMap();
    if (parameters.isEmpty()) {
        m_document.displaySheetWith(CannotRefreshTitle, NotCachedMessage);
        return false;
    }
    // The new plan is written through a copy that saves on its own: unsaved edits of the main
    // context would otherwise reach the file twice, once with the copy and once with the next save.
    if (m_document.hasStoredChanges()) {
        // An untitled document has no file to save to, so the user is asked to save it first.
        if (m_document.filePath().isEmpty()) {
            m_document.displaySheetWith(CannotRefreshTitle, UntitledMessage);
            return false;
        }
        Error error;
        if (!m_document.saveDocument(&error)) {
            m_document.displaySheetWith(CannotRefreshTitle, UnsavedMessage.arg(error.localizedDescription()));
            return false;
        }
    }
    // Both flags are set before the worker starts, so a second call is refused and the pane cannot
    // be left from the first moment of the run.
    m_refreshing = true;
    m_simulating = true;
    // Changes made by the run would otherwise set off refreshes through the document's flags;
    // finishRefresh starts observing again.
    m_pane.stopObserving();
    // An empty range turns the progress bar into a busy indicator, as the length of the run is not
    // known.
    m_pane.runningIndicator()->setRange(0, 0);
    m_pane.runningIndicator()->setVisible(true);

    const int plan = parameters.value(QStringLiteral("sortOrder")).toInt();
    const QVariantMap options = parameters.value(QStringLiteral("reportOptions")).toMap();
    const QDate endDate = parameters.value(QStringLiteral("endDate")).toDate();
    struct Outcome
    {
        bool replaced = false;
        QString failure;
    };
    CorvalenDocument *document = &m_document;
    // Shared, so that the report lives as long as the worker's closure that holds it.
    auto report = std::make_shared<Report>();
    report->setDocument(document);
    PaneWorker worker(m_document);
    worker.start(
        nullptr,
        [this, document, report, plan, options, endDate, parameters] {
            Outcome outcome;
            try {
                const ReportRows rows = report->runReport(plan, options, endDate, nullptr, true);
                // The simulation is over before the writing starts, so from here deactivateView
                // lets the user leave the pane.
                m_simulating = false;
                // A run that ended in error keeps the old plan: the user still has it to work with.
                if (report->reportError().isNull() && !rows.isEmpty()) {
                    CompactRowSeries series(rows);
                    PlanSaver::Run run;
                    run.rows = &series;
                    run.plan = plan;
                    run.parameters = parameters;
                    // Date and interest are recorded as a pair: a valid date without an interest
                    // total leaves both unset in the run.
                    if (report->outtaDebtOnDate().isValid() && report->totalInterestPaid()) {
                        run.outtaDebtOnDate = report->outtaDebtOnDate();
                        run.totalInterestPaid = report->totalInterestPaid();
                    }
                    PlanSaverStoredObjects objects;
                    PlanSaver::createTransactionsForDocument(*document, run, nullptr, objects);
                    outcome.replaced = true;
                } else if (!report->reportError().isNull()) {
                    // A run with neither rows nor an error sets nothing in the outcome, so it ends
                    // with the old plan kept and no sheet.
                    outcome.failure = report->reportError().localizedDescription();
                }
            } catch (...) {
                outcome.failure = PaneWorker::failureText(std::current_exception());
            }
            // Needed for a simulation that threw before reaching the same line above; the pane
            // could otherwise never be left.
            m_simulating = false;
            return outcome;
        },
        [this](Outcome outcome) { finishRefresh(outcome.replaced, outcome.failure); });
    return true;
}

// Takes in the worker's outcome, whether or not a new plan was written, and ends the refresh.
void LedgerPaymentPlanActions::finishRefresh(bool replaced, const QString &failure)
{
    // A range with a length takes the bar out of its busy state.
    m_pane.runningIndicator()->setRange(0, 1);
    m_pane.runningIndicator()->setVisible(false);
    m_pane.runningIndicator()->setValue(0);
    m_refreshing = false;
    m_document.setPaymentPlanMayBeDirty(false);
    m_pane.futureTransactionsController()->rearrangeObjects();
    // The user may have left the pane during the writing; activateView then starts observing on
    // the next visit.
    if (m_pane.isShown())
        m_pane.startObserving();
    if (!failure.isEmpty())
        m_document.displaySheetWith(RefreshFailedTitle, failure);
    // Only a replaced plan is worth saving, and only a document with a file can be saved without
    // asking for a name.
    if (replaced && !m_document.filePath().isEmpty()) {
        Error error;
        if (!m_document.saveDocument(&error))
            m_document.displayError(error, QStringLiteral("The document could not be saved"));
    }
    // The pane is the timer's context, so the call is dropped if the pane is destroyed within the
    // delay.
    QTimer::singleShot(RefreshDelayMs, &m_pane, [pane = &m_pane] { pane->refreshAllElements(); });
    emit refreshFinished(replaced);
}
