#pragma once

#include "finance/rules/LineItemHistory.h"
#include "finance/rules/RatePeriod.h"
#include "platform/Decimal.h"

#include <QDate>

// A debt line item's money during a run as plain values, and the rules that move it: the interest
// of a period (charges inside their grace period left out), the minimum, interest added, charges,
// payments that may not pass zero, the sunset into another line item and the way back before a
// date. The stored line item and the run's value line item both move their balance through it.
class LineItemState
{
public:
    // A fresh run from `start`.
    void start(const Decimal &opening)
    {
        balance = opening;
        history.reset(opening);
    }

    // The interest of one payment period on `amount` by `rate` (null: none), nothing while the
    // balance is not above zero. Charges still in their grace period are left out of the amount;
    // those past it leave the history's list until a rollback to before their grace ended.
    Decimal interest(const RatePeriod *rate, const Decimal &amount, int billingPeriod, int gracePeriods,
                     const Decimal &periodsPerYear);
    // What the minimum rule (null: none) asks for `amount` with `pendingInterest` still to come;
    // nothing on an amount of exactly zero.
    static Decimal minimum(const RatePeriod *rule, const Decimal &amount, const Decimal &pendingInterest,
                           const Decimal &periodsPerYear);

    // Adds the interest and records the balance; a balance of exactly zero takes none. Answers
    // what was added.
    Decimal applyInterest(const Decimal &amount, const QDate &date);
    void charge(const Decimal &amount, const QDate &date);
    // Raises OverpaymentException for more than the balance, changing nothing.
    void pay(const Decimal &amount, const QDate &date);
    // Back to the balance recorded last before the day; false when there is none.
    bool restoreFromBeforeDate(const QDate &date);
    // Moves a positive balance into `destination` once `date` has reached `sunsetDate`; both
    // record under `recordedOn`, the destination first. False when nothing moved.
    bool sunsetInto(LineItemState &destination, const QDate &date, const QDate &sunsetDate,
                    const QDate &recordedOn);

    Decimal balance;
    LineItemHistory history;
};
