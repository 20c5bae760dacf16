/*
 * Checks the legend box: its size from the entry texts, its place in a corner, its limits when
 * dragged, and its colours. The box is placed by recalculating its rectangle for given bounds,
 * which stores the result and corrects the drag offset; mouse presses are then tested against that
 * stored rectangle, so a chart must be placed or drawn before its legend can be dragged.
 * Coordinates are the chart's, with y running upward.
 */
#include "ChartFixture.h"

#include "widgets/charts/Graph.h"
#include "widgets/charts/GraphLegend.h"
#include "widgets/charts/GraphMouseEvent.h"
#include "widgets/charts/GraphTarget.h"
#include "widgets/charts/GraphText.h"

#include <cmath>

namespace {
class GraphLegendTest : public ChartFixture
{
};

// The width is 10 plus the widest entry, rounded down. The height starts at 8 and gains each
// entry's height, rounded down, plus 2, so a list without entries gives 10 by 8.
QSizeF expectedSize(const QStringList &entries)
{
    double widest = 0, height = 8;
    for (const QString &entry : entries) {
        const QSizeF text = GraphText::regular(entry).size();
        widest = std::max(widest, text.width());
        height += std::floor(text.height()) + 2;
    }
    return QSizeF(std::floor(10 + widest), height);
}

// A view-less target that records what it is asked to redisplay.
class RecordingTarget : public GraphTarget
{
public:
    QRectF bounds() const override { return QRectF(0, 0, 400, 300); }
    void redisplay() override { ++redisplays; }
    void redisplayRect(const QRectF &rect) override { rects.append(rect); }
    void removeAllTrackingAreas() override {}
    void addTrackingArea(const QRectF &, const QVariantMap &) override {}

    int redisplays = 0;
    QList<QRectF> rects;
};
} // namespace

TEST_F(GraphLegendTest, SizeFollowsTheEntries)
{
    GraphLegend legend;
    // Having no entry list differs from having an empty one: the first has no size at all, the
    // second still has the bare 10 by 8 box.
    EXPECT_TRUE(legend.size().isEmpty());
    legend.setEntries(QStringList{});
    EXPECT_EQ(legend.size(), QSizeF(10, 8));
    const QStringList entries{"Highest interest payment plan", "Snowball"};
    legend.setEntries(entries);
    EXPECT_EQ(legend.size(), expectedSize(entries));
}

TEST_F(GraphLegendTest, CornersPlaceTheBoxWithAFivePointInset)
{
    GraphLegend legend;
    legend.setEntries(QStringList{"Plan A", "Plan B"});
    const QSizeF size = legend.size();
    const QRectF bounds(50, 30, 400, 300);
    struct Case
    {
        unsigned corner;
        QPointF origin;
    };
    // The bounds reach from 50 to 450 across and from 30 to 330 upward, so the bottom left corner
    // with its inset is (55, 35). A number that is no known corner, here 7, is treated as top
    // right.
    const Case cases[] = {
        {GraphLegend::BottomLeft, {55, 35}},
        {GraphLegend::BottomRight, {450 - size.width() - 5, 35}},
        {GraphLegend::TopLeft, {55, 330 - size.height() - 5}},
        {GraphLegend::TopRight, {450 - size.width() - 5, 330 - size.height() - 5}},
        {7, {450 - size.width() - 5, 330 - size.height() - 5}},
    };
    for (const Case &c : cases) {
        const QRectF rect = legend.recalculateRect(bounds, c.corner);
        EXPECT_EQ(rect, QRectF(c.origin, size)) << c.corner;
        EXPECT_EQ(legend.rect(), rect);
    }
    legend.setEntries(std::nullopt);
    EXPECT_EQ(legend.recalculateRect(bounds, GraphLegend::TopRight), QRectF());
}

TEST_F(GraphLegendTest, ClampsAtTheFarEdgesAndTheOrigin)
{
    GraphLegend legend;
    legend.setEntries(QStringList{"Plan A"});
    const QSizeF size = legend.size();
    const QRectF bounds(50, 30, 400, 300);
    struct Case
    {
        QPointF offset;
        QPointF origin;
        QPointF correctedOffset;
    };
    const double right = 450 - size.width() - 5, top = 330 - size.height() - 5;
    // The inset leaves 5 points to the top and right edges, so an offset of 40 upward is cut to 5
    // and written back as such. To the left the limit is x = 0, not the bounds' edge at 50, which
    // makes the largest offset -right.
    const Case cases[] = {
        {{0, 40}, {right, 330 - size.height()}, {0, 5}},     // dragged above the top edge
        {{20, 0}, {450 - size.width(), top}, {5, 0}},        // past the right edge
        {{-1000, 0}, {0, top}, {-right, 0}},                 // left of the target's origin
        {{-100, -50}, {right - 100, top - 50}, {-100, -50}}, // over the margins is allowed
    };
    for (const Case &c : cases) {
        legend.setOffset(c.offset);
        const QRectF rect = legend.recalculateRect(bounds, GraphLegend::TopRight);
        EXPECT_NEAR(rect.x(), c.origin.x(), 1e-9) << c.offset.x() << "," << c.offset.y();
        EXPECT_NEAR(rect.y(), c.origin.y(), 1e-9) << c.offset.x() << "," << c.offset.y();
        EXPECT_NEAR(legend.offset().x(), c.correctedOffset.x(), 1e-9);
        EXPECT_NEAR(legend.offset().y(), c.correctedOffset.y(), 1e-9);
    }
}

