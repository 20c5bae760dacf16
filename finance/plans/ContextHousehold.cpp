/*
 * Answers a report run from the stored objects of one context. The scheduled items, accounts and
 * debts are fetched once, by load(), which the accessors call before they read the lists, and the
 * lists keep their order from then on. startDay() fixes the order of the debts for a day, and both
 * the sorted list and the overpayment question go through ranking(), which follows that order.
 * rollback() forgets the day's order and writes the values kept at load back into the objects, so
 * that the lists can serve another run.
 */
#include "finance/plans/ContextHousehold.h"

#include "finance/ManagedAccountObject.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/ManagedPaymentSourceObject.h"
#include "finance/plans/DebtOrdering.h"
#include "finance/plans/OrderedDebt.h"
#include "finance/plans/StoredDebtItem.h"
#include "finance/plans/StoredOrderedDebt.h"
#include "foundation/ActionObject.h"
#include "foundation/ApplicationServices.h"
#include "foundation/DataModel.h"
#include "platform/CalendarDay.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/UndefinedKeyException.h"

#include <array>

namespace {

// The entities that take part in a run, in class-rank order.
const QStringList &scheduledEntities()
{
    static const QStringList names{DataModel::Account, DataModel::Income, DataModel::Transfer,
                                   DataModel::Expense, DataModel::Debt};
    return names;
}

// Only an undefined key is turned into an invalid QVariant; any other exception passes through to
// the caller.
QVariant valueOrNothing(const ManagedObject *object, const QString &keyPath)
{
    try {
        return object->valueForKeyPath(keyPath);
    } catch (const UndefinedKeyException &) {
        return {};
    }
}

Decimal decimalOrZero(const ManagedObject *object, const QString &keyPath)
{
    const QVariant value = valueOrNothing(object, keyPath);
    // A missing key, an empty value and a value of another type all end up as the default Decimal.
    return value.canConvert<Decimal>() ? value.value<Decimal>() : Decimal();
}

} // namespace

// The receiving flag is fixed at load, while name and balance are read from the object on each
// call and so follow the run. The object is borrowed, not owned.
class ContextHousehold::Account : public ReportAccount
{
public:
    Account(ManagedObject *object, bool receiving) : m_object(object), m_receiving(receiving) {}
    QString name() const override { return m_object->value(QStringLiteral("name")).toString(); }
    Decimal balance() const override { return balanceOf(m_object); }
    bool isReceiving() const override { return m_receiving; }

private:
    ManagedObject *m_object;
    bool m_receiving;
};

ContextHousehold::ContextHousehold(ObjectContext *context, std::unique_ptr<ObjectContext> owned)
    : m_context(context), m_owned(std::move(owned))
{
}

// The body runs before the members are destroyed, so the owned context can still give its serial.
// The context is declared ahead of the items, accounts and debts, so it is destroyed after them. A
// household that was given no owned context leaves the registry alone.
ContextHousehold::~ContextHousehold()
{
    // A released report context leaves the registry with it.
    if (m_owned)
        if (ApplicationServices *services = ApplicationServices::shared())
            services->unregisterReportObjectContextHashKey(m_owned->serial());
}

// A payment source computes its own balance; any other object is asked for its balance key, with
// the default Decimal when it has none.
Decimal ContextHousehold::balanceOf(ManagedObject *object)
{
    if (auto *source = dynamic_cast<ManagedPaymentSourceObject *>(object))
        return source->balance();
    return decimalOrZero(object, QStringLiteral("balance"));
}

