/*
 * Runs the ledger pane, joining the budget outline, the current and planned transaction lists, the
 * charts and the status bars to the document. The constructor makes the controllers, then the
 * widgets, then connects the two; activateView restores the saved state, starts observing and
 * posts the first refresh. Refreshes pass through refreshElements, whose funds check reports back
 * later through postFundsCheckResult and setStatus. Two flags steer this: m_cannotRefreshInterface
 * holds refreshes back while objects are changing, and m_awokenFromNib stays false until a first
 * refresh has gone through, which keeps flag and tab changes from starting one too early.
 */
#include "panes/ledger/LedgerViewController.h"

#include "document/CorvalenDocument.h"
#include "document/GradientBarView.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/MoneyProxy.h"
#include "panes/BudgetTreeController.h"
#include "panes/ListPaneController.h"
#include "panes/ledger/LedgerChartPanel.h"
#include "panes/ledger/LedgerFundsCheck.h"
#include "panes/ledger/LedgerOutlineMemory.h"
#include "panes/ledger/LedgerPaneCommands.h"
#include "panes/ledger/LedgerPaymentPlanActions.h"
#include "panes/ledger/TransactionArrayController.h"
#include "platform/CurrencyFormatter.h"
#include "platform/ShortDateFormatter.h"
#include "platform/UndoManager.h"
#include "platform/store/ObjectContext.h"
#include "widgets/ColoredOutlineView.h"
#include "widgets/FutureTransactionsTableView.h"
#include "widgets/GrayTabViewSquareSearch.h"
#include "widgets/MoneyCellDelegate.h"
#include "widgets/editors/DateRangeEditor.h"
#include "widgets/filters/PaymentPlanFilterButton.h"
#include "widgets/filters/TransactionFilterButton.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Reads a three-way value: 1 gives Yes, -1 gives Mixed, and 0 or a missing value leaves the cell
// blank.
QString yesOrNo(const QVariant &value)
{
    return value.toInt() == 1    ? QStringLiteral("Yes")
           : value.toInt() == -1 ? QStringLiteral("Mixed")
                                 : QString();
}

// A value that holds no valid date gives an empty cell.
QString dateText(const QVariant &value)
{
    return value.toDate().isValid() ? ShortDateFormatter::shared().format(value.toDate()) : QString();
}

ListColumn dateColumn()
{
    return ListColumn(QStringLiteral("date"), QStringLiteral("Date"), dateText);
}

// Both lists share the first six columns, so Amount is at index 5 in each. The planned list then
// adds the balance, the current one the cleared mark and the memo.
QList<ListColumn> transactionColumns(bool planned)
{
    QList<ListColumn> columns{
        dateColumn(),
        ListColumn(QStringLiteral("name"), QStringLiteral("Description"), {}, true),
        ListColumn(QStringLiteral("typeName"), QStringLiteral("Type")),
        ListColumn(QStringLiteral("envelope.name"), QStringLiteral("Envelope")),
        ListColumn(QStringLiteral("destinationEnvelope.name"), QStringLiteral("Destination")),
        ListPaneController::moneyColumn(QStringLiteral("amount"), QStringLiteral("Amount"))};
    if (planned) {
        columns << ListPaneController::moneyColumn(QStringLiteral("balance"), QStringLiteral("Balance after"),
                                                   false);
    } else {
        columns << ListColumn(QStringLiteral("cleared"), QStringLiteral("Cleared"), yesOrNo)
                << ListColumn(QStringLiteral("memo"), QStringLiteral("Memo"), {}, true);
    }
    return columns;
}

// Money columns are recognised by their right alignment, not by key, so another column aligned
// right would be handed to the delegate as money too. Positions are used, so the list given here
// must have the same order as the table's columns.
void setMoneyColumns(MoneyCellDelegate *delegate, const QList<ListColumn> &columns)
{
    QList<int> money;
    for (int column = 0; column < columns.size(); ++column)
        if (columns[column].alignment & Qt::AlignRight)
            money << column;
    delegate->setMoneyColumns(money);
}

} // namespace

