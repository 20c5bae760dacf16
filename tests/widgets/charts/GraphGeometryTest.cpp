/*
 * Checks the numbers a chart works out before painting: ranges, label texts, label margins, the
 * plot rectangle and places along the axes. Setting a date or value range also builds the labels
 * of its lines, and the plot is what the bounds have left once the rotated labels have their
 * margins. Places on an axis are fractions from 0 at its start to 1 at its end. The last test
 * counts grid lines in a rendered image instead.
 */
#include "ChartFixture.h"

#include "platform/ShortDateFormatter.h"
#include "widgets/charts/Graph.h"
#include "widgets/charts/GraphText.h"

#include <QPainter>
#include <cmath>

namespace {
class GraphGeometry : public ChartFixture
{
};

// Works out the extent separately, so that the chart is not compared with itself. With M the
// longer side and m the shorter, the rotated box is M cos + m sin across and M sin + m cos upward:
// M and m at 0 degrees, the other way round at 90.
double rotatedExtent(const QString &label, double degrees, bool across)
{
    const QSizeF size = GraphText::regular(label).size();
    const double M = std::max(size.width(), size.height()), m = std::min(size.width(), size.height());
    const double c = std::cos(degrees * M_PI / 180), s = std::sin(degrees * M_PI / 180);
    return across ? M * c + m * s : M * s + m * c;
}
} // namespace

TEST_F(GraphGeometry, DefaultsAreThoseOfANewChart)
{
    Graph graph;
    // Horizontal labels name the horizontal lines and show values; vertical labels name the
    // vertical lines and show dates. Angles are in degrees.
    EXPECT_EQ(graph.horizontalLabelAngle(), 0);
    EXPECT_EQ(graph.verticalLabelAngle(), 20);
    EXPECT_EQ(graph.horizontalLabelAnchor(), 10u);
    EXPECT_EQ(graph.verticalLabelAnchor(), 6u);
    EXPECT_EQ(graph.tickMarks(), 10u);
    EXPECT_EQ(graph.legendCorner(), 2u);
    EXPECT_FALSE(graph.legend().has_value());
    EXPECT_EQ(graph.todayLineLocation(), -1);
    EXPECT_EQ(graph.originLineLocation(), -1);
    EXPECT_TRUE(graph.shouldDrawTodayLine());
    EXPECT_TRUE(graph.shouldDrawOriginLine());
    EXPECT_TRUE(graph.isInteractive());
    EXPECT_EQ(graph.backgroundStart(), QColor(220, 228, 235));
    EXPECT_EQ(graph.backgroundEnd(), graph.backgroundStart());
}

TEST_F(GraphGeometry, AngleSettersSetTheAnchors)
{
    struct Case
    {
        double angle;
        unsigned dateAnchor, valueAnchor;
    };
    const Case cases[] = {{0, 6, 10}, {20, 6, 18}, {90, 10, 18}, {45, 6, 18}};
    for (const Case &c : cases) {
        Graph graph;
        graph.setVerticalLabelAngle(c.angle);
        graph.setHorizontalLabelAngle(c.angle);
        EXPECT_EQ(graph.verticalLabelAnchor(), c.dateAnchor) << c.angle;
        EXPECT_EQ(graph.horizontalLabelAnchor(), c.valueAnchor) << c.angle;
    }
}

TEST_F(GraphGeometry, DateRangesWidenAndCountTheirLabels)
{
    struct Case
    {
        QDate start, end;
        QDate xMin, xMax;
        int labels;
    };
    const QDate day(2024, 3, 10);
    // Each day gets a label, both ends included, up to 10: 4 days apart gives 5 labels, 9 gives
    // 10, and 12 or 30 still give 10. A single day has no width, so it grows by a day on either
    // side and has 3.
    const Case cases[] = {
        {day, day, day.addDays(-1), day.addDays(1), 3},   {day, day.addDays(4), day, day.addDays(4), 5},
        {day, day.addDays(9), day, day.addDays(9), 10},   {day, day.addDays(12), day, day.addDays(12), 10},
        {day, day.addDays(30), day, day.addDays(30), 10},
    };
    for (const Case &c : cases) {
        Graph graph;
        graph.setHorizontalMinimum(c.start, c.end);
        EXPECT_EQ(graph.xMin(), c.xMin) << c.start.daysTo(c.end);
        EXPECT_EQ(graph.xMax(), c.xMax) << c.start.daysTo(c.end);
        EXPECT_EQ(graph.verticalLines().size(), c.labels) << c.start.daysTo(c.end);
    }
}

