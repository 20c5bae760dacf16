/*
 * Checks how a line chart turns series of values into points, hover areas and hover text. The
 * series set the value range and share one horizontal grid; drawing with a target places the
 * points and gives the target an area for each, whose data holds the text, colour, date and
 * position to show. Entering an area copies that data into the chart, leaving it clears the text,
 * and a click sends the last data to the delegate. Rendering to an image needs no target.
 */
#include "ChartFixture.h"

#include "platform/CurrencyFormatter.h"
#include "platform/ShortDateFormatter.h"
#include "widgets/charts/GraphDelegate.h"
#include "widgets/charts/GraphMouseEvent.h"
#include "widgets/charts/GraphTarget.h"
#include "widgets/charts/GraphText.h"
#include "widgets/charts/LineGraph.h"

#include <QPainter>
#include <QThread>
#include <cmath>

namespace {
class LineGraphTest : public ChartFixture
{
};

// Stands in for a widget: it keeps the hover areas with their data, so that tests can send a
// point's own data back as an event, and counts both kinds of redisplay together.
class CountingTarget : public GraphTarget
{
public:
    QRectF bounds() const override { return QRectF(0, 0, 600, 400); }
    void redisplay() override { ++redisplays; }
    void redisplayRect(const QRectF &) override { ++redisplays; }
    void removeAllTrackingAreas() override { areas.clear(); }
    void addTrackingArea(const QRectF &rect, const QVariantMap &data) override { areas.append({rect, data}); }

    int redisplays = 0;
    QList<std::pair<QRectF, QVariantMap>> areas;
};

class RecordingDelegate : public GraphDelegate
{
public:
    void mouseUp(const GraphMouseEvent &, GraphTarget *, const QVariantMap &data) override
    {
        clicks.append(data);
    }
    QList<QVariantMap> clicks;
};

// The image is only something to paint on and is thrown away. What counts is that the target is
// passed along, because the hover areas go to it.
void drawInto(LineGraph &graph, GraphTarget &target)
{
    QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    graph.drawInBounds(painter, target.bounds(), target.bounds(), &target);
}
} // namespace

TEST_F(LineGraphTest, ValueRangeComesFromTheData)
{
    struct Case
    {
        QList<GraphLine> lines;
        double yMin, yMax;
        qsizetype maxPoints;
    };
    // Gaps count as points but not as values, so the second case has 4 points and runs from -50 to
    // 80. A series wholly below zero has its top raised to 0, while one wholly above keeps its own
    // minimum. A lone 7 is widened to 6 and 8, and without values the range is 0 to 1.
    const Case cases[] = {
        {{line({100, 400, 250})}, 100, 400, 3},
        {{line({-50, 20}), line({10, std::nullopt, 80, 5})}, -50, 80, 4},
        {{line({-50, -20})}, -50, 0, 2},
        {{line({7})}, 6, 8, 1},
        {{}, 0, 1, 0},
        {{line({std::nullopt, std::nullopt})}, 0, 1, 2},
    };
    for (const Case &c : cases) {
        LineGraph graph;
        graph.setLines(c.lines);
        EXPECT_DOUBLE_EQ(graph.yMin(), c.yMin) << c.yMax;
        EXPECT_DOUBLE_EQ(graph.yMax(), c.yMax) << c.yMin;
        EXPECT_EQ(graph.maxPoints(), c.maxPoints);
    }
}

TEST_F(LineGraphTest, PointsShareOneGridAndSkipGaps)
{
    LineGraph graph;
    graph.setLines({line({0, std::nullopt, 300, 100}), line({100, 200})});
    const QRectF rect(10, 20, 300, 150);
    const QList<LineGraph::PlacedPoint> first = graph.placedPoints(graph.lines().at(0), rect);
    // The longest series has 4 places, so they are 300 / 3 = 100 apart, and the gap keeps its
    // place without giving a point. Values run from 0 to 300 over a height of 150: 300 lies at 20
    // + 150 = 170 and 100 at 20 + 50 = 70.
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first.at(0).position, QPointF(10, 20));
    EXPECT_EQ(first.at(1).position, QPointF(210, 170));
    EXPECT_EQ(first.at(2).position, QPointF(310, 70));
    // The shorter series ends before the right edge.
    const QList<LineGraph::PlacedPoint> second = graph.placedPoints(graph.lines().at(1), rect);
    ASSERT_EQ(second.size(), 2);
    EXPECT_EQ(second.at(1).position, QPointF(110, 120));

    // A single value stands in the middle.
    LineGraph single;
    single.setLines({line({0, 10}), line({5})});
    // Half of the width and, as 5 is half of 10, half of the height: 10 + 150 and 20 + 75.
    EXPECT_EQ(single.placedPoints(single.lines().at(1), rect).first().position, QPointF(160, 95));
}

