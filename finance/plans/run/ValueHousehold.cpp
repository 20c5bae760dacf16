/*
 * Builds the value items of one run from the stored household and answers totals and debt rankings
 * over them. load() does its work once, on first use, making accounts and budgets first and then
 * the items that point to them; the household owns these objects, and the lookup maps hold plain
 * pointers. m_debts lists archived and unarchived debts alike, while m_items leaves the archived
 * ones out. Debts call back into the household for overpayment and the outstanding count, and
 * m_order keeps the ranking for the plan passed to startDay.
 */
#include "finance/plans/run/ValueHousehold.h"

#include "finance/ManagedAccountObject.h"
#include "finance/ManagedBudgetObject.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedExpenseObject.h"
#include "finance/ManagedIncomeObject.h"
#include "finance/ManagedTransferObject.h"
#include "finance/plans/DebtOrdering.h"
#include "finance/plans/run/RunAccount.h"
#include "finance/plans/run/RunBudget.h"
#include "finance/plans/run/RunDebt.h"
#include "finance/plans/run/ValueAccountItem.h"
#include "finance/plans/run/ValueExpenseItem.h"
#include "finance/plans/run/ValueIncomeItem.h"
#include "finance/plans/run/ValueTransferItem.h"
#include "foundation/ActionObject.h"
#include "foundation/ApplicationServices.h"
#include "foundation/DataModel.h"
#include "platform/store/ObjectContext.h"

#include <algorithm>

ValueHousehold::ValueHousehold(ObjectContext *context, std::unique_ptr<ObjectContext> owned)
    : m_context(context), m_owned(std::move(owned))
{
}

// m_owned is still alive while this body runs, so its serial can be read; it is released right
// after.
ValueHousehold::~ValueHousehold()
{
    // A released report context leaves the registry with it.
    if (m_owned)
        if (ApplicationServices *services = ApplicationServices::shared())
            services->unregisterReportObjectContextHashKey(m_owned->serial());
}

// Answers null for no account and for an object that is not a loaded account, which loadItems uses
// to tell what pays an expense.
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
    // Set before the work, so a call back into load() while loading returns at once instead of
    // building everything twice.
    m_loaded = true;
    // Accounts and budgets have to exist first: loadItems resolves its pointers through accountOf
    // and budgetOf.
    loadAccounts();
    loadItems();
}

