/*
 * Turns a selection of payment sources and envelopes into chart data and name totals. The
 * constructor reduces the selection to a list of series and a list of distinct envelopes, which
 * the later computations only read. Cash flow and totals share one scan of the transactions
 * through transactionsInWindow, while balances come from the selected objects' own day tables and
 * need no context. An empty optional means there is nothing to chart; otherwise the plain result
 * goes to the matching static builder, which makes the chart. The managed objects are held by bare
 * pointer and must outlive the instance.
 */
#include "panes/ledger/LedgerCharts.h"

#include "finance/BalanceSummary.h"
#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedPaymentSourceObject.h"
#include "finance/ManagedTransactionObject.h"
#include "foundation/DataModel.h"
#include "foundation/colors/ColorPalette.h"
#include "platform/CalendarDay.h"
#include "platform/store/ObjectContext.h"
#include "widgets/charts/BarGraph.h"
#include "widgets/charts/LineGraph.h"

#include <QMap>
#include <QSet>

namespace {
// The least number of days between a chart's start and end; both computations move the start back
// to reach it and leave the end alone.
constexpr int ShortestRangeDays = 7;

// One day's (or month's) money of one series; a side is present once something was added to it.
struct DayFlow
{
    std::optional<Decimal> credit;
    std::optional<Decimal> debit;
};
using DayFlows = QMap<QDate, DayFlow>;

// An absent side counts as zero: adding 5 to it gives 5, and adding 0 still makes it present, so
// it will later get a bar segment.
void addTo(std::optional<Decimal> &side, const Decimal &amount)
{
    side = side.value_or(Decimal()) + amount;
}

QDate lastOfMonth(const QDate &day)
{
    return QDate(day.year(), day.month(), CalendarDay::lastDayOfMonth(day));
}

// Each day is filed under the first of its month, with the two sides kept apart: credits of 10 on
// 3 March and 5 on 20 March become one credit of 15 on 1 March.
DayFlows foldedByMonth(const DayFlows &days)
{
    DayFlows months;
    for (auto it = days.cbegin(); it != days.cend(); ++it) {
        DayFlow &month = months[CalendarDay::firstOfMonth(it.key())];
        if (it->credit)
            addTo(month.credit, *it->credit);
        if (it->debit)
            addTo(month.debit, *it->debit);
    }
    return months;
}
} // namespace

LedgerCharts::LedgerCharts(Selection selection) : m_selection(std::move(selection))
{
    for (ManagedPaymentSourceObject *source : std::as_const(m_selection.paymentSources)) {
        // A row whose object has no name is no row to chart.
        if (!source || source->name().isNull())
            continue;
        Series series;
        series.object = source;
        series.paymentSource = source;
        series.name = source->name();
        series.envelopes = source->envelopeList();
        series.color = source->color();
        // The list is kept free of duplicates, since an envelope may be reached both through its
        // source and through its own selected row.
        for (ManagedEnvelopeObject *envelope : std::as_const(series.envelopes))
            if (!m_envelopes.contains(envelope))
                m_envelopes.append(envelope);
        m_series.append(series);
    }
    for (ManagedEnvelopeObject *envelope : std::as_const(m_selection.envelopes)) {
        if (!envelope || envelope->name().isNull())
            continue;
        if (!m_envelopes.contains(envelope))
            m_envelopes.append(envelope);
        // Its money already belongs to its payment source's series.
        if (isSelectedSource(envelope->paymentSource()))
            continue;
        Series series;
        series.object = envelope;
        series.paymentSource = envelope->paymentSource();
        series.isEnvelope = true;
        series.name = envelope->name();
        series.envelopes = {envelope};
        // The colour follows the position in m_series: after two charted sources, the first
        // separate envelope takes index 2. Skipped rows use up no index.
        series.color = ColorPalette::colorAtIndex(unsigned(m_series.size()));
        m_series.append(series);
    }
}

