/*
 * Times the drawing of line and area charts into an image, with no window involved. Both kinds of
 * chart go through one template that fills in the legend, the colours, the date range and the
 * made-up payoff curves, and the benchmarks then ask for a 900 by 600 picture. Building the chart
 * and its data happens inside the timed loops, so the figures cover more than the painting.
 */
#include "finance/plans/PlanCatalogue.h"
#include "widgets/charts/AreaGraph.h"
#include "widgets/charts/LineGraph.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

// The graph pane's biggest picture: 30 years of monthly values for all 22 plans, rendered into an
// image as the pane does on its worker. Target: under 20 ms a chart.
namespace {

const QDate Start(2027, 1, 1);
constexpr int Months = 360;

// Each line falls in a straight slope to zero and stays there, with a point for each of the 360
// months. A higher plan pays off 7 months sooner from a steeper slope: plan 21 ends at month 213
// and starts at 213 * 531 = 113,103.
QList<GraphLine> payoffSeries(int plans)
{
    QList<GraphLine> lines;
    for (int plan = 0; plan < plans; ++plan) {
        GraphLine line;
        const int payoff = Months - plan * 7;
        for (int month = 0; month < Months; ++month) {
            const int left = std::max(0, payoff - month);
            line.append({Decimal(int64_t(left) * (300 + plan * 11)), Start.addMonths(month)});
        }
        lines.append(line);
    }
    return lines;
}

template <class Chart> std::unique_ptr<Chart> makeChart(int series)
{
    auto chart = Chart::graph();
    QStringList legend;
    QList<QColor> colors;
    for (int plan = 0; plan < series; ++plan) {
        legend.append(PlanCatalogue::nameOfReport(plan));
        colors.append(PlanCatalogue::colorOfReport(plan));
    }
    chart->setLegend(legend);
    chart->setLegendColors(colors);
    chart->setLegendCorner(GraphLegend::TopLeft);
    // The last point is 359 months after the start, 2056-12-01, so the axis ends exactly where the
    // lines do.
    chart->setHorizontalMinimum(Start, Start.addMonths(Months - 1));
    chart->setLines(payoffSeries(series));
    return chart;
}

void BM_LineChart30Years22Plans(benchmark::State &state)
{
    for (auto _ : state) {
        auto chart = makeChart<LineGraph>(22);
        QImage image = chart->graphOfSize(QSize(900, 600));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_LineChart30Years22Plans)->Unit(benchmark::kMillisecond);

void BM_AreaChart30Years12Debts(benchmark::State &state)
{
    for (auto _ : state) {
        auto chart = makeChart<AreaGraph>(12);
        QImage image = chart->graphOfSize(QSize(900, 600));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_AreaChart30Years12Debts)->Unit(benchmark::kMillisecond);

// The frame alone: background, labels, grid, today line and the 22-entry legend.
void BM_FrameOnly(benchmark::State &state)
{
    for (auto _ : state) {
        auto chart = makeChart<LineGraph>(22);
        // Empties the lines but keeps the legend, its colours and the date range, so the frame is
        // still drawn in full.
        chart->setLines({});
        QImage image = chart->graphOfSize(QSize(900, 600));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_FrameOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The platform is read when the application object is constructed, so it must be set before
    // that. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
