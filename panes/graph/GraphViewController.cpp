/*
 * Drives the graph pane from its controls to a finished chart. run() leads to startRun, which
 * copies the controls' values into a request and gives a GraphRun to the worker; finishRun then
 * takes the chart and image, shows the sentence and sets the run control idle. m_currentRun lets
 * stopGraphing cancel the job, and m_running, cleared at once on a stop, tells finishRun that the
 * run was stopped. Export and print work from m_graph, the stored image, and not from the live
 * view.
 */
#include "panes/graph/GraphViewController.h"

#include "document/CorvalenDocument.h"
#include "document/SheetQueue.h"
#include "finance/plans/PlanCatalogue.h"
#include "finance/plans/Report.h"
#include "platform/Error.h"
#include "platform/MainThread.h"
#include "platform/ShortDateFormatter.h"
#include "widgets/GraphIncludeButton.h"
#include "widgets/charts/GraphView.h"
#include "widgets/charts/LineGraph.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

GraphViewController::GraphViewController(CorvalenDocument &document)
    : ViewController(document, QStringLiteral("GraphViewController")), m_document(document),
      m_worker(document), m_runControl(this, RunControl::Bar::Progress, [this] { run(); })
{
    buildView();
    fillIncludedGraphs();
}

GraphViewController::~GraphViewController()
{
    // The view goes with the pane; it must not call back into a chart that is gone.
    if (m_graphView)
        m_graphView->setDelegate(nullptr);
}

// The widgets made here have no parent at first; the layouts hand them to the view, which then
// owns and deletes them. The raw members therefore stay valid only as long as the view.
void GraphViewController::buildView()
{
    auto view = std::make_unique<QWidget>();
    view->resize(820, 560);
    auto *layout = new QVBoxLayout(view.get());
    auto *controls = new QHBoxLayout;
    m_graphSelector = new QComboBox;
    m_graphSelector->setObjectName(QStringLiteral("graphSelectorButton"));
    m_graphSelector->addItems(GraphRun::graphTypeTitles());
    m_includeButton = new GraphIncludeButton(m_document, [this] { return m_running; });
    m_includeButton->setText(QStringLiteral("Plans"));
    m_endDateField = new QLineEdit;
    m_endDateField->setObjectName(QStringLiteral("endDateField"));
    m_endDateField->setPlaceholderText(QStringLiteral("End date (optional)"));
    controls->addWidget(m_graphSelector);
    controls->addWidget(m_includeButton);
    controls->addWidget(m_endDateField, 1);
    controls->addWidget(m_runControl.goButton());
    controls->addWidget(m_runControl.indicator(), 1);
    layout->addLayout(controls);
    m_graphView = new GraphView;
    m_graphView->setObjectName(QStringLiteral("graphView"));
    m_graphView->setMinimumSize(300, 200);
    layout->addWidget(m_graphView, 1);
    m_bestBetLabel = new QLabel;
    m_bestBetLabel->setObjectName(QStringLiteral("bestBet"));
    m_bestBetLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_bestBetLabel);
    setView(std::move(view));
}

// Plans with no stored entry are added as included, while a stored choice, 0 or 1, is left alone.
void GraphViewController::fillIncludedGraphs()
{
    QVariantMap included = m_document.metadataValueForKey(IncludedGraphsKey).toMap();
    for (int plan = 0; plan < PlanCatalogue::PlanCount; ++plan) {
        const QString name = PlanCatalogue::nameOfReport(plan);
        if (!included.contains(name))
            included.insert(name, 1);
    }
    m_document.setMetadataValue(included, IncludedGraphsKey);
}

QList<int> GraphViewController::includedPlans() const
{
    const QVariantMap included = m_document.metadataValueForKey(IncludedGraphsKey).toMap();
    QList<int> plans;
    for (int plan = 0; plan < PlanCatalogue::PlanCount; ++plan) {
        // A missing entry counts as included. With A stored as 0, B as 1 and C absent, the result
        // holds B and C.
        const QVariant entry = included.value(PlanCatalogue::nameOfReport(plan));
        if (!entry.isValid() || entry.toBool())
            plans.append(plan);
    }
    return plans;
}

void GraphViewController::activateView()
{
    ViewController::activateView();
    const QVariant last = m_document.metadataValueForKey(LastGraphedKey);
    if (last.isValid() && last.toInt() >= 0 && last.toInt() < m_graphSelector->count())
        m_graphSelector->setCurrentIndex(last.toInt());
}

bool GraphViewController::deactivateView()
{
    if (!m_worker.mayLeave(
            m_running, QStringLiteral("Terminate graph?"),
            QStringLiteral("Leaving the graphs screen will terminate your currently processing graph"),
            [this] { stopGraphing(); }))
        return false;
    return ViewController::deactivateView();
}

void GraphViewController::setGraphObject(std::shared_ptr<LineGraph> chart)
{
    // The view holds a plain pointer, so it is moved to the new chart before the assignment below
    // can free the old one.
    m_graphView->setDelegate(chart.get());
    m_graphObject = std::move(chart);
}

void GraphViewController::run()
{
    if (m_runControl.isUnderWay()) {
        stopGraphing();
        return;
    }
    // A sliver shows at once: the first of the plans (and the chart after them) is on its way.
    if (m_runControl.begin(m_worker, 1.0 / 23) == PaneWorker::SaveFirst::Failed)
        return;
    startRun();
}

