/*
 * Turns a set of repayment plans into one chart. run() cleans the plan list, refuses combinations
 * that cannot be graphed, then has pool threads call runPlan, which runs one engine object and
 * passes its rows to readRows for dating and summing. When the pool is done, the results are gone
 * through in plan order to find the best bet, and buildChart draws them. What the threads change
 * in common is the step count and the list of live reports, which m_liveLock guards, while each
 * writes its own result slot.
 */
#include "panes/graph/GraphRun.h"

#include "finance/plans/CompactRowSeries.h"
#include "finance/plans/PlanCatalogue.h"
#include "finance/plans/Report.h"
#include "finance/plans/ReportSeries.h"
#include "foundation/ActionObject.h"
#include "foundation/ManagedCorvalenObject.h"
#include "platform/CalendarDay.h"
#include "platform/Exception.h"
#include "platform/store/ObjectContext.h"
#include "widgets/charts/AreaGraph.h"
#include "widgets/charts/LineGraph.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>

namespace {
const QString DateKey = QStringLiteral("date");
const QString IsDebtKey = QStringLiteral("isDebt");

std::optional<Decimal> decimalOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>();
    return Decimal::fromString(value.toString());
}

// The rows a graph type reads: debt rows for the debt graphs, every row for bank balances.
bool rowCounts(const ReportRowSeries &rows, qsizetype index, int type)
{
    // A row without a valid date never counts, whatever the graph type, since it has no month to
    // belong to.
    return rows.rowValue(index, DateKey).toDate().isValid() &&
           (type == GraphRun::BankBalances || rows.rowValue(index, IsDebtKey).toBool());
}

// Each month's value stands for the end of that month; the last for the last row charted.
GraphLine datedLine(const QList<Decimal> &values, const QDate &firstMonth, const QDate &lastDay)
{
    GraphLine line;
    line.reserve(values.size());
    for (qsizetype k = 0; k < values.size(); ++k) {
        const QDate month = firstMonth.addMonths(int(k));
        // For three values from January of a common year and a last day of 17 March, the points
        // fall on 31 January, 28 February and 17 March.
        const QDate date = k == values.size() - 1 && lastDay.isValid()
                               ? lastDay
                               : QDate(month.year(), month.month(), CalendarDay::lastDayOfMonth(month));
        line.append({values.at(k), date});
    }
    return line;
}

float largestOf(const GraphLine &line)
{
    float largest = 0;
    for (const GraphPoint &point : line)
        if (point.value)
            largest = std::max(largest, float(point.value->toDouble()));
    return largest;
}
} // namespace

GraphRun::GraphRun(Request request, ReportPreparer prepare)
    : m_request(std::move(request)), m_prepare(std::move(prepare))
{
}

GraphRun::~GraphRun() = default;

QStringList GraphRun::graphTypeTitles()
{
    return {QStringLiteral("Debt balances"), QStringLiteral("Interest paid"),
            QStringLiteral("Interest vs principal"), QStringLiteral("Bank account balances")};
}

QString GraphRun::titleOfGraphType(int type)
{
    const QStringList titles = graphTypeTitles();
    return type >= 0 && type < titles.size() ? titles.at(type) : QString();
}

void GraphRun::cancel()
{
    // The flag goes up before the list is walked. A report registered by then is told to stop
    // here; one registered later finds the flag set when runPlan checks it just before starting.
    m_cancelled.store(true);
    QMutexLocker lock(&m_liveLock);
    for (Report *report : std::as_const(m_live))
        report->setRunning(false);
}

void GraphRun::advance()
{
    const int plans = int(m_request.plans.size());
    // The atomic count gives each finishing thread its own step. With three plans the calls report
    // 0.4, 0.6, 0.8 and, after the chart, 1.0. The plan count is the cleaned one, as run() stores
    // its list back before the first step.
    const int done = ++m_stepsDone;
    // The pane shows 1/23 while it saves; then each plan and the chart take one step of n + 2.
    if (m_progress)
        m_progress(std::min(1.0, double(done + 1) / double(plans + 2)));
}

// Runs on a pool thread, or on the caller's thread for the minimum plan of a bank balance graph.
// An Exception or standard exception from runReport ends up as text in the result, so run() can
// judge the plans together once all have ended.
GraphPlanRun GraphRun::runPlan(int plan, const QDate &endDate, bool wantSplit)
{
    GraphPlanRun result;
    result.plan = plan;
    result.name = PlanCatalogue::nameOfReport(plan);
    result.color = PlanCatalogue::colorOfReport(plan);
    if (m_cancelled.load()) {
        result.cancelled = true;
        return result;
    }
    Report report;
    if (m_prepare)
        m_prepare(report, plan);
    {
        // The list holds the address of a local object, so the entry is made once the report is
        // set up and taken out again before this function returns.
        QMutexLocker lock(&m_liveLock);
        m_live.append(&report);
    }
    ReportRows rows;
    try {
        if (!m_cancelled.load())
            rows = report.runReport(plan, {}, endDate, nullptr, false);
    } catch (const Exception &e) {
        result.errorText = e.reason();
    } catch (const std::exception &e) {
        result.errorText = QString::fromLocal8Bit(e.what());
    }
    {
        QMutexLocker lock(&m_liveLock);
        m_live.removeOne(&report);
    }
    if (result.errorText.isEmpty()) {
        if (const Error error = report.reportError())
            result.errorText = error.localizedDescription();
    }
    // Read after the run, so a cancel marks the plan even if some rows came back. Those rows are
    // still read and charted, but mayBeBest() rules the plan out.
    result.cancelled = m_cancelled.load();
    result.payoffDate = report.outtaDebtOnDate();
    readRows(result, CompactRowSeries(rows), wantSplit);
    return result;
}

