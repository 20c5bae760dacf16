#pragma once

#include "platform/Decimal.h"

#include <QString>

// A payment asked of the ledger never pays a debt past zero: it is cut to what is owed (nothing
// when the debt is already in credit), and the user is told why. Budgets and line items pay
// debts by this one rule.
struct PaymentPastZero
{
    Decimal amount;
    bool reduced = false;

    static PaymentPastZero limited(const Decimal &requested, const Decimal &owed);

    static QString title();
    // "Could not pay ... - would pay past $0. Automatically reduced payment to ..."
    static QString message(const Decimal &requested, const Decimal &reducedTo);
};
