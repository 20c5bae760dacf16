#pragma once

#include "panes/ledger/LedgerDateWindow.h"
#include "panes/ledger/LedgerTotalsRow.h"
#include "widgets/charts/BarDay.h"
#include "widgets/charts/GraphPoint.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <memory>
#include <optional>

class BarGraph;
class LineGraph;
class ManagedCorvalenObject;
class ManagedEnvelopeObject;
class ManagedPaymentSourceObject;
class ManagedTransactionObject;
class ObjectContext;

// What the ledger charts and totals compute from the rows selected in the ledger's outline: the
// cash flow of each selected account, debt or envelope as bars by day (or by month over a year or
// more), their running balances as lines, and the money in and out by transaction name.
class LedgerCharts
{
public:
    // The outline's selection: the payment sources and the envelopes of the selected rows.
    struct Selection
    {
        QList<ManagedPaymentSourceObject *> paymentSources;
        QList<ManagedEnvelopeObject *> envelopes;
    };

    // One charted row: its name and colour, and the envelopes whose money it shows.
    struct Series
    {
        ManagedCorvalenObject *object = nullptr;
        ManagedPaymentSourceObject *paymentSource = nullptr; // the object's own, or the envelope's
        bool isEnvelope = false;
        QString name;
        QColor color;
        QList<ManagedEnvelopeObject *> envelopes;
    };

    struct CashFlow
    {
        QStringList legend;
        QList<QColor> colors;
        BarDays bars;
        QDate start;
        QDate end; // the last day charted; the chart's range runs to the day after
        double minimum = 0;
        double maximum = 0;
        bool byMonth = false;
    };

    struct Balances
    {
        QStringList legend;
        QList<QColor> colors;
        QList<GraphLine> lines; // one value a day, gaps where a day has no balance of its own
        QDate start;
        QDate end;
    };

    explicit LedgerCharts(Selection selection);

    // Every envelope of the selected payment sources and the selected envelopes.
    QList<ManagedEnvelopeObject *> selectedEnvelopes() const { return m_envelopes; }
    // One series per selected object, except an envelope whose payment source is selected too.
    const QList<Series> &series() const { return m_series; }

    // The applied transactions (and planned ones for the all-with-plan filter) of the selected
    // envelopes in the window; one fetch for everything a computation needs.
    QList<ManagedTransactionObject *> transactionsInWindow(ObjectContext &context,
                                                           const LedgerDateWindow &window) const;

    std::optional<CashFlow> cashFlow(ObjectContext &context, const LedgerDateWindow &window) const;
    std::optional<Balances> balancesOverTime(const LedgerDateWindow &window) const;
    QList<LedgerTotalsRow> historicalTotals(ObjectContext &context, const LedgerDateWindow &window) const;

    // The charts themselves, fed in the order the chart engine expects; null when there is
    // nothing to chart (the host view then says so).
    static std::unique_ptr<BarGraph> cashFlowChart(const CashFlow &flow);
    static std::unique_ptr<LineGraph> balancesChart(const Balances &balances);

    // The transaction filter a click on the balances chart sets: the three days around the
    // clicked point. None when the click carried no point.
    static std::optional<QVariantMap> transactionFilterForClick(const QVariantMap &userData,
                                                                QVariantMap filter);

private:
    bool isSelectedSource(const ManagedPaymentSourceObject *source) const;

    Selection m_selection;
    QList<ManagedEnvelopeObject *> m_envelopes;
    QList<Series> m_series;
};