TEST_F(GraphGeometry, DateLabelsStepInWholeSeconds)
{
    // 30 days over 9 steps: 3 days 8 hours apart, each label the day its instant falls on.
    const QDate start(2024, 1, 1);
    const QStringList labels = Graph::labelsArrayWithStartDate(start, start.addDays(30), 10);
    ASSERT_EQ(labels.size(), 10);
    // The step is 80 hours and whole division drops the part day: label 4 lies 320 hours on, which
    // is 13 days, so it reads 14 January.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(labels.at(i), ShortDateFormatter::shared().format(start.addDays(i * 80 / 24))) << i;
    EXPECT_EQ(Graph::labelsArrayWithStartDate(start, start.addDays(5), 10).size(), 6);
    EXPECT_EQ(Graph::labelsArrayWithStartDate(start, start.addDays(5), 1).size(), 2);
}

TEST_F(GraphGeometry, ValueRangesWidenAndLabelAsCurrency)
{
    Graph graph;
    // A range without height would leave nothing to divide by when values become fractions, so it
    // is widened by 1 on either side. If the maximum is below the minimum, the minimum decides:
    // 300 and 100 give 299 to 301.
    graph.setVerticalMinimum(250, 250);
    EXPECT_EQ(graph.yMin(), 249);
    EXPECT_EQ(graph.yMax(), 251);
    graph.setVerticalMinimum(300, 100);
    EXPECT_EQ(graph.yMin(), 299);
    EXPECT_EQ(graph.yMax(), 301);

    graph.setVerticalMinimum(0, 900);
    QStringList expected;
    for (int v = 0; v <= 900; v += 100)
        expected.append(QStringLiteral("$%1.00").arg(QLocale().toString(v)));
    EXPECT_EQ(graph.horizontalLines(), expected);
    EXPECT_EQ(Graph::labelsArrayStartingAt(0, 10, 3), (QStringList{"$0.00", "$5.00", "$10.00"}));
    EXPECT_EQ(Graph::labelsArrayStartingAt(-50, 50, 1), (QStringList{"($50.00)", "$50.00"}));
}

TEST_F(GraphGeometry, LabelExtentsFollowTheRotatedBox)
{
    const QStringList labels{"$1,000.00", "$10.00", "12/31/24"};
    for (double angle : {0.0, 20.0, 45.0, 90.0}) {
        for (bool across : {true, false}) {
            double expected = 0;
            for (const QString &label : labels)
                expected = std::max(expected, rotatedExtent(label, angle, across));
            EXPECT_NEAR(Graph::maximumLabelLengthOf(labels, angle, across), expected, 1e-9)
                << angle << " " << across;
        }
    }
    EXPECT_EQ(Graph::maximumLabelLengthOf({}, 20, true), 0);
}

TEST_F(GraphGeometry, PlotRectLeavesTheLabelMargins)
{
    Graph graph;
    graph.setHorizontalMinimum(QDate(2024, 1, 1), QDate(2024, 12, 31));
    graph.setVerticalMinimum(-1000, 99000);
    // The left margin must hold both the first date label, tilted by 20 degrees, and the widest
    // value label, which lies flat; the larger of them decides. The bottom margin follows in the
    // same way from the heights.
    const double left = std::max(rotatedExtent(graph.verticalLines().first(), 20, true),
                                 Graph::maximumLabelLengthOf(graph.horizontalLines(), 0, true));
    const double bottom = std::max(rotatedExtent(graph.horizontalLines().first(), 0, false),
                                   Graph::maximumLabelLengthOf(graph.verticalLines(), 20, false));
    const QRectF plot = graph.plotRectInBounds(QRectF(0, 0, 600, 400));
    EXPECT_DOUBLE_EQ(plot.x(), left + 2);
    EXPECT_DOUBLE_EQ(plot.y(), bottom + 2);
    EXPECT_DOUBLE_EQ(plot.width(), 598 - left - 2);
    EXPECT_DOUBLE_EQ(plot.height(), 398 - bottom - 2);

    // Too narrow to draw in: the width used is 1, so nothing visible lands inside.
    EXPECT_LE(graph.plotRectInBounds(QRectF(0, 0, 2, 400)).width(), 0);
    EXPECT_DOUBLE_EQ(Graph().plotRectInBounds(QRectF(0, 0, 100, 50)).width(), 96);
}

