/*
 * Puts transactions in ledger order, once as sort descriptors and once as a direct comparison.
 * Both lessThan() and sort() reduce a transaction to a Keys value and compare with keysLess(), so
 * they agree with each other. A change to the keys or their sequence has to be made in
 * defaultSortDescriptors() and keysLess() alike, or lists of the same transactions would come out
 * in different orders.
 */
#include "finance/LedgerOrder.h"

#include "finance/ManagedTransactionObject.h"
#include "foundation/ActionObject.h"
#include "platform/ThreadCache.h"

#include <algorithm>
#include <tuple>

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

namespace {

// A missing rank or name sorts first, as a missing value does under the sort descriptors.
struct Keys
{
    QDate date;
    bool hasRank;
    int rank;
    bool hasCreatorName;
    QString creatorName;
    int order;
    QString name;

    explicit Keys(const ManagedTransactionObject *t) : date(t->date()), order(t->order()), name(t->name())
    {
        const ActionObject *creator = t->creator();
        const std::optional<int> found = creator ? creator->classRank() : std::nullopt;
        hasRank = found.has_value();
        rank = found.value_or(0);
        // A null name is missing, an empty one is not: the empty name sorts after the missing one.
        hasCreatorName = creator && !creator->name().isNull();
        creatorName = creator ? creator->name() : QString();
    }
};

bool keysLess(const Keys &a, const Keys &b)
{
    if (a.date != b.date) {
        // A transaction without a date sorts first.
        if (a.date.isValid() != b.date.isValid())
            return !a.date.isValid();
        return a.date < b.date;
    }
    // False sorts before true, so a transaction without a rank comes before one of rank 0,
    // although both hold 0 in `rank`. Two missing dates are equal and are decided here too.
    return std::tie(a.hasRank, a.rank, a.hasCreatorName, a.creatorName, a.order, a.name) <
           std::tie(b.hasRank, b.rank, b.hasCreatorName, b.creatorName, b.order, b.name);
}

} // namespace

bool LedgerOrder::lessThan(const ManagedTransactionObject *a, const ManagedTransactionObject *b)
{
    return keysLess(Keys(a), Keys(b));
}

void LedgerOrder::sort(QList<ManagedTransactionObject *> &transactions)
{
    std::vector<std::pair<Keys, ManagedTransactionObject *>> keyed;
    keyed.reserve(size_t(transactions.size()));
    for (ManagedTransactionObject *t : transactions)
        keyed.emplace_back(Keys(t), t);
    // Stable, so transactions equal in every key keep the order they came in.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &x, const auto &y) { return keysLess(x.first, y.first); });
    for (size_t i = 0; i < keyed.size(); ++i)
        transactions[qsizetype(i)] = keyed[i].second;
}
