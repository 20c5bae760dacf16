/*
 * Drives a real chart widget with mouse events and checks what reaches the chart and the chart's
 * own delegate. Drawing the view makes the chart install one hover area per point; moving into or
 * out of an area changes the chart's text, and a click passes on the data of the point last
 * entered. Widget positions run downward and chart positions upward, so the helpers and tests turn
 * y over between them.
 */
#include "ChartFixture.h"

#include "widgets/charts/GraphDelegate.h"
#include "widgets/charts/GraphMouseEvent.h"
#include "widgets/charts/GraphView.h"
#include "widgets/charts/LineGraph.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace {
class GraphViewTest : public ChartFixture
{
protected:
    void SetUp() override
    {
        ChartFixture::SetUp();
        // The size must be set before the first drawing, since the hover areas and the legend are
        // placed for the size drawn. Events travel from the view to the chart and from there to
        // the click recorder.
        view.resize(500, 300);
        chart.setDelegate(&clicks);
        chart.setLegend(QStringList{"Balance"});
        chart.setLegendColors({Qt::darkGreen});
        chart.setHorizontalMinimum(QDate(2024, 1, 1), QDate(2024, 5, 31));
        chart.setLines({monthly(QDate(2024, 1, 31), {1000, 800, 650, 300, 0})});
        view.setDelegate(&chart);
        view.grab(); // draws, which installs the hover areas
    }

    // The widget position (y downward) of a point's hover area.
    QPoint widgetPointOf(int index) const
    {
        const QPointF chartPoint = view.trackingAreas().at(index).rect.center();
        return QPoint(qRound(chartPoint.x()), qRound(view.height() - chartPoint.y()));
    }

    // The event is delivered directly and handled before this returns, so a test can check the
    // result on its next line without moving the real pointer.
    void moveTo(const QPoint &point, Qt::MouseButtons buttons = Qt::NoButton)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(point), view.mapToGlobal(QPointF(point)), Qt::NoButton,
                         buttons, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
    }

    class ClickRecorder : public GraphDelegate
    {
    public:
        void mouseUp(const GraphMouseEvent &, GraphTarget *, const QVariantMap &data) override
        {
            clicks.append(data);
        }
        QList<QVariantMap> clicks;
    };

    GraphView view;
    LineGraph chart;
    ClickRecorder clicks;
};
} // namespace

TEST_F(GraphViewTest, DrawingInstallsOneHoverAreaPerPoint)
{
    ASSERT_EQ(view.trackingAreas().size(), 5);
    for (const GraphView::TrackingArea &area : view.trackingAreas()) {
        EXPECT_EQ(area.rect.size(), QSizeF(10, 10));
        EXPECT_FALSE(area.inside);
    }
}

TEST_F(GraphViewTest, HoveringAPointShowsItsAmountAndOwnDate)
{
    moveTo(widgetPointOf(2));
    EXPECT_EQ(chart.label(), LineGraph::labelText(Decimal(650), QDate(2024, 3, 31)));
    EXPECT_EQ(chart.labelColor(), QColor(Qt::darkGreen));
    EXPECT_TRUE(view.trackingAreas().at(2).inside);

    // Redrawing under the resting pointer keeps the point entered, without entering it again.
    view.grab();
    EXPECT_TRUE(view.trackingAreas().at(2).inside);

    moveTo(QPoint(5, 5));
    // Leaving clears the text shown but keeps the point's data, which a later click still needs.
    EXPECT_TRUE(chart.label().isNull());
    EXPECT_EQ(chart.lastUserData().value(LineGraph::DateKey).toDate(), QDate(2024, 3, 31));
}

TEST_F(GraphViewTest, MovingStraightToAnotherPointSwitchesTheText)
{
    moveTo(widgetPointOf(0));
    // No move over empty ground comes between, so this one event must both leave point 0 and enter
    // point 4. Leaving clears the text, yet the new point's text has to remain.
    moveTo(widgetPointOf(4));
    EXPECT_EQ(chart.label(), LineGraph::labelText(Decimal(0), QDate(2024, 5, 31)));
    EXPECT_FALSE(view.trackingAreas().at(0).inside);
}

TEST_F(GraphViewTest, AClickSendsTheLastPointToTheChartsDelegate)
{
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(250, 150));
    ASSERT_EQ(clicks.clicks.size(), 1);
    EXPECT_TRUE(clicks.clicks.first().isEmpty());

    moveTo(widgetPointOf(1));
    moveTo(QPoint(250, 20));
    // The pointer has left the point by now, but the click still carries its date, the second
    // month end.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(250, 20));
    ASSERT_EQ(clicks.clicks.size(), 2);
    EXPECT_EQ(clicks.clicks.last().value(LineGraph::DateKey).toDate(), QDate(2024, 2, 29));
}

TEST_F(GraphViewTest, WithoutAChartItSaysSoAndDropsTheMouse)
{
    view.setDelegate(nullptr);
    EXPECT_TRUE(view.trackingAreas().isEmpty());
    moveTo(QPoint(100, 100));
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_TRUE(clicks.clicks.isEmpty());
    const QImage image = view.grab().toImage();
    // Only the centred notice is drawn: dark pixels near the middle, none at the edges.
    int dark = 0, darkAtEdges = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100) {
                ++dark;
                // The view is 500 by 300, so its middle is (250, 150); the notice must fit within
                // 80 columns and 20 rows to either side.
                if (std::abs(x - 250) > 80 || std::abs(y - 150) > 20)
                    ++darkAtEdges;
            }
    EXPECT_GT(dark, 20);
    EXPECT_EQ(darkAtEdges, 0);
}

TEST_F(GraphViewTest, ANewChartReplacesTheHoverAreas)
{
    LineGraph other;
    other.setHorizontalMinimum(QDate(2024, 1, 1), QDate(2024, 2, 1));
    other.setLines({line({1, 2})});
    view.setDelegate(&other);
    // The old areas go as soon as the chart is replaced; the new ones come with the next drawing.
    EXPECT_TRUE(view.trackingAreas().isEmpty());
    view.grab();
    EXPECT_EQ(view.trackingAreas().size(), 2);
}

TEST_F(GraphViewTest, DraggingTheLegendMovesIt)
{
    const QRectF legend = chart.legendRect();
    const QPoint start(qRound(legend.center().x()), qRound(view.height() - legend.center().y()));
    QTest::mousePress(&view, Qt::LeftButton, {}, start);
    moveTo(start + QPoint(-40, 30), Qt::LeftButton);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, start + QPoint(-40, 30));
    // Moving 30 down in the widget is -30 in the chart, where y runs upward.
    EXPECT_EQ(chart.legendOffset(), QPointF(-40, -30));
    EXPECT_FALSE(chart.draggingLegend());
    EXPECT_EQ(clicks.clicks.size(), 0); // released over the legend
}
