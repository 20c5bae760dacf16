/*
 * Drives adding, selecting, removing and applying transactions in a ledger list. Adding takes its
 * envelope from the outline's selection, and each selection change in the list passes through
 * widenSelection. Applying runs a dry run, may stop to ask about future dates, then applies within
 * one undo group and registers a replay that keeps undo and redo alternating. Pane refreshes are
 * suspended while objects change, so every path that suspends them must lift that again before it
 * leaves. The outline, the other list and the pane are optional, and each is checked before use.
 */
#include "panes/ledger/TransactionArrayController.h"

#include "document/CompoundError.h"
#include "document/PaneHost.h"
#include "document/SheetQueue.h"
#include "finance/LedgerOrder.h"
#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedPaymentSourceObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/MoneyProxy.h"
#include "finance/UndoGroup.h"
#include "foundation/DocumentServices.h"
#include "panes/BudgetTreeController.h"
#include "panes/DeletionConfirmation.h"
#include "panes/ledger/LedgerViewController.h"
#include "panes/ledger/PlannedTransactionApply.h"
#include "platform/Clock.h"
#include "platform/UndoManager.h"
#include "platform/store/ObjectContext.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Resolves an outline node to an envelope: the node's own, or the primary one when the node stands
// for a payment source. Any other node gives null.
ManagedEnvelopeObject *envelopeOfNode(TreeController::Node node)
{
    MoneyProxy *proxy = BudgetTreeController::proxyOf(node);
    if (!proxy)
        return nullptr;
    if (auto *envelope = dynamic_cast<ManagedEnvelopeObject *>(proxy->proxiedObject()))
        return envelope;
    if (auto *source = dynamic_cast<ManagedPaymentSourceObject *>(proxy->proxiedObject()))
        return source->primaryEnvelope();
    return nullptr;
}

QList<ManagedTransactionObject *> transactionsOf(const QList<ManagedObject *> &objects)
{
    QList<ManagedTransactionObject *> transactions;
    for (ManagedObject *object : objects)
        if (auto *transaction = dynamic_cast<ManagedTransactionObject *>(object))
            transactions.append(transaction);
    return transactions;
}

// Every undo and redo of an apply registers its opposite, so the pair can go back and forth.
void registerReplay(UndoManager *undo, const PlannedApplyRecord &record)
{
    if (!undo)
        return;
    undo->registerUndo(
        [undo, record] {
            // The group keeps the replay and the registration of its opposite together as one
            // step. The record is captured by value, so it outlives the call that made it.
            UndoGroup group(undo);
            PlannedTransactionApply::replay(record);
            registerReplay(undo, record.opposite());
        },
        TransactionArrayController::ApplyActionName);
}

} // namespace

TransactionArrayController::TransactionArrayController(ObjectContext *context, PaneHost *document,
                                                       QObject *parent)
    : ArrayController(context, document, parent)
{
    setSortDescriptors(defaultSortDescriptors());
    // Reacts to selection changes from any origin, including those made in code, which is why
    // widenSelection needs its guard against re-entry.
    connect(arrangedSelectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TransactionArrayController::widenSelection);
}

TransactionArrayController::~TransactionArrayController() = default;

const QList<SortDescriptor> &TransactionArrayController::defaultSortDescriptors()
{
    return LedgerOrder::defaultSortDescriptors();
}

// ---- adding ----

ManagedEnvelopeObject *TransactionArrayController::envelopeForNewTransaction() const
{
    if (!m_dnaTree)
        return nullptr;
    const QList<TreeController::Node> selected = m_dnaTree->selectedNodes();
    // A single selected node may give any envelope, primary or not. With several nodes only a
    // primary envelope counts, and the first one found wins: two selected non-primary envelopes
    // give null, while either of them alone would be accepted.
    if (selected.size() == 1)
        return envelopeOfNode(selected.first());
    for (TreeController::Node node : selected) {
        ManagedEnvelopeObject *envelope = envelopeOfNode(node);
        if (envelope && envelope->isPrimary())
            return envelope;
    }
    return nullptr;
}

bool TransactionArrayController::validateAddOfObject(ManagedObject *object) const
{
    ManagedEnvelopeObject *envelope = envelopeForNewTransaction();
    return envelope && envelope->canHaveTransactions() && ArrayController::validateAddOfObject(object);
}

