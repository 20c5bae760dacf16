#pragma once

#include "panes/graph/GraphPlanRun.h"

#include <QImage>
#include <QList>
#include <QMutex>
#include <QSize>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class LineGraph;
class ObjectContext;
class Report;
class ReportRowSeries;

// The graph pane's computation: runs every included plan through the engine, in parallel, one
// scratch copy per plan, turns each run into a monthly series, names the best bet and builds and
// renders the chart. Runs on a worker; cancel() may come from any thread.
class GraphRun
{
public:
    enum GraphType { DebtBalances = 0, Interest = 1, InterestVersusPrincipal = 2, BankBalances = 3 };

    struct Request
    {
        int graphType = DebtBalances;
        QList<int> plans; // the included plans, in any order
        QDate endDate;    // the typed end date; invalid when none was typed or it did not parse
        QSize imageSize;
        int threads = 0; // 0: one per core
    };

    struct Sheet
    {
        QString title;
        QString message;
    };

    struct Result
    {
        // A refusal ends the run before any chart is made.
        std::optional<Sheet> refusal;
        std::optional<Sheet> failure; // a plan that failed within the loop
        std::shared_ptr<LineGraph> chart;
        QImage image;
        // The sentence under the chart; none after a cancel (the old one stays).
        std::optional<QString> bestBet;
        std::optional<int> bestPlan;
        QList<GraphPlanRun> runs; // in plan order, the ones charted
        bool cancelled = false;
    };

    // Sets up the engine object of one plan's run: the document to copy, or a household factory.
    using ReportPreparer = std::function<void(Report &, int plan)>;
    // Progress, 0 to 1, from any thread.
    using ProgressSink = std::function<void(double)>;

    GraphRun(Request request, ReportPreparer prepare);
    ~GraphRun();

    // Debts for the split of a single plan are read from here, under its lock; may be null.
    void setMainContext(ObjectContext *context) { m_mainContext = context; }
    void setProgressSink(ProgressSink sink) { m_progress = std::move(sink); }

    Result run();
    void cancel();
    bool cancelled() const { return m_cancelled.load(); }

    static QString titleOfGraphType(int type);
    static QStringList graphTypeTitles();

private:
    GraphPlanRun runPlan(int plan, const QDate &endDate, bool wantSplit);
    void readRows(GraphPlanRun &result, const ReportRowSeries &rows, bool wantSplit) const;
    void advance();
    void buildChart(Result &result) const;

    Request m_request;
    ReportPreparer m_prepare;
    ProgressSink m_progress;
    ObjectContext *m_mainContext = nullptr;
    std::atomic<bool> m_cancelled{false};
    QMutex m_liveLock;
    QList<Report *> m_live;
    std::atomic<int> m_stepsDone{0};
};
