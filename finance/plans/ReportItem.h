#pragma once

#include "finance/plans/EventOptions.h"
#include "finance/plans/ReportRow.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

// What a run asks of a scheduled item (account, income, transfer, expense or debt). The stored
// items answer it through an adapter over their simulation contract; tests use plain fakes.
class ReportItem
{
public:
    // Also the class rank in the event order.
    enum class Kind { Account = 0, Income = 1, Transfer = 2, Expense = 3, Debt = 4 };

    virtual ~ReportItem() = default;

    virtual Kind kind() const = 0;
    virtual QString name() const = 0;
    virtual QString eventName() const = 0;
    virtual QString accountName() const = 0;
    // Where the next occurrence takes place (after any mapping), and its date before mapping.
    virtual QDate eventDate() const = 0;
    virtual QDate nextDate() const = 0;
    virtual bool isActive() const = 0;

    // Set-up, with the run's options: the only time an item reads them.
    virtual void initializeForReport(int plan, const QVariantMap &options) = 0;
    // Moves the occurrence's money and answers its rows; raises the program's exceptions on a
    // shortfall.
    virtual QList<ReportRow> performActionOnDate(const QDate &date, int plan,
                                                 const EventOptions &options) = 0;
    virtual void advanceToNextDate() = 0;
    // Back to the state before the item's first event on or after the date.
    virtual void rollbackToBeforeDate(const QDate &date) = 0;

    // What must still be paid from the account before its next income: a debt's minimum, an
    // expense's amount, a transfer's minimum amount; nothing for the others.
    virtual Decimal obligation() const { return Decimal(); }
    // For the messages of shortfalls that cannot be resolved.
    virtual Decimal minimumFee() const { return Decimal(); }
    virtual Decimal escrowAmount() const { return Decimal(); }
    virtual Decimal amount() const { return Decimal(); }
    virtual Decimal paymentSourceAvailableCredit() const { return Decimal(); }
};
