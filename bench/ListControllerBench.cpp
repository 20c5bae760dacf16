#include "document/CorvalenDelegate.h"
#include "foundation/ManagedCorvalenObject.h"
#include "panes/ArrayController.h"
#include "platform/store/ObjectContext.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

// A list of 10,000 expenses behind a list controller. The numbers to watch: a sort by another
// column < 50 ms, and the update of the arranged rows after one edit < 1 ms (no rebuild).
namespace {

constexpr int ItemCount = 10000;

struct BigList
{
    BigList()
    {
        for (int i = 0; i < ItemCount; ++i) {
            auto *item =
                static_cast<ManagedCorvalenObject *>(context.insertNewObject(QStringLiteral("Expense")));
            // Names out of order, so sorting by name really moves rows.
            item->setName(QStringLiteral("Expense %1").arg((i * 7919) % ItemCount, 5, 10, QLatin1Char('0')));
            item->setOrder(i);
        }
        context.processPendingChanges();
        controller.setColumns({ListColumn(QStringLiteral("name"), QStringLiteral("Name")),
                               ListColumn(QStringLiteral("order"), QStringLiteral("Order"))});
        controller.setEntityName(QStringLiteral("Expense"));
    }
    ObjectContext context{CorvalenDelegate::documentModel()};
    ArrayController controller{&context, nullptr};
};

BigList &bigList()
{
    static BigList list;
    return list;
}

void BM_SortByAnotherColumn(benchmark::State &state)
{
    ArrayController &controller = bigList().controller;
    bool byName = false;
    for (auto _ : state) {
        byName = !byName;
        // Alternates between the name and the default order, each a full sort of the rows.
        controller.setSortDescriptors(byName ? QList<SortDescriptor>{SortDescriptor(QStringLiteral("name"))}
                                             : ArrayController::defaultSortDescriptors());
        benchmark::DoNotOptimize(controller.arrangedObjectAt(0));
    }
    state.counters["rows"] = controller.arrangedModel()->rowCount();
}
BENCHMARK(BM_SortByAnotherColumn)->Unit(benchmark::kMillisecond);

void BM_OneEditUpdatesItsRow(benchmark::State &state)
{
    BigList &list = bigList();
    list.controller.setSortDescriptors({SortDescriptor(QStringLiteral("name"))});
    auto *item = static_cast<ManagedCorvalenObject *>(list.controller.content()[ItemCount / 2]);
    int n = 0;
    for (auto _ : state) {
        // Each edit moves the row to the other end of the sorted list and back.
        item->setName(++n % 2 ? QStringLiteral("Aaa first") : QStringLiteral("Zzz last"));
        benchmark::DoNotOptimize(list.controller.arrangedRowOf(item));
    }
}
BENCHMARK(BM_OneEditUpdatesItsRow)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
