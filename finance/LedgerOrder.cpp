#include "finance/LedgerOrder.h"

#include "platform/ThreadCache.h"

namespace {
const QString Slot = QStringLiteral("TransactionArrayController");
}

const QList<SortDescriptor> &LedgerOrder::defaultSortDescriptors()
{
    return ThreadCache::object<QList<SortDescriptor>>(Slot, QStringLiteral("defaultSortDescriptors"), [] {
        return QList<SortDescriptor>{
            SortDescriptor(QStringLiteral("date")),
            SortDescriptor(QStringLiteral("creator.classRank")),
            SortDescriptor(QStringLiteral("creator.name")),
            SortDescriptor(QStringLiteral("order")),
            SortDescriptor(QStringLiteral("name")),
        };
    });
}

const SortDescriptor &LedgerOrder::classRankSortDescriptor()
{
    return ThreadCache::object<SortDescriptor>(Slot, QStringLiteral("classRankSortDescriptor"), [] {
        return SortDescriptor(QStringLiteral("creator.classRank"));
    });
}
