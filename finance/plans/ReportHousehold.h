#pragma once

#include "finance/plans/DebtSnapshot.h"

#include <QList>
#include <QPair>
#include <QString>

class ReportItem;

// A bank account as the run watches it.
class ReportAccount
{
public:
    virtual ~ReportAccount() = default;
    virtual QString name() const = 0;
    virtual Decimal balance() const = 0;
    // Something is paid into it: an income or a transfer with an amount above zero.
    virtual bool isReceiving() const = 0;
};

// The scratch copy of a household that a run simulates in (a report object context and its
// objects). The run changes it freely and rolls it back at the end.
class ReportHousehold
{
public:
    virtual ~ReportHousehold() = default;

    // Every unarchived scheduled item.
    virtual QList<ReportItem *> unarchivedActionItems() = 0;
    // Every account, archived ones included.
    virtual QList<ReportAccount *> accounts() = 0;

    // The sum of the debts' positive balances.
    virtual Decimal totalDebt() = 0;
    virtual Decimal totalAvailableCredit() = 0;
    // The balances of all unarchived accounts.
    virtual Decimal totalFunds() = 0;
    // Name to balance of every unarchived debt with a positive balance.
    virtual QList<QPair<QString, Decimal>> outstandingDebtBalances() = 0;
    // The outstanding debts' items, sorted for the plan.
    virtual QList<ReportItem *> outstandingDebtsSortedBy(int plan) = 0;

    // A new day of the run begins (also after a rollback): the debts are ranked for the plan on
    // their state before any event of the day, so that each is judged on the same footing.
    virtual void startDay(int plan) { (void)plan; }

    // Every debt (archived ones included, in stored order) and its simulated balance now.
    virtual QList<DebtSnapshot::Debt> snapshotDebts() = 0;
    virtual QList<Decimal> snapshotBalances() = 0;

    // Discards every simulated change.
    virtual void rollback() = 0;
};
