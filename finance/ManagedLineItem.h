#pragma once

#include "finance/ManagedEnvelopeObject.h"

#include <QDate>
#include <optional>

class ManagedDebtObject;
class ManagedRateObject;

// One part of a debt with its own balance, interest periods and minimum-payment periods.
class ManagedLineItem : public ManagedEnvelopeObject
{
public:
    static inline const PropertyKey AmountKey{"amount"};
    static inline const PropertyKey SunsetDateKey{"sunsetDate"};
    static inline const PropertyKey SunsetDestinationKey{"sunsetDestination"};
    static inline const PropertyKey DebtKey{"debt"};
    static inline const PropertyKey RatesKey{"rates"};
    static inline const PropertyKey MinimumFeesKey{"minimumFees"};

    static QString entityName();

    // The balance earlier versions stored; only the open-time audit reads it.
    std::optional<Decimal> storedAmount() const { return optionalDecimalOf(AmountKey); }
    QDate sunsetDate() const { return dateOf(SunsetDateKey); }
    void setSunsetDate(const QDate &date) { setDate(SunsetDateKey, date); }
    ManagedLineItem *sunsetDestination() const;
    void setSunsetDestination(ManagedLineItem *lineItem);

    ManagedDebtObject *debt() const;
    void setDebt(ManagedDebtObject *debt);
    QList<ManagedRateObject *> rates() const;
    QList<ManagedRateObject *> minimumFees() const;

    ManagedPaymentSourceObject *paymentSource() const override;
    QString paymentSourceKey() const override { return DebtKey.name(); }

    // What the envelope base needs of a line item; its interest, splits and payments come with
    // the debts.
    SharedBalanceSummary
    auditedBalanceForTransactions(const QList<ManagedTransactionObject *> &transactions) override;
    bool validTransactionType(int type) const override;
    int defaultTransactionType() const override;
    bool canRemove() const override;
    // The debt's name for its only line item, else "debt/line item".
    QString extendedName() const;
    QString combinedName() const override { return extendedName(); }
    QString longName() const override { return extendedName(); }
    QString defaultName() const override;
    // Order and name, then one interest period and one minimum-payment period.
    void setDefaultOrder() override;
};
