/*
 * Adds snapshot labels, three amount buttons and a chart to the list pane. Two signals drive it: a
 * change in the watched sum of upcoming amounts rewrites the subclass's texts, and a change of
 * selection rebuilds the chart. The chart and the buttons share pastTransactions, which filters
 * through the virtual countsTransaction and sorts by date, so both work from the same history. The
 * sum gets its controller when the subclass calls watchUpcomingAmounts, after its labels have been
 * made.
 */
#include "panes/MonthlyItemViewController.h"

#include "document/CorvalenDocument.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/MonthlyObject.h"
#include "foundation/ActionObject.h"
#include "panes/ArrangedSum.h"
#include "panes/ArrayController.h"
#include "widgets/charts/GraphView.h"
#include "widgets/charts/LineGraph.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

MonthlyItemViewController::MonthlyItemViewController(CorvalenDocument &document, const QString &className,
                                                     const QString &entity)
    : ListPaneController(document, className, entity),
      m_upcoming(std::make_unique<ArrangedSum>(MonthlyObject::AmountToEndOfMonthKey.name()))
{
    // The snapshot row inserted at the top takes the place of the inherited totals line.
    totalLabel()->hide();
    m_snapshotRow = new QWidget(view());
    auto *snapshots = new QHBoxLayout(m_snapshotRow);
    snapshots->setContentsMargins(0, 0, 0, 0);
    // The leading stretch pushes the labels added later to the right edge, in the order they are
    // created.
    snapshots->addStretch(1);
    paneLayout()->insertWidget(0, m_snapshotRow);

    auto *actions = new QHBoxLayout;
    const struct
    {
        const char *title;
        Statistic statistic;
    } buttons[] = {{"Set to max", Statistic::Max},
                   {"Set to min", Statistic::Min},
                   {"Set to average", Statistic::Average}};
    for (const auto &button : buttons) {
        auto *push = new QPushButton(QString::fromLatin1(button.title), view());
        push->setObjectName(QString::fromLatin1(button.title).remove(u' '));
        // The click handler outlives this loop and its array, so it captures a copy of the value.
        const Statistic statistic = button.statistic;
        connect(push, &QPushButton::clicked, this, [this, statistic] { setSelectedValueTo(statistic); });
        actions->addWidget(push);
    }
    actions->addStretch(1);
    paneLayout()->addLayout(actions);

    m_chartView = new GraphView(view());
    m_chartView->setObjectName(QStringLiteral("chartView"));
    m_chartView->setMinimumHeight(160);
    paneLayout()->addWidget(m_chartView, 1);

    // refreshSnapshot is pure virtual here and can't be called while this constructor runs. The
    // sum has no controller yet, and by the time it gets one the subclass's override is in force.
    connect(m_upcoming.get(), &ArrangedSum::changed, this, [this] { refreshSnapshot(); });
    connect(associatedObjectsController()->arrangedSelectionModel(), &QItemSelectionModel::selectionChanged,
            this, &MonthlyItemViewController::refreshChart);
}

MonthlyItemViewController::~MonthlyItemViewController()
{
    // The subclass's texts are gone by now: no refresh may reach them.
    m_upcoming->disconnect(this);
    // The sum lets go of the controller, which belongs to the base class and is destroyed later.
    m_upcoming->setController(nullptr);
    // The graph is destroyed with this class's members, before the base class lets go of the view,
    // so the chart must drop its pointer to it first.
    m_chartView->setDelegate(nullptr);
}

QLabel *MonthlyItemViewController::addSnapshotLabel(const QString &objectName)
{
    auto *label = new QLabel(m_snapshotRow);
    label->setObjectName(objectName);
    // The cast relies on the constructor having given the row a QHBoxLayout.
    static_cast<QHBoxLayout *>(m_snapshotRow->layout())->addWidget(label);
    return label;
}

void MonthlyItemViewController::watchUpcomingAmounts()
{
    m_upcoming->setController(associatedObjectsController());
}

void MonthlyItemViewController::activateView()
{
    ListPaneController::activateView();
    // The texts and the chart are read afresh on showing the pane, since what they depend on may
    // have changed without a signal reaching it.
    refreshSnapshot();
    refreshChart();
    // Upcoming amounts that the items recompute just after the pane is shown are caught here.
    QTimer::singleShot(500, this, [this] { refreshSnapshot(); });
}

