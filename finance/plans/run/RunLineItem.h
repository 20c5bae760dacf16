#pragma once

#include "finance/rules/LineItemState.h"
#include "finance/rules/RatePeriod.h"

#include <QDate>
#include <QList>
#include <QString>
#include <vector>

class ManagedLineItem;

// A debt line item as the run's plain values: its money (balance and history), its rate and
// minimum periods, its sunset and what rows name it by. Read once from the stored line item.
class RunLineItem
{
public:
    // Reads the stored line item; its sunset destination is left for the debt to resolve.
    static RunLineItem fromStored(ManagedLineItem &item);

    Decimal balance() const { return state.balance; }

    // The interest of one payment period on `amount` by the rate in force on the day.
    Decimal interestOnDate(const QDate &date, const Decimal &amount, int billingPeriod, int gracePeriods,
                           const Decimal &periodsPerYear)
    {
        return state.interest(RatePeriod::active(rates, date), amount, billingPeriod, gracePeriods,
                              periodsPerYear);
    }
    Decimal minimumFeeOnDate(const QDate &date, const Decimal &amount, const Decimal &pendingInterest,
                             const Decimal &periodsPerYear) const
    {
        return LineItemState::minimum(RatePeriod::active(minimums, date), amount, pendingInterest,
                                      periodsPerYear);
    }

    QString name;
    QString key; // what a row's interest entry names it by
    int order = 0;
    bool archived = false;
    // Where each run starts: the ledger's balance (an archived line item's as the copy holds it).
    Decimal opening;
    LineItemState state;
    // The unarchived periods in force by start date, and every period's start (archived ones
    // included) for the plan orderings' next changes.
    std::vector<RatePeriod> rates;
    std::vector<RatePeriod> minimums;
    QList<QDate> rateStarts;
    QList<QDate> minimumStarts;
    // The index among the debt's line items of the one the balance moves into; -1 for none.
    int sunsetDestination = -1;
    QDate sunsetDate;
};
