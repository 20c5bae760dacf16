#include "finance/plans/ContextHousehold.h"

#include "finance/ManagedAccountObject.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedPaymentSourceObject.h"
#include "finance/plans/DebtOrdering.h"
#include "finance/plans/OrderedDebt.h"
#include "finance/plans/StoredDebtItem.h"
#include "foundation/ActionObject.h"
#include "foundation/ApplicationServices.h"
#include "foundation/DataModel.h"
#include "platform/CalendarDay.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/UndefinedKeyException.h"

namespace {

// The entities that take part in a run, in class-rank order.
const QStringList &scheduledEntities()
{
    static const QStringList names{DataModel::Account, DataModel::Income, DataModel::Transfer,
                                   DataModel::Expense, DataModel::Debt};
    return names;
}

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
    return value.canConvert<Decimal>() ? value.value<Decimal>() : Decimal();
}

} // namespace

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

// A stored debt for the plan orderings; measures it does not answer count as zero or never.
class ContextHousehold::Debt : public OrderedDebt
{
public:
    Debt(ActionObject *object, ActionObjectItem *item) : object(object), item(item) {}
    Decimal decimalMeasure(DebtMeasure measure) const override
    {
        return decimalOrZero(object, keyOf(measure));
    }
    RateComparison dateMeasure(DebtMeasure measure) const override
    {
        const QVariant value = valueOrNothing(object, keyOf(measure));
        if (value.canConvert<QVariantMap>()) {
            const QVariantMap map = value.toMap();
            if (map.contains(QStringLiteral("date")))
                return {map.value(QStringLiteral("date")).toDate(),
                        map.value(QStringLiteral("amount")).value<Decimal>()};
        }
        return {CalendarDay::distantFuture(), Decimal()};
    }
    const void *payingAccount() const override
    {
        return valueOrNothing(object, QStringLiteral("account")).value<ManagedObject *>();
    }
    std::optional<Decimal> maximumPayment() const override
    {
        const QVariant value = valueOrNothing(object, QStringLiteral("maximumPayment"));
        return value.isValid() && value.canConvert<Decimal>() ? std::optional<Decimal>(value.value<Decimal>())
                                                              : std::nullopt;
    }
    static QString keyOf(DebtMeasure measure)
    {
        static const char *const keys[] = {"effectiveInterestRate",
                                           "nextEffectiveInterestRateIncreaseDate",
                                           "nextEffectiveInterestRateDecreaseDate",
                                           "highestFutureEffectiveInterestRate",
                                           "balance",
                                           "interestAndFee",
                                           "nextInterestAndFeeIncreaseDate",
                                           "nextInterestAndFeeDecreaseDate",
                                           "highestFutureInterestAndFee",
                                           "minimumFee",
                                           "nextMinimumFeeIncreaseDate",
                                           "nextMinimumFeeDecreaseDate",
                                           "highestFutureMinimumFee",
                                           "order",
                                           "minimumFeeAsPercentageOfBalance",
                                           "dolpScore"};
        return QString::fromLatin1(keys[int(measure)]);
    }

    ActionObject *object;
    ActionObjectItem *item; // null when archived
};

ContextHousehold::ContextHousehold(ObjectContext *context, std::unique_ptr<ObjectContext> owned)
    : m_context(context), m_owned(std::move(owned))
{
}

ContextHousehold::~ContextHousehold()
{
    // A released report context leaves the registry with it.
    if (m_owned)
        if (ApplicationServices *services = ApplicationServices::shared())
            services->unregisterReportObjectContextHashKey(m_owned->serial());
}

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
    for (const QString &entity : scheduledEntities()) {
        for (ManagedObject *object : ActionObject::retrieveEntitiesNamed(entity, m_context)) {
            auto *item = dynamic_cast<ActionObject *>(object);
            if (!item)
                continue;
            const bool archived = item->isArchivedObject();
            if (!archived)
                m_items.push_back(itemFor(item));
            if (entity == DataModel::Debt)
                m_debts.push_back(std::make_unique<Debt>(item, archived ? nullptr : m_items.back().get()));
            // An account receives when an unarchived income or transfer pays something into it.
            const QString target = entity == DataModel::Income     ? QStringLiteral("account")
                                   : entity == DataModel::Transfer ? QStringLiteral("toAccount")
                                                                   : QString();
            if (!archived && !target.isEmpty() && decimalOrZero(item, QStringLiteral("amount")).isPositive())
                receiving.insert(valueOrNothing(item, target).value<ManagedObject *>(), true);
        }
    }
    for (ManagedObject *account : ActionObject::retrieveEntitiesNamed(DataModel::Account, m_context))
        m_accounts.push_back(std::make_unique<Account>(account, receiving.value(account)));
}

QList<ReportItem *> ContextHousehold::unarchivedActionItems()
{
    load();
    QList<ReportItem *> items;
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
        const Decimal balance = balanceOf(debt->object);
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
            total += decimalOrZero(debt->object, QStringLiteral("availableCredit"));
    return total;
}

Decimal ContextHousehold::totalFunds()
{
    return ManagedAccountObject::totalFundsInContext(m_context);
}

QList<QPair<QString, Decimal>> ContextHousehold::outstandingDebtBalances()
{
    load();
    QList<QPair<QString, Decimal>> balances;
    for (const auto &debt : m_debts) {
        const Decimal balance = balanceOf(debt->object);
        if (debt->item && balance.isPositive())
            balances.append({debt->object->name(), balance});
    }
    return balances;
}

QList<OrderedDebt *> ContextHousehold::sortedOutstanding(int plan)
{
    load();
    QList<OrderedDebt *> outstanding;
    for (const auto &debt : m_debts)
        if (debt->item && balanceOf(debt->object).isPositive())
            outstanding << debt.get();
    return DebtOrdering::sorted(outstanding, plan);
}

QList<ReportItem *> ContextHousehold::outstandingDebtsSortedBy(int plan)
{
    QList<ReportItem *> sorted;
    for (OrderedDebt *debt : sortedOutstanding(plan))
        sorted << static_cast<Debt *>(debt)->item;
    return sorted;
}

std::unique_ptr<ActionObjectItem> ContextHousehold::itemFor(ActionObject *object)
{
    auto *debt = dynamic_cast<ManagedDebtObject *>(object);
    if (!debt)
        return std::make_unique<ActionObjectItem>(object);
    return std::make_unique<StoredDebtItem>(
        debt, [this](const StoredDebtItem &item, int plan) { return allowOverpayment(item, plan); });
}

bool ContextHousehold::allowOverpayment(const ActionObjectItem &item, int plan)
{
    const QList<OrderedDebt *> sorted = sortedOutstanding(plan);
    for (const auto &debt : m_debts)
        if (debt->item == &item)
            return DebtOrdering::allowOverpayment(*debt, sorted, plan);
    return false;
}

QList<DebtSnapshot::Debt> ContextHousehold::snapshotDebts()
{
    load();
    QList<DebtSnapshot::Debt> debts;
    for (const auto &debt : m_debts)
        debts.append({debt->object->name(), debt->object->color()});
    return debts;
}

QList<Decimal> ContextHousehold::snapshotBalances()
{
    load();
    QList<Decimal> balances;
    for (const auto &debt : m_debts)
        balances << balanceOf(debt->object);
    return balances;
}

void ContextHousehold::rollback()
{
    m_context->rollback();
}
