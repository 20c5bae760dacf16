/*
 * Builds two widget pages, one with a chart and one with a totals table, and refills them on
 * request. Each refresh makes a short-lived LedgerCharts from the current selection and a date
 * window read from the metadata, so no computed selection is carried from one refresh to the next.
 * The filter buttons and the selector refresh only once setContext has supplied a context. A new
 * chart passes through setGraphObject, which keeps the view and the owned chart in step, and
 * clicks come back through mouseUp to the filter sink.
 */
#include "panes/ledger/LedgerChartPanel.h"

#include "document/DocumentMetadata.h"
#include "platform/Clock.h"
#include "platform/CurrencyFormatter.h"
#include "widgets/charts/BarGraph.h"
#include "widgets/charts/GraphView.h"
#include "widgets/charts/LineGraph.h"
#include "widgets/filters/ChartFilterButton.h"
#include "widgets/filters/HistoricalReportFilterButton.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The order must match ChartKind: buildChartsPage stores each title's index as the item's data,
// and updateCharts reads that number back as the kind.
const QStringList ChartTitles{QStringLiteral("Cash flow"), QStringLiteral("Balances over time")};
// showTotals fills these columns by number, so a change of order here needs the same change there.
const QStringList TotalsHeaders{QStringLiteral("Name"), QStringLiteral("Money in"),
                                QStringLiteral("Money out"), QStringLiteral("Net")};

// A row whose money in and out cancel gets no net colour from historicalTotals; its item then
// keeps the table's default text colour.
QTableWidgetItem *moneyItem(const Decimal &amount, const std::optional<QColor> &color)
{
    auto *item = new QTableWidgetItem(CurrencyFormatter::shared().format(amount));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (color)
        item->setForeground(*color);
    return item;
}
} // namespace

LedgerChartPanel::LedgerChartPanel(DocumentMetadata &metadata, QObject *parent)
    : QObject(parent), m_metadata(metadata)
{
    buildChartsPage();
    buildTotalsPage();
}

LedgerChartPanel::~LedgerChartPanel()
{
    // The view must not draw a chart that is going.
    if (m_chartView)
        m_chartView->setDelegate(nullptr);
}

void LedgerChartPanel::buildChartsPage()
{
    // Created without a parent, so it needs an owner from outside; the controls below are its
    // children and are deleted with it.
    m_chartsPage = new QWidget;
    m_chartsPage->setObjectName(QStringLiteral("chartsPage"));
    auto *layout = new QVBoxLayout(m_chartsPage);
    auto *controls = new QHBoxLayout;
    m_chartSelector = new QComboBox(m_chartsPage);
    m_chartSelector->setObjectName(QStringLiteral("chartSelectorButton"));
    for (int kind = 0; kind < ChartTitles.size(); ++kind)
        m_chartSelector->addItem(ChartTitles.at(kind), kind);
    m_chartFilter = new ChartFilterButton(m_chartsPage);
    m_chartFilter->setObjectName(QStringLiteral("chartFilterButton"));
    m_chartFilter->setText(QStringLiteral("Period"));
    m_chartFilter->setMetadata(&m_metadata);
    m_chartFilter->setChartSelectorButton(m_chartSelector);
    m_chartFilterStatus = new QLabel(m_chartsPage);
    m_chartFilter->setStatusViewer(m_chartFilterStatus);
    m_chartFilter->setDateFilterKey(ChartFilterKey);
    m_chartFilter->setCallback([this](DateFilterButton &) {
        if (m_context)
            updateCharts(*m_context);
    });
    controls->addWidget(m_chartSelector);
    controls->addWidget(m_chartFilter);
    controls->addWidget(m_chartFilterStatus, 1);
    layout->addLayout(controls);
    m_chartView = new GraphView(m_chartsPage);
    m_chartView->setObjectName(QStringLiteral("chartView"));
    m_chartView->setMinimumSize(240, 160);
    layout->addWidget(m_chartView, 1);
    // The activated signal follows a user's choice, not setCurrentIndex, so restoreSelectedChart
    // changes the selector without redrawing; updateCharts must be called after it.
    connect(m_chartSelector, &QComboBox::activated, this, [this] {
        if (m_context)
            updateCharts(*m_context);
    });
}

