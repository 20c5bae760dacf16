#pragma once

#include "finance/plans/ActionObjectItem.h"
#include "finance/plans/run/RunPaymentSource.h"

#include <QHash>
#include <functional>
#include <optional>

class ManagedDebtObject;
class ManagedLineItem;
class RunAccount;

// A stored debt in a value run, until debts have a value form of their own: its money stays in
// the stored debt and its line items, while what it pays comes out of the run's own copy of its
// bank account. Expenses charged to it go through it as their payment source.
class StoredDebtRunItem : public ActionObjectItem, public RunPaymentSource
{
public:
    using OverpaymentRule = std::function<bool(const StoredDebtRunItem &item, int plan)>;

    StoredDebtRunItem(ManagedDebtObject *debt, RunAccount *account, OverpaymentRule allowOverpayment);

    ManagedDebtObject *debt() const { return m_debt; }
    void initializeForReport(int plan, const QVariantMap &options) override;
    QList<ReportRow> performActionOnDate(const QDate &date, int plan, const QVariantMap &options) override;
    void advanceToNextDate(const QVariantMap &options) override;
    void rollbackToBeforeDate(const QDate &date) override;
    // Read from the debt itself rather than by key: the recovery asks at every shortfall.
    Decimal obligation() const override { return minimumFee(); }
    Decimal minimumFee() const override;
    Decimal escrowAmount() const override;

    // The debt's balance, summed from its line items once after each change: the run's totals ask
    // for every debt's after every event. Only this item's own steps change the stored debt.
    Decimal balance() const override;
    // A charge to the debt's purchase line item.
    void processPayment(const Decimal &amount, const QDate &date) override;
    Decimal availableCredit() const;
    // The stored debt was put back from outside the item.
    void forgetBalance() const { m_balance.reset(); }

private:
    // Forgets the kept balance before a step and again after it, however it ends; within the
    // step the balance is read afresh each time.
    class Moving;
    mutable std::optional<Decimal> m_balance;
    mutable int m_moving = 0;

    ManagedDebtObject *m_debt;
    RunAccount *m_account;
    OverpaymentRule m_allowOverpayment;
    QHash<const ManagedLineItem *, QString> m_lineItemKeys;
};