// Without rows the dates, figure and lines keep their empty defaults. Otherwise the series, which
// come as bare monthly values, get their dates from the rows here.
void GraphRun::readRows(GraphPlanRun &result, const ReportRowSeries &rows, bool wantSplit) const
{
    const int type = m_request.graphType;
    result.hasRows = rows.rowCount() > 0;
    if (!result.hasRows)
        return;
    result.firstRowDate = rows.rowValue(0, DateKey).toDate();
    result.lastRowDate = rows.rowValue(rows.rowCount() - 1, DateKey).toDate();
    result.lastValue = decimalOf(
        rows.rowValue(rows.rowCount() - 1, type == BankBalances ? QStringLiteral("totalFunds")
                                                                : QStringLiteral("totalInterestToDate")));

    // Scanned from both ends, because rows at either end may not count for this graph type. If a
    // bank row in January comes before the first debt row in February, a debt graph starts in
    // February.
    QDate firstMonth, lastDay;
    for (qsizetype i = 0; i < rows.rowCount() && !firstMonth.isValid(); ++i)
        if (rowCounts(rows, i, type))
            firstMonth = CalendarDay::firstOfMonth(rows.rowValue(i, DateKey).toDate());
    for (qsizetype i = rows.rowCount() - 1; i >= 0 && !lastDay.isValid(); --i)
        if (rowCounts(rows, i, type))
            lastDay = rows.rowValue(i, DateKey).toDate();
    if (!firstMonth.isValid())
        firstMonth = CalendarDay::firstOfMonth(result.firstRowDate);

    const ReportSeries::OverTime total = ReportSeries::reportOverTimeFromReport(rows, type, true, {});
    if (!total.series.isEmpty())
        result.total = datedLine(total.series.first(), firstMonth, lastDay);
    if (!wantSplit)
        return;

    // The lock is declared outside the block below so that it lasts until the function returns:
    // names and colours are read from the same objects further down.
    QList<ManagedObject *> debts;
    std::optional<ObjectContext::Locker> lock;
    if (m_mainContext) {
        // The debts belong to the document's own objects, which the main thread may be editing.
        lock.emplace(*m_mainContext);
        debts = ReportSeries::debtsInContext(*m_mainContext);
    }
    const ReportSeries::OverTime split = ReportSeries::reportOverTimeFromReport(rows, type, false, debts);
    if (type == InterestVersusPrincipal) {
        result.splitNames = split.labels;
        result.splitColors = {QColor::fromRgbF(0, 0, 1), QColor::fromRgbF(1, 0, 0)};
    } else {
        // An object of another type still adds an empty name or black, which keeps names and
        // colours matched by position.
        for (ManagedObject *debt : split.debts) {
            auto *stored = dynamic_cast<ManagedCorvalenObject *>(debt);
            auto *action = dynamic_cast<ActionObject *>(debt);
            result.splitNames.append(stored ? stored->name() : QString());
            result.splitColors.append(action ? action->color() : QColor(Qt::black));
        }
    }
    for (const QList<Decimal> &series : split.series)
        result.split.append(datedLine(series, firstMonth, lastDay));
}

