#include "finance/plans/run/ValueHousehold.h"

#include "finance/ManagedAccountObject.h"
#include "finance/ManagedBudgetObject.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedExpenseObject.h"
#include "finance/ManagedIncomeObject.h"
#include "finance/ManagedTransferObject.h"
#include "finance/plans/DebtOrdering.h"
#include "finance/plans/StoredOrderedDebt.h"
#include "finance/plans/run/RunAccount.h"
#include "finance/plans/run/RunBudget.h"
#include "finance/plans/run/StoredDebtRunItem.h"
#include "finance/plans/run/ValueAccountItem.h"
#include "finance/plans/run/ValueExpenseItem.h"
#include "finance/plans/run/ValueIncomeItem.h"
#include "finance/plans/run/ValueTransferItem.h"
#include "foundation/ActionObject.h"
#include "foundation/ApplicationServices.h"
#include "foundation/DataModel.h"
#include "platform/store/ObjectContext.h"

ValueHousehold::ValueHousehold(ObjectContext *context, std::unique_ptr<ObjectContext> owned)
    : m_context(context), m_owned(std::move(owned))
{
}

ValueHousehold::~ValueHousehold()
{
    // A released report context leaves the registry with it.
    if (m_owned)
        if (ApplicationServices *services = ApplicationServices::shared())
            services->unregisterReportObjectContextHashKey(m_owned->serial());
}

RunAccount *ValueHousehold::accountOf(const ManagedObject *account) const
{
    return account ? m_accountOf.value(account) : nullptr;
}

RunBudget *ValueHousehold::budgetOf(const ManagedBudgetObject *budget) const
{
    return budget ? m_budgetOf.value(budget) : nullptr;
}

void ValueHousehold::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    loadAccounts();
    loadItems();
    keepStartingValues();
}

void ValueHousehold::loadAccounts()
{
    for (ManagedObject *object : ActionObject::retrieveEntitiesNamed(DataModel::Account, m_context)) {
        auto *account = static_cast<ManagedAccountObject *>(object);
        m_accounts.push_back(std::make_unique<RunAccount>(RunAccount::fromStored(*account)));
        m_accountArchived.push_back(account->isArchivedObject());
        m_accountOf.insert(account, m_accounts.back().get());
        for (ManagedBudgetObject *budget : account->envelopes()) {
            m_budgets.push_back(std::make_unique<RunBudget>(RunBudget::fromStored(*budget)));
            m_budgetOf.insert(budget, m_budgets.back().get());
        }
    }
}

