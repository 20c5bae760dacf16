#pragma once

#include "finance/ManagedDebtObject.h"
#include "finance/plans/DebtStepSubject.h"

#include <functional>

// A stored debt in a report context, as its simulation step sees it. Whether the plan lets this
// debt take extra money depends on the whole household, so the run hands that answer in.
class StoredDebtSubject : public DebtStepSubject
{
public:
    using OverpaymentRule = std::function<bool(int plan)>;

    using LineItemKeys = QHash<const ManagedLineItem *, QString>;

    // `keys`, when given, keeps the line items' keys from one event to the next.
    StoredDebtSubject(ManagedDebtObject &debt, OverpaymentRule allowOverpayment, LineItemKeys *keys = nullptr)
        : m_debt(debt), m_allowOverpayment(std::move(allowOverpayment)), m_keys(keys)
    {
    }

    QString name() const override { return m_debt.name(); }
    QString accountName() const override { return m_debt.accountName(); }
    QStringList associatedAccounts() const override { return m_debt.associatedAccounts(); }
    int order() const override { return m_debt.order(); }
    QColor color() const override { return m_debt.color(); }
    Decimal balance() const override { return std::as_const(m_debt).balance(); }
    Decimal accountBalance() const override;

    InterestDictionary interestAndFeeDictionaryOnDate(const QDate &date) override;
    Decimal minimumFeeOnDate(const QDate &date, const InterestDictionary &pendingInterest) override;
    void applyInterestAndFeeOnDate(const QDate &date, const InterestDictionary &interest) override;
    Decimal currentMinimumFee() override { return m_debt.minimumFee(); }
    Decimal availableFundsForMinimumPayment(const Decimal &minimum) override;
    bool allowOverpaymentGivenSortOrder(int plan) override;
    int outstandingDebtCount() override;

    std::optional<Decimal> maximumPayment() const override { return m_debt.maximumPayment(); }
    Decimal escrowAmount() const override { return m_debt.escrowAmount(); }
    int minimumFeeRounding() const override { return m_debt.minimumFeeRounding(); }
    Decimal additionalFeesOnDate(const QDate &date) override { return m_debt.additionalFeesOnDate(date); }
    Decimal paymentTowardsAnnualFee() const override { return m_debt.paymentTowardsAnnualFee(); }
    std::optional<Decimal> creditLimit() const override { return m_debt.creditLimit(); }
    Decimal availableCredit() const override { return m_debt.availableCredit(); }

    void withdraw(const Decimal &amount, const QDate &date) override;
    QList<Decimal> lineItemBalances() const override;
    void payLineItem(qsizetype index, const Decimal &amount, const QDate &date) override;

    // What a row's interest entry names a stored line item by.
    static QString keyOf(const ManagedLineItem *item);

private:
    // The line items' interest keyed by the items themselves: two of them may share a name.
    ManagedDebtObject::LineItemAmounts byLineItem(const InterestDictionary &interest) const;
    QString cachedKeyOf(const ManagedLineItem *item) const;

    ManagedDebtObject &m_debt;
    OverpaymentRule m_allowOverpayment;
    LineItemKeys *m_keys;
    ManagedDebtObject::LineItemAmounts m_interest;
    QList<ManagedLineItem *> m_interestOrder;
    mutable QList<ManagedLineItem *> m_paying;
};