GraphRun::Result GraphRun::run()
{
    Result result;
    const int type = m_request.graphType;
    QList<int> plans;
    // Unknown plan numbers and repeats are dropped, and the sort fixes the order that the verdict
    // and the legend follow.
    for (int plan : std::as_const(m_request.plans))
        if (PlanCatalogue::isPlan(plan) && !plans.contains(plan))
            plans.append(plan);
    std::sort(plans.begin(), plans.end());
    m_request.plans = plans;
    const bool withMinimum = plans.contains(PlanCatalogue::MinimumOnly);

    if (type == InterestVersusPrincipal && plans.size() > 1) {
        result.refusal = Sheet{QStringLiteral("Too many plans"),
                               QStringLiteral("Interest vs principal can only be graphed on one plan. Please "
                                              "select only one plan, then re-run.")};
        return result;
    }

    QDate endDate = m_request.endDate;
    std::optional<GraphPlanRun> minimumRun;
    if (type == BankBalances) {
        if (!withMinimum) {
            result.refusal =
                Sheet{QStringLiteral("Minimum payment plan not included"),
                      QStringLiteral("Bank account balance graph requires the minimum payment plan "
                                     "to be included.")};
            return result;
        }
        // Every plan is followed over the span of the minimum-payment plan, which runs first.
        minimumRun = runPlan(PlanCatalogue::MinimumOnly, m_request.endDate, false);
        // The failure of this plan refuses the whole graph; another plan's failure later on only
        // ends the chart at that plan.
        if (minimumRun->failed()) {
            result.refusal =
                Sheet{QStringLiteral("Error"),
                      QStringLiteral("%1 failed -\n%2").arg(minimumRun->name, minimumRun->errorText)};
            return result;
        }
        if (!endDate.isValid())
            endDate = minimumRun->payoffDate;
        // Counts the minimum plan's step here, as the loop below copies its result without running
        // it again.
        advance();
    }

    const bool wantSplit = plans.size() == 1 && type != BankBalances;
    // Sized before the threads start and not resized after, so each one can write its own slot
    // without a lock.
    QList<GraphPlanRun> runs(plans.size());
    {
        QThreadPool pool;
        pool.setMaxThreadCount(m_request.threads > 0 ? m_request.threads : QThread::idealThreadCount());
        for (qsizetype i = 0; i < plans.size(); ++i) {
            const int plan = plans.at(i);
            if (minimumRun && plan == PlanCatalogue::MinimumOnly) {
                runs[i] = *minimumRun;
                continue;
            }
            pool.start([this, &runs, i, plan, endDate, wantSplit] {
                runs[i] = runPlan(plan, endDate, wantSplit);
                advance();
            });
        }
        pool.waitForDone();
    }

    // In plan order: a failure ends the chart there, as though the plans had run one by one.
    std::optional<Decimal> best;
    for (const GraphPlanRun &run : std::as_const(runs)) {
        // No rows and no error means a plan that had nothing to show or was cancelled early; it is
        // passed over without ending the loop.
        if (!run.hasRows && !run.failed())
            continue;
        if (run.hasRows) {
            if (run.mayBeBest()) {
                const Decimal &value = *run.lastValue;
                // Bank balances look for the highest funds, the other graphs for the lowest
                // interest. Both comparisons are strict, so a tie stays with the earlier plan:
                // interest of 900, 850 and 850 picks the second.
                const bool better =
                    type == BankBalances ? value > best.value_or(Decimal()) : !best || value < *best;
                if (better) {
                    best = value;
                    result.bestPlan = run.plan;
                }
            }
            result.runs.append(run);
        }
        // A failed plan that gave rows has already been added above, so it is charted too; the
        // plans after it are dropped although they ran.
        if (run.failed()) {
            result.failure = Sheet{QStringLiteral("Error"),
                                   QStringLiteral("%1 failed -\n%2").arg(run.name, run.errorText)};
            break;
        }
    }
    result.cancelled = m_cancelled.load();

    buildChart(result);
    advance();
    if (!result.cancelled) {
        // An area graph stands for a single plan, where there is nothing to compare. With no best
        // plan the sentence is set to empty, which clears the label, unlike the unset value after
        // a cancel.
        const bool single = result.chart && dynamic_cast<AreaGraph *>(result.chart.get());
        if (result.bestPlan)
            result.bestBet = (single ? QStringLiteral("Displaying %1") : QStringLiteral("Best bet is %1"))
                                 .arg(PlanCatalogue::nameOfReport(*result.bestPlan));
        else
            result.bestBet = QString();
    }
    return result;
}

void GraphRun::buildChart(Result &result) const
{
    const int type = m_request.graphType;
    QStringList legend;
    QList<QColor> colors;
    QList<GraphLine> lines;
    float largest = 0;
    QDate start, end;
    for (const GraphPlanRun &run : std::as_const(result.runs)) {
        legend.append(run.name);
        colors.append(run.color);
        lines.append(run.total);
        largest = std::max(largest, largestOf(run.total));
        // The first run with a valid date sets the start, while the end grows to the latest last
        // row, so the longest plan fits.
        if (!start.isValid())
            start = CalendarDay::firstOfMonth(run.firstRowDate);
        if (!end.isValid() || run.lastRowDate > end)
            end = run.lastRowDate;
    }

    std::shared_ptr<LineGraph> chart;
    // No runs at all also takes this branch and gives an empty line chart, so the other branch can
    // count on exactly one run.
    if (type == BankBalances || lines.size() != 1) {
        chart = LineGraph::graph();
    } else {
        chart = AreaGraph::graph();
        const GraphPlanRun &run = result.runs.last();
        lines = run.split;
        legend = run.splitNames;
        colors = run.splitColors;
    }
    chart->setLegend(legend);
    chart->setLegendColors(colors);
    chart->setLegendCorner(GraphLegend::TopLeft);
    if (type == DebtBalances)
        chart->setLegendCorner(GraphLegend::TopRight);
    chart->setVerticalMinimum(0, largest);
    chart->setHorizontalMinimum(start, end);
    chart->setLines(lines);
    result.image = chart->graphOfSize(m_request.imageSize);
    result.chart = std::move(chart);
}