void ContextHousehold::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    QHash<const ManagedObject *, bool> receiving;
    // Going entity by entity puts the items into m_items in class-rank order, whatever order the
    // dates have.
    for (const QString &entity : scheduledEntities()) {
        for (ManagedObject *object : ActionObject::retrieveEntitiesNamed(entity, m_context)) {
            auto *item = dynamic_cast<ActionObject *>(object);
            if (!item)
                continue;
            const bool archived = item->isArchivedObject();
            if (!archived)
                m_items.push_back(itemFor(item));
            // The item pointer comes from m_items.back(), so this must follow the push above for
            // the same object. An archived debt is kept with a null item: the totals pass over it,
            // while the snapshots still list it.
            if (auto *debt = dynamic_cast<ManagedDebtObject *>(item))
                m_debts.push_back(
                    std::make_unique<StoredOrderedDebt>(debt, archived ? nullptr : m_items.back().get()));
            // An account receives when an unarchived income or transfer pays something into it.
            const QString target = entity == DataModel::Income     ? QStringLiteral("account")
                                   : entity == DataModel::Transfer ? QStringLiteral("toAccount")
                                                                   : QString();
            if (!archived && !target.isEmpty() && decimalOrZero(item, QStringLiteral("amount")).isPositive())
                receiving.insert(valueOrNothing(item, target).value<ManagedObject *>(), true);
        }
    }
    // Accounts are wrapped in a second pass because they come first in the entity order, before
    // the incomes and transfers that fill the receiving table. An account not in the table gets
    // false.
    for (ManagedObject *account : ActionObject::retrieveEntitiesNamed(DataModel::Account, m_context))
        m_accounts.push_back(std::make_unique<Account>(account, receiving.value(account)));
    // Must come before the accessors hand out an item, so that the kept values are those from
    // before the run.
    keepStartingValues();
}

void ContextHousehold::keepStartingValues()
{
    // Everything a run writes: the scheduled items' dates and counters, the envelopes and periods.
    static const QStringList moved{DataModel::ActionItem, DataModel::Envelope, DataModel::Rate,
                                   DataModel::MinimumPayment, DataModel::FundingSource};
    for (const QString &entity : moved) {
        for (ManagedObject *object : m_context->fetch(entity)) {
            std::vector<QVariant> values;
            const size_t count = object->entity()->attributes().size();
            values.reserve(count);
            // Position i in the vector is attribute i of the entity; restoreStartingValues()
            // writes back by the same index.
            for (size_t i = 0; i < count; ++i)
                values.push_back(object->primitiveAttributeValue(int(i)));
            m_startingValues.emplace_back(object, std::move(values));
        }
    }
}

void ContextHousehold::restoreStartingValues()
{
    // Values are compared first, so an attribute the run did not move gets no write.
    for (auto &[object, values] : m_startingValues)
        for (size_t i = 0; i < values.size(); ++i)
            if (object->primitiveAttributeValue(int(i)) != values[i])
                object->setPrimitiveAttributeValue(int(i), values[i]);
}

QList<ReportItem *> ContextHousehold::unarchivedActionItems()
{
    load();
    QList<ReportItem *> items;
    // The pointers stay owned by m_items and are valid as long as the household lives.
    for (const auto &item : m_items)
        items << item.get();
    return items;
}

QList<ReportAccount *> ContextHousehold::accounts()
{
    load();
    QList<ReportAccount *> accounts;
    for (const auto &account : m_accounts)
        accounts << account.get();
    return accounts;
}

Decimal ContextHousehold::totalDebt()
{
    load();
    Decimal total;
    for (const auto &debt : m_debts) {
        const Decimal balance = debt->object->balance();
        // Balances of 500 and -20 with an archived debt of 300 give 500: a debt in credit does not
        // lower the total, and an archived one does not count.
        if (debt->item && balance.isPositive())
            total += balance;
    }
    return total;
}

Decimal ContextHousehold::totalAvailableCredit()
{
    load();
    Decimal total;
    for (const auto &debt : m_debts)
        if (debt->item)
            total += debt->object->availableCredit();
    return total;
}

Decimal ContextHousehold::totalFunds()
{
    // Asks the context directly, so it does not depend on load().
    return ManagedAccountObject::totalFundsInContext(m_context);
}

QList<QPair<QString, Decimal>> ContextHousehold::outstandingDebtBalances()
{
    load();
    QList<QPair<QString, Decimal>> balances;
    for (const auto &debt : m_debts) {
        const Decimal balance = debt->object->balance();
        if (debt->item && balance.isPositive())
            balances.append({debt->object->name(), balance});
    }
    return balances;
}

QList<OrderedDebt *> ContextHousehold::sortedOutstanding(int plan)
{
    load();
    QList<OrderedDebt *> outstanding;
    // Candidates are gathered in the order of m_debts, which decides between debts that are equal
    // under every key of the plan.
    for (const auto &debt : m_debts)
        if (debt->isOutstanding())
            outstanding << debt.get();
    return DebtOrdering::sorted(outstanding, plan);
}

