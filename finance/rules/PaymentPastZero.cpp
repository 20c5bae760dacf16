/*
 * Cuts a requested payment down to what is owed and words the notice that tells the user so.
 */
#include "finance/rules/PaymentPastZero.h"

#include "platform/CurrencyFormatter.h"

#include <algorithm>

PaymentPastZero PaymentPastZero::limited(const Decimal &requested, const Decimal &owed)
{
    // Asking 120 with 80 owed gives 80 and sets the flag; with -5 owed it gives zero. Asking
    // exactly what is owed is not a reduction.
    if (requested > owed)
        return {std::max(owed, Decimal()), true};
    return {requested, false};
}

QString PaymentPastZero::title()
{
    return QStringLiteral("Payment automatically reduced");
}

QString PaymentPastZero::message(const Decimal &requested, const Decimal &reducedTo)
{
    const CurrencyFormatter &currency = CurrencyFormatter::shared();
    return QStringLiteral("Could not pay %1 - would pay past $0.\nAutomatically reduced payment to %2")
        .arg(currency.format(requested), currency.format(reducedTo));
}
