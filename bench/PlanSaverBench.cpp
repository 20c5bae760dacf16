// How long saving a run as the payment plan takes, from the copy of the document to its write.
#include "tests/foundation/FakeDocumentServices.h"

#include "finance/FinanceModel.h"
#include "finance/plans/DictionaryRowSeries.h"
#include "finance/plans/PlanSaver.h"
#include "finance/plans/PlanSaverStoredObjects.h"
#include "foundation/DataModel.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/Predicate.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Mind the argument order of setValue: the value comes first, the key second.
ManagedObject *insertNamed(ObjectContext &context, const QString &entity, const QString &name)
{
    ManagedObject *object = context.insertNewObject(entity);
    object->setValue(name, QStringLiteral("name"));
    return object;
}

// One account paying four debts, each with one line item.
std::unique_ptr<ObjectContext> household(const QString &path)
{
    auto context = std::make_unique<ObjectContext>(FinanceModel::model());
    ManagedObject *account = insertNamed(*context, DataModel::Account, QStringLiteral("Checking"));
    ManagedObject *budget = insertNamed(*context, DataModel::Budget, QStringLiteral("Debts and Expenses"));
    budget->setValue(true, QStringLiteral("primaryEnvelope"));
    budget->setValue(QVariant::fromValue(account), QStringLiteral("account"));
    // The names have to agree with payments, which refers to "Debt 0" to "Debt 3" and gives
    // interest under the key "Balance", the name of each line item.
    for (int i = 0; i < 4; ++i) {
        ManagedObject *debt = insertNamed(*context, DataModel::Debt, QStringLiteral("Debt %1").arg(i));
        debt->setValue(QVariant::fromValue(account), QStringLiteral("account"));
        ManagedObject *item = insertNamed(*context, DataModel::LineItem, QStringLiteral("Balance"));
        item->setValue(QVariant::fromValue(debt), QStringLiteral("debt"));
    }
    context->saveAs(path, nullptr);
    return context;
}

// Four rows a month, one for each debt: rows 0 to 3 fall on 1 January 2026, rows 4 to 7 on 1
// February. So 500 rows reach May 2036 and 5000 reach February 2130. Amounts cycle from 100 to
// 106.
QList<QVariantMap> payments(int count)
{
    QList<QVariantMap> rows;
    for (int i = 0; i < count; ++i)
        rows.append({{"entity", "Debt"},
                     {"nameLookup", QStringLiteral("Debt %1").arg(i % 4)},
                     {"date", QDate(2026, 1, 1).addMonths(i / 4)},
                     {"amount", QVariant::fromValue(Decimal(100 + i % 7))},
                     {"interestDictionary", QVariantMap{{"Balance", QVariant::fromValue(Decimal(3))}}}});
    return rows;
}

void BM_SavePlan(benchmark::State &state)
{
    // Declared before the context, so the folder is removed only after the context that saved into
    // it is gone.
    QTemporaryDir folder;
    const std::unique_ptr<ObjectContext> context = household(folder.filePath("bench.corvalen"));
    FakeDocumentServices document(context.get());
    // Built once outside the loop, so making the rows is not timed. The run takes their address,
    // so they must outlive every iteration.
    const DictionaryRowSeries rows(payments(int(state.range(0))));
    PlanSaverStoredObjects objects;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            PlanSaver::createTransactionsForDocument(document, {&rows, 0, {}, {}, {}}, nullptr, objects));
    // Counts payments instead of saves, so the runs with 500 and 5000 rows can be compared by the
    // row.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SavePlan)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