// The order matters: the layout takes the chart panel, the outline memory takes the outline and
// splitter from the layout, and the connections use all of them.
LedgerViewController::LedgerViewController(CorvalenDocument &document)
    : ViewController(document, QStringLiteral("LedgerViewController"), QStringLiteral("Transaction")),
      m_document(document)
{
    ObjectContext *context = document.managedObjectContext();
    m_budgetTree = std::make_unique<BudgetTreeController>(context, &document);
    m_transactions = std::make_unique<TransactionArrayController>(context, &document);
    m_futureTransactions = std::make_unique<TransactionArrayController>(context, &document);
    m_charts = std::make_unique<LedgerChartPanel>(document.metadata());
    m_planActions = std::make_unique<LedgerPaymentPlanActions>(*this);
    m_ui = std::make_unique<LedgerPaneLayout>(document, *m_charts, this);
    // The view moves out of m_ui here, leaving that one pointer null. The other widget pointers in
    // m_ui stay usable as long as the view lives.
    setView(std::move(m_ui->view));
    m_memory =
        std::make_unique<LedgerOutlineMemory>(document, *m_budgetTree, *m_ui->outline, *m_ui->splitView);
    setUpControllers();
    connectControls();
    LedgerPaneCommands::attach(*this);
    LedgerSelection::setForDocument(&document, this);
    // Everything is in place, so refreshElements may do its work from now on.
    m_cannotRefreshInterface = false;
}

// Observing ends and the views let go of their controllers before the members are destroyed, so no
// late signal or repaint reaches a controller that has gone.
LedgerViewController::~LedgerViewController()
{
    stopObserving();
    LedgerSelection::setForDocument(&m_document, nullptr);
    m_ui->transactionsTable->setAssociatedArrayController(nullptr);
    m_ui->futureTable->setAssociatedArrayController(nullptr);
    m_ui->outline->setAssociatedTreeController(nullptr);
}

// Gives the controllers their columns, filters and entity, ties them to each other and to their
// views, and then sets up the chart panel's link to the ledger.
void LedgerViewController::setUpControllers()
{
    m_budgetTree->setColumns(
        {ListColumn(QStringLiteral("name"), QStringLiteral("Budget"), {}, true),
         ListPaneController::moneyColumn(QStringLiteral("adjustingBalance"), QStringLiteral("Balance"))});
    m_budgetTree->setViewController(this);
    m_budgetTree->setAssociatedOutlineView(m_ui->outline);
    m_ui->outline->setAssociatedTreeController(m_budgetTree.get());
    m_ui->outline->header()->setStretchLastSection(false);
    // The first column, the budget's name, takes the spare width; the last section must not
    // stretch as well, or the balance would take some of it.
    m_ui->outline->header()->setSectionResizeMode(0, QHeaderView::Stretch);

    // Columns and filters first: the long ledger is then read, watched and sorted once.
    const QList<ListColumn> current = transactionColumns(false);
    m_transactions->setColumns(current);
    m_futureTransactions->setColumns(transactionColumns(true));
    updateCurrentListScope();
    m_futureTransactions->setFilterPredicate(m_document.futureTransactionsPredicate());
    m_transactions->setEntityName(ManagedTransactionObject::entityName());
    m_futureTransactions->setEntityName(ManagedTransactionObject::entityName());
    for (TransactionArrayController *list : {m_transactions.get(), m_futureTransactions.get()}) {
        list->setDnaTreeController(m_budgetTree.get());
        list->setLedgerPane(this);
        list->setViewController(this);
    }
    // Each list knows the other.
    m_transactions->setTransactionArrayController(m_futureTransactions.get());
    m_futureTransactions->setTransactionArrayController(m_transactions.get());
    m_transactions->setAssociatedTableView(m_ui->transactionsTable);
    m_futureTransactions->setAssociatedTableView(m_ui->futureTable);
    // Rows of one height: the header of a long ledger then keeps no size per row.
    for (QTableView *table :
         {static_cast<QTableView *>(m_ui->transactionsTable), static_cast<QTableView *>(m_ui->futureTable)})
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_ui->transactionsTable->setAssociatedArrayController(m_transactions.get());
    m_ui->transactionsTable->setAutosaveName(QStringLiteral("LedgerTransactionsTable"));
    m_ui->futureTable->setAssociatedArrayController(m_futureTransactions.get());
    m_ui->futureTable->setAutosaveName(QStringLiteral("LedgerFutureTransactionsTable"));
    setMoneyColumns(m_ui->transactionsDelegate, current);
    setMoneyColumns(m_ui->futureDelegate, transactionColumns(true));
    // The provider is given the table it is asked for, so one function serves both lists.
    for (ColoredTableView *table : {static_cast<ColoredTableView *>(m_ui->transactionsTable),
                                    static_cast<ColoredTableView *>(m_ui->futureTable)})
        table->setMenuProvider(
            [this](const QPoint &, ColoredTableView *shown) { return transactionMenu(shown); });

    m_charts->setContext(m_document.managedObjectContext());
    // The chart panel asks for the selection when it needs it and keeps no copy that could grow
    // stale.
    m_charts->setSelectionSource([this] { return chartSelection(); });
    // A filter chosen in the charts is stored under the same key as the filter button's, then
    // shown on the button, then applied to the list. Storing comes first, so that the steps after
    // it find the new filter.
    m_charts->setTransactionFilterSink([this](const QVariantMap &filter) {
        m_document.metadata().setDateFilterDictionary(filter, TransactionFilterKey);
        m_ui->transactionFilter->updateStatusViewer();
        updateTransactionFilter();
    });
}

