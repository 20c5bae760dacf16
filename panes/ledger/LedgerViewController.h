#pragma once

#include "finance/LedgerSelection.h"
#include "panes/ViewController.h"
#include "panes/ledger/LedgerCharts.h"
#include "panes/ledger/LedgerPaneLayout.h"

#include <QPointer>
#include <functional>
#include <memory>

class BudgetTreeController;
class CalendarDateEditor;
class ColoredOutlineView;
class ColoredTableView;
class CorvalenDocument;
class FutureTransactionsTableView;
class GradientBarView;
class GrayTabViewSquareSearch;
class LedgerChartPanel;
class LedgerOutlineMemory;
class LedgerPaymentPlanActions;
class MoneyCellDelegate;
class PaymentPlanFilterButton;
class QAction;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class TransactionArrayController;
class TransactionFilterButton;

// The household's books: the outline of bank accounts and debts with their budgets and line items
// on the left; on the right the current transactions of the selected rows, and tabs with the
// payment plan's planned transactions, the charts and the spending totals. Everything it computes
// (the funds check of the plan, the chart, the totals) is brought up to date by one refresh. The
// outline's expanded rows, its selected row, the tab, the chart and the outline's width are kept
// in the document metadata.
class LedgerViewController : public ViewController, public LedgerSelection
{
    Q_OBJECT
public:
    enum RefreshElement { RefreshFundsCheck = 1, RefreshCharts = 2, RefreshTotals = 4, RefreshAll = 7 };

    static inline const QString LastSelectedTabKey = QStringLiteral("lastSelectedLedgerTab");
    static inline const QString TransactionFilterKey = LedgerPaneLayout::TransactionFilterKey;
    static inline const QString SearchFilterKey = QStringLiteral("searchFilter");
    static inline const QString PaymentPlanSearchFilterKey = QStringLiteral("paymentPlanSearchFilter");
    static inline const QString PlanTab = LedgerPaneLayout::PlanTab;
    static inline const QString ChartsTab = LedgerPaneLayout::ChartsTab;
    static inline const QString ReportsTab = LedgerPaneLayout::ReportsTab;
    static inline const QString SavingTitle = QStringLiteral("Payment plan is saving");
    static inline const QString SavingMessage = QStringLiteral(
        "You must wait for the payment plan to save before switching panes. Please be patient.");
    static inline const QString UpgradedWarning =
        QStringLiteral("Corvalen has been upgraded. Please regenerate your payment plan.");
    static inline const QString InvalidPlanWarning =
        QStringLiteral("This payment plan may no longer be valid, please delete and re-run");

    explicit LedgerViewController(CorvalenDocument &document);
    ~LedgerViewController() override;

    CorvalenDocument &corvalenDocument() const { return m_document; }

    // ---- pane life ----
    void activateView() override;
    bool deactivateView() override;
    void addedNewObjectToController(ArrayController *controller) override;
    ManagedObject *firstSelectedObject() const override;

    // ---- refresh ----
    void refreshElements(int elements);
    void refreshAllElements() { refreshElements(RefreshAll); }
    bool cannotRefreshInterface() const { return m_cannotRefreshInterface; }
    void setCannotRefreshInterface(bool cannot) { m_cannotRefreshInterface = cannot; }
    bool cannotRefreshInterfaceAfterUndo() const { return m_cannotRefreshInterfaceAfterUndo; }
    void setCannotRefreshInterfaceAfterUndo(bool cannot) { m_cannotRefreshInterfaceAfterUndo = cannot; }
    bool knowsPaymentPlanStatus() const { return m_knowsPaymentPlanStatus; }
    // Whether the first refresh has run; until then flag and selection changes are ignored.
    bool awokenFromNib() const { return m_awokenFromNib; }
    // How many refreshes ran, and with which elements last; for the interface's tests.
    int refreshCount() const { return m_refreshCount; }
    int lastRefreshedElements() const { return m_lastRefreshedElements; }

    // ---- observing the document while shown ----
    void startObserving();
    void stopObserving();
    bool isObserving() const { return m_observing; }
    // Between activateView and a deactivateView that let the pane go.
    bool isShown() const { return m_shown; }

    // ---- status ----
    void setStatus(bool somePlannedTransactionShort);
    void updatePaymentPlanDate();
    GradientBarView *statusView() const { return m_ui->statusView; }
    GradientBarView *paymentPlanDateView() const { return m_ui->paymentPlanDateView; }

