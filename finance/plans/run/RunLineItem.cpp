/*
 * Copies a stored line item into plain values for a run. fromStored reads the fields once and
 * turns the rate and minimum fee periods into value lists and start dates through the two helpers.
 */
#include "finance/plans/run/RunLineItem.h"

#include "finance/ManagedLineItem.h"
#include "finance/ManagedRateObject.h"
#include "finance/plans/StoredDebtSubject.h"

namespace {

std::vector<RatePeriod> valuesOf(const QList<ManagedRateObject *> &periods)
{
    std::vector<RatePeriod> values;
    values.reserve(size_t(periods.size()));
    for (const ManagedRateObject *period : periods)
        values.push_back(period->ratePeriod());
    return values;
}

QList<QDate> startsOf(const QList<ManagedRateObject *> &periods)
{
    QList<QDate> starts;
    for (const ManagedRateObject *period : periods)
        starts << period->startDate();
    return starts;
}

} // namespace

RunLineItem RunLineItem::fromStored(ManagedLineItem &item)
{
    RunLineItem value;
    value.name = item.name();
    value.key = StoredDebtSubject::keyOf(&item);
    value.order = item.order();
    value.archived = item.archived();
    // An archived line item is not started from its ledger: it keeps what the copy holds.
    value.opening = value.archived ? item.balance() : item.auditedBalance().value_or(Decimal());
    // The state takes the stored balance even where opening differs: an unarchived item with 480
    // stored and an audited balance of 500 opens at 500 while its state holds 480.
    value.state.balance = item.balance();
    value.rates = valuesOf(item.unarchivedSortedRates());
    value.minimums = valuesOf(item.unarchivedSortedMinimumFees());
    // The start dates keep the order in which the item lists its periods; nothing sorts them here.
    value.rateStarts = startsOf(item.rates());
    value.minimumStarts = startsOf(item.minimumFees());
    value.sunsetDate = item.sunsetDate();
    return value;
}