// These connections last as long as the pane; only those made in startObserving come and go with
// its visits. It needs m_memory and m_planActions to exist already.
void LedgerViewController::connectControls()
{
    connect(m_budgetTree->arrangedSelectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LedgerViewController::outlineSelectionChanged);
    // Expanding and collapsing are both remembered, so that activateView can restore the outline
    // as it was left.
    connect(m_ui->outline, &QTreeView::expanded, this,
            [this](const QModelIndex &index) { m_memory->rememberExpanded(index, true); });
    connect(m_ui->outline, &QTreeView::collapsed, this,
            [this](const QModelIndex &index) { m_memory->rememberExpanded(index, false); });
    connect(m_ui->addBudget, &QPushButton::clicked, this, [this] { m_budgetTree->addChild(); });
    connect(m_ui->removeBudget, &QPushButton::clicked, this, [this] { m_budgetTree->removeSelectedNodes(); });
    connect(m_ui->reconcileButton, &QPushButton::clicked, this, &LedgerViewController::reconcileToToday);
    m_ui->transactionFilter->setCallback([this](DateFilterButton &) { updateTransactionFilter(); });
    connect(m_ui->searchField, &QLineEdit::textChanged, this, &LedgerViewController::searchTransactions);
    // The lambda captures the table by value, so each connection keeps its own table after the
    // loop has moved on.
    for (QAbstractItemView *table : {static_cast<QAbstractItemView *>(m_ui->transactionsTable),
                                     static_cast<QAbstractItemView *>(m_ui->futureTable)})
        connect(table, &QAbstractItemView::doubleClicked, this,
                [this, table](const QModelIndex &cell) { popUpCalendarEditorForCell(table, cell); });
    connect(m_ui->addTransaction, &QPushButton::clicked, this, [this] { m_transactions->addTransaction(); });
    connect(m_ui->removeTransaction, &QPushButton::clicked, this,
            [this] { m_transactions->removeSelectedTransactions(); });
    connect(m_ui->applyButton, &QPushButton::clicked, this,
            [this] { m_futureTransactions->applySelectedTransactions(); });
    // The plan's buttons go to m_planActions, which asks for confirmation before it deletes or
    // refreshes.
    connect(m_ui->deleteSelectedPlan, &QPushButton::clicked, m_planActions.get(),
            &LedgerPaymentPlanActions::deleteSelectedPaymentPlan);
    connect(m_ui->deletePlan, &QPushButton::clicked, m_planActions.get(),
            &LedgerPaymentPlanActions::deletePaymentPlan);
    connect(m_ui->refreshPlan, &QPushButton::clicked, m_planActions.get(),
            &LedgerPaymentPlanActions::refreshPaymentPlan);
    connect(m_ui->tabView, &GrayTabView::selectedIndexChanged, this, &LedgerViewController::tabSelected);
    // The document owns both predicates and names the one that changed. The planned list takes its
    // new predicate directly, while the current list goes through updateCurrentListScope.
    connect(&m_document, &CorvalenDocument::predicateChanged, this, [this](const QString &key) {
        if (key == u"currentTransactionsPredicate")
            updateCurrentListScope();
        else if (key == u"futureTransactionsPredicate")
            m_futureTransactions->setFilterPredicate(m_document.futureTransactionsPredicate());
    });
    connect(m_ui->splitView, &QSplitter::splitterMoved, this, [this] { m_memory->dividerMoved(); });
    // Buttons that act on a selection are off while it is empty. Either list's signal updates them
    // all, and the call at the end sets their state before any signal has come.
    const auto updateButtons = [this] {
        m_ui->removeTransaction->setEnabled(!m_transactions->selectedObjects().isEmpty());
        const bool plannedSelected = !m_futureTransactions->selectedObjects().isEmpty();
        m_ui->applyButton->setEnabled(plannedSelected);
        m_ui->deleteSelectedPlan->setEnabled(plannedSelected);
    };
    connect(m_transactions.get(), &ArrayController::arrangedObjectsChanged, this, updateButtons);
    connect(m_futureTransactions.get(), &ArrayController::arrangedObjectsChanged, this, updateButtons);
    updateButtons();
}

