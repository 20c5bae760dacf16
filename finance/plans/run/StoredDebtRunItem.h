#pragma once

#include "finance/plans/ActionObjectItem.h"
#include "finance/plans/run/RunPaymentSource.h"

#include <QHash>
#include <functional>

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
    QList<ReportRow> performActionOnDate(const QDate &date, int plan, const QVariantMap &options) override;
    // Read from the debt itself rather than by key: the recovery asks at every shortfall.
    Decimal obligation() const override { return minimumFee(); }
    Decimal minimumFee() const override;
    Decimal escrowAmount() const override;

    Decimal balance() const override;
    // A charge to the debt's purchase line item.
    void processPayment(const Decimal &amount, const QDate &date) override;
    Decimal availableCredit() const;

private:
    ManagedDebtObject *m_debt;
    RunAccount *m_account;
    OverpaymentRule m_allowOverpayment;
    QHash<const ManagedLineItem *, QString> m_lineItemKeys;
};
