#include "ChartFixture.h"

#include "widgets/charts/AreaGraph.h"
#include "widgets/charts/GraphTarget.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
class AreaGraphTest : public ChartFixture
{
};

class CountingTarget : public GraphTarget
{
public:
    QRectF bounds() const override { return QRectF(0, 0, 400, 300); }
    void redisplay() override {}
    void redisplayRect(const QRectF &) override {}
    void removeAllTrackingAreas() override { ++removals; }
    void addTrackingArea(const QRectF &, const QVariantMap &) override { ++areas; }
    int removals = 0, areas = 0;
};

int pixelsNear(const QImage &image, QColor color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - color.red()) < 40 && std::abs(p.green() - color.green()) < 40 &&
                std::abs(p.blue() - color.blue()) < 40 && p.alpha() > 200)
                ++count;
        }
    return count;
}
} // namespace

TEST_F(AreaGraphTest, RunningSumsOfTheSeries)
{
    struct Case
    {
        QList<GraphLine> lines;
        QStringList legend;
        std::vector<std::vector<double>> sums;
        QStringList keptLegend;
    };
    const Case cases[] = {
        {{line({3, 2, 1}), line({1, 1, 1})}, {"A", "B"}, {{3, 2, 1}, {4, 3, 2}}, {"A", "B"}},
        {{line({3, 2, 1}), line({1})}, {"A", "B"}, {{3, 2, 1}, {4}}, {"A", "B"}},
        // An empty series with a legend entry goes, with its entry; the next adds to the one before.
        {{line({3, 2}), {}, line({1, 1})}, {"A", "B", "C"}, {{3, 2}, {4, 3}}, {"A", "C"}},
        // Beyond the legend it stays and adds nothing to the next.
        {{line({3, 2}), {}, line({1, 1})}, {"A"}, {{3, 2}, {}, {1, 1}}, {"A"}},
        {{line({3, std::nullopt}), line({1, 1})}, {"A", "B"}, {{3, -1}, {4, 1}}, {"A", "B"}},
    };
    for (const Case &c : cases) {
        AreaGraph graph;
        graph.setLegend(c.legend);
        QList<QColor> colors;
        for (int i = 0; i < c.legend.size(); ++i)
            colors.append(QColor::fromHsv(i * 60, 255, 255));
        graph.setLegendColors(colors);
        const QList<GraphLine> sums = graph.areaLinesFromLines(c.lines);
        ASSERT_EQ(sums.size(), qsizetype(c.sums.size())) << c.legend.join(",").toStdString();
        for (size_t i = 0; i < c.sums.size(); ++i)
            EXPECT_EQ(values(sums.at(qsizetype(i))), c.sums.at(i)) << i;
        EXPECT_EQ(graph.legend(), c.keptLegend);
        EXPECT_EQ(graph.legendColors().size(), c.keptLegend.size());
    }
}

TEST_F(AreaGraphTest, ValueLabelsRunFromZeroToTheTopOfTheStack)
{
    AreaGraph graph;
    graph.setHorizontalMinimum(QDate(2024, 1, 1), QDate(2024, 3, 1));
    graph.setLines({line({300, 200, 100}), line({100, 150, 200})});
    EXPECT_DOUBLE_EQ(graph.yMin(), 100); // as a line chart would, until the sums are made
    graph.extractAreaLines();
    EXPECT_TRUE(graph.extractedAreaLines());
    EXPECT_DOUBLE_EQ(graph.yMin(), 0);
    EXPECT_DOUBLE_EQ(graph.yMax(), 400);
    EXPECT_EQ(graph.horizontalLines().first(), "$0.00");
    EXPECT_EQ(graph.horizontalLines().last(), "$400.00");

    // Drawing again, into an image or a view, does not add the series up twice.
    graph.graphOfSize(QSize(200, 100));
    graph.graphOfSize(QSize(200, 100));
    EXPECT_EQ(values(graph.lines().at(1)), (std::vector<double>{400, 350, 300}));
}

TEST_F(AreaGraphTest, BandsCloseBetweenRunningSums)
{
    AreaGraph graph;
    graph.setLegendColors({Qt::blue, Qt::red});
    graph.setLines({line({3, 2, 1}), line({1})});
    graph.extractAreaLines();
    const QRectF rect(0, 0, 200, 100);
    const QList<AreaGraph::Band> bands = graph.bandsInBounds(rect);
    ASSERT_EQ(bands.size(), 2);
    EXPECT_EQ(bands.at(0).color, QColor(Qt::blue));
    EXPECT_EQ(bands.at(1).color, QColor(Qt::red));
    // The bottom band reaches the bottom edge; scaled so the top of the stack (4) is the top edge.
    EXPECT_TRUE(bands.at(0).shape.contains(QPointF(50, 10)));
    EXPECT_FALSE(bands.at(0).shape.contains(QPointF(2, 80)));
    EXPECT_EQ(bands.at(0).shape.boundingRect(), QRectF(0, 0, 200, 75));
    // The second band runs from its one point back along the first series.
    EXPECT_EQ(bands.at(1).shape.boundingRect().top(), 25);
    EXPECT_EQ(bands.at(1).shape.boundingRect().bottom(), 100);
}

TEST_F(AreaGraphTest, OnePointOrAllZerosDrawWithoutBands)
{
    struct Case
    {
        QList<GraphLine> lines;
        double yMax;
        bool dotsShow; // zeros lie on the bottom edge, under the frame
    };
    const Case cases[] = {{{line({500}), line({250})}, 750, true},
                          {{line({0, 0, 0}), line({0, 0})}, 1, false}};
    for (const Case &c : cases) {
        AreaGraph graph;
        graph.setLegendColors({Qt::blue, Qt::red});
        graph.setHorizontalMinimum(QDate(2024, 1, 1), QDate(2024, 1, 31));
        graph.setLines(c.lines);
        const QImage image = graph.graphOfSize(QSize(300, 200));
        EXPECT_TRUE(graph.bandsInBounds(QRectF(0, 0, 300, 200)).isEmpty());
        EXPECT_DOUBLE_EQ(graph.yMin(), 0);
        EXPECT_DOUBLE_EQ(graph.yMax(), c.yMax);
        if (c.dotsShow)
            EXPECT_GT(pixelsNear(image, Qt::red), 0); // drawn as the line chart draws one point
    }
}

TEST_F(AreaGraphTest, InstallsNoHoverAreas)
{
    AreaGraph graph;
    graph.setLines({line({3, 2, 1})});
    CountingTarget target;
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    graph.drawInBounds(painter, target.bounds(), target.bounds(), &target);
    EXPECT_FALSE(graph.isInteractive());
    EXPECT_EQ(target.areas, 0);
}
