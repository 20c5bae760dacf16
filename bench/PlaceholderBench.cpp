#include <QString>
#include <benchmark/benchmark.h>

// Keeps the benchmark build alive until the real measurements arrive.
static void BM_QStringNumber(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(QString::number(++i));
}
BENCHMARK(BM_QStringNumber);

BENCHMARK_MAIN();
