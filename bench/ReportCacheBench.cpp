// How long a cached result takes to write and to read back, against the run it saves.
#include "tests/foundation/FakeDocumentServices.h"

#include "finance/FinanceModel.h"
#include "finance/plans/CompactRowSeries.h"
#include "finance/plans/ReportCache.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/Predicate.h"

#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

namespace {

// A document whose cached results go to `folder`.
struct CacheDocument
{
    explicit CacheDocument(const QString &folder) : context(FinanceModel::model()), services(&context)
    {
        services.reportsFolder = folder;
        // A new random identifier for each document, so the two benchmarks don't share one.
        services.metadata.insert(ReportCache::DocumentIdentifierKey,
                                 QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    // Declared ahead of services, which is built with its address; members are destroyed in
    // reverse, so the context also outlives them.
    ObjectContext context;
    FakeDocumentServices services;
};

// A run of debt payments shaped like the engine's: monthly rows with running totals.
ReportRows sampleRun(int count)
{
    ReportRows rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        ReportRow row;
        // Four rows to a month, one for each debt name: rows 0 to 3 fall on 1 January 2026, rows 4
        // to 7 on 1 February.
        row.date = QDate(2026, 1, 1).addMonths(i / 4);
        row.setEntity(ReportRow::Entity::Debt);
        row.setText(ReportRow::Text::OriginalEvent, QStringLiteral("Debt %1").arg(i % 4));
        row.setText(ReportRow::Text::Event, QStringLiteral("Debt %1").arg(i % 4));
        row.setFlag(ReportRow::Flag::IsDebt, true);
        // All eight columns take the same value, and its fraction is not zero-padded: row 105
        // gives 1105.5, row 112 gives 1112.12.
        for (auto key :
             {ReportRow::Money::Amount, ReportRow::Money::StartBalance, ReportRow::Money::FinalBalance,
              ReportRow::Money::Interest, ReportRow::Money::TotalDebts, ReportRow::Money::TotalFunds,
              ReportRow::Money::TotalInterestToDate, ReportRow::Money::InterestToDate})
            row.setMoney(key, Decimal::parse(QStringLiteral("%1.%2").arg(1000 + i).arg(i % 100)));
        row.setColor(ReportRow::ColorKey::Amount, ReportRow::RowColor::Red);
        row.setOrder(i);
        rows.append(std::move(row));
    }
    return rows;
}

// Storing and looking up pass this same map, so the read asks under the very settings the write
// was made with.
const QVariantMap Options{{ReportCache::UseCachedReportsKey, true},
                          {ReportCache::PayoffOutOfOrderKey, false},
                          {ReportCache::MapEventDateToIncomeKey, false}};

void BM_StoreResult(benchmark::State &state)
{
    QTemporaryDir folder;
    CacheDocument cache(folder.path());
    FakeDocumentServices &document = cache.services;
    const ReportRows rows = sampleRun(int(state.range(0)));
    // The rows are built once outside the loop, but packing them into a CompactRowSeries happens
    // inside it and counts as part of each write.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ReportCache::storeResult(document, 0, Options, {}, CompactRowSeries(rows), {}));
    // Counts rows and not calls, so the runs of 1,000 and 20,000 rows can be compared as rows a
    // second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StoreResult)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_CachedResult(benchmark::State &state)
{
    QTemporaryDir folder;
    CacheDocument cache(folder.path());
    FakeDocumentServices &document = cache.services;
    const ReportRows rows = sampleRun(int(state.range(0)));
    // One write before timing starts. The loop repeats its document, options and other key
    // arguments, so every pass asks for this result.
    ReportCache::storeResult(document, 0, Options, {}, CompactRowSeries(rows), {});
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportCache::cachedResult(document, 0, Options, {}));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CachedResult)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