bool LedgerCharts::isSelectedSource(const ManagedPaymentSourceObject *source) const
{
    // The cast only satisfies the parameter type of contains; the object is not changed. A null
    // source counts as not selected.
    return source && m_selection.paymentSources.contains(const_cast<ManagedPaymentSourceObject *>(source));
}

QList<ManagedTransactionObject *> LedgerCharts::transactionsInWindow(ObjectContext &context,
                                                                     const LedgerDateWindow &window) const
{
    QList<ManagedTransactionObject *> found;
    // Returning here avoids fetching every transaction when none could match.
    if (m_envelopes.isEmpty())
        return found;
    const QSet<ManagedEnvelopeObject *> envelopes(m_envelopes.cbegin(), m_envelopes.cend());
    for (ManagedObject *object : context.fetch(DataModel::Transaction)) {
        auto *transaction = dynamic_cast<ManagedTransactionObject *>(object);
        if (!transaction || !window.contains(transaction->date()))
            continue;
        if (transaction->future() && !window.includesPlannedTransactions)
            continue;
        // Either side is enough, and a transfer with both sides selected is still listed once.
        // Callers must work out the direction themselves.
        if (envelopes.contains(transaction->envelope()) ||
            envelopes.contains(transaction->destinationEnvelope()))
            found.append(transaction);
    }
    return found;
}

std::optional<LedgerCharts::CashFlow> LedgerCharts::cashFlow(ObjectContext &context,
                                                             const LedgerDateWindow &window) const
{
    const QList<ManagedTransactionObject *> transactions = transactionsInWindow(context, window);
    if (transactions.isEmpty())
        return std::nullopt;

    // One table per series, at the same index as in m_series. A transfer between two selected
    // sources is entered in both: as a debit for the one it leaves, if it is outgoing, and as a
    // credit for the other.
    QList<DayFlows> tables(m_series.size());
    QDate earliest, latest;
    for (qsizetype s = 0; s < m_series.size(); ++s) {
        const Series &series = m_series.at(s);
        for (ManagedTransactionObject *t : transactions) {
            ManagedEnvelopeObject *source = t->envelope();
            ManagedEnvelopeObject *destination = t->destinationEnvelope();
            if (!series.envelopes.contains(source) && !series.envelopes.contains(destination))
                continue;
            ManagedPaymentSourceObject *from = source ? source->paymentSource() : nullptr;
            ManagedPaymentSourceObject *to = destination ? destination->paymentSource() : nullptr;
            // Money moved within one selected payment source neither comes nor goes.
            if (from && isSelectedSource(from) && from == to)
                continue;
            // The bounds are taken after the skips above, so a transaction that is not counted
            // cannot stretch the chart's range.
            if (!earliest.isValid() || t->date() < earliest)
                earliest = t->date();
            if (!latest.isValid() || t->date() > latest)
                latest = t->date();
            DayFlow &day = tables[s][t->date()];
            // Money arriving in the series' own payment source is a credit, except for an envelope
            // series that is itself the sender. If envelopes A and B of one unselected source are
            // both charted, an outgoing move from A to B is a debit for A and a credit for B.
            const bool intoThisSource = to && to == series.paymentSource;
            const bool debit = intoThisSource
                                   ? t->outgoingEvent() && series.isEnvelope && source == series.object
                                   : t->outgoingEvent();
            addTo(debit ? day.debit : day.credit, t->amount());
        }
    }
    // Transactions were found, but each was a move inside a selected source, so there is nothing
    // to draw.
    if (!earliest.isValid())
        return std::nullopt;

    CashFlow flow;
    flow.byMonth = BarGraph::spansMonths(earliest, latest);
    // The range grows to whole months to match the folded tables: 15 January 2023 to 10 March 2024
    // becomes 1 January 2023 to 31 March 2024.
    if (flow.byMonth) {
        latest = lastOfMonth(latest);
        earliest = CalendarDay::firstOfMonth(earliest);
        for (DayFlows &table : tables)
            table = foldedByMonth(table);
    }
    float largestDebit = 0, largestCredit = 0;
    // Going through the series in order gives the segments of every bar the same order as the
    // legend.
    for (qsizetype s = 0; s < m_series.size(); ++s) {
        const Series &series = m_series.at(s);
        flow.legend.append(series.name);
        flow.colors.append(series.color);
        for (auto it = tables.at(s).cbegin(); it != tables.at(s).cend(); ++it) {
            BarDay &bar = flow.bars[it.key()];
            if (it->credit) {
                bar.creditTotal += *it->credit;
                bar.credits.append({*it->credit, series.color});
            }
            if (it->debit) {
                bar.debitTotal += *it->debit;
                bar.debits.append({*it->debit, series.color});
            }
        }
    }
    // The range must hold the whole stack, so it is measured on the day's totals: credits of 30
    // and 20 from two series on one day need a maximum of 50.
    for (const BarDay &bar : std::as_const(flow.bars)) {
        largestCredit = std::max(largestCredit, float(bar.creditTotal.toDouble()));
        largestDebit = std::max(largestDebit, float(bar.debitTotal.toDouble()));
    }
    // Debits lie below zero, so a largest debit of 40 gives a minimum of -40.
    flow.minimum = -double(largestDebit);
    flow.maximum = double(largestCredit);
    // Dates set explicitly in the filter win over the span of the data, even when no money moved
    // near them.
    flow.start = window.explicitStart.value_or(earliest);
    flow.end = window.explicitEnd.value_or(latest);
    // With 10 to 12 March the difference is 2, so the start moves back to 5 March.
    if (flow.start.daysTo(flow.end) < ShortestRangeDays)
        flow.start = flow.end.addDays(-ShortestRangeDays);
    return flow;
}

