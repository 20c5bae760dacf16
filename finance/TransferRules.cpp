/*
 * Decides what one occurrence of a transfer moves: the rule yields an amount from the balances,
 * the cap may lower it, and the overpayment is worked out from the result. Rule numbers both index
 * the title list and select the cases, so the list and the enum must keep the same order. A number
 * outside the table is treated as the exact-amount rule throughout.
 */
#include "finance/TransferRules.h"

#include <algorithm>

namespace {
Decimal positivePart(const Decimal &value)
{
    return std::max(value, Decimal());
}
} // namespace

const QStringList &TransferRules::titles()
{
    static const QStringList list{
        QStringLiteral("Exact amount"),
        QStringLiteral("At least this amount"),
        QStringLiteral("At most this amount"),
        QStringLiteral("Exact amount, if possible"),
        QStringLiteral("Whatever possible, leaving this amount"),
        QStringLiteral("Ending with a destination account balance of at least"),
        QStringLiteral("Ending with a destination account balance of at most"),
        QStringLiteral("Ending with a destination account balance of exactly"),
    };
    return list;
}

QString TransferRules::title(int rule)
{
    return titles().value(rule, titles().first());
}

Decimal TransferRules::minimumAmount(int rule, const Decimal &x)
{
    return rule >= AtMost && rule <= DestinationExactly ? Decimal() : x;
}

Decimal TransferRules::availableFunds(const Balances &balances)
{
    return positivePart(balances.sourceBalance - balances.sourceMinimumBalance);
}

TransferRules::Outcome TransferRules::outcome(int rule, const Decimal &x, const Balances &balances,
                                              const std::optional<Decimal> &cap)
{
    Decimal amount = ruleAmount(rule, x, balances);
    if (cap && *cap < amount)
        amount = *cap;
    // Uses the capped amount: AtLeast with x 100, 250 available and a cap of 180 moves 180, of
    // which 80 is overpayment.
    return {amount, overpayment(rule, x, amount, balances)};
}

Decimal TransferRules::ruleAmount(int rule, const Decimal &x, const Balances &balances)
{
    const Decimal avail = availableFunds(balances);
    const Decimal &t = balances.destinationBalance;
    switch (rule) {
    case AtLeast:
        // Below its minimum the source still owes the set amount.
        if (balances.sourceBalance < balances.sourceMinimumBalance)
            return x;
        // With 40 available and x 100 this still moves 100, so the source may end below its
        // minimum.
        return std::max(avail, x);
    case AtMost:
        return std::min(x, avail);
    case ExactIfPossible:
        return avail >= x ? x : Decimal();
    case LeavingAmount:
        return positivePart(avail - x);
    case DestinationAtLeast:
        return avail + t >= x ? avail : x;
    case DestinationAtMost:
        // With x 1000, a destination at 900 and 250 available, the gap of 100 is moved; a
        // destination already above x gets nothing.
        return t <= x ? std::min(x - t, avail) : Decimal();
    case DestinationExactly:
        // The gap is moved whatever the source has available.
        return positivePart(x - t);
    default:
        return x;
    }
}

Decimal TransferRules::overpayment(int rule, const Decimal &x, const Decimal &amount,
                                   const Balances &balances)
{
    switch (rule) {
    case LeavingAmount:
    case DestinationAtMost:
        // These rules require nothing, so the whole amount counts as overpayment.
        return amount;
    case DestinationAtLeast:
        return std::min(amount, balances.destinationBalance);
    default:
        return positivePart(amount - x);
    }
}
