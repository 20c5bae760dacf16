#include "panes/ledger/LedgerViewController.h"

#include "document/CorvalenDocument.h"
#include "document/GradientBarView.h"
#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedPaymentSourceObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/MoneyProxy.h"
#include "panes/BudgetTreeController.h"
#include "panes/ListPaneController.h"
#include "panes/ledger/LedgerChartPanel.h"
#include "panes/ledger/LedgerFundsCheck.h"
#include "panes/ledger/LedgerPaymentPlanActions.h"
#include "panes/ledger/TransactionArrayController.h"
#include "platform/Clock.h"
#include "platform/CurrencyFormatter.h"
#include "platform/ShortDateFormatter.h"
#include "platform/UndoManager.h"
#include "platform/store/ObjectContext.h"
#include "widgets/ColoredOutlineView.h"
#include "widgets/FutureTransactionsTableView.h"
#include "widgets/GrayTabViewSquareSearch.h"
#include "widgets/MoneyCellDelegate.h"
#include "widgets/editors/CalendarDateEditor.h"
#include "widgets/editors/DateRangeEditor.h"
#include "widgets/editors/PopUpEditor.h"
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
#include <QRegularExpression>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString yesOrNo(const QVariant &value)
{
    return value.toInt() == 1    ? QStringLiteral("Yes")
           : value.toInt() == -1 ? QStringLiteral("Mixed")
                                 : QString();
}

QString dateText(const QVariant &value)
{
    return value.toDate().isValid() ? ShortDateFormatter::shared().format(value.toDate()) : QString();
}

ListColumn dateColumn()
{
    return ListColumn(QStringLiteral("date"), QStringLiteral("Date"), dateText);
}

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

// "{{x, y}, {w, h}}", the left side's frame as the metadata keeps it.
QString frameText(int width, int height)
{
    return QStringLiteral("{{0, 0}, {%1, %2}}").arg(width).arg(height);
}

int widthOfFrameText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\{\\{\\s*-?[\\d.]+\\s*,\\s*-?[\\d.]+\\s*\\}\\s*,\\s*\\{\\s*([\\d.]+)\\s*,\\s*[\\d.]+\\s*\\}\\}$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    return match.hasMatch() ? int(match.captured(1).toDouble()) : 0;
}

void setMoneyColumns(MoneyCellDelegate *delegate, const QList<ListColumn> &columns)
{
    QList<int> money;
    for (int column = 0; column < columns.size(); ++column)
        if (columns[column].alignment & Qt::AlignRight)
            money << column;
    delegate->setMoneyColumns(money);
}

} // namespace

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
    buildView();
    setUpControllers();
    connectControls();
    LedgerSelection::setForDocument(&document, this);
    m_cannotRefreshInterface = false;
}

LedgerViewController::~LedgerViewController()
{
    stopObserving();
    LedgerSelection::setForDocument(&m_document, nullptr);
    m_transactionsTable->setAssociatedArrayController(nullptr);
    m_futureTable->setAssociatedArrayController(nullptr);
    m_outline->setAssociatedTreeController(nullptr);
}

// ---- building ----

void LedgerViewController::buildView()
{
    auto view = std::make_unique<QWidget>();
    view->setObjectName(QStringLiteral("LedgerViewController"));
    view->resize(1080, 680);
    auto *layout = new QVBoxLayout(view.get());
    m_statusView = new GradientBarView(view.get());
    m_statusView->setObjectName(QStringLiteral("statusView"));
    m_statusView->setTitleAlignment(GradientBarView::Centred);
    m_statusView->setTitleColor(Qt::red);
    m_statusView->setFixedHeight(22);
    layout->addWidget(m_statusView);

    m_splitView = new QSplitter(Qt::Horizontal, view.get());
    m_splitView->setObjectName(QStringLiteral("topSplitView"));
    m_splitView->setChildrenCollapsible(false);
    m_splitView->addWidget(buildOutlineSide());
    m_splitView->addWidget(buildTransactionsSide());
    // Only the right side grows and shrinks with the window; the outline keeps its width.
    m_splitView->setStretchFactor(0, 0);
    m_splitView->setStretchFactor(1, 1);
    layout->addWidget(m_splitView, 1);

    m_paymentPlanDateView = new GradientBarView(view.get());
    m_paymentPlanDateView->setObjectName(QStringLiteral("paymentPlanDateView"));
    m_paymentPlanDateView->setTitleAlignment(GradientBarView::Right);
    m_paymentPlanDateView->setFixedHeight(20);
    layout->addWidget(m_paymentPlanDateView);
    setView(std::move(view));
}