ManagedTransactionObject *TransactionArrayController::addTransaction()
{
    ObjectContext *objects = context();
    if (!objects)
        return nullptr;
    objects->processPendingChanges();
    cancelAllEditors();
    // Refused before anything is inserted, so a refusal leaves nothing behind, not even an undo step.
    if (!validateAddOfObject(nullptr))
        return nullptr;
    // Not null here, because the validation just above resolved the same selection and required an
    // envelope.
    ManagedEnvelopeObject *envelope = envelopeForNewTransaction();
    UndoGroup group(objects->undoManager());
    auto *transaction = dynamic_cast<ManagedTransactionObject *>(
        objects->insertNewObject(ManagedTransactionObject::entityName()));
    if (!transaction)
        return nullptr;
    envelope->addTransactionsObject(transaction);
    transaction->setType(transaction->defaultTransactionType());
    transaction->setLoaded(true);
    // The object is already inserted and filed in its envelope at this point, so a refusal by the
    // list has to delete it again.
    if (!addObject(transaction)) {
        objects->deleteObject(transaction);
        return nullptr;
    }
    if (objects->undoManager())
        objects->undoManager()->setActionName(QStringLiteral("New Transaction"));
    // Closed before the editor opens, so that the name typed afterwards is not part of the group
    // that adds the transaction.
    group.close();
    setSelectedObjects({transaction});
    const int row = arrangedRowOf(transaction);
    if (row >= 0 && associatedTableView()) {
        scrollToRow(row);
        // A missing name column falls back to the first one: a lookup result of -1 becomes 0.
        const int nameColumn = std::max(0, columnForKeyPath(QStringLiteral("name")));
        const QModelIndex name = arrangedModel()->index(row, nameColumn);
        associatedTableView()->setCurrentIndex(name);
        associatedTableView()->edit(name);
    }
    return transaction;
}

// ---- selecting ----

QList<ManagedObject *>
TransactionArrayController::widenedSelection(const QList<ManagedObject *> &objects) const
{
    QList<ManagedObject *> widened;
    QSet<ManagedObject *> seen;
    for (ManagedObject *object : objects) {
        // Skips nulls and objects already pulled in by an earlier one. For a selection of A and B,
        // where planned A is related to B and C, A adds all three and B is then passed over,
        // giving A, B, C.
        if (!object || seen.contains(object))
            continue;
        seen.insert(object);
        widened.append(object);
        auto *transaction = dynamic_cast<ManagedTransactionObject *>(object);
        // Only planned transactions widen; an applied one stays selected on its own.
        if (!transaction || !transaction->future())
            continue;
        // Related transactions without a row in this list are left out, as there is nothing to
        // select for them.
        for (ManagedTransactionObject *related : transaction->relatedTransactions())
            if (!seen.contains(related) && arrangedRowOf(related) >= 0) {
                seen.insert(related);
                widened.append(related);
            }
    }
    return widened;
}

void TransactionArrayController::widenSelection()
{
    if (m_widening)
        return;
    const QList<ManagedObject *> selected = selectedObjects();
    const QList<ManagedObject *> widened = widenedSelection(selected);
    // Comparing sizes is enough, because widening keeps the selected objects and only ever adds to
    // them.
    if (widened.size() == selected.size())
        return;
    // Setting the selection fires selectionChanged, which calls this method again; the flag makes
    // that inner call return at once.
    m_widening = true;
    setSelectedObjects(widened);
    m_widening = false;
}

void TransactionArrayController::scrollToRow(int row)
{
    if (associatedTableView() && row >= 0)
        associatedTableView()->scrollTo(arrangedModel()->index(row, 0));
}

// ---- removing ----

void TransactionArrayController::removeSelectedTransactions()
{
    // The id is stored beside each pointer because the answer comes later, when the object may be
    // gone.
    QList<std::pair<ManagedObject *, ObjectId>> chosen;
    for (ManagedObject *object : selectedObjects())
        chosen.append({object, object->objectId()});
    if (chosen.isEmpty())
        return;
    DeletionConfirmation::ask(document(), this, ConfirmDeletionMessage, [this, chosen](bool deleting) {
        if (deleting) {
            QList<ManagedObject *> objects;
            // The order of the tests matters: a pointer no longer in the list is dropped before
            // anything is called on it. The id comparison then rejects a different object that has
            // come to occupy the same address.
            for (const auto &[object, id] : chosen)
                if (arrangedRowOf(object) >= 0 && !object->isDeleted() && object->objectId() == id)
                    objects.append(object);
            setPaneRefreshSuspended(true);
            localRemoveObjects(objects);
            setPaneRefreshSuspended(false);
        }
        refreshPane();
    });
}

