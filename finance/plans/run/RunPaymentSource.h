#pragma once

#include "platform/Decimal.h"

#include <QDate>

// What an expense is paid from during a run: a bank account or a debt, as plain values.
class RunPaymentSource
{
public:
    virtual ~RunPaymentSource() = default;
    virtual Decimal balance() const = 0;
    // An expense paid from it (a bank account withdraws, a debt charges its purchase line item);
    // raises the same exceptions the stored processPayment raises.
    virtual void processPayment(const Decimal &amount, const QDate &date) = 0;
};