QWidget *LedgerViewController::buildOutlineSide()
{
    auto *side = new QWidget;
    auto *layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    m_outline = new ColoredOutlineView(side);
    m_outline->setObjectName(QStringLiteral("budgetsOutlineView"));
    m_outline->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_outline->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    layout->addWidget(m_outline, 1);
    auto *buttons = new QHBoxLayout;
    m_addBudget = new QPushButton(QStringLiteral("+"), side);
    m_addBudget->setObjectName(QStringLiteral("addBudgetButton"));
    m_addBudget->setToolTip(QStringLiteral("Add a budget to the selected account"));
    m_removeBudget = new QPushButton(QStringLiteral("-"), side);
    m_removeBudget->setObjectName(QStringLiteral("removeBudgetButton"));
    m_reconcileButton = new QPushButton(QStringLiteral("Reconciled today"), side);
    m_reconcileButton->setObjectName(QStringLiteral("reconcileButton"));
    for (QPushButton *button : {m_addBudget, m_removeBudget})
        button->setFixedWidth(32);
    buttons->addWidget(m_addBudget);
    buttons->addWidget(m_removeBudget);
    buttons->addStretch(1);
    buttons->addWidget(m_reconcileButton);
    layout->addLayout(buttons);
    side->setMinimumWidth(160);
    side->resize(300, side->height());
    return side;
}