// ---- pane life ----

void LedgerViewController::activateView()
{
    ViewController::activateView();
    ObjectContext *context = m_document.managedObjectContext();
    UndoManager *undo = context ? context->undoManager() : nullptr;
    if (undo)
        undo->disableUndoRegistration();
    m_ui->statusView->setTitle(QString());
    m_shown = true;
    startObserving();
    m_budgetTree->rearrangeObjects();
    // The status of an earlier visit no longer counts; postFundsCheckResult sets this again after
    // the coming refresh.
    m_knowsPaymentPlanStatus = false;
    updatePaymentPlanDate();
    m_memory->restoreOutline();
    m_memory->restoreLeftFrame();
    m_futureTransactions->rearrangeObjects();
    m_charts->restoreSelectedChart();
    const QString lastTab = m_document.metadataValueForKey(LastSelectedTabKey).toString();
    // The saved tab is restored only before the first refresh; on later visits the tab view still
    // shows the tab the user left. Selecting it this early does not compute its charts or totals,
    // as tabSelected waits for m_awokenFromNib.
    if (!m_awokenFromNib && !lastTab.isEmpty())
        selectTab(lastTab);
    // Runs once control is back in the event loop, after the activation has finished and undo
    // registration is on again.
    QTimer::singleShot(0, this, [this] {
        clearPaymentPlanSelection();
        refreshAllElements();
    });
    if (undo)
        undo->enableUndoRegistration();
}

// Returns false when the pane has to stay.
bool LedgerViewController::deactivateView()
{
    // An open date editor is cancelled first, even if the pane then turns out to be staying.
    if (auto *editor = PopUpEditor::editor<DateRangeEditor>(m_document.window()))
        editor->cancelValue();
    // Only the simulation holds the user here; while the new plan is being written the pane can be
    // left.
    if (m_planActions->isSimulating()) {
        m_document.displaySheetWith(SavingTitle, SavingMessage);
        return false;
    }
    stopObserving();
    m_shown = false;
    return ViewController::deactivateView();
}

void LedgerViewController::addedNewObjectToController(ArrayController *)
{
    // The outline edits its new budgets itself and the lists their new transactions.
}

// Looks at the current transactions only, and gives null when none is selected; a selected planned
// transaction does not count.
ManagedObject *LedgerViewController::firstSelectedObject() const
{
    const QList<ManagedObject *> selected = m_transactions->selectedObjects();
    return selected.isEmpty() ? nullptr : selected.first();
}

// ---- observing ----

void LedgerViewController::startObserving()
{
    // A second call would connect everything again and make each handler run twice.
    if (m_observing)
        return;
    m_observing = true;
    m_observations << connect(&m_document, &CorvalenDocument::flagChanged, this,
                              &LedgerViewController::documentFlagChanged);
    ObjectContext *context = m_document.managedObjectContext();
    if (UndoManager *undo = context ? context->undoManager() : nullptr) {
        // While an undo or redo is under way the objects are half changed, so refreshes wait for
        // didUndo or didRedo.
        m_observations << connect(undo, &UndoManager::willUndo, this,
                                  [this] { m_cannotRefreshInterface = true; });
        m_observations << connect(undo, &UndoManager::willRedo, this,
                                  [this] { m_cannotRefreshInterface = true; });
        // The hold is lifted before the refresh, which would otherwise return at once. The lists
        // are rearranged in any case, while m_cannotRefreshInterfaceAfterUndo can leave out the
        // longer full refresh.
        m_observations << connect(undo, &UndoManager::didUndo, this, [this] {
            m_cannotRefreshInterface = false;
            rearrangeLists();
            if (!m_cannotRefreshInterfaceAfterUndo)
                refreshAllElements();
        });
        m_observations << connect(undo, &UndoManager::didRedo, this, [this] {
            m_cannotRefreshInterface = false;
            rearrangeLists();
            refreshAllElements();
        });
    }
}

