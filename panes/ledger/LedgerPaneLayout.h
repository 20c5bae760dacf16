#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class ColoredOutlineView;
class ColoredTableView;
class CorvalenDocument;
class FutureTransactionsTableView;
class GradientBarView;
class GrayTabViewSquareSearch;
class LedgerChartPanel;
class MoneyCellDelegate;
class PaymentPlanFilterButton;
class QAction;
class QLineEdit;
class QObject;
class QProgressBar;
class QPushButton;
class QSplitter;
class QWidget;
class TransactionFilterButton;

// The ledger pane's widgets, laid out: status bars above and below; the outline with its buttons
// on the left; on the right the transaction filter, the search, the current transactions with the
// receipt well's place beside them, and the tabs of the payment plan, the charts and the totals.
class LedgerPaneLayout
{
public:
    static inline const QString PlanTab = QStringLiteral("plan");
    static inline const QString ChartsTab = QStringLiteral("charts");
    static inline const QString ReportsTab = QStringLiteral("reports");
    static inline const QString TransactionFilterKey = QStringLiteral("transactionFilter");

    // `owner` receives the plan tab's searches and owns the commands.
    LedgerPaneLayout(CorvalenDocument &document, LedgerChartPanel &charts, QObject *owner);

    std::unique_ptr<QWidget> view;
    GradientBarView *statusView = nullptr;
    GradientBarView *paymentPlanDateView = nullptr;
    QSplitter *splitView = nullptr;
    ColoredOutlineView *outline = nullptr;
    QPushButton *addBudget = nullptr;
    QPushButton *removeBudget = nullptr;
    QPushButton *reconcileButton = nullptr;
    TransactionFilterButton *transactionFilter = nullptr;
    QLineEdit *searchField = nullptr;
    ColoredTableView *transactionsTable = nullptr;
    MoneyCellDelegate *transactionsDelegate = nullptr;
    QPushButton *addTransaction = nullptr;
    QPushButton *removeTransaction = nullptr;
    QWidget *receiptWellSlot = nullptr;
    GrayTabViewSquareSearch *tabView = nullptr;
    QStringList tabIdentifiers;
    FutureTransactionsTableView *futureTable = nullptr;
    MoneyCellDelegate *futureDelegate = nullptr;
    PaymentPlanFilterButton *planFilter = nullptr;
    QPushButton *applyButton = nullptr;
    QPushButton *deleteSelectedPlan = nullptr;
    QPushButton *deletePlan = nullptr;
    QPushButton *refreshPlan = nullptr;
    QProgressBar *runningIndicator = nullptr;
    QAction *qifExportAction = nullptr;
    QAction *createRecurringEventAction = nullptr;

private:
    QWidget *buildOutlineSide();
    QWidget *buildTransactionsSide();
    QWidget *buildPlanPage();

    CorvalenDocument &m_document;
    LedgerChartPanel *m_charts;
    QObject *m_owner;
};
