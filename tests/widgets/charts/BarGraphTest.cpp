/*
 * Checks the rectangles and colours that a bar chart works out from dated credits and debits,
 * mostly without rendering. Bounds are chosen so that one unit of money is one point high and a
 * day has a round width, which lets expected rectangles be worked out by hand. Coordinates grow
 * upwards: credits rise from the zero line and debits hang below it. Other tests cover the switch
 * from day-wide to month-wide bars and a chart with no data.
 */
#include "ChartFixture.h"

#include "foundation/colors/ColorAdditions.h"
#include "widgets/charts/BarGraph.h"

namespace {
class BarGraphTest : public ChartFixture
{
protected:
    // Builds one day's bar from amounts and colours. The totals are stored apart from the
    // segments, so they are added up in the same loops to keep the two in agreement.
    static BarDay day(std::initializer_list<std::pair<double, QColor>> credits,
                      std::initializer_list<std::pair<double, QColor>> debits)
    {
        BarDay bar;
        for (const auto &[amount, color] : credits) {
            bar.credits.append({Decimal::fromFloat(amount), color});
            bar.creditTotal += Decimal::fromFloat(amount);
        }
        for (const auto &[amount, color] : debits) {
            bar.debits.append({Decimal::fromFloat(amount), color});
            bar.debitTotal += Decimal::fromFloat(amount);
        }
        return bar;
    }
};
} // namespace

TEST_F(BarGraphTest, DailyBarsStartAtTheirDay)
{
    BarGraph graph;
    // A single legend entry makes the chart use green and red, although both segments below are
    // given blue.
    graph.setLegend(QStringList{"Checking"});
    graph.setHorizontalMinimum(QDate(2024, 6, 1), QDate(2024, 7, 1));
    graph.setVerticalMinimum(-30, 100);
    graph.setBars({{QDate(2024, 6, 11), day({{100, Qt::blue}}, {{30, Qt::blue}})}});
    // Thirty days over 600 points make a day 20 wide, so June 11, ten days in, starts at x = 200.
    // The range from -30 to 100 fills 130 points, which puts zero at y = 30.
    const QRectF rect(0, 0, 600, 130);
    const QList<BarGraph::Piece> pieces = graph.piecesInBounds(rect);
    ASSERT_EQ(pieces.size(), 2);
    // One series: green credits rising from the origin at 30, red debits hanging below it.
    EXPECT_EQ(pieces.at(0).rect, QRectF(200, 30, 20, 100));
    EXPECT_EQ(pieces.at(0).color, ColorAdditions::greenColor());
    EXPECT_EQ(pieces.at(1).rect, QRectF(200, 0, 20, 30));
    EXPECT_EQ(pieces.at(1).color, ColorAdditions::redColor());
    EXPECT_FALSE(graph.barsByMonth());
}

TEST_F(BarGraphTest, SeveralSeriesStackInTheirOwnColours)
{
    BarGraph graph;
    graph.setLegend(QStringList{"Checking", "Groceries"});
    graph.setHorizontalMinimum(QDate(2024, 6, 1), QDate(2024, 7, 1));
    graph.setVerticalMinimum(0, 500);
    // The middle segment is worth nothing and must take no space: the third starts at 200, where
    // the first ends.
    graph.setBars({{QDate(2024, 6, 1), day({{200, Qt::blue}, {0, Qt::cyan}, {300, Qt::magenta}}, {})}});
    const QList<BarGraph::Piece> pieces = graph.piecesInBounds(QRectF(0, 0, 600, 500));
    // A segment of nothing leaves no outline; debits 0 put the origin on the bottom edge.
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(pieces.at(0).rect, QRectF(0, 0, 20, 200));
    EXPECT_EQ(pieces.at(0).color, QColor(Qt::blue));
    EXPECT_EQ(pieces.at(1).rect, QRectF(0, 200, 20, 300));
    EXPECT_EQ(pieces.at(1).color, QColor(Qt::magenta));
    EXPECT_FALSE(graph.originLineFraction());
}

TEST_F(BarGraphTest, LongRangesDrawMonthWideBars)
{
    struct Case
    {
        QDate first, last;
        bool byMonth;
    };
    const Case cases[] = {
        {QDate(2023, 1, 1), QDate(2023, 12, 31), false}, // 364 days
        {QDate(2023, 1, 1), QDate(2024, 1, 1), false},   // 365
        {QDate(2023, 1, 1), QDate(2024, 1, 2), true},    // 366
        {QDate(2022, 1, 1), QDate(2024, 1, 1), true},
    };
    for (const Case &c : cases) {
        // Takes the last charted day itself, and only more than 365 days switches to months.
        EXPECT_EQ(BarGraph::spansMonths(c.first, c.last), c.byMonth) << c.first.daysTo(c.last);
        BarGraph graph;
        // As the ledger feeds it: the range ends the day after the last day charted.
        graph.setHorizontalMinimum(c.first, c.last.addDays(1));
        // The chart must take the extra day off again before deciding: the second case hands it
        // 366 days and still has to stay daily.
        EXPECT_EQ(graph.barsByMonth(), c.byMonth) << c.first.daysTo(c.last);
    }

    BarGraph graph;
    graph.setLegend(QStringList{"A", "B"});
    graph.setHorizontalMinimum(QDate(2022, 1, 1), QDate(2024, 1, 1));
    graph.setVerticalMinimum(0, 10);
    graph.setBars(
        {{QDate(2022, 2, 1), day({{10, Qt::blue}}, {})}, {QDate(2023, 1, 1), day({{10, Qt::blue}}, {})}});
    // 2022 and 2023 have 365 days each, so over 730 points one day is one point wide.
    const double dayWidth = 730.0 / 730;
    const QList<BarGraph::Piece> pieces = graph.piecesInBounds(QRectF(0, 0, 730, 10));
    ASSERT_EQ(pieces.size(), 2);
    // A monthly bar is as wide as its own month: 28 days for February 2022 and 31 for January
    // 2023, which starts 365 days into the range.
    EXPECT_NEAR(pieces.at(0).rect.width(), 28 * dayWidth, 1e-4);
    EXPECT_NEAR(pieces.at(1).rect.width(), 31 * dayWidth, 1e-4);
    EXPECT_NEAR(pieces.at(1).rect.x(), 365 * dayWidth, 1e-4);

    // The feeder's word wins over the range.
    graph.setBarsByMonth(false);
    EXPECT_NEAR(graph.piecesInBounds(QRectF(0, 0, 730, 10)).at(0).rect.width(), dayWidth, 1e-4);
}

TEST_F(BarGraphTest, NoBarsDrawNothing)
{
    BarGraph graph;
    graph.setHorizontalMinimum(QDate(2024, 6, 1), QDate(2024, 7, 1));
    EXPECT_TRUE(graph.piecesInBounds(QRectF(0, 0, 100, 100)).isEmpty());
    // Without bars there are no pieces, yet rendering must still give a picture.
    EXPECT_FALSE(graph.graphOfSize(QSize(100, 80)).isNull());
}
