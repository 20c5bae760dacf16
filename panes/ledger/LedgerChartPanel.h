#pragma once

#include "panes/ledger/LedgerCharts.h"
#include "widgets/charts/GraphDelegate.h"

#include <QObject>
#include <QVariantMap>
#include <functional>
#include <memory>

class ChartFilterButton;
class DocumentMetadata;
class Graph;
class GraphView;
class HistoricalReportFilterButton;
class QComboBox;
class QLabel;
class QTableWidget;
class QWidget;

// The ledger's charts and spending totals for the rows selected in its outline: a cash-flow bar
// chart or a line chart of balances over time, each within the chart filter's period, and the
// money in and out by transaction name within the totals filter's period. A click on a point of
// the line chart hands the pane the transaction filter of the three days around it.
class LedgerChartPanel : public QObject, public GraphDelegate
{
    Q_OBJECT
public:
    static inline const QString ChartFilterKey = QStringLiteral("chartFilter");
    static inline const QString TotalsFilterKey = QStringLiteral("historicalReportsFilter");
    static inline const QString SelectedChartKey = QStringLiteral("selectedChart");
    static inline const QString TransactionFilterKey = QStringLiteral("transactionFilter");
    enum ChartKind { CashFlow = 0, BalancesOverTime = 1 };

    explicit LedgerChartPanel(DocumentMetadata &metadata, QObject *parent = nullptr);
    ~LedgerChartPanel() override;

    // The pages for the pane's tabs; the pane takes them over.
    QWidget *chartsPage() const { return m_chartsPage; }
    QWidget *totalsPage() const { return m_totalsPage; }

    QComboBox *chartSelectorButton() const { return m_chartSelector; }
    ChartFilterButton *chartFilterButton() const { return m_chartFilter; }
    HistoricalReportFilterButton *historicalReportFilterButton() const { return m_totalsFilter; }
    GraphView *chartView() const { return m_chartView; }
    QTableWidget *totalsTable() const { return m_totalsTable; }
    Graph *graphObject() const { return m_graph.get(); }
    const QList<LedgerTotalsRow> &historicalReportTotals() const { return m_totals; }

    // Where the charts read the outline's selection, and what a click on a point sets.
    using SelectionSource = std::function<LedgerCharts::Selection()>;
    void setSelectionSource(SelectionSource source) { m_selectionSource = std::move(source); }
    using TransactionFilterSink = std::function<void(const QVariantMap &filter)>;
    void setTransactionFilterSink(TransactionFilterSink sink) { m_filterSink = std::move(sink); }
    // Chooses the chart kind stored in the metadata (cash flow when none).
    void restoreSelectedChart();

    // The chart of the chosen kind, drawn anew; the kind is stored in the metadata.
    void updateCharts(ObjectContext &context);
    void refreshHistoricalReportTotals(ObjectContext &context);
    void setGraphObject(std::unique_ptr<Graph> chart);

    // The main context the filter buttons and the selector redraw in.
    void setContext(ObjectContext *context) { m_context = context; }

    void mouseUp(const GraphMouseEvent &event, GraphTarget *target, const QVariantMap &userData) override;

private:
    void buildChartsPage();
    void buildTotalsPage();
    void showTotals();
    QVariantMap filter(const QString &key) const;

    DocumentMetadata &m_metadata;
    ObjectContext *m_context = nullptr;
    QWidget *m_chartsPage = nullptr;
    QWidget *m_totalsPage = nullptr;
    QComboBox *m_chartSelector = nullptr;
    ChartFilterButton *m_chartFilter = nullptr;
    QLabel *m_chartFilterStatus = nullptr;
    GraphView *m_chartView = nullptr;
    HistoricalReportFilterButton *m_totalsFilter = nullptr;
    QLabel *m_totalsFilterStatus = nullptr;
    QTableWidget *m_totalsTable = nullptr;
    std::unique_ptr<Graph> m_graph;
    QList<LedgerTotalsRow> m_totals;
    SelectionSource m_selectionSource;
    TransactionFilterSink m_filterSink;
};