TEST_F(GraphGeometry, LocationsAndDatesAlongTheAxes)
{
    EXPECT_DOUBLE_EQ(Graph::locationForLineAtPoint(0, -300, 900), 0.25);
    EXPECT_DOUBLE_EQ(Graph::locationForLineAtPoint(900, 0, 900), 1);
    const QDate a(2024, 1, 1), b(2024, 1, 11);
    EXPECT_DOUBLE_EQ(Graph::locationForLineAtDate(QDate(2024, 1, 6), a, b), 0.5);
    struct Case
    {
        double fraction;
        QDate day;
    };
    // A part day is dropped, not rounded: 0.35 of 10 days is 3.5 days, hence 4 January, and 0.999
    // still gives the 10th.
    const Case cases[] = {
        {0, a}, {0.5, QDate(2024, 1, 6)}, {0.35, QDate(2024, 1, 4)}, {1, b}, {0.999, QDate(2024, 1, 10)}};
    for (const Case &c : cases)
        EXPECT_EQ(Graph::dateAtPoint(c.fraction, a, b), c.day) << c.fraction;
    // 10 labels have 9 gaps between them, so 90 / 9 = 10. A count of 0 gives back the whole
    // length.
    EXPECT_DOUBLE_EQ(Graph::deltaAlongAxis(90, 10), 10);
    EXPECT_DOUBLE_EQ(Graph::deltaAlongAxis(90, 0), 90);
}

TEST_F(GraphGeometry, TodayAndOriginLinesOnlyWellInsideThePlot)
{
    struct Case
    {
        QDate start, end;
        std::optional<double> fraction;
    };
    // These hold with today at 1 July 2024, 182 days into a span of 365. The second range ends the
    // day before and the third starts the day after. In the last, today is 1 day of 365 in, about
    // 0.3 %.
    const Case cases[] = {
        {QDate(2024, 1, 1), QDate(2024, 12, 31), 182.0 / 365.0},
        {QDate(2024, 1, 1), QDate(2024, 6, 30), std::nullopt},
        {QDate(2024, 7, 2), QDate(2024, 12, 31), std::nullopt},
        {QDate(2024, 6, 30), QDate(2025, 6, 30), std::nullopt}, // within the first 2 %
    };
    for (const Case &c : cases) {
        Graph graph;
        graph.setHorizontalMinimum(c.start, c.end);
        const std::optional<double> f = graph.todayLineFraction();
        ASSERT_EQ(f.has_value(), c.fraction.has_value()) << c.start.toString().toStdString();
        if (f) {
            EXPECT_NEAR(*f, *c.fraction, 1e-9);
        }
    }
    Graph graph;
    graph.setHorizontalMinimum(QDate(2024, 1, 1), QDate(2024, 12, 31));
    graph.setShouldDrawTodayLine(false);
    EXPECT_FALSE(graph.todayLineFraction());
    graph.setShouldDrawTodayLine(true);
    graph.setTodayLineLocation(0.3);
    EXPECT_EQ(graph.todayLineFraction(), 0.3);

    graph.setVerticalMinimum(0, 900);
    // With a minimum of 0 the origin falls on the plot's edge and gets no line; from -300 to 900
    // it lies 300 / 1200 of the way up.
    EXPECT_FALSE(graph.originLineFraction());
    graph.setVerticalMinimum(-300, 900);
    EXPECT_EQ(graph.originLineFraction(), 0.25);
    graph.setShouldDrawOriginLine(false);
    EXPECT_FALSE(graph.originLineFraction());
}

TEST_F(GraphGeometry, GridLinesOnlyInsideAndLabelsEveryNth)
{
    // A plain grey background so only grid lines differ from it; count the grey rows at one x.
    Graph graph;
    graph.setBackground(Qt::white, Qt::white);
    graph.setShouldDrawTodayLine(false);
    graph.setShouldDrawOriginLine(false);
    graph.setVerticalMinimum(0, 900);
    graph.setHorizontalLabelsEvery(2);
    graph.setHorizontalMinimum(QDate(2024, 1, 1), QDate(2024, 1, 3));
    const QImage image = graph.graphOfSize(QSize(300, 300));
    const QRectF plot = graph.plotRectInBounds(QRectF(0, 0, 300, 300));
    // Three dates put vertical lines at both edges and in the middle, so a quarter of the width
    // crosses horizontal lines only.
    const int x = int(plot.x() + plot.width() / 4);
    int greyRuns = 0;
    bool inGrey = false;
    // Chart y runs upward and image rows run downward, hence 300 - y. Leaving out 3 rows at either
    // end keeps the plot's edges out of the count.
    for (int y = int(300 - plot.y() - plot.height()) + 3; y < int(300 - plot.y()) - 3; ++y) {
        const QRgb pixel = image.pixel(x, y);
        const bool grey = qRed(pixel) < 240 && qAlpha(pixel) > 0;
        if (grey && !inGrey)
            ++greyRuns;
        inGrey = grey;
    }
    // The values 0 to 900 in steps of 100 make 10 lines; those at 0 and 900 fall on the edges,
    // which leaves 8. Labelling every second line does not thin the lines.
    EXPECT_EQ(greyRuns, 8);
}
