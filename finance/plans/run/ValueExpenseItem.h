#pragma once

#include "finance/plans/run/RunIncomeDates.h"
#include "finance/plans/run/ValueItem.h"

#include <functional>

class ManagedExpenseObject;
class RunAccount;
class RunPaymentSource;

// An expense in a value run, paid from a bank account or charged to a debt.
class ValueExpenseItem : public ValueItem
{
public:
    // A bank account pays it, so its dates may move to the account's pay days.
    ValueExpenseItem(const ManagedExpenseObject &stored, RunAccount *account,
                     const RunIncomeDates *incomeDates);
    // A debt is charged it; `availableCredit` reads the debt's credit left after a charge.
    ValueExpenseItem(const ManagedExpenseObject &stored, RunPaymentSource *debt,
                     std::function<Decimal()> availableCredit);
    // Paid from nothing: the rows say so and no money moves.
    explicit ValueExpenseItem(const ManagedExpenseObject &stored);

    Decimal obligation() const override { return m_amount; }
    Decimal amount() const override { return m_amount; }
    Decimal paymentSourceAvailableCredit() const override;

    void initializeForReport(int plan, const QVariantMap &options) override;
    QList<ReportRow> performActionOnDate(const QDate &date, int plan, const EventOptions &options) override;

private:
    Decimal m_amount;
    RunPaymentSource *m_source = nullptr;
    RunAccount *m_account = nullptr; // when a bank account pays it
    std::function<Decimal()> m_availableCredit;
    const RunIncomeDates *m_incomeDates = nullptr;
    RunIncomeDates::Memo m_memo;
};