TEST_F(LineGraphTest, HoverAreasCarryEachPointsOwnDate)
{
    LineGraph graph;
    graph.setLegendColors({Qt::blue});
    graph.setHorizontalMinimum(QDate(2024, 1, 1), QDate(2024, 4, 30));
    // Month-end values dated at their months: the day under a point would be another day.
    const GraphLine series = monthly(QDate(2024, 1, 31), {1200, 900, 450, 0});
    // The first series gives 4 areas and the second 4 of its 5 places, 8 in all. Areas come in the
    // order of the series, so the second begins at index 4.
    graph.setLines({series, line({1, std::nullopt, 3, 4, 5})});
    CountingTarget target;
    drawInto(graph, target);
    ASSERT_EQ(target.areas.size(), 8);

    const QRectF plot = graph.plotRectInBounds(target.bounds());
    for (int k = 0; k < 4; ++k) {
        const QVariantMap &data = target.areas.at(k).second;
        EXPECT_EQ(data.value(LineGraph::DateKey).toDate(), series.at(k).date) << k;
        EXPECT_EQ(data.value(LineGraph::LabelKey).toString(),
                  QStringLiteral("%1 on %2")
                      .arg(CurrencyFormatter::shared().format(*series.at(k).value),
                           ShortDateFormatter::shared().format(series.at(k).date)));
        EXPECT_EQ(data.value(LineGraph::LabelColorKey).value<QColor>(), QColor(Qt::blue));
        EXPECT_EQ(data.value(LineGraph::BoundsKey).toRectF(), plot);
        EXPECT_EQ(target.areas.at(k).first,
                  LineGraph::labelDotRectAtPoint(data.value(LineGraph::LabelPointKey).toPointF()));
    }
    // Points without a date of their own show the day under them; the gap has no area.
    EXPECT_EQ(target.areas.at(4).second.value(LineGraph::DateKey).toDate(), QDate(2024, 1, 1));
    // Area 5 is the third of five places, halfway along the 120 days from 1 January to 30 April:
    // 60 days on is 1 March.
    EXPECT_EQ(target.areas.at(5).second.value(LineGraph::DateKey).toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(target.areas.at(7).second.value(LineGraph::DateKey).toDate(), QDate(2024, 4, 30));

    // Drawing again replaces the areas rather than adding to them.
    drawInto(graph, target);
    EXPECT_EQ(target.areas.size(), 8);
}

TEST_F(LineGraphTest, ASingleValueShowsTheMiddleDay)
{
    LineGraph graph;
    graph.setHorizontalMinimum(QDate(2024, 3, 1), QDate(2024, 3, 31));
    graph.setLines({line({42})});
    CountingTarget target;
    drawInto(graph, target);
    ASSERT_EQ(target.areas.size(), 1);
    // The point stands halfway along 30 days, so 15 days after 1 March.
    EXPECT_EQ(target.areas.first().second.value(LineGraph::DateKey).toDate(), QDate(2024, 3, 16));
}

TEST_F(LineGraphTest, AnImageGetsNoHoverAreasAndMayRenderOnAWorker)
{
    LineGraph graph;
    graph.setHorizontalMinimum(QDate(2024, 1, 1), QDate(2024, 12, 31));
    graph.setLines({line({1, 2, 3})});
    QImage image;
    // The worker writes into the local image, which may be read only once wait() has returned.
    QThread *worker = QThread::create([&] { image = graph.graphOfSize(QSize(320, 200)); });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_EQ(image.size(), QSize(320, 200));
    EXPECT_TRUE(graph.graphOfSize(QSize(0, 0)).isNull());
}

TEST_F(LineGraphTest, EnteringAndLeavingAPointShowsAndHidesItsText)
{
    LineGraph graph;
    graph.setHorizontalMinimum(QDate(2024, 1, 1), QDate(2024, 4, 30));
    graph.setLines({monthly(QDate(2024, 1, 31), {10, 20})});
    CountingTarget target;
    drawInto(graph, target);
    const QVariantMap data = target.areas.at(1).second;

    graph.mouseEntered({QPointF(), data}, &target);
    EXPECT_EQ(graph.label(), data.value(LineGraph::LabelKey).toString());
    EXPECT_EQ(graph.labelPoint(), data.value(LineGraph::LabelPointKey).toPointF());
    EXPECT_EQ(target.redisplays, 1);
    graph.mouseExited({QPointF(), data}, &target);
    EXPECT_TRUE(graph.label().isNull());
    // The data outlives the text, since a click after leaving still refers to this point.
    EXPECT_EQ(graph.lastUserData(), data);
    EXPECT_EQ(target.redisplays, 2);
}

TEST_F(LineGraphTest, AClickSendsThePointLastEnteredUnlessOverTheLegend)
{
    LineGraph graph;
    RecordingDelegate delegate;
    graph.setDelegate(&delegate);
    graph.setLegend(QStringList{"Balance"});
    graph.setHorizontalMinimum(QDate(2024, 1, 1), QDate(2024, 4, 30));
    graph.setLines({monthly(QDate(2024, 1, 31), {10, 20})});
    CountingTarget target;

    graph.mouseUp({QPointF(100, 100), {}}, &target);
    ASSERT_EQ(delegate.clicks.size(), 1);
    EXPECT_TRUE(delegate.clicks.first().isEmpty());

    drawInto(graph, target);
    const QVariantMap data = target.areas.at(0).second;
    graph.mouseEntered({QPointF(), data}, &target);
    graph.mouseExited({QPointF(), data}, &target);
    graph.mouseUp({QPointF(100, 100), {}}, &target);
    ASSERT_EQ(delegate.clicks.size(), 2);
    EXPECT_EQ(delegate.clicks.last().value(LineGraph::DateKey).toDate(), QDate(2024, 1, 31));

    // A release over the legend belongs to the legend and is not passed on, so the count stays at
    // 2.
    graph.mouseUp({graph.legendRect().center(), {}}, &target);
    EXPECT_EQ(delegate.clicks.size(), 2);
}

TEST_F(LineGraphTest, TheHoverTextBoxFlipsAtTheFarEdges)
{
    const QRectF bounds(0, 0, 200, 100);
    const QSizeF size = GraphText::regular("$10.00 on 1/31/24").size();
    struct Case
    {
        QPointF point;
        QPointF origin;
    };
    // The box normally starts 5 right of and 5 above the point. At x = 195 it would start at 200,
    // the very edge, so it is moved back to end 2 before it; near the top the same happens to y.
    // Each direction is handled separately.
    const Case cases[] = {
        {{20, 20}, {25, 25}},
        {{195, 20}, {200 - size.width() - 2, 25}},
        {{20, 95}, {25, 100 - size.height() - 2}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LineGraph::textRectForLabel("$10.00 on 1/31/24", c.point, bounds), QRectF(c.origin, size))
            << c.point.x() << "," << c.point.y();
}

TEST_F(LineGraphTest, TheLineShadowIsOnePerThread)
{
    const GraphShadow *main = &LineGraph::lineShadow();
    EXPECT_EQ(main, &LineGraph::lineShadow());
    EXPECT_EQ(main->offset, QPointF(2, -2));
    const GraphShadow *other = nullptr;
    QThread *worker = QThread::create([&] { other = &LineGraph::lineShadow(); });
    worker->start();
    worker->wait();
    delete worker;
    // The worker's shadow may be gone with its thread by now, so its address is only compared and
    // never followed.
    EXPECT_NE(other, main);
}
