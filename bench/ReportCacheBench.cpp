// How long a cached result takes to write and to read back, against the run it saves.
#include "finance/FinanceModel.h"
#include "finance/plans/ReportCache.h"
#include "finance/plans/ReportRowsSeries.h"
#include "foundation/DocumentServices.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/Predicate.h"

#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

namespace {

class BenchDocument : public DocumentServices
{
public:
    explicit BenchDocument(const QString &folder) : m_folder(folder), m_context(FinanceModel::model())
    {
        m_metadata.insert(ReportCache::DocumentIdentifierKey,
                          QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    void displaySheetWith(const QString &, const QString &) override {}
    void displayError(const Error &, const QString &) override {}
    QVariant metadataValueForKey(const QString &key) const override { return m_metadata.value(key); }
    void setMetadataValue(const QVariant &value, const QString &key) override
    {
        m_metadata.insert(key, value);
    }
    void lockMetadata() override {}
    void unlockMetadata() override {}
    bool refreshingPaymentPlan() const override { return false; }
    void setRefreshingPaymentPlan(bool) override {}
    void setChartsMayNeedRefresh(bool) override {}
    void setPaymentPlanMayBeDirty(bool) override {}
    const Predicate &currentTransactionsPredicate() override { return m_predicate; }
    std::unique_ptr<ObjectContext> newReportObjectContext() override { return nullptr; }
    QString cachedReportsFolder() override { return m_folder; }
    bool deleteCachedReports(bool) override { return true; }
    int deletePaymentPlanWithRecorder(ProgressRecorder *, int) override { return 0; }
    QList<std::shared_ptr<AdvancingProxyDictionary>> advancingItems() const override { return {}; }
    QUrl fileUrl() const override { return {}; }
    ObjectContext *managedObjectContext() const override { return const_cast<ObjectContext *>(&m_context); }
    const ManagedObjectModel *managedObjectModel() const override { return &m_context.model(); }

private:
    QString m_folder;
    QVariantMap m_metadata;
    Predicate m_predicate = Predicate::truePredicate();
    ObjectContext m_context;
};

// A run of debt payments shaped like the engine's: monthly rows with running totals.
ReportRows sampleRun(int count)
{
    ReportRows rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        ReportRow row;
        row.date = QDate(2026, 1, 1).addMonths(i / 4);
        row.setEntity(ReportRow::Entity::Debt);
        row.setText(ReportRow::Text::OriginalEvent, QStringLiteral("Debt %1").arg(i % 4));
        row.setText(ReportRow::Text::Event, QStringLiteral("Debt %1").arg(i % 4));
        row.setFlag(ReportRow::Flag::IsDebt, true);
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

const QVariantMap Options{{ReportCache::UseCachedReportsKey, true},
                          {ReportCache::PayoffOutOfOrderKey, false},
                          {ReportCache::MapEventDateToIncomeKey, false}};

void BM_StoreResult(benchmark::State &state)
{
    QTemporaryDir folder;
    BenchDocument document(folder.path());
    const ReportRows rows = sampleRun(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ReportCache::storeResult(document, 0, Options, {}, ReportRowsSeries(rows), {}));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StoreResult)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_CachedResult(benchmark::State &state)
{
    QTemporaryDir folder;
    BenchDocument document(folder.path());
    const ReportRows rows = sampleRun(int(state.range(0)));
    ReportCache::storeResult(document, 0, Options, {}, ReportRowsSeries(rows), {});
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportCache::cachedResult(document, 0, Options, {}));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CachedResult)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