void LedgerChartPanel::buildTotalsPage()
{
    m_totalsPage = new QWidget;
    m_totalsPage->setObjectName(QStringLiteral("totalsPage"));
    auto *layout = new QVBoxLayout(m_totalsPage);
    auto *controls = new QHBoxLayout;
    m_totalsFilter = new HistoricalReportFilterButton(m_totalsPage);
    m_totalsFilter->setObjectName(QStringLiteral("historicalReportFilterButton"));
    m_totalsFilter->setText(QStringLiteral("Period"));
    m_totalsFilter->setMetadata(&m_metadata);
    m_totalsFilterStatus = new QLabel(m_totalsPage);
    m_totalsFilter->setStatusViewer(m_totalsFilterStatus);
    m_totalsFilter->setDateFilterKey(TotalsFilterKey);
    m_totalsFilter->setCallback([this](DateFilterButton &) {
        if (m_context)
            refreshHistoricalReportTotals(*m_context);
    });
    controls->addWidget(m_totalsFilter);
    controls->addWidget(m_totalsFilterStatus, 1);
    layout->addLayout(controls);
    m_totalsTable = new QTableWidget(0, int(TotalsHeaders.size()), m_totalsPage);
    m_totalsTable->setObjectName(QStringLiteral("totalsTable"));
    m_totalsTable->setHorizontalHeaderLabels(TotalsHeaders);
    m_totalsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_totalsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_totalsTable->verticalHeader()->hide();
    m_totalsTable->horizontalHeader()->setStretchLastSection(true);
    m_totalsTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(m_totalsTable, 1);
}

QVariantMap LedgerChartPanel::filter(const QString &key) const
{
    return m_metadata.dateFilterDictionaryForKey(key);
}

void LedgerChartPanel::restoreSelectedChart()
{
    // A missing value reads as 0, which is cash flow. A number with no item, say 5, makes findData
    // return -1, and the first item is chosen instead.
    const int kind = m_metadata.value(SelectedChartKey).toInt();
    const int index = m_chartSelector->findData(kind);
    m_chartSelector->setCurrentIndex(index >= 0 ? index : 0);
}

void LedgerChartPanel::updateCharts(ObjectContext &context)
{
    const int kind = m_chartSelector->currentData().toInt();
    if (kind != CashFlow && kind != BalancesOverTime)
        return;
    // With no selection source the selection is empty, so no series exist, both computations
    // return nothing and the chart stays null.
    const LedgerCharts charts(m_selectionSource ? m_selectionSource() : LedgerCharts::Selection{});
    const LedgerDateWindow window = LedgerDateWindow::fromFilter(filter(ChartFilterKey), Clock::today());
    std::unique_ptr<Graph> chart;
    if (kind == CashFlow) {
        if (const auto flow = charts.cashFlow(context, window))
            chart = LedgerCharts::cashFlowChart(*flow);
    } else if (const auto balances = charts.balancesOverTime(window)) {
        chart = LedgerCharts::balancesChart(*balances);
    }
    setGraphObject(std::move(chart));
    m_metadata.setValue(kind, SelectedChartKey);
}

void LedgerChartPanel::setGraphObject(std::unique_ptr<Graph> chart)
{
    // The view must receive the new pointer before m_graph is replaced, because that assignment
    // deletes the old chart and the view would be left pointing at it. A null chart is allowed and
    // simply leaves the view without one.
    m_chartView->setDelegate(chart.get());
    if (chart)
        chart->setDelegate(this);
    m_graph = std::move(chart);
    m_chartView->redisplay();
}

void LedgerChartPanel::refreshHistoricalReportTotals(ObjectContext &context)
{
    const LedgerCharts charts(m_selectionSource ? m_selectionSource() : LedgerCharts::Selection{});
    const LedgerDateWindow window = LedgerDateWindow::fromFilter(filter(TotalsFilterKey), Clock::today());
    m_totals = charts.historicalTotals(context, window);
    // historicalTotals returns rows in plain string order of their names; this puts them in the
    // order of the user's locale. Equal keys must compare false, as std::sort requires.
    std::sort(m_totals.begin(), m_totals.end(), [](const LedgerTotalsRow &a, const LedgerTotalsRow &b) {
        return a.order().localeAwareCompare(b.order()) < 0;
    });
    showTotals();
}

void LedgerChartPanel::showTotals()
{
    // A smaller count drops surplus rows from the last refresh, and setItem deletes the item it
    // replaces, so nothing needs clearing first.
    m_totalsTable->setRowCount(int(m_totals.size()));
    for (int row = 0; row < m_totals.size(); ++row) {
        const LedgerTotalsRow &totals = m_totals.at(row);
        m_totalsTable->setItem(row, 0, new QTableWidgetItem(totals.name));
        m_totalsTable->setItem(row, 1, moneyItem(totals.totalCredits, LedgerTotalsRow::totalCreditsColor()));
        m_totalsTable->setItem(row, 2, moneyItem(totals.totalDebits, LedgerTotalsRow::totalDebitsColor()));
        m_totalsTable->setItem(row, 3, moneyItem(totals.netTotal, totals.netTotalColor));
    }
}

void LedgerChartPanel::mouseUp(const GraphMouseEvent &, GraphTarget *, const QVariantMap &userData)
{
    // The stored filter goes in as the base, so its entries other than the dates and range
    // survive. A click without a valid date yields nothing and leaves the pane's filter alone.
    const std::optional<QVariantMap> narrowed =
        LedgerCharts::transactionFilterForClick(userData, filter(TransactionFilterKey));
    if (narrowed && m_filterSink)
        m_filterSink(*narrowed);
}
