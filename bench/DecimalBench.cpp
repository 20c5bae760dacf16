/*
 * Measures the decimal type's arithmetic one operation at a time: adding, comparing, multiplying,
 * dividing and rounding to cents. The everyday cases walk through two fixed tables of eight
 * values, pairing them at different offsets, while the wide cases repeat one pair of 38-digit
 * operands. Operands are parsed before the timed loops start, so text conversion stays out of the
 * figures. Items processed equals iterations, so the reported rate is operations per second.
 */
#include "platform/Decimal.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

// Realistic money: balances with cents, monthly rates with four to six places.
const std::array<Decimal, 8> &balances()
{
    // Parsed once, on the first call. The benchmarks take their reference before the loop, so that
    // call is not timed.
    static const std::array<Decimal, 8> values = {Decimal::parse(u"1234.56"),  Decimal::parse(u"98765.43"),
                                                  Decimal::parse(u"250"),      Decimal::parse(u"17.05"),
                                                  Decimal::parse(u"4999.99"),  Decimal::parse(u"0.01"),
                                                  Decimal::parse(u"120000.5"), Decimal::parse(u"333.33")};
    return values;
}

const std::array<Decimal, 8> &rates()
{
    static const std::array<Decimal, 8> values = {Decimal::parse(u"0.0175"),   Decimal::parse(u"0.015"),
                                                  Decimal::parse(u"0.001875"), Decimal::parse(u"0.0249"),
                                                  Decimal::parse(u"0.2199"),   Decimal::parse(u"0.00416667"),
                                                  Decimal::parse(u"0.0599"),   Decimal::parse(u"0.12")};
    return values;
}

void BM_DecimalAdd(benchmark::State &state)
{
    const auto &a = balances();
    const auto &b = rates();
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index without a division and works because the table size is a power
        // of two. At i = 6 it adds balances[6] and rates[1], 120000.5 + 0.015.
        benchmark::DoNotOptimize(a[i & 7] + b[(i + 3) & 7]);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecimalAdd);

void BM_DecimalCompare(benchmark::State &state)
{
    const auto &a = balances();
    size_t i = 0;
    for (auto _ : state) {
        // An offset of 5 in a table of eight never compares an entry with itself, and the outcome
        // varies: 1234.56 < 0.01 is false at i = 0, 17.05 < 1234.56 is true at i = 3.
        benchmark::DoNotOptimize(a[i & 7] < a[(i + 5) & 7]);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecimalCompare);

void BM_DecimalMultiply(benchmark::State &state)
{
    const auto &a = balances();
    const auto &b = rates();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a[i & 7] * b[(i + 1) & 7]);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecimalMultiply);

// Full-width operands take the 256-bit path; not money, but the bound on the slow case.
void BM_DecimalMultiplyWide(benchmark::State &state)
{
    // Both operands have 38 significant digits, so the exact product needs about twice that, more
    // than 128 bits can hold.
    const Decimal a = Decimal::parse(u"12345678901234567890123456789012345678");
    const Decimal b = Decimal::parse(u"0.98765432109876543210987654321098765432");
    for (auto _ : state)
        benchmark::DoNotOptimize(a * b);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecimalMultiplyWide);

void BM_DecimalDivideWide(benchmark::State &state)
{
    const Decimal a = Decimal::parse(u"12345678901234567890123456789012345678");
    const Decimal b = Decimal::parse(u"0.98765432109876543210987654321098765432");
    for (auto _ : state)
        benchmark::DoNotOptimize(a / b);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecimalDivideWide);

void BM_DecimalDivide(benchmark::State &state)
{
    const auto &a = balances();
    // Four divisors against eight balances, hence the mask of 3 below. The mix holds quotients
    // that end, such as 1234.56 / 12 = 102.88, and ones that don't, such as 98765.43 / 365.
    const std::array<Decimal, 4> divisors = {Decimal(12), Decimal(365), Decimal::parse(u"52.142857"),
                                             Decimal::parse(u"1.0175")};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a[i & 7] / divisors[i & 3]);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecimalDivide);

void BM_DecimalRoundedToCents(benchmark::State &state)
{
    // Interest amounts as the engine makes them: balance times rate, then rounded.
    std::array<Decimal, 8> interest;
    // The products are made before the loop so that only the rounding is timed. The first is
    // 1234.56 * 0.015 = 18.5184, which has two places too many for cents.
    for (size_t k = 0; k < interest.size(); ++k)
        interest[k] = balances()[k] * rates()[(k + 1) & 7];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(interest[i & 7].roundedToCents());
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecimalRoundedToCents);

} // namespace

BENCHMARK_MAIN();