void ValueHousehold::loadItems()
{
    const auto stored = [this](const QString &entity) {
        return ActionObject::retrieveEntitiesNamed(entity, m_context);
    };
    const auto archived = [](ManagedObject *object) {
        return static_cast<ActionObject *>(object)->isArchivedObject();
    };
    // Expenses may be charged to debts, so the debts come first; they still run last.
    std::vector<std::unique_ptr<StoredDebtRunItem>> debtItems;
    QHash<const ManagedObject *, StoredDebtRunItem *> debtOf;
    for (ManagedObject *object : stored(DataModel::Debt)) {
        auto *debt = static_cast<ManagedDebtObject *>(object);
        StoredDebtRunItem *item = nullptr;
        if (archived(object)) {
            // No event of its own, but expenses may still be charged to it.
            m_archivedDebts.push_back(std::make_unique<StoredDebtRunItem>(debt, nullptr, nullptr));
            item = m_archivedDebts.back().get();
        } else {
            debtItems.push_back(std::make_unique<StoredDebtRunItem>(
                debt, accountOf(debt->account()), [this](const StoredDebtRunItem &asking, int plan) {
                    return allowOverpayment(asking, plan);
                }));
            item = debtItems.back().get();
        }
        debtOf.insert(debt, item);
        m_debts.push_back(std::make_unique<StoredOrderedDebt>(debt, archived(object) ? nullptr : item));
        m_debts.back()->balanceSource = item;
    }

    for (ManagedObject *object : stored(DataModel::Account)) {
        if (archived(object))
            continue;
        auto *account = static_cast<ManagedAccountObject *>(object);
        std::vector<RunBudget *> budgets;
        for (ManagedBudgetObject *budget : account->envelopes())
            budgets.push_back(budgetOf(budget));
        m_items.push_back(
            std::make_unique<ValueAccountItem>(*account, accountOf(account), std::move(budgets)));
    }
    // An account receives when an unarchived income or transfer pays something into it.
    for (ManagedObject *object : stored(DataModel::Income)) {
        auto *income = static_cast<ManagedIncomeObject *>(object);
        RunAccount *into = accountOf(income->account());
        RunSchedule *schedule = nullptr;
        if (archived(object)) {
            m_idleSchedules.push_back(std::make_unique<RunSchedule>(RunSchedule::fromStored(*income)));
            schedule = m_idleSchedules.back().get();
            schedule->initializeForReport(-1);
        } else {
            auto item = std::make_unique<ValueIncomeItem>(
                *income, into, [this](const ManagedBudgetObject *budget) { return budgetOf(budget); });
            schedule = &item->schedule();
            m_items.push_back(std::move(item));
            if (into && income->amount().isPositive())
                into->setReceiving(true);
        }
        if (into)
            m_incomeDates.addIncome(into, schedule);
    }
    for (ManagedObject *object : stored(DataModel::Transfer)) {
        auto *transfer = static_cast<ManagedTransferObject *>(object);
        RunAccount *to = accountOf(transfer->toAccount());
        RunSchedule *schedule = nullptr;
        if (archived(object)) {
            m_idleSchedules.push_back(std::make_unique<RunSchedule>(RunSchedule::fromStored(*transfer)));
            schedule = m_idleSchedules.back().get();
            schedule->initializeForReport(-1);
        } else {
            auto item = std::make_unique<ValueTransferItem>(*transfer, accountOf(transfer->fromAccount()), to,
                                                            &m_incomeDates);
            schedule = &item->schedule();
            m_items.push_back(std::move(item));
            if (to && transfer->amount().isPositive())
                to->setReceiving(true);
        }
        if (to)
            m_incomeDates.addTransferIn(to, schedule);
    }
    for (ManagedObject *object : stored(DataModel::Expense)) {
        if (archived(object))
            continue;
        auto *expense = static_cast<ManagedExpenseObject *>(object);
        ManagedPaymentSourceObject *source = expense->paymentSource();
        if (RunAccount *account = accountOf(source)) {
            m_items.push_back(std::make_unique<ValueExpenseItem>(*expense, account, &m_incomeDates));
        } else if (StoredDebtRunItem *debt = debtOf.value(source)) {
            m_items.push_back(std::make_unique<ValueExpenseItem>(*expense, debt,
                                                                 [debt] { return debt->availableCredit(); }));
        } else {
            m_items.push_back(std::make_unique<ValueExpenseItem>(*expense));
        }
    }
    for (auto &debt : debtItems)
        m_items.push_back(std::move(debt));
}

void ValueHousehold::keepStartingValues()
{
    // Everything a run writes into the stored debts: their dates and counters, their line items
    // and periods.
    static const QStringList moved{DataModel::Debt, DataModel::LineItem, DataModel::Rate,
                                   DataModel::MinimumPayment};
    for (const QString &entity : moved) {
        for (ManagedObject *object : m_context->fetch(entity)) {
            std::vector<QVariant> values;
            const size_t count = object->entity()->attributes().size();
            values.reserve(count);
            for (size_t i = 0; i < count; ++i)
                values.push_back(object->primitiveAttributeValue(int(i)));
            m_startingValues.emplace_back(object, std::move(values));
        }
    }
}

void ValueHousehold::restoreStartingValues()
{
    for (auto &[object, values] : m_startingValues)
        for (size_t i = 0; i < values.size(); ++i)
            if (object->primitiveAttributeValue(int(i)) != values[i])
                object->setPrimitiveAttributeValue(int(i), values[i]);
}

