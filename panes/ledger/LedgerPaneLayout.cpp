#include "panes/ledger/LedgerPaneLayout.h"

#include "document/CorvalenDocument.h"
#include "document/GradientBarView.h"
#include "panes/ledger/LedgerChartPanel.h"
#include "widgets/ColoredOutlineView.h"
#include "widgets/ColoredTableView.h"
#include "widgets/FutureTransactionsTableView.h"
#include "widgets/GrayTabViewSquareSearch.h"
#include "widgets/MoneyCellDelegate.h"
#include "widgets/filters/PaymentPlanFilterButton.h"
#include "widgets/filters/TransactionFilterButton.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

LedgerPaneLayout::LedgerPaneLayout(CorvalenDocument &document, LedgerChartPanel &charts, QObject *owner)
    : m_document(document), m_charts(&charts), m_owner(owner)
{
    view = std::make_unique<QWidget>();
    view->setObjectName(QStringLiteral("LedgerViewController"));
    view->resize(1080, 680);
    auto *layout = new QVBoxLayout(view.get());
    statusView = new GradientBarView(view.get());
    statusView->setObjectName(QStringLiteral("statusView"));
    statusView->setTitleAlignment(GradientBarView::Centred);
    statusView->setTitleColor(Qt::red);
    statusView->setFixedHeight(22);
    layout->addWidget(statusView);

    splitView = new QSplitter(Qt::Horizontal, view.get());
    splitView->setObjectName(QStringLiteral("topSplitView"));
    splitView->setChildrenCollapsible(false);
    splitView->addWidget(buildOutlineSide());
    splitView->addWidget(buildTransactionsSide());
    // Only the right side grows and shrinks with the window; the outline keeps its width.
    splitView->setStretchFactor(0, 0);
    splitView->setStretchFactor(1, 1);
    layout->addWidget(splitView, 1);

    paymentPlanDateView = new GradientBarView(view.get());
    paymentPlanDateView->setObjectName(QStringLiteral("paymentPlanDateView"));
    paymentPlanDateView->setTitleAlignment(GradientBarView::Right);
    paymentPlanDateView->setFixedHeight(20);
    layout->addWidget(paymentPlanDateView);
}

QWidget *LedgerPaneLayout::buildOutlineSide()
{
    auto *side = new QWidget;
    auto *layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    outline = new ColoredOutlineView(side);
    outline->setObjectName(QStringLiteral("budgetsOutlineView"));
    outline->setSelectionMode(QAbstractItemView::ExtendedSelection);
    outline->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    layout->addWidget(outline, 1);
    auto *buttons = new QHBoxLayout;
    addBudget = new QPushButton(QStringLiteral("+"), side);
    addBudget->setObjectName(QStringLiteral("addBudgetButton"));
    addBudget->setToolTip(QStringLiteral("Add a budget to the selected account"));
    removeBudget = new QPushButton(QStringLiteral("-"), side);
    removeBudget->setObjectName(QStringLiteral("removeBudgetButton"));
    reconcileButton = new QPushButton(QStringLiteral("Reconciled today"), side);
    reconcileButton->setObjectName(QStringLiteral("reconcileButton"));
    for (QPushButton *button : {addBudget, removeBudget})
        button->setFixedWidth(32);
    buttons->addWidget(addBudget);
    buttons->addWidget(removeBudget);
    buttons->addStretch(1);
    buttons->addWidget(reconcileButton);
    layout->addLayout(buttons);
    side->setMinimumWidth(160);
    side->resize(300, side->height());
    return side;
}

