#pragma once

#include "finance/plans/LineItemInterest.h"
#include "platform/Decimal.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// What a debt's simulation step asks of the debt, its line items and its bank account. The stored
// debt answers it; tests answer it with plain values.
class DebtStepSubject
{
public:
    using InterestDictionary = LineItemInterests;

    virtual ~DebtStepSubject() = default;

    virtual QString name() const = 0;
    virtual QString accountName() const = 0;
    virtual QStringList associatedAccounts() const = 0;
    virtual int order() const = 0;
    virtual QColor color() const = 0;

    // The sum of the line items' simulated balances, as it stands now.
    virtual Decimal balance() const = 0;
    virtual Decimal accountBalance() const = 0;

    // Each line item's interest and fees for the event, line item by line item.
    virtual InterestDictionary interestAndFeeDictionaryOnDate(const QDate &date) = 0;
    // The minimum with escrow and fees, on the balances before the interest, not capped.
    virtual Decimal minimumFeeOnDate(const QDate &date, const InterestDictionary &pendingInterest) = 0;
    virtual void applyInterestAndFeeOnDate(const QDate &date, const InterestDictionary &interest) = 0;
    // The current minimum: on the next due date, on the balance after interest, capped.
    virtual Decimal currentMinimumFee() = 0;
    // The account's available funds, never less than the minimum.
    virtual Decimal availableFundsForMinimumPayment(const Decimal &minimum) = 0;
    virtual bool allowOverpaymentGivenSortOrder(int plan) = 0;
    virtual int outstandingDebtCount() = 0;

    virtual std::optional<Decimal> maximumPayment() const = 0;
    virtual Decimal escrowAmount() const = 0;
    // 0 none, 1 whole units, 2 tens, 3 hundreds, 4 thousands.
    virtual int minimumFeeRounding() const = 0;
    virtual Decimal additionalFeesOnDate(const QDate &date) = 0;
    virtual Decimal paymentTowardsAnnualFee() const = 0;
    virtual std::optional<Decimal> creditLimit() const = 0;
    virtual Decimal availableCredit() const = 0;

    // Withdraws from the bank account; raises OutOfMoneyException below its minimum balance.
    virtual void withdraw(const Decimal &amount, const QDate &date) = 0;
    // The unarchived line items' balances, in line-item order, and a payment into one of them.
    virtual QList<Decimal> lineItemBalances() const = 0;
    virtual void payLineItem(qsizetype index, const Decimal &amount, const QDate &date) = 0;
};
