/*
 * Renders charts from fixed data and compares each picture with a stored one of the same name.
 * Every test sets up a chart or view, renders it at a fixed size and passes the image to one
 * shared comparison, which can also rewrite the stored file. The base fixture pins font, locale
 * and today's date, because all three could change what is drawn. Changing data, sizes or colours
 * here means the stored pictures must be written again.
 */
#include "ChartFixture.h"

#include "foundation/colors/ColorPalette.h"
#include "widgets/charts/AreaGraph.h"
#include "widgets/charts/BarGraph.h"
#include "widgets/charts/GraphView.h"
#include "widgets/charts/LineGraph.h"

#include <QDir>
#include <QImage>
#include <cmath>

// Each chart type rendered and compared with a small stored picture. Antialiasing and glyph
// rasterising differ slightly between library versions, so a pixel counts as different only past
// a channel tolerance, and a few such pixels are allowed. CORVALEN_UPDATE_GOLDENS=1 rewrites them.
namespace {
class ChartGolden : public ChartFixture
{
protected:
    // Returns nothing because the fatal ASSERT checks need a void function. Such a failure leaves
    // only this helper, so calling it should stay the last step of a test.
    void compareWithGolden(const QImage &rendered, const QString &name)
    {
        const QString path = QStringLiteral(CORVALEN_FIXTURES "/charts/%1.png").arg(name);
        // Both pictures are brought to the same format, so that channels, alpha included, are
        // compared like for like.
        const QImage image = rendered.convertToFormat(QImage::Format_ARGB32);
        // A rewriting run returns before any comparison, so passing then only means that the file
        // was saved.
        if (qEnvironmentVariableIntValue("CORVALEN_UPDATE_GOLDENS") == 1) {
            QDir().mkpath(QFileInfo(path).path());
            ASSERT_TRUE(image.save(path));
            return;
        }
        // CORVALEN_TEST_OUTPUT names a folder that receives the rendered picture, to look at.
        if (const QString output = qEnvironmentVariable("CORVALEN_TEST_OUTPUT"); !output.isEmpty())
            image.save(QDir(output).filePath(name + QStringLiteral("-rendered.png")));
        const QImage golden = QImage(path).convertToFormat(QImage::Format_ARGB32);
        // A missing or unreadable file loads as a null image. This check and the size check must
        // come before the loop, which reads both images at the same positions.
        ASSERT_FALSE(golden.isNull()) << path.toStdString();
        ASSERT_EQ(golden.size(), image.size());
        int different = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb a = image.pixel(x, y), b = golden.pixel(x, y);
                // Takes the largest difference in a single channel, not the sum: a pixel off by 40
                // in all four channels still counts as equal, one off by 49 in a single channel
                // does not.
                const int delta = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                            std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                if (delta > 48)
                    ++different;
            }
        // Allows half a percent of the pixels: 720 of the 144000 in a 480 by 300 chart, 144 in the
        // 240 by 120 view.
        EXPECT_LE(different, image.width() * image.height() / 200) << name.toStdString();
    }
};
} // namespace

TEST_F(ChartGolden, LineChart)
{
    LineGraph graph;
    graph.setLegend(QStringList{"Highest interest", "Snowball"});
    graph.setLegendColors({ColorPalette::colorAtIndex(0), ColorPalette::colorAtIndex(1)});
    graph.setLegendCorner(GraphLegend::TopRight);
    graph.setHorizontalMinimum(QDate(2024, 1, 1), QDate(2024, 12, 1));
    graph.setLines(
        {monthly(QDate(2024, 1, 1), {9000, 8200, 7400, 6500, 5600, 4600, 3600, 2600, 1500, 700, 200, 0}),
         monthly(QDate(2024, 1, 1), {9000, 8400, 7800, 7000, 6100, 5300, 4300, 3100, 2000, 1000, 300, 0})});
    // 4600 on June 1 is the sixth value of the first series, which is why the label is placed at
    // index 5 below.
    graph.setLabel(LineGraph::labelText(Decimal(4600), QDate(2024, 6, 1)));
    graph.setLabelColor(ColorPalette::colorAtIndex(0));
    // Uses the same size as the final rendering, and comes after the legend, range and lines are
    // set, so the label point matches the place where the value is drawn.
    const QRectF plot = graph.plotRectInBounds(QRectF(0, 0, 480, 300));
    graph.setLabelPoint(graph.placedPoints(graph.lines().at(0), plot).at(5).position);
    compareWithGolden(graph.graphOfSize(QSize(480, 300)), QStringLiteral("line"));
}

TEST_F(ChartGolden, StackedAreaChart)
{
    AreaGraph graph;
    graph.setLegend(QStringList{"Visa", "Car loan"});
    graph.setLegendColors({ColorPalette::colorAtIndex(2), ColorPalette::colorAtIndex(3)});
    graph.setLegendCorner(GraphLegend::TopRight);
    graph.setHorizontalMinimum(QDate(2024, 1, 1), QDate(2024, 10, 1));
    // The series are given unstacked; the chart adds them up itself when drawing, so the stack
    // starts at 3000 + 6000 = 9000. Ten monthly values from January end on October 1, the end of
    // the range.
    graph.setLines({monthly(QDate(2024, 1, 1), {3000, 2600, 2100, 1500, 900, 300, 0, 0, 0, 0}),
                    monthly(QDate(2024, 1, 1), {6000, 5800, 5600, 5400, 5100, 4700, 4000, 3000, 1800, 500})});
    compareWithGolden(graph.graphOfSize(QSize(480, 300)), QStringLiteral("area"));
}

TEST_F(ChartGolden, CashFlowBars)
{
    BarGraph graph;
    graph.setLegend(QStringList{"Checking", "Groceries"});
    graph.setLegendColors({ColorPalette::colorAtIndex(4), ColorPalette::colorAtIndex(5)});
    graph.setHorizontalMinimum(QDate(2024, 6, 1), QDate(2024, 7, 1));
    // Just wide enough for the largest debit total, 800, and the largest credit total, 2000.
    graph.setVerticalMinimum(-800, 2000);
    BarDays bars;
    auto segment = [](double amount, int color) {
        return BarDay::Segment{Decimal::fromFloat(amount), ColorPalette::colorAtIndex(unsigned(color))};
    };
    // The two totals are written by hand and must equal the sums of their segments, here 300 + 120
    // = 420 for the debits.
    bars.insert(QDate(2024, 6, 3), {{segment(2000, 4)}, {segment(300, 4), segment(120, 5)}, 2000, 420});
    bars.insert(QDate(2024, 6, 10), {{segment(150, 5)}, {segment(800, 4)}, 150, 800});
    bars.insert(QDate(2024, 6, 17), {{}, {segment(90, 5)}, 0, 90});
    bars.insert(QDate(2024, 6, 24), {{segment(1200, 4), segment(400, 5)}, {segment(650, 4)}, 1600, 650});
    graph.setBars(bars);
    compareWithGolden(graph.graphOfSize(QSize(480, 300)), QStringLiteral("bars"));
}

TEST_F(ChartGolden, EmptyHostView)
{
    // No chart is given to the view, so this pins how it looks when empty. Grabbing paints the
    // widget without showing it.
    GraphView view;
    view.resize(240, 120);
    compareWithGolden(view.grab().toImage(), QStringLiteral("empty-view"));
}
