#pragma once

#include "platform/Decimal.h"

#include <QDate>

// One day of an amortization table: what was paid and charged that day and where it left the
// balance.
struct AmortizationRow
{
    int order = 0;
    QDate date;
    Decimal payment;
    Decimal interest;
    Decimal balance;
    // The day left the balance where it was or higher (shown in red).
    bool balanceNotLowered = false;
    Decimal totalInterest;
};
