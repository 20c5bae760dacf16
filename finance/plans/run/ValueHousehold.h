#pragma once

#include "finance/plans/ReportHousehold.h"
#include "finance/plans/run/RunDebtOrder.h"
#include "finance/plans/run/RunIncomeDates.h"

#include <QHash>
#include <memory>
#include <optional>
#include <vector>

class ManagedBudgetObject;
class ManagedDebtObject;
class ManagedObject;
class ObjectContext;
class OrderedDebt;
class RunAccount;
class RunBudget;
class RunDebt;

// The household of a report context as plain values: at set-up its accounts, budgets, debts,
// incomes, expenses and transfers are copied into the run's own types, and the run moves only
// those; nothing is written to the context.
class ValueHousehold : public ReportHousehold
{
public:
    // The context must be a report context; when `owned` is given the household keeps it alive.
    explicit ValueHousehold(ObjectContext *context, std::unique_ptr<ObjectContext> owned = {});
    ~ValueHousehold() override;

    ObjectContext *context() const { return m_context; }

    QList<ReportItem *> unarchivedActionItems() override;
    QList<ReportAccount *> accounts() override;
    Decimal totalDebt() override;
    Decimal totalAvailableCredit() override;
    Decimal totalFunds() override;
    QList<QPair<QString, Decimal>> outstandingDebtBalances() override;
    QList<ReportItem *> outstandingDebtsSortedBy(int plan) override;
    // The plan's order of the outstanding debts as they stand now; the extra money of the day
    // goes by it.
    void startDay(int plan) override;
    QList<DebtSnapshot::Debt> snapshotDebts() override;
    QList<Decimal> snapshotBalances() override;
    // The value items start again from their copies at each set-up; the archived debts, which
    // have no set-up of their own but may be charged, start again here.
    void rollback() override;

private:
    void load();
    void loadAccounts();
    void loadItems();
    RunAccount *accountOf(const ManagedObject *account) const;
    RunBudget *budgetOf(const ManagedBudgetObject *budget) const;
    QList<OrderedDebt *> sortedOutstanding(int plan);
    QList<OrderedDebt *> ranking(int plan);
    bool allowOverpayment(const RunDebt &debt, int plan);
    int outstandingDebtCount() const;

    ObjectContext *m_context;
    std::unique_ptr<ObjectContext> m_owned;
    bool m_loaded = false;

    // Every account, archived ones included, in order; and by stored account.
    std::vector<std::unique_ptr<RunAccount>> m_accounts;
    QHash<const ManagedObject *, RunAccount *> m_accountOf;
    std::vector<bool> m_accountArchived;
    std::vector<std::unique_ptr<RunBudget>> m_budgets;
    QHash<const ManagedBudgetObject *, RunBudget *> m_budgetOf;

    // The unarchived scheduled items in class-rank order.
    std::vector<std::unique_ptr<ReportItem>> m_items;
    // The dates of archived incomes and transfers, which pay days are still looked up among.
    std::vector<std::unique_ptr<RunSchedule>> m_idleSchedules;
    RunIncomeDates m_incomeDates;
    // The archived debts, which have no event but may still be charged by an expense.
    std::vector<std::unique_ptr<RunDebt>> m_archivedDebts;

    // Every debt in stored order, archived ones included, and the plan's order of them.
    std::vector<RunDebt *> m_debts;
    RunDebtOrder m_order;
};
