#pragma once

#include "panes/PaneWorker.h"
#include "panes/RunControl.h"
#include "panes/ViewController.h"
#include "panes/graph/GraphRun.h"

#include <QImage>
#include <QPointer>
#include <functional>
#include <memory>

class CorvalenDocument;
class GraphIncludeButton;
class GraphView;
class LineGraph;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPrinter;
class QProgressBar;
class QPushButton;

// The graph pane compares payment plans over time. The user picks a graph type and the plans to
// include, may type an end date, and presses Go: the included plans run on a worker (in parallel,
// each in its own scratch copy), and the chart shows one line per plan, or the one plan split by
// debt as stacked areas, with the best bet named under it. The chart's image is kept for PNG
// export and a landscape printout.
class GraphViewController : public ViewController
{
    Q_OBJECT
public:
    static inline const QString LastGraphedKey = QStringLiteral("lastGraphed");
    static inline const QString IncludedGraphsKey = QStringLiteral("includedGraphs");

    explicit GraphViewController(CorvalenDocument &document);
    ~GraphViewController() override;

    void activateView() override;
    bool deactivateView() override;

    // The Go control: starts a graph run, or cancels the one under way.
    void run();
    // Cancels a run under way; the chart is still built from the plans run so far.
    void stopGraphing();
    bool isRunning() const { return m_running; }
    // The included plans, by the metadata; a plan without an entry is included.
    QList<int> includedPlans() const;

    QString bestBet() const { return m_bestBet; }
    QImage graph() const { return m_graph; }
    LineGraph *graphObject() const { return m_graphObject.get(); }
    void setGraphObject(std::shared_ptr<LineGraph> chart);

    // PNG export of the image, and its landscape printout.
    void exportItems() override;
    QString proposedPngName() const;
    bool writePng(const QString &path, Error *error) const;
    void print() override;
    void printTo(QPrinter &printer) const;
    QFileDialog *pngPanel() const { return exportPanel(); }

    // Asked before a run is abandoned by leaving the pane; the default asks with a modal alert.
    void setTerminateQuestion(std::function<bool()> ask) { m_worker.setTerminateQuestion(std::move(ask)); }
    // How many plans run at once; 0 means one per core.
    void setThreads(int threads) { m_threads = threads; }

    QComboBox *graphSelectorButton() const { return m_graphSelector; }
    GraphIncludeButton *includeButton() const { return m_includeButton; }
    QLineEdit *endDateField() const { return m_endDateField; }
    QPushButton *goButton() const { return m_runControl.goButton(); }
    QProgressBar *runningIndicator() const { return m_runControl.indicator(); }
    GraphView *graphView() const { return m_graphView; }
    QLabel *bestBetLabel() const { return m_bestBetLabel; }

signals:
    void graphFinished();

private:
    void buildView();
    void fillIncludedGraphs();
    void startRun();
    void finishRun(GraphRun::Result result);

    CorvalenDocument &m_document;
    PaneWorker m_worker;
    RunControl m_runControl;
    QComboBox *m_graphSelector = nullptr;
    GraphIncludeButton *m_includeButton = nullptr;
    QLineEdit *m_endDateField = nullptr;
    GraphView *m_graphView = nullptr;
    QLabel *m_bestBetLabel = nullptr;

    std::shared_ptr<LineGraph> m_graphObject;
    QImage m_graph;
    QString m_bestBet;
    bool m_running = false;
    std::shared_ptr<GraphRun> m_currentRun;
    int m_threads = 0;
};
