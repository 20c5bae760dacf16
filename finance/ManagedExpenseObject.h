#pragma once

#include "finance/MonthlyObject.h"

class ManagedPaymentSourceObject;

// A recurring amount paid from a bank account or charged to a debt.
class ManagedExpenseObject : public MonthlyObject
{
public:
    static inline const PropertyKey PaymentSourceKey{"paymentSource"};

    static QString entityName();

    ManagedPaymentSourceObject *paymentSource() const;
    void setPaymentSource(ManagedPaymentSourceObject *source);

    // Order and name, then the default account.
    void setDefaultOrder() override;

    // An expense has no account or debt of its own: both keys answer its payment source.
    QVariant value(const QString &key) const override;
};
