/*
 * Works out the fees that join a debt's minimum and decides whether a charge may go through,
 * holding no state between calls. escrowDue and annualFeeShare produce the two parts that
 * additionalFees sums, and availableCredit produces the limit that checkCharge tests against.
 * checkCharge changes nothing: it either returns or throws.
 */
#include "finance/rules/DebtTerms.h"

#include "platform/ChargeException.h"
#include "platform/CurrencyFormatter.h"

Decimal DebtTerms::escrowDue(const Decimal &balance, const Decimal &escrow)
{
    return balance.isZero() ? Decimal() : escrow;
}

Decimal DebtTerms::annualFeeShare(const Decimal &annualFee, const Decimal &paymentsPerYear)
{
    // Tested first because the fee is divided by this number. A fee of 100 over 12 payments gives
    // 8.33 each, so a year's shares come to 99.96.
    if (paymentsPerYear.isZero())
        return Decimal();
    return (annualFee / paymentsPerYear).roundedToCents();
}

Decimal DebtTerms::additionalFees(const Decimal &escrowDue, const Decimal &annualFeeShare)
{
    return (escrowDue + annualFeeShare).roundedToCents();
}

Decimal DebtTerms::availableCredit(bool revolving, const std::optional<Decimal> &limit,
                                   const Decimal &balance)
{
    // No limit counts as a limit of zero. The result may be negative: a limit of 1000 with 1200
    // owed gives -200.
    return revolving ? limit.value_or(Decimal()) - balance : Decimal();
}

void DebtTerms::checkCharge(const QString &debtName, bool revolving, const Decimal &availableCredit,
                            bool hasPurchaseLineItem, const Decimal &amount)
{
    const CurrencyFormatter &currency = CurrencyFormatter::shared();
    const QString asked = currency.format(amount);
    if (!revolving)
        throw ChargeException(
            QStringLiteral("Cannot charge %1 to %2 - not a revolving account").arg(asked, debtName));
    // A charge equal to the available credit passes. Asking 150 with 100 available reports an
    // overcharge of 50.
    if (amount > availableCredit)
        throw ChargeException(
            QStringLiteral(
                "Cannot charge %1 to %2 - not enough available credit. Currently has %3 available.")
                .arg(asked, debtName, currency.format(availableCredit)),
            {{QStringLiteral("availableCredit"), QVariant::fromValue(availableCredit)},
             {QStringLiteral("amount"), QVariant::fromValue(amount)},
             {QStringLiteral("overcharge"), QVariant::fromValue(amount - availableCredit)},
             {QStringLiteral("account"), debtName}});
    if (!hasPurchaseLineItem)
        throw ChargeException(
            QStringLiteral("Cannot charge %1 to %2 - Please specify which line item to charge against.")
                .arg(asked, debtName));
}