QList<ReportItem *> ValueHousehold::unarchivedActionItems()
{
    load();
    QList<ReportItem *> items;
    for (const auto &item : m_items)
        items << item.get();
    return items;
}

QList<ReportAccount *> ValueHousehold::accounts()
{
    load();
    QList<ReportAccount *> accounts;
    for (const auto &account : m_accounts)
        accounts << account.get();
    return accounts;
}

Decimal ValueHousehold::totalDebt()
{
    load();
    Decimal total;
    for (const auto &debt : m_debts) {
        const Decimal balance = debt->balance();
        if (debt->item && balance.isPositive())
            total += balance;
    }
    return total;
}

Decimal ValueHousehold::totalAvailableCredit()
{
    load();
    Decimal total;
    for (const auto &debt : m_debts)
        if (debt->item)
            total += debt->object->availableCredit();
    return total;
}

Decimal ValueHousehold::totalFunds()
{
    load();
    Decimal total;
    for (size_t i = 0; i < m_accounts.size(); ++i)
        if (!m_accountArchived[i])
            total += m_accounts[i]->balance();
    return total;
}

QList<QPair<QString, Decimal>> ValueHousehold::outstandingDebtBalances()
{
    load();
    QList<QPair<QString, Decimal>> balances;
    for (const auto &debt : m_debts) {
        const Decimal balance = debt->balance();
        if (debt->item && balance.isPositive())
            balances.append({debt->object->name(), balance});
    }
    return balances;
}

QList<OrderedDebt *> ValueHousehold::sortedOutstanding(int plan)
{
    load();
    QList<OrderedDebt *> outstanding;
    for (const auto &debt : m_debts)
        if (debt->isOutstanding())
            outstanding << debt.get();
    return DebtOrdering::sorted(outstanding, plan);
}

void ValueHousehold::startDay(int plan)
{
    m_dayRanking = sortedOutstanding(plan);
    m_dayRankingPlan = plan;
    for (const auto &debt : m_debts)
        debt->rankedToday = false;
    for (OrderedDebt *debt : std::as_const(m_dayRanking))
        static_cast<StoredOrderedDebt *>(debt)->rankedToday = true;
}

QList<OrderedDebt *> ValueHousehold::ranking(int plan)
{
    if (!m_dayRankingPlan || *m_dayRankingPlan != plan)
        return sortedOutstanding(plan);
    // The day's order, as the debts stood when it began; one paid off since leaves the line, and
    // one that came to owe since (a charge) joins it at the end.
    QList<OrderedDebt *> ranked;
    ranked.reserve(m_dayRanking.size());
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

QList<ReportItem *> ValueHousehold::outstandingDebtsSortedBy(int plan)
{
    QList<ReportItem *> sorted;
    for (OrderedDebt *debt : ranking(plan))
        sorted << static_cast<StoredOrderedDebt *>(debt)->item;
    return sorted;
}

bool ValueHousehold::allowOverpayment(const StoredDebtRunItem &item, int plan)
{
    const QList<OrderedDebt *> sorted = ranking(plan);
    for (const auto &debt : m_debts)
        if (debt->item == &item)
            return DebtOrdering::allowOverpayment(*debt, sorted, plan);
    return false;
}

QList<DebtSnapshot::Debt> ValueHousehold::snapshotDebts()
{
    load();
    QList<DebtSnapshot::Debt> debts;
    for (const auto &debt : m_debts)
        debts.append({debt->object->name(), debt->object->color()});
    return debts;
}

QList<Decimal> ValueHousehold::snapshotBalances()
{
    load();
    QList<Decimal> balances;
    balances.reserve(qsizetype(m_debts.size()));
    for (const auto &debt : m_debts)
        balances << debt->balance();
    return balances;
}

void ValueHousehold::rollback()
{
    m_dayRankingPlan.reset();
    m_dayRanking.clear();
    restoreStartingValues();
    for (const auto &debt : m_debts)
        if (const auto *item = static_cast<const StoredDebtRunItem *>(debt->balanceSource))
            item->forgetBalance();
}