QWidget *LedgerViewController::buildTransactionsSide()
{
    auto *side = new QWidget;
    auto *layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *controls = new QHBoxLayout;
    m_transactionFilter = new TransactionFilterButton(side);
    m_transactionFilter->setObjectName(QStringLiteral("transactionFilterButton"));
    m_transactionFilter->setText(QStringLiteral("Cleared"));
    m_transactionFilter->setMetadata(&m_document.metadata());
    auto *filterStatus = new QLabel(side);
    filterStatus->setObjectName(QStringLiteral("transactionFilterStatus"));
    m_transactionFilter->setStatusViewer(filterStatus);
    m_transactionFilter->setDateFilterKey(TransactionFilterKey);
    m_searchField = new QLineEdit(side);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(QStringLiteral("Search transactions"));
    m_searchField->setClearButtonEnabled(true);
    controls->addWidget(m_transactionFilter);
    controls->addWidget(filterStatus, 1);
    controls->addWidget(m_searchField, 1);
    layout->addLayout(controls);

    auto *body = new QSplitter(Qt::Vertical, side);
    body->setObjectName(QStringLiteral("transactionsSplitView"));
    auto *current = new QWidget(body);
    auto *currentLayout = new QVBoxLayout(current);
    currentLayout->setContentsMargins(0, 0, 0, 0);
    auto *tableRow = new QHBoxLayout;
    m_transactionsTable = new ColoredTableView(current);
    m_transactionsTable->setObjectName(QStringLiteral("transactionsTable"));
    m_transactionsDelegate = new MoneyCellDelegate(m_transactionsTable);
    m_transactionsTable->setItemDelegate(m_transactionsDelegate);
    m_transactionsTable->setEditTriggers(QAbstractItemView::DoubleClicked |
                                         QAbstractItemView::EditKeyPressed);
    m_transactionsTable->horizontalHeader()->setStretchLastSection(true);
    tableRow->addWidget(m_transactionsTable, 1);
    m_receiptWellSlot = new QWidget(current);
    m_receiptWellSlot->setObjectName(QStringLiteral("receiptWellSlot"));
    auto *wellLayout = new QVBoxLayout(m_receiptWellSlot);
    wellLayout->setContentsMargins(0, 0, 0, 0);
    tableRow->addWidget(m_receiptWellSlot);
    currentLayout->addLayout(tableRow, 1);
    auto *buttons = new QHBoxLayout;
    m_addTransaction = new QPushButton(QStringLiteral("+"), current);
    m_addTransaction->setObjectName(QStringLiteral("addTransactionButton"));
    m_addTransaction->setToolTip(QStringLiteral("Add a transaction to the selected account or budget"));
    m_removeTransaction = new QPushButton(QStringLiteral("-"), current);
    m_removeTransaction->setObjectName(QStringLiteral("removeTransactionButton"));
    for (QPushButton *button : {m_addTransaction, m_removeTransaction}) {
        button->setFixedWidth(32);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    currentLayout->addLayout(buttons);
    body->addWidget(current);

    m_tabView = new GrayTabViewSquareSearch(body);
    m_tabView->setObjectName(QStringLiteral("ledgerTabView"));
    m_tabView->addTab(buildPlanPage(), QStringLiteral("Payment Plan"));
    m_tabView->addTab(m_charts->chartsPage(), QStringLiteral("Charts"));
    m_tabView->addTab(m_charts->totalsPage(), QStringLiteral("Spending"));
    m_tabIdentifiers = {PlanTab, ChartsTab, ReportsTab};
    m_tabView->setSearchDelegate(this);
    m_tabView->setMinimumHeight(240);
    body->addWidget(m_tabView);
    body->setStretchFactor(0, 3);
    body->setStretchFactor(1, 2);
    layout->addWidget(body, 1);

    m_qifExportAction = new QAction(QStringLiteral("Export QIF..."), this);
    m_qifExportAction->setObjectName(QStringLiteral("qifExportAction"));
    m_qifExportAction->setEnabled(false);
    m_createRecurringEventAction = new QAction(QStringLiteral("Create recurring event"), this);
    m_createRecurringEventAction->setObjectName(QStringLiteral("createRecurringEventAction"));
    m_createRecurringEventAction->setEnabled(false);
    return side;
}

QWidget *LedgerViewController::buildPlanPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("planPage"));
    auto *layout = new QVBoxLayout(page);
    auto *controls = new QHBoxLayout;
    m_planFilter = new PaymentPlanFilterButton(QStringLiteral("Show"), page);
    m_planFilter->setObjectName(QStringLiteral("paymentPlanFilterButton"));
    m_planFilter->setDocument(&m_document);
    m_applyButton = new QPushButton(QStringLiteral("Apply"), page);
    m_applyButton->setObjectName(QStringLiteral("applyButton"));
    m_deleteSelectedPlan = new QPushButton(QStringLiteral("Delete selected"), page);
    m_deleteSelectedPlan->setObjectName(QStringLiteral("deleteSelectedPaymentPlanButton"));
    m_deletePlan = new QPushButton(QStringLiteral("Delete plan"), page);
    m_deletePlan->setObjectName(QStringLiteral("deletePaymentPlanButton"));
    m_refreshPlan = new QPushButton(QStringLiteral("Refresh plan"), page);
    m_refreshPlan->setObjectName(QStringLiteral("refreshPaymentPlanButton"));
    m_runningIndicator = new QProgressBar(page);
    m_runningIndicator->setObjectName(QStringLiteral("runningIndicator"));
    m_runningIndicator->setRange(0, 1);
    m_runningIndicator->setValue(0);
    m_runningIndicator->setTextVisible(false);
    m_runningIndicator->setMaximumWidth(120);
    controls->addWidget(m_planFilter);
    controls->addWidget(m_applyButton);
    controls->addStretch(1);
    controls->addWidget(m_runningIndicator);
    controls->addWidget(m_deleteSelectedPlan);
    controls->addWidget(m_deletePlan);
    controls->addWidget(m_refreshPlan);
    layout->addLayout(controls);
    m_futureTable = new FutureTransactionsTableView(page);
    m_futureTable->setObjectName(QStringLiteral("futureTransactionsTable"));
    m_futureDelegate = new MoneyCellDelegate(m_futureTable);
    m_futureTable->setItemDelegate(m_futureDelegate);
    m_futureTable->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_futureTable, 1);
    return page;
}