QWidget *LedgerPaneLayout::buildTransactionsSide()
{
    auto *side = new QWidget;
    auto *layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *controls = new QHBoxLayout;
    transactionFilter = new TransactionFilterButton(side);
    transactionFilter->setObjectName(QStringLiteral("transactionFilterButton"));
    transactionFilter->setText(QStringLiteral("Show"));
    transactionFilter->setToolTip(QStringLiteral("Which cleared transactions the list shows"));
    transactionFilter->setMetadata(&m_document.metadata());
    auto *filterStatus = new QLabel(side);
    filterStatus->setObjectName(QStringLiteral("transactionFilterStatus"));
    transactionFilter->setStatusViewer(filterStatus);
    transactionFilter->setDateFilterKey(TransactionFilterKey);
    searchField = new QLineEdit(side);
    searchField->setObjectName(QStringLiteral("searchField"));
    searchField->setPlaceholderText(QStringLiteral("Search transactions"));
    searchField->setClearButtonEnabled(true);
    controls->addWidget(transactionFilter);
    controls->addWidget(filterStatus, 1);
    controls->addWidget(searchField, 1);
    layout->addLayout(controls);

    auto *body = new QSplitter(Qt::Vertical, side);
    body->setObjectName(QStringLiteral("transactionsSplitView"));
    auto *current = new QWidget(body);
    auto *currentLayout = new QVBoxLayout(current);
    currentLayout->setContentsMargins(0, 0, 0, 0);
    auto *tableRow = new QHBoxLayout;
    transactionsTable = new ColoredTableView(current);
    transactionsTable->setObjectName(QStringLiteral("transactionsTable"));
    transactionsDelegate = new MoneyCellDelegate(transactionsTable);
    transactionsTable->setItemDelegate(transactionsDelegate);
    transactionsTable->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    transactionsTable->horizontalHeader()->setStretchLastSection(true);
    tableRow->addWidget(transactionsTable, 1);
    receiptWellSlot = new QWidget(current);
    receiptWellSlot->setObjectName(QStringLiteral("receiptWellSlot"));
    auto *wellLayout = new QVBoxLayout(receiptWellSlot);
    wellLayout->setContentsMargins(0, 0, 0, 0);
    tableRow->addWidget(receiptWellSlot);
    currentLayout->addLayout(tableRow, 1);
    auto *buttons = new QHBoxLayout;
    addTransaction = new QPushButton(QStringLiteral("+"), current);
    addTransaction->setObjectName(QStringLiteral("addTransactionButton"));
    addTransaction->setToolTip(QStringLiteral("Add a transaction to the selected account or budget"));
    removeTransaction = new QPushButton(QStringLiteral("-"), current);
    removeTransaction->setObjectName(QStringLiteral("removeTransactionButton"));
    for (QPushButton *button : {addTransaction, removeTransaction}) {
        button->setFixedWidth(32);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    currentLayout->addLayout(buttons);
    body->addWidget(current);

    tabView = new GrayTabViewSquareSearch(body);
    tabView->setObjectName(QStringLiteral("ledgerTabView"));
    tabView->addTab(buildPlanPage(), QStringLiteral("Payment Plan"));
    tabView->addTab(m_charts->chartsPage(), QStringLiteral("Charts"));
    tabView->addTab(m_charts->totalsPage(), QStringLiteral("Spending"));
    tabIdentifiers = {PlanTab, ChartsTab, ReportsTab};
    tabView->setSearchDelegate(m_owner);
    tabView->setMinimumHeight(240);
    body->addWidget(tabView);
    body->setStretchFactor(0, 1);
    body->setStretchFactor(1, 1);
    layout->addWidget(body, 1);

    qifExportAction = new QAction(QStringLiteral("Export QIF..."), m_owner);
    qifExportAction->setObjectName(QStringLiteral("qifExportAction"));
    qifExportAction->setEnabled(false);
    createRecurringEventAction = new QAction(QStringLiteral("Create recurring event"), m_owner);
    createRecurringEventAction->setObjectName(QStringLiteral("createRecurringEventAction"));
    createRecurringEventAction->setEnabled(false);
    return side;
}

QWidget *LedgerPaneLayout::buildPlanPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("planPage"));
    auto *layout = new QVBoxLayout(page);
    auto *controls = new QHBoxLayout;
    planFilter = new PaymentPlanFilterButton(QStringLiteral("Show"), page);
    planFilter->setObjectName(QStringLiteral("paymentPlanFilterButton"));
    planFilter->setDocument(&m_document);
    applyButton = new QPushButton(QStringLiteral("Apply"), page);
    applyButton->setObjectName(QStringLiteral("applyButton"));
    deleteSelectedPlan = new QPushButton(QStringLiteral("Delete selected"), page);
    deleteSelectedPlan->setObjectName(QStringLiteral("deleteSelectedPaymentPlanButton"));
    deletePlan = new QPushButton(QStringLiteral("Delete plan"), page);
    deletePlan->setObjectName(QStringLiteral("deletePaymentPlanButton"));
    refreshPlan = new QPushButton(QStringLiteral("Refresh plan"), page);
    refreshPlan->setObjectName(QStringLiteral("refreshPaymentPlanButton"));
    runningIndicator = new QProgressBar(page);
    runningIndicator->setObjectName(QStringLiteral("runningIndicator"));
    runningIndicator->setRange(0, 1);
    runningIndicator->setValue(0);
    runningIndicator->setTextVisible(false);
    runningIndicator->setMaximumWidth(120);
    runningIndicator->setVisible(false);
    controls->addWidget(planFilter);
    controls->addWidget(applyButton);
    controls->addStretch(1);
    controls->addWidget(runningIndicator);
    controls->addWidget(deleteSelectedPlan);
    controls->addWidget(deletePlan);
    controls->addWidget(refreshPlan);
    layout->addLayout(controls);
    futureTable = new FutureTransactionsTableView(page);
    futureTable->setObjectName(QStringLiteral("futureTransactionsTable"));
    futureDelegate = new MoneyCellDelegate(futureTable);
    futureTable->setItemDelegate(futureDelegate);
    futureTable->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(futureTable, 1);
    return page;
}