TEST_F(GraphLegendTest, DraggingMovesTheBoxAndRedisplaysWhereItWas)
{
    Graph graph;
    graph.setLegend(QStringList{"Plan A"});
    RecordingTarget target;
    // The press below is tested against the stored rectangle, so the legend has to be placed
    // first.
    const QRectF before = graph.recalculateLegendRectInBounds(target.bounds(), graph.legendCorner());

    graph.mouseDown({before.center(), {}}, &target);
    EXPECT_TRUE(graph.draggingLegend());
    graph.mouseDragged({before.center() + QPointF(-30, -20), {}}, &target);
    ASSERT_EQ(target.rects.size(), 1);
    const QRectF after = graph.legendRect();
    EXPECT_EQ(after, before.translated(-30, -20));
    // The repainted area covers the old and the new place, with 25 points more on each side.
    EXPECT_EQ(target.rects.first(), before.united(after).adjusted(-25, -25, 25, 25));
    EXPECT_EQ(graph.legendOffset(), QPointF(-30, -20));
    graph.mouseUp({after.center(), {}}, &target);
    EXPECT_FALSE(graph.draggingLegend());

    // Dragged up past the top: stops there, and dragging back down moves it at once.
    graph.mouseDown({after.center(), {}}, &target);
    graph.mouseDragged({after.center() + QPointF(0, 500), {}}, &target);
    const QRectF atTop = graph.legendRect();
    EXPECT_DOUBLE_EQ(atTop.y() + atTop.height(), 300);
    // Each drag adds its step since the previous one to the corrected offset. The step from 500 to
    // 490 therefore lowers the box by 10 at once, without first using up the distance the pointer
    // went past the top.
    graph.mouseDragged({after.center() + QPointF(0, 490), {}}, &target);
    EXPECT_DOUBLE_EQ(graph.legendRect().y(), atTop.y() - 10);
}

TEST_F(GraphLegendTest, APressOutsideStartsNoDrag)
{
    Graph graph;
    RecordingTarget target;
    // A new chart has no legend rectangle, so nothing can be dragged.
    graph.mouseDown({QPointF(0, 0), {}}, &target);
    graph.mouseDragged({QPointF(10, 10), {}}, &target);
    EXPECT_TRUE(target.rects.isEmpty());

    graph.setLegend(QStringList{"Plan A"});
    graph.recalculateLegendRectInBounds(target.bounds(), graph.legendCorner());
    // The legend sits at the top right, so a press at (5, 5) misses it and the drag that follows
    // has no effect.
    graph.mouseDown({QPointF(5, 5), {}}, &target);
    EXPECT_FALSE(graph.draggingLegend());
    graph.mouseDragged({QPointF(50, 50), {}}, &target);
    EXPECT_TRUE(target.rects.isEmpty());
}

TEST_F(GraphLegendTest, ColoursRunOutToBlack)
{
    GraphLegend legend;
    legend.setColors({Qt::red});
    EXPECT_EQ(legend.colorAt(0), QColor(Qt::red));
    EXPECT_EQ(legend.colorAt(1), QColor(Qt::black));
    // An index below 0 falls back to black just like one past the end.
    EXPECT_EQ(legend.colorAt(-1), QColor(Qt::black));
}

TEST_F(GraphLegendTest, DrawsEntriesInTheirColours)
{
    Graph graph;
    graph.setLegend(QStringList{"MMMMMMMM", "MMMMMMMM"});
    graph.setLegendColors({Qt::red});
    // Drawing places the legend, so its rectangle may be read only after this call.
    const QImage image = graph.graphOfSize(QSize(400, 300));
    const QRectF box = graph.legendRect();
    int red = 0, black = 0;
    for (int y = int(300 - box.y() - box.height()); y < int(300 - box.y()); ++y) {
        for (int x = int(box.x()); x < int(box.x() + box.width()); ++x) {
            const QRgb p = image.pixel(x, y);
            // The limits are loose because smoothed letter edges mix the text colour with the
            // background.
            if (qRed(p) > 200 && qGreen(p) < 60)
                ++red;
            else if (qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60 && qAlpha(p) > 200)
                ++black;
        }
    }
    EXPECT_GT(red, 30);
    EXPECT_GT(black, 30); // the second entry, past the colours, and the frame
}