void LedgerViewController::setUpControllers()
{
    m_budgetTree->setColumns(
        {ListColumn(QStringLiteral("name"), QStringLiteral("Budget"), {}, true),
         ListPaneController::moneyColumn(QStringLiteral("adjustingBalance"), QStringLiteral("Balance"))});
    m_budgetTree->setViewController(this);
    m_budgetTree->setAssociatedOutlineView(m_outline);
    m_outline->setAssociatedTreeController(m_budgetTree.get());
    m_outline->header()->setStretchLastSection(false);
    m_outline->header()->setSectionResizeMode(0, QHeaderView::Stretch);

    const QList<ListColumn> current = transactionColumns(false);
    m_transactions->setColumns(current);
    m_transactions->setEntityName(ManagedTransactionObject::entityName());
    m_transactions->setArchivedItems(ArrayController::ArchivedItems::Shown);
    m_futureTransactions->setColumns(transactionColumns(true));
    m_futureTransactions->setEntityName(ManagedTransactionObject::entityName());
    for (TransactionArrayController *list : {m_transactions.get(), m_futureTransactions.get()}) {
        list->setDnaTreeController(m_budgetTree.get());
        list->setLedgerPane(this);
        list->setViewController(this);
    }
    m_transactions->setTransactionArrayController(m_futureTransactions.get());
    m_futureTransactions->setTransactionArrayController(m_transactions.get());
    m_transactions->setAssociatedTableView(m_transactionsTable);
    m_futureTransactions->setAssociatedTableView(m_futureTable);
    updateCurrentListScope();
    m_futureTransactions->setFilterPredicate(m_document.futureTransactionsPredicate());
    m_transactionsTable->setAssociatedArrayController(m_transactions.get());
    m_transactionsTable->setAutosaveName(QStringLiteral("LedgerTransactionsTable"));
    m_futureTable->setAssociatedArrayController(m_futureTransactions.get());
    m_futureTable->setAutosaveName(QStringLiteral("LedgerFutureTransactionsTable"));
    setMoneyColumns(m_transactionsDelegate, current);
    setMoneyColumns(m_futureDelegate, transactionColumns(true));
    for (ColoredTableView *table : {static_cast<ColoredTableView *>(m_transactionsTable),
                                    static_cast<ColoredTableView *>(m_futureTable)})
        table->setMenuProvider(
            [this](const QPoint &, ColoredTableView *shown) { return transactionMenu(shown); });

    m_charts->setContext(m_document.managedObjectContext());
    m_charts->setSelectionSource([this] { return chartSelection(); });
    m_charts->setTransactionFilterSink([this](const QVariantMap &filter) {
        m_document.metadata().setDateFilterDictionary(filter, TransactionFilterKey);
        m_transactionFilter->updateStatusViewer();
        updateTransactionFilter();
    });
}

