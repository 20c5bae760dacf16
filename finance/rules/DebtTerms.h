#pragma once

#include "platform/Decimal.h"

#include <QString>
#include <optional>

// The debt-wide money rules, over plain values: the escrow and the share of the annual fee that
// join each minimum, the credit left on a revolving debt and the check of a charge. The stored
// debt and the run's value debt both answer by them.
class DebtTerms
{
public:
    // Escrow is due only while something is owed.
    static Decimal escrowDue(const Decimal &balance, const Decimal &escrow);
    // The annual fee spread over the payments of a year, to the cent; none without payments.
    static Decimal annualFeeShare(const Decimal &annualFee, const Decimal &paymentsPerYear);
    static Decimal additionalFees(const Decimal &escrowDue, const Decimal &annualFeeShare);
    // What may still be charged: the limit less the balance, on a revolving debt only.
    static Decimal availableCredit(bool revolving, const std::optional<Decimal> &limit,
                                   const Decimal &balance);
    // Raises ChargeException, saying why, when the debt cannot take the charge: not revolving,
    // short of credit (with the shortfall in the user info), or no line item to take purchases.
    static void checkCharge(const QString &debtName, bool revolving, const Decimal &availableCredit,
                            bool hasPurchaseLineItem, const Decimal &amount);
};
