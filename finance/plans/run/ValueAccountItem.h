#pragma once

#include "finance/plans/run/ValueItem.h"

#include <optional>
#include <vector>

class ManagedAccountObject;
class RunAccount;
class RunBudget;

// A bank account's own occurrence in a value run: the month's interest and fee.
class ValueAccountItem : public ValueItem
{
public:
    // `budgets` are the account's budgets, whose room each run starts afresh.
    ValueAccountItem(const ManagedAccountObject &stored, RunAccount *account,
                     std::vector<RunBudget *> budgets);

    RunAccount *account() const { return m_account; }

    void initializeForReport(int plan, const QVariantMap &options) override;
    // No row when neither the interest nor the fee moved the balance.
    QList<ReportRow> performActionOnDate(const QDate &date, int plan, const EventOptions &options) override;
    void advanceToNextDate() override;
    void rollbackToBeforeDate(const QDate &date) override;

private:
    RunAccount *m_account;
    std::vector<RunBudget *> m_budgets;
    // What a run starts from: the primary budget's balance, when the account has one.
    std::optional<Decimal> m_startingBalance;
};
