#pragma once

#include "panes/ListPaneController.h"
#include "platform/Decimal.h"

#include <memory>
#include <optional>

class ArrangedSum;
class GraphView;
class LineGraph;
class ManagedTransactionObject;

// The shared frame of the income and expense panes: the list of recurring items with the amount
// that falls due over the coming days, a line chart of the selected item's past transactions,
// and the actions that set the selected item's amount from what it has actually moved.
class MonthlyItemViewController : public ListPaneController
{
    Q_OBJECT
public:
    enum class Statistic { Max, Min, Average };

    MonthlyItemViewController(CorvalenDocument &document, const QString &className, const QString &entity);
    ~MonthlyItemViewController() override;

    void activateView() override;
    // Rebuilds the chart of the selected item; none without a selection or past transactions.
    void refreshChart();
    GraphView *chartView() const { return m_chartView; }
    LineGraph *graphObject() const { return m_graph.get(); }

    // "<today text>" for one day, else "<days text>" filled with the duration.
    static QString snapshotTitle(const QString &today, const QString &days);
    // The sum of the upcoming amounts of the items the list shows.
    Decimal arrangedAmountToEndOfMonth() const;

    // The selected item's past transactions this pane counts, oldest first.
    QList<ManagedTransactionObject *> pastTransactions(ManagedObject *item) const;
    void setSelectedValueToMax() { setSelectedValueTo(Statistic::Max); }
    void setSelectedValueToMin() { setSelectedValueTo(Statistic::Min); }
    void setSelectedValueToAverage() { setSelectedValueTo(Statistic::Average); }
    // Sets the selected item's amount through its own setter; nothing happens without a
    // selection or without a past transaction to take the amount from.
    void setSelectedValueTo(Statistic statistic);
    // The statistic of the amounts; the average is rounded half-even to cents.
    static std::optional<Decimal> statisticOf(const QList<Decimal> &amounts, Statistic statistic);

    // Reads the pane's snapshot texts again (recording nothing in the undo history).
    virtual void refreshSnapshot() = 0;

protected:
    // Whether a past transaction of an item counts for the chart and the amount actions.
    virtual bool countsTransaction(const ManagedTransactionObject *transaction) const;
    QLabel *addSnapshotLabel(const QString &objectName);
    // Subclasses call this last in their constructor: from then on the texts follow the amounts.
    void watchUpcomingAmounts();

private:
    std::unique_ptr<ArrangedSum> m_upcoming;
    GraphView *m_chartView = nullptr;
    std::unique_ptr<LineGraph> m_graph;
    QWidget *m_snapshotRow = nullptr;
};