void LedgerViewController::connectControls()
{
    connect(m_budgetTree->arrangedSelectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LedgerViewController::outlineSelectionChanged);
    connect(m_outline, &QTreeView::expanded, this,
            [this](const QModelIndex &index) { rememberExpanded(index, true); });
    connect(m_outline, &QTreeView::collapsed, this,
            [this](const QModelIndex &index) { rememberExpanded(index, false); });
    connect(m_addBudget, &QPushButton::clicked, this, [this] { m_budgetTree->addChild(); });
    connect(m_removeBudget, &QPushButton::clicked, this, [this] { m_budgetTree->removeSelectedNodes(); });
    connect(m_reconcileButton, &QPushButton::clicked, this, &LedgerViewController::reconcileToToday);
    m_transactionFilter->setCallback([this](DateFilterButton &) { updateTransactionFilter(); });
    connect(m_searchField, &QLineEdit::textChanged, this, &LedgerViewController::searchTransactions);
    connect(m_addTransaction, &QPushButton::clicked, this, [this] { m_transactions->addTransaction(); });
    connect(m_removeTransaction, &QPushButton::clicked, this,
            [this] { m_transactions->removeSelectedTransactions(); });
    connect(m_applyButton, &QPushButton::clicked, this,
            [this] { m_futureTransactions->applySelectedTransactions(); });
    connect(m_deleteSelectedPlan, &QPushButton::clicked, m_planActions.get(),
            &LedgerPaymentPlanActions::deleteSelectedPaymentPlan);
    connect(m_deletePlan, &QPushButton::clicked, m_planActions.get(),
            &LedgerPaymentPlanActions::deletePaymentPlan);
    connect(m_refreshPlan, &QPushButton::clicked, m_planActions.get(),
            &LedgerPaymentPlanActions::refreshPaymentPlan);
    connect(m_tabView, &GrayTabView::selectedIndexChanged, this, &LedgerViewController::tabSelected);
    connect(&m_document, &CorvalenDocument::predicateChanged, this, [this](const QString &key) {
        if (key == u"currentTransactionsPredicate")
            updateCurrentListScope();
        else if (key == u"futureTransactionsPredicate")
            m_futureTransactions->setFilterPredicate(m_document.futureTransactionsPredicate());
    });
    connect(m_splitView, &QSplitter::splitterMoved, this, [this] {
        m_leftWidth = m_splitView->sizes().value(0);
        saveLeftFrame();
    });
    const auto updateButtons = [this] {
        m_removeTransaction->setEnabled(!m_transactions->selectedObjects().isEmpty());
        const bool plannedSelected = !m_futureTransactions->selectedObjects().isEmpty();
        m_applyButton->setEnabled(plannedSelected);
        m_deleteSelectedPlan->setEnabled(plannedSelected);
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
    m_statusView->setTitle(QString());
    m_shown = true;
    startObserving();
    m_budgetTree->rearrangeObjects();
    m_knowsPaymentPlanStatus = false;
    updatePaymentPlanDate();
    restoreOutlineState();
    restoreLeftFrame();
    m_futureTransactions->rearrangeObjects();
    m_charts->restoreSelectedChart();
    const QString lastTab = m_document.metadataValueForKey(LastSelectedTabKey).toString();
    if (!m_awokenFromNib && !lastTab.isEmpty())
        selectTab(lastTab);
    QTimer::singleShot(0, this, [this] {
        clearPaymentPlanSelection();
        refreshAllElements();
    });
    if (undo)
        undo->enableUndoRegistration();
}

bool LedgerViewController::deactivateView()
{
    if (auto *editor = PopUpEditor::editor<DateRangeEditor>(m_document.window()))
        editor->cancelValue();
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

ManagedObject *LedgerViewController::firstSelectedObject() const
{
    const QList<ManagedObject *> selected = m_transactions->selectedObjects();
    return selected.isEmpty() ? nullptr : selected.first();
}

// ---- observing ----

void LedgerViewController::startObserving()
{
    if (m_observing)
        return;
    m_observing = true;
    m_observations << connect(&m_document, &CorvalenDocument::flagChanged, this,
                              &LedgerViewController::documentFlagChanged);
    ObjectContext *context = m_document.managedObjectContext();
    if (UndoManager *undo = context ? context->undoManager() : nullptr) {
        m_observations << connect(undo, &UndoManager::willUndo, this,
                                  [this] { m_cannotRefreshInterface = true; });
        m_observations << connect(undo, &UndoManager::willRedo, this,
                                  [this] { m_cannotRefreshInterface = true; });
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

void LedgerViewController::stopObserving()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_observations))
        disconnect(connection);
    m_observations.clear();
    m_observing = false;
}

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
        context->processPendingChanges();
        UndoManager *undo = context->undoManager();
        if (undo)
            undo->disableUndoRegistration();
        try {
            if (elements & RefreshFundsCheck) {
                const LedgerFundsCheck::Result result =
                    LedgerFundsCheck::run(*context, m_document.futureTransactionsInContext(*context));
                QTimer::singleShot(0, this,
                                   [this, short_ = result.someShort] { postFundsCheckResult(short_); });
            }
            if (elements & RefreshCharts)
                m_charts->updateCharts(*context);
            if (elements & RefreshTotals)
                m_charts->refreshHistoricalReportTotals(*context);
        } catch (const std::exception &failure) {
            m_document.displaySheetWith(QStringLiteral("Cannot refresh the ledger"),
                                        QString::fromUtf8(failure.what()));
        }
        if (undo)
            undo->enableUndoRegistration();
        m_refreshingEverything = false;
        ++m_refreshCount;
        m_lastRefreshedElements = elements;
        m_document.setPaymentPlanMayBeDirty(false);
        m_document.setChartsMayNeedRefresh(false);
    }
    m_awokenFromNib = true;
}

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
    m_statusView->setTitleAlignment(GradientBarView::Right);
    m_statusView->setTitle2Alignment(GradientBarView::Left);
    m_statusView->setTitleColor(Qt::red);
    if (m_document.applicationUpgradedPaymentPlanWarning()) {
        m_statusView->setTitle(UpgradedWarning);
        m_statusView->setTitle2(QString());
        return;
    }
    if (somePlannedTransactionShort && m_document.hasPaymentPlan()) {
        m_statusView->setTitle(InvalidPlanWarning);
        m_statusView->setTitle2(QString());
        return;
    }
    const QDate planDate = m_document.metadataValueForKey(QStringLiteral("paymentPlanDate")).toDate();
    if (!planDate.isValid()) {
        m_statusView->setTitle(QString());
        m_statusView->setTitle2(QString());
        return;
    }
    m_statusView->setTitleColor(Qt::black);
    m_statusView->setTitle(QStringLiteral("payment plan last generated on %1 ")
                               .arg(ShortDateFormatter::shared().format(planDate)));
    const QDate payOff = m_document.metadataValueForKey(QStringLiteral("paymentPlanPayOffDate")).toDate();
    const QVariant interest = m_document.metadataValueForKey(QStringLiteral("paymentPlanTotalInterestPaid"));
    m_statusView->setTitle2(payOff.isValid()
                                ? QStringLiteral("Debts paid off on %1, %2 interest")
                                      .arg(ShortDateFormatter::shared().format(payOff),
                                           CurrencyFormatter::shared().format(
                                               interest.isValid() ? interest.value<Decimal>() : Decimal()))
                                : QString());
}