// Disconnects just the connections kept in m_observations. Calling it when nothing is observed
// does no harm: the list is empty.
void LedgerViewController::stopObserving()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_observations))
        disconnect(connection);
    m_observations.clear();
    m_observing = false;
}

// Acts only when a flag goes from false to true. refreshElements lowers both flags when it ends,
// and ignoring that change keeps a refresh from starting the next one.
void LedgerViewController::documentFlagChanged(const QString &key, bool oldValue, bool newValue)
{
    if (!m_awokenFromNib || oldValue == newValue || !newValue)
        return;
    if (key == u"paymentPlanMayBeDirty")
        refreshElements(RefreshAll);
    else if (key == u"chartsMayNeedRefresh")
        refreshElements(RefreshCharts | RefreshTotals);
}

void LedgerViewController::rearrangeLists()
{
    m_transactions->rearrangeObjects();
    m_futureTransactions->rearrangeObjects();
}

// ---- refresh ----

void LedgerViewController::refreshElements(int elements)
{
    if (m_cannotRefreshInterface)
        return;
    if (!m_refreshingEverything) {
        m_refreshingEverything = true;
        m_knowsPaymentPlanStatus = false;
        ObjectContext *context = m_document.managedObjectContext();
        // Pending edits are processed while undo still registers; what the refresh itself changes
        // is then kept off the undo stack.
        context->processPendingChanges();
        UndoManager *undo = context->undoManager();
        if (undo)
            undo->disableUndoRegistration();
        try {
            if (elements & RefreshFundsCheck) {
                const LedgerFundsCheck::Result result =
                    LedgerFundsCheck::run(*context, m_document.futureTransactionsInContext(*context));
                // Posted, so that the status and the planned list change after this refresh has
                // finished. The result is copied into the lambda, as the local one is gone by
                // then.
                QTimer::singleShot(0, this,
                                   [this, short_ = result.someShort] { postFundsCheckResult(short_); });
            }
            if (elements & RefreshCharts)
                m_charts->updateCharts(*context);
            if (elements & RefreshTotals)
                m_charts->refreshHistoricalReportTotals(*context);
        } catch (const std::exception &failure) {
            // A failure skips the remaining elements but not the lines below, which must run to
            // turn undo registration back on and to allow the next refresh.
            m_document.displaySheetWith(QStringLiteral("Cannot refresh the ledger"),
                                        QString::fromUtf8(failure.what()));
        }
        if (undo)
            undo->enableUndoRegistration();
        m_refreshingEverything = false;
        ++m_refreshCount;
        m_lastRefreshedElements = elements;
        // Lowered after the work, so a flag raised by the refresh itself is cleared as well.
        m_document.setPaymentPlanMayBeDirty(false);
        m_document.setChartsMayNeedRefresh(false);
    }
    // From now on document flags and tab changes may start refreshes of their own.
    m_awokenFromNib = true;
}

// The status and the list are brought up to date before the signal, so whoever waits for it finds
// both settled.
void LedgerViewController::postFundsCheckResult(bool someShort)
{
    setStatus(someShort);
    m_futureTransactions->rearrangeObjects();
    m_knowsPaymentPlanStatus = true;
    emit paymentPlanStatusKnown();
}

// ---- status ----

void LedgerViewController::setStatus(bool somePlannedTransactionShort)
{
    updatePaymentPlanDate();
    m_ui->statusView->setTitleAlignment(GradientBarView::Right);
    m_ui->statusView->setTitle2Alignment(GradientBarView::Left);
    // Red is set for the warnings and changed to black only for the normal text.
    m_ui->statusView->setTitleColor(Qt::red);
    if (m_document.applicationUpgradedPaymentPlanWarning()) {
        m_ui->statusView->setTitle(UpgradedWarning);
        m_ui->statusView->setTitle2(QString());
        return;
    }
    // A shortfall counts only if the document has a plan.
    if (somePlannedTransactionShort && m_document.hasPaymentPlan()) {
        m_ui->statusView->setTitle(InvalidPlanWarning);
        m_ui->statusView->setTitle2(QString());
        return;
    }
    const QDate planDate = m_document.metadataValueForKey(QStringLiteral("paymentPlanDate")).toDate();
    if (!planDate.isValid()) {
        m_ui->statusView->setTitle(QString());
        m_ui->statusView->setTitle2(QString());
        return;
    }
    m_ui->statusView->setTitleColor(Qt::black);
    m_ui->statusView->setTitle(QStringLiteral("payment plan last generated on %1 ")
                                   .arg(ShortDateFormatter::shared().format(planDate)));
    const QDate payOff = m_document.metadataValueForKey(QStringLiteral("paymentPlanPayOffDate")).toDate();
    const QVariant interest = m_document.metadataValueForKey(QStringLiteral("paymentPlanTotalInterestPaid"));
    // Without a pay-off date the second title is empty, even if an interest total is stored. With
    // a date but no stored interest, a default amount is shown.
    m_ui->statusView->setTitle2(
        payOff.isValid() ? QStringLiteral("Debts paid off on %1, %2 interest")
                               .arg(ShortDateFormatter::shared().format(payOff),
                                    CurrencyFormatter::shared().format(
                                        interest.isValid() ? interest.value<Decimal>() : Decimal()))
                         : QString());
}