void ValueHousehold::loadAccounts()
{
    for (ManagedObject *object : ActionObject::retrieveEntitiesNamed(DataModel::Account, m_context)) {
        auto *account = static_cast<ManagedAccountObject *>(object);
        // Archived accounts get a value too, so that items naming them still find one; totalFunds
        // leaves them out.
        m_accounts.push_back(std::make_unique<RunAccount>(RunAccount::fromStored(*account)));
        // Runs parallel to m_accounts, so the two must grow together: index i is the same account
        // in both.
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
    std::vector<std::unique_ptr<RunDebt>> debtItems;
    QHash<const ManagedObject *, RunDebt *> debtOf;
    for (ManagedObject *object : stored(DataModel::Debt)) {
        auto *stored = static_cast<ManagedDebtObject *>(object);
        // m_incomeDates is still empty here, but its address is what is passed, so the sources
        // added further down can be seen through it.
        auto debt = std::make_unique<RunDebt>(*stored, accountOf(stored->account()), &m_incomeDates);
        // Both callbacks capture this household, so it must outlive the debts and stay at its
        // address.
        debt->setHousehold([this](const RunDebt &asking, int plan) { return allowOverpayment(asking, plan); },
                           [this] { return outstandingDebtCount(); });
        // The plain pointer has to be taken before the debt is moved into its owning list.
        m_debts.push_back(debt.get());
        debtOf.insert(stored, debt.get());
        // An archived debt has no event, but expenses may still be charged to it.
        (debt->isArchived() ? m_archivedDebts : debtItems).push_back(std::move(debt));
    }
    // Handed over once the list is complete, archived debts included.
    m_order.watch(m_debts);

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
            // An archived income has no event, but its days still count as pay days, so its
            // schedule is kept in m_idleSchedules and started outside a run with -1.
            m_idleSchedules.push_back(std::make_unique<RunSchedule>(RunSchedule::fromStored(*income)));
            schedule = m_idleSchedules.back().get();
            schedule->initializeForReport(-1);
        } else {
            auto item = std::make_unique<ValueIncomeItem>(
                *income, into, [this](const ManagedBudgetObject *budget) { return budgetOf(budget); });
            // Moving the unique_ptr leaves the item where it is, so this address stays valid.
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
        // Accounts are tried first, then debts, archived ones among them; a missing or unknown
        // source leaves an expense that moves no money.
        if (RunAccount *account = accountOf(source)) {
            m_items.push_back(std::make_unique<ValueExpenseItem>(*expense, account, &m_incomeDates));
        } else if (RunDebt *debt = debtOf.value(source)) {
            m_items.push_back(std::make_unique<ValueExpenseItem>(*expense, debt,
                                                                 [debt] { return debt->availableCredit(); }));
        } else {
            m_items.push_back(std::make_unique<ValueExpenseItem>(*expense));
        }
    }
    // Puts the debts behind accounts, incomes, transfers and expenses in the item order.
    for (auto &debt : debtItems)
        m_items.push_back(std::move(debt));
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

namespace {

bool isOutstanding(const RunDebt *debt)
{
    return !debt->isArchived() && debt->balance().isPositive();
}

} // namespace

// Archived debts and those at zero or below add nothing: balances of 300, 0 and -20 total 300.
Decimal ValueHousehold::totalDebt()
{
    load();
    Decimal total;
    for (const RunDebt *debt : m_debts)
        if (isOutstanding(debt))
            total += debt->balance();
    return total;
}

// Unlike in totalDebt, an unarchived debt that is paid off still counts here, with its available
// credit.
Decimal ValueHousehold::totalAvailableCredit()
{
    load();
    Decimal total;
    for (const RunDebt *debt : m_debts)
        if (!debt->isArchived())
            total += debt->availableCredit();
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
    for (const RunDebt *debt : m_debts)
        if (isOutstanding(debt))
            balances.append({debt->name(), debt->balance()});
    return balances;
}

// Does not load: the debts that ask for the count exist only once loading has made them. Before
// that it is 0.
int ValueHousehold::outstandingDebtCount() const
{
    return int(std::count_if(m_debts.begin(), m_debts.end(), isOutstanding));
}

QList<OrderedDebt *> ValueHousehold::sortedOutstanding(int plan)
{
    load();
    QList<OrderedDebt *> outstanding;
    for (RunDebt *debt : m_debts)
        if (isOutstanding(debt))
            outstanding << debt;
    return DebtOrdering::sorted(outstanding, plan);
}

void ValueHousehold::startDay(int plan)
{
    load();
    m_order.startDay(plan);
}

QList<OrderedDebt *> ValueHousehold::ranking(int plan)
{
    // m_order answers for one plan at a time; a question about another is sorted afresh and leaves
    // the kept ranking alone.
    if (m_order.plan() != plan)
        return sortedOutstanding(plan);
    return m_order.ranking();
}

QList<ReportItem *> ValueHousehold::outstandingDebtsSortedBy(int plan)
{
    QList<ReportItem *> sorted;
    for (OrderedDebt *debt : ranking(plan))
        sorted << static_cast<RunDebt *>(debt);
    // The cast holds because the debts ranked come from m_debts, which contains RunDebt objects.
    return sorted;
}

bool ValueHousehold::allowOverpayment(const RunDebt &debt, int plan)
{
    if (m_order.plan() != plan)
        return DebtOrdering::allowOverpayment(debt, sortedOutstanding(plan), plan);
    return m_order.allowOverpayment(debt);
}

QList<DebtSnapshot::Debt> ValueHousehold::snapshotDebts()
{
    load();
    QList<DebtSnapshot::Debt> debts;
    for (const RunDebt *debt : m_debts)
        debts.append({debt->name(), debt->color()});
    return debts;
}

// Follows the order of m_debts as snapshotDebts does, so the balance at index 2 belongs to the
// name at index 2; archived and paid-off debts stay in to keep that match.
QList<Decimal> ValueHousehold::snapshotBalances()
{
    load();
    QList<Decimal> balances;
    balances.reserve(qsizetype(m_debts.size()));
    for (const RunDebt *debt : m_debts)
        balances << debt->balance();
    return balances;
}

void ValueHousehold::rollback()
{
    m_order.clear();
    // Archived debts are not among the items handed out, so rolling those items back does not
    // reach them, though expenses may have charged them.
    for (const auto &debt : m_archivedDebts)
        debt->restart();
}