void LedgerViewController::updatePaymentPlanDate()
{
    const QDate planDate = m_document.metadataValueForKey(QStringLiteral("paymentPlanDate")).toDate();
    m_paymentPlanDateView->setTitle(planDate.isValid()
                                        ? QStringLiteral("payment plan last generated on %1")
                                              .arg(ShortDateFormatter::shared().format(planDate))
                                        : QString());
}

// ---- selection, searches and dates ----

QList<ManagedCorvalenObject *> LedgerViewController::selectedProxiedObjects() const
{
    QList<ManagedCorvalenObject *> objects;
    for (TreeController::Node node : m_budgetTree->selectedNodes())
        if (MoneyProxy *proxy = BudgetTreeController::proxyOf(node); proxy && proxy->proxiedObject())
            objects.append(proxy->proxiedObject());
    return objects;
}

LedgerCharts::Selection LedgerViewController::chartSelection() const
{
    LedgerCharts::Selection selection;
    for (ManagedCorvalenObject *object : selectedProxiedObjects()) {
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
    if (!m_restoringOutline) {
        const QList<ManagedCorvalenObject *> selected = selectedProxiedObjects();
        if (!selected.isEmpty()) {
            const ManagedCorvalenObject *first = selected.first();
            QString longName;
            if (auto *envelope = dynamic_cast<const ManagedEnvelopeObject *>(first))
                longName = envelope->longName();
            else if (auto *source = dynamic_cast<const ManagedPaymentSourceObject *>(first))
                longName = source->longName();
            m_document.setMetadataValue(longName, SelectedBudgetKey);
        }
    }
    updateCurrentListScope();
    if (m_awokenFromNib)
        refreshElements(RefreshCharts | RefreshTotals);
}

// The current list shows the applied transactions of the selected rows under the document's
// filter; with nothing selected, those of every row.
void LedgerViewController::updateCurrentListScope()
{
    QVariantList envelopes;
    for (ManagedCorvalenObject *object : selectedProxiedObjects()) {
        if (auto *envelope = dynamic_cast<ManagedEnvelopeObject *>(object))
            envelopes.append(QVariant::fromValue<ManagedObject *>(envelope));
        else if (auto *source = dynamic_cast<ManagedPaymentSourceObject *>(object))
            for (ManagedEnvelopeObject *own : source->envelopeList())
                envelopes.append(QVariant::fromValue<ManagedObject *>(own));
    }
    Predicate filter = m_document.currentTransactionsPredicate();
    if (!envelopes.isEmpty())
        filter =
            filter &&
            (Predicate::compare(QStringLiteral("envelope"), Predicate::Operator::In, envelopes) ||
             Predicate::compare(QStringLiteral("destinationEnvelope"), Predicate::Operator::In, envelopes));
    m_transactions->setFilterPredicate(filter);
}

void LedgerViewController::clearPaymentPlanSelection()
{
    if (m_futureTransactions->arrangedObjects().isEmpty())
        return;
    ObjectContext *context = m_document.managedObjectContext();
    UndoManager *undo = context ? context->undoManager() : nullptr;
    if (undo)
        undo->disableUndoRegistration();
    m_futureTransactions->setSelectedObjects({m_futureTransactions->arrangedObjectAt(0)});
    if (undo)
        undo->enableUndoRegistration();
}

void LedgerViewController::searchFromTabView(QLineEdit *field)
{
    if (field && field->parent() == m_tabView)
        searchPaymentPlan(field->text());
    else if (field)
        searchTransactions(field->text());
}

void LedgerViewController::searchPaymentPlan(const QString &text)
{
    m_document.setMetadataValue(text.isEmpty() ? QVariant() : QVariant(text), PaymentPlanSearchFilterKey);
    m_document.updatePaymentPlanFilter();
}

void LedgerViewController::searchTransactions(const QString &text)
{
    if (text.isEmpty())
        m_document.metadata().removeDateFilterValue(TransactionFilterKey, SearchFilterKey);
    else {
        QVariantMap filter = m_document.dateFilterDictionaryForKey(TransactionFilterKey);
        filter.insert(SearchFilterKey, text);
        m_document.metadata().setDateFilterDictionary(filter, TransactionFilterKey);
    }
    m_document.updateTransactionFilter();
}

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
    if (selected.size() != 1)
        return;
    if (MoneyProxy *proxy = BudgetTreeController::proxyOf(selected.first()))
        proxy->setReconciliationDate(Clock::today());
}

