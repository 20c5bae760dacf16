// The ledger pane's selection, its searches and date filters, and the calendar pop-ups.
#include "panes/ledger/LedgerViewController.h"

#include "document/CorvalenDocument.h"
#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedPaymentSourceObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/MoneyProxy.h"
#include "panes/BudgetTreeController.h"
#include "panes/ledger/LedgerOutlineMemory.h"
#include "panes/ledger/TransactionArrayController.h"
#include "platform/Clock.h"
#include "platform/UndoManager.h"
#include "platform/store/ObjectContext.h"
#include "widgets/FutureTransactionsTableView.h"
#include "widgets/GrayTabViewSquareSearch.h"
#include "widgets/editors/CalendarDateEditor.h"
#include "widgets/editors/PopUpEditor.h"

#include <QLineEdit>
#include <QMainWindow>

// Resolves the selected outline rows to their ledger objects, in the tree's selection order. A row
// is skipped when its node has no proxy or its proxy stands for no object, so the result can be
// shorter than the row selection and callers need no null test.
QList<ManagedCorvalenObject *> LedgerViewController::selectedProxiedObjects() const
{
    QList<ManagedCorvalenObject *> objects;
    for (TreeController::Node node : m_budgetTree->selectedNodes())
        if (MoneyProxy *proxy = BudgetTreeController::proxyOf(node); proxy && proxy->proxiedObject())
            objects.append(proxy->proxiedObject());
    return objects;
}

// Splits the selected objects by their runtime type; an object that is neither a payment source
// nor an envelope is dropped.
LedgerCharts::Selection LedgerViewController::chartSelection() const
{
    LedgerCharts::Selection selection;
    for (ManagedCorvalenObject *object : selectedProxiedObjects()) {
        // Tests for a null string, so an object with an empty but non-null name still goes into
        // the chart.
        if (object->name().isNull())
            continue;
        if (auto *source = dynamic_cast<ManagedPaymentSourceObject *>(object))
            selection.paymentSources.append(source);
        else if (auto *envelope = dynamic_cast<ManagedEnvelopeObject *>(object))
            selection.envelopes.append(envelope);
    }
    return selection;
}

void LedgerViewController::outlineSelectionChanged()
{
    const QList<ManagedCorvalenObject *> selected = selectedProxiedObjects();
    // With several rows selected only the first is remembered; with none, the row remembered
    // earlier stays.
    if (!selected.isEmpty())
        m_memory->rememberSelected(selected.first());
    updateCurrentListScope();
    // Charts (2) and totals (4) make 6, so the funds check (1) is not requested on a selection
    // change.
    if (m_awokenFromNib)
        refreshElements(RefreshCharts | RefreshTotals);
}

// The current list shows the applied transactions of the selected rows under the document's
// filter; with nothing selected, those of every row.
void LedgerViewController::updateCurrentListScope()
{
    // A payment source stands for all its envelopes: one selected envelope plus a source with
    // three gives four entries. An envelope selected along with its own source is listed twice,
    // which does not change the result of an In test.
    QVariantList envelopes;
    for (ManagedCorvalenObject *object : selectedProxiedObjects()) {
        if (auto *envelope = dynamic_cast<ManagedEnvelopeObject *>(object))
            envelopes.append(QVariant::fromValue<ManagedObject *>(envelope));
        else if (auto *source = dynamic_cast<ManagedPaymentSourceObject *>(object))
            for (ManagedEnvelopeObject *own : source->envelopeList())
                envelopes.append(QVariant::fromValue<ManagedObject *>(own));
    }
    Predicate filter = m_document.currentTransactionsPredicate();
    // The scope narrows the document's filter and never replaces it. A transfer matches when
    // either of its sides is in the list, so it shows whether the row it leaves or the row it
    // enters is selected.
    if (!envelopes.isEmpty())
        filter =
            filter &&
            (Predicate::compare(QStringLiteral("envelope"), Predicate::Operator::In, envelopes) ||
             Predicate::compare(QStringLiteral("destinationEnvelope"), Predicate::Operator::In, envelopes));
    m_transactions->setFilterPredicate(filter);
}

// Reduces the plan's selection to its first arranged row rather than to nothing. The early return
// matters because row 0 is read below.
void LedgerViewController::clearPaymentPlanSelection()
{
    if (m_futureTransactions->arrangedObjects().isEmpty())
        return;
    ObjectContext *context = m_document.managedObjectContext();
    UndoManager *undo = context ? context->undoManager() : nullptr;
    // Registration is off while the selection changes, so that nothing done by it lands on the
    // undo stack. Keep the disable and enable calls paired: a return between them would leave undo
    // switched off. Without a context or an undo manager the selection still changes.
    if (undo)
        undo->disableUndoRegistration();
    m_futureTransactions->setSelectedObjects({m_futureTransactions->arrangedObjectAt(0)});
    if (undo)
        undo->enableUndoRegistration();
}

// Routes by the field's direct parent: a child of the tab view searches the plan, any other field
// searches the current transactions. A field wrapped in another widget inside the tab view would
// count as the latter.
void LedgerViewController::searchFromTabView(QLineEdit *field)
{
    if (field && field->parent() == m_ui->tabView)
        searchPaymentPlan(field->text());
    else if (field)
        searchTransactions(field->text());
}