// Independent of the warnings in setStatus, so the plan's own bar still shows the date while the
// status bar shows a warning.
void LedgerViewController::updatePaymentPlanDate()
{
    const QDate planDate = m_document.metadataValueForKey(QStringLiteral("paymentPlanDate")).toDate();
    m_ui->paymentPlanDateView->setTitle(planDate.isValid()
                                            ? QStringLiteral("payment plan last generated on %1")
                                                  .arg(ShortDateFormatter::shared().format(planDate))
                                            : QString());
}

// ---- tabs ----

QString LedgerViewController::selectedTabIdentifier() const
{
    return m_ui->tabIdentifiers.value(m_ui->tabView->selectedIndex());
}

// An identifier that matches no tab, perhaps one read from the document's metadata, leaves the
// selection as it is.
void LedgerViewController::selectTab(const QString &identifier)
{
    const int index = int(m_ui->tabIdentifiers.indexOf(identifier));
    if (index >= 0)
        m_ui->tabView->selectTabViewItemAtIndex(index);
}

// Charts and totals are brought up to date when their tab is opened. The choice is stored whether
// or not a refresh has happened yet, for activateView to read.
void LedgerViewController::tabSelected(int index)
{
    const QString identifier = m_ui->tabIdentifiers.value(index);
    if (m_awokenFromNib) {
        if (identifier == ChartsTab)
            m_charts->updateCharts(*m_document.managedObjectContext());
        else if (identifier == ReportsTab)
            m_charts->refreshHistoricalReportTotals(*m_document.managedObjectContext());
    }
    m_document.setMetadataValue(identifier, LastSelectedTabKey);
}

// ---- the ledger's own commands ----

void LedgerViewController::setDropController(std::unique_ptr<QObject> controller)
{
    m_dropController = std::move(controller);
}

// An exporter that has been set takes the place of the general export.
void LedgerViewController::exportItems()
{
    if (m_exporter)
        m_exporter();
    else
        ViewController::exportItems();
}

// Builds a new menu for each request, so the enabled states match the selection at that moment.
// The table is its parent and destroys it at the latest when it goes itself.
QMenu *LedgerViewController::transactionMenu(ColoredTableView *table)
{
    auto *menu = new QMenu(table);
    if (table == m_ui->futureTable) {
        menu->addAction(QStringLiteral("Apply"), this,
                        [this] { m_futureTransactions->applySelectedTransactions(); })
            ->setEnabled(!m_futureTransactions->selectedObjects().isEmpty());
        // Deleting planned transactions asks first on a sheet; in the current list the controller
        // is called directly.
        menu->addAction(QStringLiteral("Delete"), m_planActions.get(),
                        &LedgerPaymentPlanActions::deleteSelectedPaymentPlan)
            ->setEnabled(!m_futureTransactions->selectedObjects().isEmpty());
    } else {
        menu->addAction(QStringLiteral("Delete"), this,
                        [this] { m_transactions->removeSelectedTransactions(); })
            ->setEnabled(!m_transactions->selectedObjects().isEmpty());
    }
    menu->addSeparator();
    // This action is shared by both menus and does not belong to them, so it outlives each menu.
    menu->addAction(m_ui->qifExportAction);
    // A planned transaction comes from the plan already: only the current list offers it.
    if (table == m_ui->transactionsTable)
        menu->addAction(m_ui->createRecurringEventAction);
    return menu;
}