std::optional<LedgerCharts::Balances> LedgerCharts::balancesOverTime(const LedgerDateWindow &window) const
{
    QList<BalanceSummary::DayTable> tables;
    QDate earliest, latest;
    for (const Series &series : m_series) {
        SharedBalanceSummary summary;
        if (auto *source = dynamic_cast<ManagedPaymentSourceObject *>(series.object))
            summary =
                source->auditedBalanceForTransactionsWithPaymentPlan(window.includesPlannedTransactions);
        else if (auto *envelope = dynamic_cast<ManagedEnvelopeObject *>(series.object))
            summary =
                envelope->auditedBalanceForTransactionsWithPaymentPlan(window.includesPlannedTransactions);
        // An empty table is added even without a summary, because the loop below finds each
        // series' table by its index.
        tables.append(summary ? summary->dateDetails : BalanceSummary::DayTable());
        const BalanceSummary::DayTable &days = tables.last();
        if (days.isEmpty())
            continue;
        if (!earliest.isValid() || days.firstKey() < earliest)
            earliest = days.firstKey();
        if (!latest.isValid() || days.lastKey() > latest)
            latest = days.lastKey();
    }
    if (!earliest.isValid())
        return std::nullopt;

    Balances balances;
    // Only days inside both the window and the data are charted. If the two do not overlap, the
    // start falls after the end and the loop below adds no points, though each series keeps its
    // legend entry and an empty line.
    balances.start = std::max(window.start, earliest);
    balances.end = std::min(window.end, latest);
    for (qsizetype s = 0; s < m_series.size(); ++s) {
        balances.legend.append(m_series.at(s).name);
        balances.colors.append(m_series.at(s).color);
        GraphLine line;
        for (QDate day = balances.start; day <= balances.end; day = day.addDays(1)) {
            const auto found = tables.at(s).constFind(day);
            // A day missing from the table becomes a point without a value, not a zero or a repeat
            // of the previous balance.
            line.append({found != tables.at(s).cend() ? std::optional<Decimal>(*found) : std::nullopt, day});
        }
        balances.lines.append(line);
    }
    // The values stay as built; only the range widens.
    if (balances.start.daysTo(balances.end) < ShortestRangeDays)
        balances.start = balances.end.addDays(-ShortestRangeDays);
    return balances;
}

