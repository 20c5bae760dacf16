#pragma once

#include "finance/plans/run/ValueItem.h"

#include <functional>
#include <map>
#include <vector>

class ManagedBudgetObject;
class ManagedIncomeObject;
class RunAccount;
class RunBudget;

// An income in a value run: its deposit, then what it gives each budget of its account.
class ValueIncomeItem : public ValueItem
{
public:
    using BudgetOf = std::function<RunBudget *(const ManagedBudgetObject *)>;

    // `budgetOf` finds the run's copy of a stored budget.
    ValueIncomeItem(const ManagedIncomeObject &stored, RunAccount *account, const BudgetOf &budgetOf);

    Decimal amount() const override { return m_amount; }
    RunAccount *account() const { return m_account; }

    void initializeForReport(int plan, const QVariantMap &options) override;
    // The deposit row, then a funding row for each other budget it funds (a capped budget no
    // further than its room), then the primary budget's reserve row when another was funded.
    QList<ReportRow> performActionOnDate(const QDate &date, int plan, const EventOptions &options) override;

private:
    // One budget's share of the income.
    struct Funding
    {
        QString name;       // the funding source's, which its rows look up
        QString event;      // its rows' event, made once
        Decimal amount;
        bool primary = false;
        RunBudget *budget = nullptr; // null without a budget
        // What each day's occurrence granted, so that a re-run of the day grants the same.
        std::map<qint64, Decimal> grants;
    };

    // What a funding gives its budget on the day; adds what a cap refused to `surplus`.
    Decimal grantedFunding(Funding &funding, const QDate &date, Decimal &surplus);
    ReportRow fundingRow(const Funding &funding, const Decimal &amount, const QDate &date,
                         const EventOptions &options);

    RunAccount *m_account;
    Decimal m_amount;
    // In funding order.
    std::vector<Funding> m_fundings;
};
