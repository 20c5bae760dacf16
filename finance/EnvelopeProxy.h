/*
 * Adapts an envelope to the interface that outline rows share, overriding the money-related
 * queries and edits so that they reach the envelope or its payment source.
 */
#pragma once

#include "finance/MoneyProxy.h"

// The outline row of a budget or a line item.
class EnvelopeProxy : public MoneyProxy
{
public:
    ManagedEnvelopeObject *envelope() const;

    ManagedPaymentSourceObject *paymentSource() const override;
    bool canRemove() const override;
    bool canAdd() const override;
    bool canHaveTransactions() const override;
    bool canSetMaximum() const override;
    // Unlike the other permissions, this one does not ask the envelope, so it holds even when
    // there is none.
    bool canEditFunds() const override { return true; }
    bool canSetBalance() const override;
    // Matches the single type name "envelope", whether the row stands for a budget or a line item.
    bool isType(const QString &type) const override { return type == QLatin1String("envelope"); }
    QString combinedName() const;

    std::optional<Decimal> maximum() const override;
    void setMaximum(const std::optional<Decimal> &maximum) override;
    QDate reconciliationDate() const override;
    void setReconciliationDate(const QDate &date) override;
    std::optional<int> capType() const override;
    void setCapType(int capType) override;

    QList<ManagedTransactionObject *> associatedTransactions() const override;
    void addAssociatedTransactionsObject(ManagedTransactionObject *transaction) override;
    void removeAssociatedTransactionsObject(ManagedTransactionObject *transaction) override;

protected:
    void cleanupProxiedObject() override;
};