void ContextHousehold::startDay(int plan)
{
    // Only the order is kept; balances are still read live. The marks are cleared on every debt
    // and then set on the ranked ones, so that ranking() can tell a newcomer without searching the
    // list. The cast holds because the list is built from m_debts.
    m_dayRanking = sortedOutstanding(plan);
    m_dayRankingPlan = plan;
    for (const auto &debt : m_debts)
        debt->rankedToday = false;
    for (OrderedDebt *debt : std::as_const(m_dayRanking))
        static_cast<StoredOrderedDebt *>(debt)->rankedToday = true;
}

QList<OrderedDebt *> ContextHousehold::ranking(int plan)
{
    // Without a started day, after a rollback, or for a plan other than the day's, the debts are
    // sorted afresh.
    if (!m_dayRankingPlan || *m_dayRankingPlan != plan)
        return sortedOutstanding(plan);
    // The day's order, as the debts stood when it began; one paid off since leaves the line, and
    // one that came to owe since (a charge) joins it at the end.
    QList<OrderedDebt *> ranked;
    ranked.reserve(m_dayRanking.size());
    // With a day's order of A, B, C, where B has since been paid off and D has been charged, the
    // result is A, C, D, even if the plan's keys would put D first.
    for (OrderedDebt *debt : std::as_const(m_dayRanking))
        if (static_cast<StoredOrderedDebt *>(debt)->isOutstanding())
            ranked << debt;
    QList<OrderedDebt *> joined;
    for (const auto &debt : m_debts)
        if (!debt->rankedToday && debt->isOutstanding())
            joined << debt.get();
    if (!joined.isEmpty())
        ranked << DebtOrdering::sorted(joined, plan);
    return ranked;
}

QList<ReportItem *> ContextHousehold::outstandingDebtsSortedBy(int plan)
{
    QList<ReportItem *> sorted;
    for (OrderedDebt *debt : ranking(plan))
        sorted << static_cast<StoredOrderedDebt *>(debt)->item;
    return sorted;
}

std::unique_ptr<ActionObjectItem> ContextHousehold::itemFor(ActionObject *object)
{
    auto *debt = dynamic_cast<ManagedDebtObject *>(object);
    if (!debt)
        return std::make_unique<ActionObjectItem>(object);
    // The callback holds a pointer to this household, which owns the item and so outlives it. It
    // is asked during the step, and so sees the ranking as it stands at that moment.
    return std::make_unique<StoredDebtItem>(
        debt, [this](const StoredDebtItem &item, int plan) { return allowOverpayment(item, plan); });
}

bool ContextHousehold::allowOverpayment(const ActionObjectItem &item, int plan)
{
    const QList<OrderedDebt *> sorted = ranking(plan);
    // The debt is found by the address of its item, so an item that belongs to no debt in the list
    // gets false.
    for (const auto &debt : m_debts)
        if (debt->item == &item)
            return DebtOrdering::allowOverpayment(*debt, sorted, plan);
    return false;
}

QList<DebtSnapshot::Debt> ContextHousehold::snapshotDebts()
{
    load();
    QList<DebtSnapshot::Debt> debts;
    // Archived debts are included, and snapshotBalances() walks the same list, so index i names
    // the same debt in both.
    for (const auto &debt : m_debts)
        debts.append({debt->object->name(), debt->object->color()});
    return debts;
}

QList<Decimal> ContextHousehold::snapshotBalances()
{
    load();
    QList<Decimal> balances;
    balances.reserve(qsizetype(m_debts.size()));
    for (const auto &debt : m_debts)
        balances << std::as_const(*debt->object).balance();
    return balances;
}

void ContextHousehold::rollback()
{
    // The kept order belongs to the finished run. If it stayed, a call for the same plan before
    // the next startDay() would still follow it.
    m_dayRankingPlan.reset();
    m_dayRanking.clear();
    // Not the context's own rollback: that would drop every object the copy holds as not yet
    // saved (a copy of an unsaved document holds them all), and this household keeps pointers to
    // them for its next run.
    restoreStartingValues();
}
