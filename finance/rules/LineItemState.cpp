/*
 * Moves one line item's balance and keeps its history in step. The interest and minimum methods
 * only calculate amounts; applyInterest, charge, pay and sunsetInto change the balance first and
 * then record it. restoreFromBeforeDate reads the history back but leaves its entries alone, so a
 * caller rolling back must also discard them or mark them stale.
 */
#include "finance/rules/LineItemState.h"

#include "platform/CurrencyFormatter.h"
#include "platform/OverpaymentException.h"

Decimal LineItemState::interest(const RatePeriod *rate, const Decimal &amount, int billingPeriod,
                                int gracePeriods, const Decimal &periodsPerYear)
{
    if (!balance.isPositive())
        return Decimal();
    // Asked even without a rate, since the call also moves charges past their grace out of the
    // history's list.
    const Decimal principal = history.principalOutsideGrace(amount, billingPeriod, gracePeriods);
    return rate ? rate->charge(principal, Decimal(), periodsPerYear) : Decimal();
}

Decimal LineItemState::minimum(const RatePeriod *rule, const Decimal &amount, const Decimal &pendingInterest,
                               const Decimal &periodsPerYear)
{
    if (amount.isZero() || !rule)
        return Decimal();
    return rule->charge(amount, pendingInterest, periodsPerYear);
}

Decimal LineItemState::applyInterest(const Decimal &amount, const QDate &date)
{
    if (balance.isZero())
        return Decimal();
    balance += amount;
    history.record(balance, date);
    return amount;
}

void LineItemState::charge(const Decimal &amount, const QDate &date)
{
    balance += amount;
    history.record(balance, date);
}

void LineItemState::pay(const Decimal &amount, const QDate &date)
{
    // Paying exactly the balance is allowed and leaves zero.
    if (amount > balance)
        throw OverpaymentException(QStringLiteral("Cannot overpay a debt past %1")
                                       .arg(CurrencyFormatter::shared().format(Decimal())));
    balance -= amount;
    history.record(balance, date);
}

bool LineItemState::restoreFromBeforeDate(const QDate &date)
{
    const std::optional<Decimal> before = history.balanceBefore(date);
    if (!before)
        return false;
    balance = *before;
    return true;
}

bool LineItemState::sunsetInto(LineItemState &destination, const QDate &date, const QDate &sunsetDate,
                               const QDate &recordedOn)
{
    // Moving into itself has to be refused: the balance would be doubled and then zeroed, and the
    // money lost. The sunset date itself already counts as reached.
    if (&destination == this || !sunsetDate.isValid() || date < sunsetDate || !balance.isPositive())
        return false;
    destination.balance += balance;
    balance = Decimal();
    destination.history.record(destination.balance, recordedOn);
    history.record(balance, recordedOn);
    return true;
}