void LedgerViewController::popUpCalendarEditorForTransaction(QWidget *sender)
{
    const QList<ManagedObject *> selected = m_transactions->selectedObjects();
    auto *transaction =
        selected.size() == 1 ? dynamic_cast<ManagedTransactionObject *>(selected.first()) : nullptr;
    QWidget *window = m_document.window();
    if (!transaction || !sender || !window)
        return;
    CalendarDateEditor *calendar = PopUpEditor::editor<CalendarDateEditor>(window);
    calendar->popDownEditorFor(sender);
    calendar->clearCallbacks();
    calendar->setParentWindow(window);
    calendar->setAcceptCallback([transaction](const QDate &date) { transaction->setDate(date); });
    calendar->setDate(transaction->date());
    calendar->popUpEditorFor(sender);
}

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

// ---- outline memory ----

void LedgerViewController::rememberExpanded(const QModelIndex &index, bool expanded)
{
    if (m_restoringOutline)
        return;
    MoneyProxy *proxy = BudgetTreeController::proxyOf(m_budgetTree->nodeAt(index));
    if (!proxy)
        return;
    QStringList names = m_document.metadataValueForKey(ExpandedBudgetsKey).toStringList();
    const QString name = proxy->name();
    if (expanded && !names.contains(name))
        names.append(name);
    else if (!expanded)
        names.removeAll(name);
    m_document.setMetadataValue(names, ExpandedBudgetsKey);
}

