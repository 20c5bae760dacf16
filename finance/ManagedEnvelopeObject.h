#pragma once

#include "foundation/ManagedCorvalenObject.h"

class ManagedPaymentSourceObject;

// Money inside a payment source: a budget in a bank account, a line item in a debt. Ledger
// transactions are recorded in envelopes.
class ManagedEnvelopeObject : public ManagedCorvalenObject
{
public:
    static inline const PropertyKey TransactionsKey{"transactions"};
    static inline const PropertyKey RecipientTransactionsKey{"recipientTransactions"};
    static inline const PropertyKey TransactionLineItemsKey{"transactionLineItems"};
    static inline const QString PaymentSourceKey = QStringLiteral("paymentSource");

    QList<ManagedObject *> transactions() const;
    QList<ManagedObject *> recipientTransactions() const;
    QList<ManagedObject *> transactionLineItems() const;

    // A budget's account, a line item's debt.
    virtual ManagedPaymentSourceObject *paymentSource() const { return nullptr; }

    // Counted among the owner's envelopes, not the whole document's.
    int suggestOrder() const override;

    QVariant value(const QString &key) const override;
};
