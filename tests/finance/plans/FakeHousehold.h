/*
 * Answers the engine's questions from two owning lists, accounts and items, plus a list of
 * pointers to those items that are debts. Totals, snapshots and plan orders are worked out from
 * current balances on each call, so they need no refresh after a payment or a rollback. Debts call
 * back into their household for ordering and counts, which is why two of their methods are defined
 * below it, where its type is complete.
 */
#pragma once

// A household of plain in-memory items for running the engine without the stored model: bank
// accounts, incomes, expenses (paid or charged), transfers and debts with line items at a
// yearly rate. Every change is journalled by date so rollbacks and the final reset are exact.
// Shared by the plan tests and the plan benchmark; each fake has its header in fake/.

#include "fake/Account.h"
#include "fake/Debt.h"
#include "fake/Expense.h"
#include "fake/Income.h"
#include "fake/Item.h"
#include "fake/Journal.h"
#include "fake/Schedule.h"
#include "fake/Transfer.h"
#include "finance/plans/DebtOrdering.h"
#include "finance/plans/ReportHousehold.h"

#include <memory>
#include <type_traits>
#include <vector>

namespace fake {

class Household : public ReportHousehold
{
public:
    Account *addAccount(const QString &name, const Decimal &opening, const Decimal &minimum = {})
    {
        m_accounts.push_back(std::make_unique<Account>(name, opening, minimum));
        return m_accounts.back().get();
    }
    // Builds an item, takes ownership and returns a pointer that stays valid as the list grows,
    // since each item has its own allocation. Only the exact type Debt also enters the debt list;
    // a class derived from it would not.
    template <class T, class... Args> T *add(Args &&...args)
    {
        auto item = std::make_unique<T>(std::forward<Args>(args)...);
        T *raw = item.get();
        m_items.push_back(std::move(item));
        if constexpr (std::is_same_v<T, Debt>)
            m_debts.push_back(raw);
        return raw;
    }
    Debt *addDebt(const QString &name, Account *account, const QDate &first, const Decimal &balance,
                  const Decimal &rate)
    {
        // The list size is read before the new debt joins it, so debts are numbered 0, 1, 2 in
        // order of creation. The debt is also given this household, which must outlive it and stay
        // at the same address.
        Debt *debt = add<Debt>(this, name, account, Schedule(first, 1), int(m_debts.size()));
        debt->addLineItem(name + " balance", balance, rate);
        return debt;
    }

    QList<ReportItem *> unarchivedActionItems() override
    {
        QList<ReportItem *> items;
        for (const auto &item : m_items)
            items << item.get();
        return items;
    }
    QList<ReportAccount *> accounts() override
    {
        QList<ReportAccount *> list;
        for (const auto &account : m_accounts)
            list << account.get();
        return list;
    }
    // A debt with a negative balance is skipped, not set off against the others: balances of 500
    // and -20 total 500.
    Decimal totalDebt() override
    {
        Decimal sum;
        for (const Debt *debt : m_debts)
            if (debt->balance().isPositive())
                sum += debt->balance();
        return sum;
    }
    Decimal totalAvailableCredit() override
    {
        Decimal sum;
        for (const Debt *debt : m_debts)
            sum += debt->availableCredit();
        return sum;
    }
    Decimal totalFunds() override
    {
        Decimal sum;
        for (const auto &account : m_accounts)
            sum += account->balance();
        return sum;
    }
    QList<QPair<QString, Decimal>> outstandingDebtBalances() override
    {
        QList<QPair<QString, Decimal>> list;
        for (const Debt *debt : m_debts)
            if (debt->balance().isPositive())
                list.append({debt->name(), debt->balance()});
        return list;
    }
    // Both the plan's payment order and the right to overpay come from this list, so they agree on
    // which debts are outstanding and in what order.
    QList<OrderedDebt *> sortedOutstanding(int plan)
    {
        QList<OrderedDebt *> outstanding;
        for (Debt *debt : m_debts)
            if (debt->balance().isPositive())
                outstanding << debt;
        return DebtOrdering::sorted(outstanding, plan);
    }
    QList<ReportItem *> outstandingDebtsSortedBy(int plan) override
    {
        QList<ReportItem *> items;
        // The cast back is valid because the sorted list is built from m_debts alone.
        for (OrderedDebt *debt : sortedOutstanding(plan))
            items << static_cast<Debt *>(debt);
        return items;
    }
    QList<DebtSnapshot::Debt> snapshotDebts() override
    {
        QList<DebtSnapshot::Debt> list;
        for (const Debt *debt : m_debts)
            list.append({debt->name(), debt->color()});
        return list;
    }
    // Covers paid-off debts too, in the same order as snapshotDebts, so that a balance and its
    // debt share an index.
    QList<Decimal> snapshotBalances() override
    {
        QList<Decimal> list;
        for (const Debt *debt : m_debts)
            list << debt->balance();
        return list;
    }
    // Debts are reset through m_items, which owns them, so m_debts needs no pass of its own. The
    // counter goes up on each call and is not reset here.
    void rollback() override
    {
        ++rollbacks;
        for (const auto &account : m_accounts)
            account->journal.reset();
        for (const auto &item : m_items)
            item->reset();
    }

    int rollbacks = 0;
    std::vector<std::unique_ptr<Account>> m_accounts;
    std::vector<std::unique_ptr<Item>> m_items;
    std::vector<Debt *> m_debts;
};

inline bool Debt::allowOverpaymentGivenSortOrder(int plan)
{
    return DebtOrdering::allowOverpayment(*this, m_household->sortedOutstanding(plan), plan);
}

// Counts by the same rule as sortedOutstanding, a balance above zero, but without the cost of
// sorting.
inline int Debt::outstandingDebtCount()
{
    int count = 0;
    for (const Debt *debt : m_household->m_debts)
        if (debt->balance().isPositive())
            ++count;
    return count;
}

} // namespace fake