void LedgerViewController::restoreOutlineState()
{
    m_restoringOutline = true;
    const QVariant expanded = m_document.metadataValueForKey(ExpandedBudgetsKey);
    if (expanded.isValid()) {
        const QStringList names = expanded.toStringList();
        // Collected first: expanding while walking the rows would shift them.
        QList<QModelIndex> rows;
        for (int row = 0; row < m_budgetTree->rowCount(); ++row) {
            const QModelIndex index = m_budgetTree->index(row, 0);
            if (MoneyProxy *proxy = BudgetTreeController::proxyOf(m_budgetTree->nodeAt(index));
                proxy && names.contains(proxy->name()))
                rows.append(index);
        }
        for (const QModelIndex &index : rows)
            m_outline->expand(index);
    }
    const QString selected = m_document.metadataValueForKey(SelectedBudgetKey).toString();
    if (!selected.isEmpty()) {
        std::function<bool(const QModelIndex &)> find = [&](const QModelIndex &parent) {
            for (int row = 0; row < m_budgetTree->rowCount(parent); ++row) {
                const QModelIndex index = m_budgetTree->index(row, 0, parent);
                MoneyProxy *proxy = BudgetTreeController::proxyOf(m_budgetTree->nodeAt(index));
                ManagedCorvalenObject *object = proxy ? proxy->proxiedObject() : nullptr;
                QString longName;
                if (auto *envelope = dynamic_cast<ManagedEnvelopeObject *>(object))
                    longName = envelope->longName();
                else if (auto *source = dynamic_cast<ManagedPaymentSourceObject *>(object))
                    longName = source->longName();
                if (!longName.isEmpty() && longName == selected) {
                    m_budgetTree->selectNodes({m_budgetTree->nodeAt(index)});
                    m_outline->scrollTo(index);
                    return true;
                }
                if (find(index))
                    return true;
            }
            return false;
        };
        find({});
    }
    m_restoringOutline = false;
}

void LedgerViewController::saveLeftFrame()
{
    if (m_leftWidth <= 0)
        return;
    QVariantMap sizes = m_document.metadataValueForKey(ViewSizesKey).toMap();
    sizes.insert(LeftFrameKey, frameText(m_leftWidth, m_splitView->height()));
    m_document.setMetadataValue(sizes, ViewSizesKey);
}

void LedgerViewController::restoreLeftFrame()
{
    if (m_leftWidth <= 0)
        m_leftWidth = widthOfFrameText(
            m_document.metadataValueForKey(ViewSizesKey).toMap().value(LeftFrameKey).toString());
    if (m_leftWidth <= 0)
        m_leftWidth = 300;
    const int total = std::max(m_splitView->width(), m_leftWidth + 200);
    m_splitView->setSizes({m_leftWidth, total - m_leftWidth - m_splitView->handleWidth()});
}

// ---- tabs ----

QString LedgerViewController::selectedTabIdentifier() const
{
    return m_tabIdentifiers.value(m_tabView->selectedIndex());
}

void LedgerViewController::selectTab(const QString &identifier)
{
    const int index = int(m_tabIdentifiers.indexOf(identifier));
    if (index >= 0)
        m_tabView->selectTabViewItemAtIndex(index);
}

void LedgerViewController::tabSelected(int index)
{
    const QString identifier = m_tabIdentifiers.value(index);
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

void LedgerViewController::exportItems()
{
    if (m_exporter)
        m_exporter();
    else
        ViewController::exportItems();
}

QMenu *LedgerViewController::transactionMenu(ColoredTableView *table)
{
    auto *menu = new QMenu(table);
    if (table == m_futureTable) {
        menu->addAction(QStringLiteral("Apply"), this,
                        [this] { m_futureTransactions->applySelectedTransactions(); })
            ->setEnabled(!m_futureTransactions->selectedObjects().isEmpty());
        menu->addAction(QStringLiteral("Delete"), m_planActions.get(),
                        &LedgerPaymentPlanActions::deleteSelectedPaymentPlan)
            ->setEnabled(!m_futureTransactions->selectedObjects().isEmpty());
    } else {
        menu->addAction(QStringLiteral("Delete"), this,
                        [this] { m_transactions->removeSelectedTransactions(); })
            ->setEnabled(!m_transactions->selectedObjects().isEmpty());
    }
    menu->addSeparator();
    menu->addAction(m_qifExportAction);
    menu->addAction(m_createRecurringEventAction);
    return menu;
}
