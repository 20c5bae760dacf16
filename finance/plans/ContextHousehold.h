#pragma once

#include "finance/plans/ActionObjectItem.h"
#include "finance/plans/ReportHousehold.h"

#include <memory>
#include <optional>
#include <vector>

class ActionObject;
class ManagedObject;
class OrderedDebt;
class StoredOrderedDebt;
class ObjectContext;

// The household of a report context: its stored scheduled items, accounts and debts.
class ContextHousehold : public ReportHousehold
{
public:
    // The context must be a report context (balances are the run's own values there); when
    // `owned` is given the household keeps it alive.
    explicit ContextHousehold(ObjectContext *context, std::unique_ptr<ObjectContext> owned = {});
    ~ContextHousehold() override;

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
    // Puts back every stored value the run moved, so that the next run on this household starts
    // from the same state; simulated balances are taken again from the ledger by each run.
    void rollback() override;

private:
    class Account;

    void load();
    // A debt's step goes through the shared debt step; other items answer for themselves.
    std::unique_ptr<ActionObjectItem> itemFor(ActionObject *object);
    QList<OrderedDebt *> sortedOutstanding(int plan);
    QList<OrderedDebt *> ranking(int plan);
    bool allowOverpayment(const ActionObjectItem &item, int plan);
    static Decimal balanceOf(ManagedObject *object);
    // The stored values a run may move, as they stood when the household was loaded.
    void keepStartingValues();
    void restoreStartingValues();

    ObjectContext *m_context;
    std::unique_ptr<ObjectContext> m_owned;
    std::vector<std::unique_ptr<ActionObjectItem>> m_items;
    std::vector<std::unique_ptr<Account>> m_accounts;
    std::vector<std::unique_ptr<StoredOrderedDebt>> m_debts;
    bool m_loaded = false;
    QList<OrderedDebt *> m_dayRanking;
    std::optional<int> m_dayRankingPlan;
    std::vector<std::pair<ManagedObject *, std::vector<QVariant>>> m_startingValues;
};