QString MonthlyItemViewController::snapshotTitle(const QString &today, const QString &days)
{
    const int duration = snapshotDuration();
    // A duration of 1 picks the first text; 7 turns "Income for next %1 days:" into "Income for
    // next 7 days:".
    return duration == 1 ? today : days.arg(duration);
}

Decimal MonthlyItemViewController::arrangedAmountToEndOfMonth() const
{
    return m_upcoming->sum();
}

bool MonthlyItemViewController::countsTransaction(const ManagedTransactionObject *transaction) const
{
    return !transaction->future();
}

QList<ManagedTransactionObject *> MonthlyItemViewController::pastTransactions(ManagedObject *item) const
{
    QList<ManagedTransactionObject *> past;
    // An item that isn't an ActionObject has no created transactions to ask for and yields an
    // empty list.
    auto *action = dynamic_cast<ActionObject *>(item);
    if (!action)
        return past;
    for (ManagedObject *object : action->createdTransactions())
        if (auto *transaction = dynamic_cast<ManagedTransactionObject *>(object))
            if (countsTransaction(transaction))
                past << transaction;
    // A stable sort keeps transactions of equal date in the order createdTransactions gave them,
    // so the line doesn't change shape between refreshes for that reason.
    std::stable_sort(past.begin(), past.end(),
                     [](const auto *a, const auto *b) { return a->date() < b->date(); });
    return past;
}

void MonthlyItemViewController::refreshChart()
{
    withoutUndo([this] {
        // The view must let go of the old graph before reset deletes it. It gets the new one after
        // the lines and range are set, so it isn't given a half-built graph.
        m_chartView->setDelegate(nullptr);
        m_graph.reset();
        ManagedObject *item = firstSelectedObject();
        const QList<ManagedTransactionObject *> past =
            item ? pastTransactions(item) : QList<ManagedTransactionObject *>();
        if (!past.isEmpty()) {
            m_graph = LineGraph::graph();
            m_graph->setShouldDrawTodayLine(false);
            m_graph->setLegend(QStringList{item->value(QStringLiteral("name")).toString()});
            // Dark green is the fallback when the item gives no row colour of its own.
            QColor color(Qt::darkGreen);
            if (auto *corvalen = dynamic_cast<ManagedCorvalenObject *>(item))
                if (const std::optional<QColor> rowColor = corvalen->rowColorAtIndex(0, false))
                    color = *rowColor;
            m_graph->setLegendColors({color});
            // The first and last entries are the earliest and latest dates because
            // pastTransactions sorts them; a single transaction gives a range whose ends are
            // equal.
            m_graph->setHorizontalMinimum(past.first()->date(), past.last()->date());
            GraphLine line;
            for (const ManagedTransactionObject *transaction : past)
                line << GraphPoint{transaction->amount(), transaction->date()};
            m_graph->setLines({line});
            m_chartView->setDelegate(m_graph.get());
        }
        // The repaint is outside the condition so that an earlier line also disappears when
        // nothing is left to draw.
        m_chartView->update();
    });
}

std::optional<Decimal> MonthlyItemViewController::statisticOf(const QList<Decimal> &amounts,
                                                              Statistic statistic)
{
    // Leaving here on an empty list keeps the code below from dereferencing an end iterator or
    // dividing by zero.
    if (amounts.isEmpty())
        return std::nullopt;
    switch (statistic) {
    case Statistic::Max:
        return *std::max_element(amounts.begin(), amounts.end());
    case Statistic::Min:
        return *std::min_element(amounts.begin(), amounts.end());
    case Statistic::Average: {
        // Amounts of 10.02 and 10.03 add up to 20.05; half of that is 10.025, which rounds
        // half-even to 10.02.
        Decimal sum;
        for (const Decimal &amount : amounts)
            sum = sum + amount;
        // A stored amount is money: the average is kept to the cent.
        return (sum / Decimal(int(amounts.size()))).roundedToCents();
    }
    }
    return std::nullopt;
}

void MonthlyItemViewController::setSelectedValueTo(Statistic statistic)
{
    ManagedObject *item = firstSelectedObject();
    if (!item)
        return;
    QList<Decimal> amounts;
    for (const ManagedTransactionObject *transaction : pastTransactions(item))
        amounts << transaction->amount();
    // Past amounts of 40, 55 and 46 give 55, 40 or 47 for maximum, minimum and average. The write
    // isn't wrapped in withoutUndo as the refreshes are, because it is an edit by the user.
    if (const std::optional<Decimal> amount = statisticOf(amounts, statistic))
        item->setValue(QVariant::fromValue(*amount), MonthlyObject::AmountKey.name());
}
