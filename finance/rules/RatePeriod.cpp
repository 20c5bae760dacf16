/*
 * Prices one payment period of a rate or minimum rule and finds the rule in force on a day. The
 * percentage part is rounded to cents, combined with the fixed part, and accrued interest is added
 * last. The period found is a pointer into the caller's vector, valid only while that vector is
 * left unchanged.
 */
#include "finance/rules/RatePeriod.h"

#include "foundation/ActionObject.h"

#include <algorithm>

Decimal RatePeriod::charge(const Decimal &amount, const Decimal &pendingInterest,
                           const Decimal &periodsPerYear) const
{
    // Accrued interest is charged on its own; otherwise it joins the principal first.
    const Decimal principal = interestAccrued ? amount : amount + pendingInterest;
    const Decimal pending = interestAccrued ? pendingInterest : Decimal();
    // For a minimum, 2 % of 1000 is 20 whatever the schedule, while a rate of 12 over 12 periods
    // gives 10.
    const Decimal part =
        (kind == Kind::MinimumPayment ? principal * apr / Decimal(100)
                                      : ActionObject::periodicInterest(principal, apr, periodsPerYear))
            .roundedToCents();
    Decimal combined;
    // With 20 as the percentage part and 25 fixed, Sum gives 45, Lesser 20 and Greater 25.
    switch (composition) {
    case Composition::Sum:
        combined = fixed + part;
        break;
    case Composition::Lesser:
        combined = std::min(part, fixed);
        break;
    case Composition::Greater:
        combined = std::max(part, fixed);
        break;
    default:
        break;
    }
    return (combined + pending).roundedToCents();
}

const RatePeriod *RatePeriod::active(const std::vector<RatePeriod> &periods, const QDate &date)
{
    if (periods.empty())
        return nullptr;
    for (auto it = periods.crbegin(); it != periods.crend(); ++it)
        if (it->startDate <= date)
            return &*it;
    return &periods.front();
}