void GraphViewController::stopGraphing()
{
    if (m_currentRun)
        m_currentRun->cancel();
    // Cleared at once, so finishRun leaves the sentence alone. m_currentRun stays set until the
    // job has ended and finishRun releases it.
    m_running = false;
}

void GraphViewController::startRun()
{
    // All that the job needs from the widgets is copied here, on the main thread; the worker must
    // not read them.
    GraphRun::Request request;
    request.graphType = m_graphSelector->currentIndex();
    // Text that does not read as a date is no end date, never an error.
    request.endDate = ShortDateFormatter::shared().parse(m_endDateField->text()).value_or(QDate());
    request.plans = includedPlans();
    request.imageSize = m_graphView->size();
    request.threads = m_threads;
    setGraphObject(nullptr);
    m_running = true;
    m_document.setMetadataValue(request.graphType, LastGraphedKey);

    auto graphRun =
        std::make_shared<GraphRun>(request, [this](Report &report, int) { report.setDocument(&m_document); });
    graphRun->setMainContext(m_document.managedObjectContext());
    // Steps are reported from worker threads, while the progress bar may only be touched on the
    // main thread.
    graphRun->setProgressSink([this](double fraction) {
        MainThread::perform([this, fraction] { m_runControl.setProgress(fraction); }, false);
    });
    m_currentRun = graphRun;
    // The worker gets three functions: one to cancel, one that computes off the main thread and
    // one that takes the result. The first two share ownership of the run, so it does not depend
    // on m_currentRun to stay alive.
    m_worker.start(
        [graphRun] { graphRun->cancel(); },
        [graphRun] {
            GraphRun::Result result;
            try {
                result = graphRun->run();
            } catch (const std::exception &e) {
                // An exception turns into a failure without a chart, so finishRun still gets a
                // result and returns the controls to idle.
                result.failure = GraphRun::Sheet{QStringLiteral("Error"), QString::fromLocal8Bit(e.what())};
            }
            return result;
        },
        [this](GraphRun::Result result) { finishRun(std::move(result)); });
}

void GraphViewController::finishRun(GraphRun::Result result)
{
    m_currentRun.reset();
    if (result.refusal) {
        m_running = false;
        m_document.displaySheetWith(result.refusal->title, result.refusal->message);
        m_runControl.setIdle();
        emit graphFinished();
        return;
    }
    // A failure does not return: the plans up to the failed one are still shown.
    if (result.failure)
        m_document.displaySheetWith(result.failure->title, result.failure->message);
    setGraphObject(result.chart);
    m_graph = result.image;
    // After a cancel the sentence stays as it was: it named the chart the user had before.
    if (m_running && result.bestBet) {
        m_bestBet = *result.bestBet;
        m_bestBetLabel->setText(m_bestBet);
    }
    // Cleared only after the test above, which uses it to tell a stopped run from a finished one.
    m_running = false;
    m_runControl.setIdle();
    emit graphFinished();
}

QString GraphViewController::proposedPngName() const
{
    return QStringLiteral("%1 - %2.png")
        .arg(m_document.displayName(), GraphRun::titleOfGraphType(m_graphSelector->currentIndex()));
}

bool GraphViewController::writePng(const QString &path, Error *error) const
{
    // A QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves an existing file as it was.
    QSaveFile file(path);
    QImageWriter writer(&file, "png");
    const bool written = file.open(QIODevice::WriteOnly) && writer.write(m_graph) && file.commit();
    if (!written && error) {
        // If the file does not open, the writer is never used and reports UnknownError, so the
        // file's own message is given.
        const QString reason =
            writer.error() != QImageWriter::UnknownError ? writer.errorString() : file.errorString();
        *error = Error::withMessage(
            QStringLiteral("The graph could not be saved as \"%1\": %2").arg(path, reason));
    }
    return written;
}

void GraphViewController::exportItems()
{
    if (m_graph.isNull()) {
        m_document.displaySheetWith(
            QStringLiteral("No graph to export"),
            QStringLiteral("You must create a graph before you can export the results"));
        return;
    }
    QFileDialog *panel = newExportPanel(QStringLiteral("PNG images (*.png)"), QStringLiteral("png"));
    presentExportPanel(panel, proposedPngName(), [this](const QString &path) {
        Error error;
        if (!writePng(path, &error))
            m_document.displayError(error, QStringLiteral("Export failed"));
    });
}

void GraphViewController::printTo(QPrinter &printer) const
{
    // Orientation and margins must be set before the painter starts on the printer.
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Point);
    QPainter painter(&printer);
    if (m_graph.isNull())
        return;
    // The painter's origin is already the corner inside the margins, so only the width and height
    // of this rectangle are needed.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // The image's pixels stand for screen points; shrink it to the page only when it is larger.
    QSizeF size = QSizeF(m_graph.size()) * (printer.resolution() / 96.0);
    if (size.width() > page.width() || size.height() > page.height())
        size.scale(page.size(), Qt::KeepAspectRatio);
    // Splits the space left over evenly. At 300 dots per inch an image 820 pixels wide becomes
    // 2562.5 wide; on a page 3000 wide it starts at 218.75.
    const QRectF target(QPointF((page.width() - size.width()) / 2, (page.height() - size.height()) / 2),
                        size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, m_graph);
}

void GraphViewController::print()
{
    presentPrintDialog(QPageLayout::Landscape, [this](QPrinter &printer) { printTo(printer); });
}