// ---- applying ----

void TransactionArrayController::applySelectedTransactions()
{
    applySelectedTransactions(true, false);
}

// False also covers the case where the question about future dates was put up. The transactions
// may still be applied later, by the second call that the answer makes.
bool TransactionArrayController::applySelectedTransactions(bool prompt, bool mapToToday)
{
    ObjectContext *objects = context();
    if (!objects)
        return false;
    // Read once, so the dry run and the apply agree on the day even if midnight passes between
    // them.
    const QDate today = Clock::today();
    objects->processPendingChanges();
    const PlannedTransactionApply apply(transactionsOf(selectedObjects()));
    setPaneRefreshSuspended(true);
    const PlannedTransactionApply::DryRun checked = apply.dryRun(today);
    if (!checked.applicable) {
        setPaneRefreshSuspended(false);
        if (auto *services = dynamic_cast<DocumentServices *>(document()))
            services->displaySheetWith(
                CannotApplyTitle, CompoundError::compoundMsgForError(checked.error).localizedDescription());
        return false;
    }
    // Nothing is held over while the question is open: the answer starts this method afresh with
    // prompt off, including a new dry run on the selection of that moment.
    if (prompt && checked.someAfterToday) {
        setPaneRefreshSuspended(false);
        askAboutFutureTransactions();
        return false;
    }
    // Leaving before the group opens avoids an empty undo step, and it guarantees that last()
    // below has an element.
    if (apply.transactions().isEmpty()) {
        setPaneRefreshSuspended(false);
        refreshPane();
        return false;
    }
    UndoGroup group(objects->undoManager());
    const PlannedApplyRecord record = apply.apply(checked, mapToToday, today);
    registerReplay(objects->undoManager(), record);
    // Done while the group is still open and the pane still suspended, so the single refresh
    // afterwards sees the settled state.
    objects->processPendingChanges();
    setPaneRefreshSuspended(false);
    refreshPane();
    group.close();
    // Only the applied rows move between the lists; the long ledger around them stays sorted.
    const QList<ManagedObject *> applied(apply.transactions().begin(), apply.transactions().end());
    if (m_other)
        m_other->objectsChanged(applied);
    objectsChanged(applied);
    scrollOtherListTo(apply.transactions().last());
    return true;
}

// Does directly what the registered undo action does, so the opposite is registered here as well
// and the step can itself be reversed.
void TransactionArrayController::undoApplySelectedTransactions(const PlannedApplyRecord &record)
{
    ObjectContext *objects = context();
    UndoManager *undo = objects ? objects->undoManager() : nullptr;
    if (objects)
        objects->processPendingChanges();
    UndoGroup group(undo);
    PlannedTransactionApply::replay(record);
    registerReplay(undo, record.opposite());
}

void TransactionArrayController::askAboutFutureTransactions()
{
    QWidget *window = document() ? document()->window() : nullptr;
    auto *box = new QMessageBox(window);
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(FutureTransactionsTitle);
    box->setText(FutureTransactionsTitle);
    box->setInformativeText(FutureTransactionsMessage);
    QPushButton *keep = box->addButton(KeepDatesTitle, QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton *map = box->addButton(MapToTodayTitle, QMessageBox::ActionRole);
    box->setDefaultButton(keep);
    // Cancelling or dismissing the box matches neither button, so nothing is applied. Both answers
    // pass prompt as false, otherwise the same question would come up again.
    connect(box, &QMessageBox::finished, this, [this, box, keep, map] {
        if (box->clickedButton() == keep)
            applySelectedTransactions(false, false);
        else if (box->clickedButton() == map)
            applySelectedTransactions(false, true);
    });
    if (window)
        SheetQueue::forWindow(window)->present(box);
    else
        box->open();
}

void TransactionArrayController::setPaneRefreshSuspended(bool suspended)
{
    if (m_pane)
        m_pane->setCannotRefreshInterface(suspended);
}

void TransactionArrayController::refreshPane()
{
    if (m_pane)
        m_pane->refreshElements(LedgerViewController::RefreshAll);
}

void TransactionArrayController::scrollOtherListTo(ManagedObject *object)
{
    if (!m_other || !object)
        return;
    // An object the other list does not show has a negative row, which scrollToRow ignores.
    m_other->scrollToRow(m_other->arrangedRowOf(object));
}
