#pragma once

#include "finance/MoneyProxy.h"

// The outline row of a bank account or a debt; its children are its envelopes' proxies.
class PaymentSourceProxy : public MoneyProxy
{
public:
    static inline const QString ArchivedItemsFilterKey = QStringLiteral("archivedItemsFilter");

    ManagedPaymentSourceObject *paymentSource() const override;
    bool canAdd() const override;
    bool canSetMaximum() const override;
    bool canSetBalance() const override;
    bool isType(const QString &type) const override { return type == QLatin1String("paymentSource"); }
    int classRank() const override;

    std::optional<Decimal> maximum() const override;
    // Sets a debt's credit limit; nothing for a source without a maximum.
    void setMaximum(const std::optional<Decimal> &maximum) override;
    bool validateMaximum(QVariant &value, Error *error) override;
    QDate reconciliationDate() const override;
    void setReconciliationDate(const QDate &date) override;

    // Archived envelopes only when the document shows archived items; a single envelope makes a
    // leaf row unless children are forced.
    std::optional<QList<MoneyProxy *>> envelopesByProxy() const override;
    QList<ManagedEnvelopeObject *> envelopes() const override;
    QList<ManagedTransactionObject *> associatedTransactions() const override;
    void addAssociatedTransactionsObject(ManagedTransactionObject *transaction) override;
    void removeAssociatedTransactionsObject(ManagedTransactionObject *transaction) override;

protected:
    void cleanupProxiedObject() override;
};