    // ---- selection, searches and dates ----
    QList<ManagedCorvalenObject *> selectedProxiedObjects() const override;
    LedgerCharts::Selection chartSelection() const;
    void clearPaymentPlanSelection();
    Q_INVOKABLE void searchFromTabView(QLineEdit *field);
    void searchPaymentPlan(const QString &text);
    void searchTransactions(const QString &text);
    // After the transaction filter changed (its button, the search, a chart click).
    void updateTransactionFilter();
    void reconcileToToday();
    void popUpCalendarEditorForTransaction(QWidget *sender);
    // A double click on a date cell of either list opens the calendar there.
    void popUpCalendarEditorForCell(QAbstractItemView *view, const QModelIndex &cell);
    void popUpCalendarEditorForReconciliation(QWidget *sender);

    // ---- controls ----
    BudgetTreeController *budgetTreeController() const { return m_budgetTree.get(); }
    TransactionArrayController *transactionsArrayController() const { return m_transactions.get(); }
    TransactionArrayController *futureTransactionsController() const { return m_futureTransactions.get(); }
    ColoredOutlineView *budgetsOutlineView() const { return m_ui->outline; }
    ColoredTableView *transactionsTableView() const { return m_ui->transactionsTable; }
    FutureTransactionsTableView *futureTransactionsTableView() const { return m_ui->futureTable; }
    QSplitter *topSplitView() const { return m_ui->splitView; }
    GrayTabViewSquareSearch *ledgerTabView() const { return m_ui->tabView; }
    QString selectedTabIdentifier() const;
    void selectTab(const QString &identifier);
    QLineEdit *searchField() const { return m_ui->searchField; }
    TransactionFilterButton *transactionFilterButton() const { return m_ui->transactionFilter; }
    PaymentPlanFilterButton *paymentPlanFilterButton() const { return m_ui->planFilter; }
    LedgerChartPanel *chartPanel() const { return m_charts.get(); }
    LedgerPaymentPlanActions *paymentPlanActions() const { return m_planActions.get(); }
    LedgerOutlineMemory *outlineMemory() const { return m_memory.get(); }
    QProgressBar *runningIndicator() const { return m_ui->runningIndicator; }
    QPushButton *addTransactionButton() const { return m_ui->addTransaction; }
    QPushButton *removeTransactionButton() const { return m_ui->removeTransaction; }
    QPushButton *applyButton() const { return m_ui->applyButton; }
    QPushButton *deleteSelectedPlanButton() const { return m_ui->deleteSelectedPlan; }
    QPushButton *deletePlanButton() const { return m_ui->deletePlan; }
    QPushButton *refreshPlanButton() const { return m_ui->refreshPlan; }
    QPushButton *addBudgetButton() const { return m_ui->addBudget; }
    QPushButton *removeBudgetButton() const { return m_ui->removeBudget; }

    // ---- where the receipt well, the drags and the ledger's own exports go ----
    QWidget *receiptWellSlot() const { return m_ui->receiptWellSlot; }
    void setDropController(std::unique_ptr<QObject> controller);
    QObject *dropController() const { return m_dropController.get(); }
    void setExporter(std::function<void()> exporter) { m_exporter = std::move(exporter); }
    void exportItems() override;
    QAction *qifExportAction() const { return m_ui->qifExportAction; }
    QAction *createRecurringEventAction() const { return m_ui->createRecurringEventAction; }
    // The transaction table's context menu: apply, delete, then the commands above.
    QMenu *transactionMenu(ColoredTableView *table);

signals:
    // The funds check has posted its verdicts.
    void paymentPlanStatusKnown();

private:
    void setUpControllers();
    void connectControls();
    void documentFlagChanged(const QString &key, bool oldValue, bool newValue);
    void outlineSelectionChanged();
    void updateCurrentListScope();
    void tabSelected(int index);
    void postFundsCheckResult(bool someShort);
    CalendarDateEditor *calendarForTransaction(TransactionArrayController &list, QWidget *sender);
    void rearrangeLists();

    CorvalenDocument &m_document;
    std::unique_ptr<BudgetTreeController> m_budgetTree;
    std::unique_ptr<TransactionArrayController> m_transactions;
    std::unique_ptr<TransactionArrayController> m_futureTransactions;
    std::unique_ptr<LedgerChartPanel> m_charts;
    std::unique_ptr<LedgerPaymentPlanActions> m_planActions;
    std::unique_ptr<QObject> m_dropController;
    std::function<void()> m_exporter;

    std::unique_ptr<LedgerPaneLayout> m_ui;
    std::unique_ptr<LedgerOutlineMemory> m_memory;

    QList<QMetaObject::Connection> m_observations;
    bool m_observing = false;
    bool m_shown = false;
    bool m_refreshingEverything = false;
    bool m_knowsPaymentPlanStatus = false;
    bool m_awokenFromNib = false;
    bool m_cannotRefreshInterface = true;
    bool m_cannotRefreshInterfaceAfterUndo = false;
    int m_refreshCount = 0;
    int m_lastRefreshedElements = 0;
};
