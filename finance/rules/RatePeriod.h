#pragma once

#include "finance/rules/Composition.h"
#include "platform/Decimal.h"

#include <QDate>
#include <vector>

// One dated period of a debt line item as plain values: an interest rate or a minimum-payment
// rule. The stored period and a run's copy of it both charge through `charge`.
struct RatePeriod
{
    enum class Kind { Rate, MinimumPayment };
    Kind kind = Kind::Rate;
    QDate startDate;
    Decimal apr;   // a percentage: 19.99 is 19.99 %
    Decimal fixed; // the fee of a rate, the fixed amount of a minimum
    // How the percentage part and the fixed part combine; SumAlso or any other value yields
    // nothing.
    Composition composition = Composition::Sum;
    // Yes: pending interest is added to the result; no: to the principal first.
    bool interestAccrued = false;

    // What one payment period adds (a rate) or asks for (a minimum) on `amount` of principal with
    // `pendingInterest` still to come. `periodsPerYear` spreads a yearly rate over the debt's
    // schedule; a minimum's percentage is taken per payment.
    Decimal charge(const Decimal &amount, const Decimal &pendingInterest,
                   const Decimal &periodsPerYear) const;

    // The period in force on the day among periods sorted by start: the newest starting on or
    // before it, else the earliest; null for none.
    static const RatePeriod *active(const std::vector<RatePeriod> &periods, const QDate &date);
};