QList<LedgerTotalsRow> LedgerCharts::historicalTotals(ObjectContext &context,
                                                      const LedgerDateWindow &window) const
{
    const QSet<ManagedEnvelopeObject *> selected(m_envelopes.cbegin(), m_envelopes.cend());
    QMap<QString, LedgerTotalsRow> rows;
    for (ManagedTransactionObject *t : transactionsInWindow(context, window)) {
        // Rows are keyed by name, so a transaction without one has no row to go to.
        if (t->name().isEmpty())
            continue;
        ManagedEnvelopeObject *destination = t->destinationEnvelope();
        const bool fromSelection = selected.contains(t->envelope());
        const bool intoSelection = destination && selected.contains(destination);
        // Money between two selected rows stays inside the selection: the chart does not count it
        // either. Otherwise a two-sided move counts by which side is selected.
        if (fromSelection && intoSelection)
            continue;
        // With a destination, exactly one side is selected at this point, so the move is outgoing
        // if that side is the sender and incoming if not. Without a destination, the transaction's
        // own direction decides.
        const bool out = destination ? fromSelection : t->outgoingEvent();
        LedgerTotalsRow &row = rows[t->name()];
        row.name = t->name();
        if (out) {
            row.totalDebits += t->amount();
            row.netTotal -= t->amount();
        } else {
            row.totalCredits += t->amount();
            row.netTotal += t->amount();
        }
    }
    QList<LedgerTotalsRow> totals;
    for (LedgerTotalsRow &row : rows) {
        // The sign moves into the colour: 30 in and 50 out give -20, stored as 20 in the debit
        // colour. This must wait until all transactions are summed, since the running net needs
        // its sign.
        if (row.netTotal > Decimal())
            row.netTotalColor = LedgerTotalsRow::totalCreditsColor();
        else if (row.netTotal < Decimal()) {
            row.netTotal = row.netTotal.negated();
            row.netTotalColor = LedgerTotalsRow::totalDebitsColor();
        }
        totals.append(row);
    }
    return totals;
}

std::unique_ptr<BarGraph> LedgerCharts::cashFlowChart(const CashFlow &flow)
{
    auto chart = BarGraph::graph();
    chart->setLegend(flow.legend);
    chart->setLegendColors(flow.colors);
    // The extra day leaves room for the bar of the last day itself.
    chart->setHorizontalMinimum(flow.start, flow.end.addDays(1));
    chart->setVerticalMinimum(flow.minimum, flow.maximum);
    chart->setBars(flow.bars);
    chart->setBarsByMonth(flow.byMonth);
    return chart;
}

std::unique_ptr<LineGraph> LedgerCharts::balancesChart(const Balances &balances)
{
    auto chart = LineGraph::graph();
    chart->setLegend(balances.legend);
    chart->setLegendColors(balances.colors);
    // Unlike the bar chart, the end is passed as it is and no vertical range is set here.
    chart->setHorizontalMinimum(balances.start, balances.end);
    chart->setLines(balances.lines);
    return chart;
}

std::optional<QVariantMap> LedgerCharts::transactionFilterForClick(const QVariantMap &userData,
                                                                   QVariantMap filter)
{
    // A missing or unusable date entry converts to an invalid date, which is how a click away from
    // any point is recognised.
    const QDate day = userData.value(LineGraph::DateKey).toDate();
    if (!day.isValid())
        return std::nullopt;
    // The filter is this function's own copy, so the caller's stays unchanged. A click on 10 March
    // gives 9 to 11 March, and the range entry is overwritten too, so an earlier choice does not
    // remain beside the new dates.
    filter.insert(LedgerDateWindow::StartDateKey, day.addDays(-1));
    filter.insert(LedgerDateWindow::EndDateKey, day.addDays(1));
    filter.insert(LedgerDateWindow::RangeFilterKey, 0);
    return filter;
}