void LedgerViewController::searchPaymentPlan(const QString &text)
{
    // An empty search is passed as an invalid QVariant, not as an empty string. The metadata is
    // written before the document is told to update its plan filter.
    m_document.setMetadataValue(text.isEmpty() ? QVariant() : QVariant(text), PaymentPlanSearchFilterKey);
    m_document.updatePaymentPlanFilter();
}

void LedgerViewController::searchTransactions(const QString &text)
{
    if (text.isEmpty())
        m_document.metadata().removeDateFilterValue(TransactionFilterKey, SearchFilterKey);
    else {
        // The stored dictionary is read, given the new text and written back whole, so the
        // filter's other entries survive a search. Clearing the text likewise removes just the
        // search entry.
        QVariantMap filter = m_document.dateFilterDictionaryForKey(TransactionFilterKey);
        filter.insert(SearchFilterKey, text);
        m_document.metadata().setDateFilterDictionary(filter, TransactionFilterKey);
    }
    m_document.updateTransactionFilter();
}

// The document's filter is updated first, then the selected envelopes and payment sources
// recompute their filtered reconciliation caches.
void LedgerViewController::updateTransactionFilter()
{
    m_document.updateTransactionFilter();
    for (ManagedCorvalenObject *object : selectedProxiedObjects())
        if (auto *envelope = dynamic_cast<ManagedEnvelopeObject *>(object))
            envelope->updateFilteredReconciliationCache();
        else if (auto *source = dynamic_cast<ManagedPaymentSourceObject *>(object))
            source->updateFilteredReconciliationCache();
}

void LedgerViewController::reconcileToToday()
{
    const QList<TreeController::Node> selected = m_budgetTree->selectedNodes();
    // Acts on exactly one selected row; with none or several it does nothing.
    if (selected.size() != 1)
        return;
    if (MoneyProxy *proxy = BudgetTreeController::proxyOf(selected.first()))
        proxy->setReconciliationDate(Clock::today());
}

void LedgerViewController::popUpCalendarEditorForTransaction(QWidget *sender)
{
    if (CalendarDateEditor *calendar = calendarForTransaction(*m_transactions, sender))
        calendar->popUpEditorFor(sender);
}

void LedgerViewController::popUpCalendarEditorForCell(QAbstractItemView *view, const QModelIndex &cell)
{
    // Any view other than the plan's table is taken to show the current transactions.
    TransactionArrayController *list =
        view == m_ui->futureTable ? m_futureTransactions.get() : m_transactions.get();
    // The column is recognised by its key path, not by its position, so reordering the column list
    // does not break this.
    if (!cell.isValid() || list->columns().value(cell.column()).keyPath != u"date")
        return;
    if (CalendarDateEditor *calendar = calendarForTransaction(*list, view))
        calendar->popUpEditorFor(view, cell);
}

// Prepares the calendar without showing it, since one caller pops it up at a widget and the other
// at a cell. Returns null when there is no usable selection, sender or window, and both callers
// then do nothing.
CalendarDateEditor *LedgerViewController::calendarForTransaction(TransactionArrayController &list,
                                                                 QWidget *sender)
{
    const QList<ManagedObject *> selected = list.selectedObjects();
    // value(0) gives null for an empty selection, and the cast passes that null on to the check
    // below.
    auto *transaction = dynamic_cast<ManagedTransactionObject *>(selected.value(0));
    // A planned transaction is selected with its related ones, which move with it.
    const bool one = selected.size() == 1 || (transaction && transaction->future());
    QWidget *window = m_document.window();
    if (!transaction || !one || !sender || !window)
        return nullptr;
    CalendarDateEditor *calendar = PopUpEditor::editor<CalendarDateEditor>(window);
    calendar->popDownEditorFor(sender);
    // Clearing has to come before the new accept callback is set, or it would remove that one too.
    calendar->clearCallbacks();
    calendar->setParentWindow(window);
    // The transaction is captured here, so a later change of selection does not redirect the
    // chosen date to another one.
    calendar->setAcceptCallback([transaction](const QDate &date) { transaction->setDate(date); });
    calendar->setDate(transaction->date());
    return calendar;
}

// Follows the same preparation order as calendarForTransaction, but edits the reconciliation date
// of the single selected outline row.
void LedgerViewController::popUpCalendarEditorForReconciliation(QWidget *sender)
{
    const QList<TreeController::Node> selected = m_budgetTree->selectedNodes();
    MoneyProxy *proxy = selected.size() == 1 ? BudgetTreeController::proxyOf(selected.first()) : nullptr;
    QWidget *window = m_document.window();
    if (!proxy || !sender || !window)
        return;
    CalendarDateEditor *calendar = PopUpEditor::editor<CalendarDateEditor>(window);
    calendar->popDownEditorFor(sender);
    calendar->clearCallbacks();
    calendar->setParentWindow(window);
    calendar->setAcceptCallback([proxy](const QDate &date) { proxy->setReconciliationDate(date); });
    calendar->setDate(proxy->reconciliationDate());
    calendar->popUpEditorFor(sender);
}
