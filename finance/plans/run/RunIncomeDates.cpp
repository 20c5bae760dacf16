/*
 * Finds the latest day on or before a date on which money comes into an account, and moves an
 * item's due dates back to it. mapToIncome installs a mapping on the item's schedule; when the
 * schedule advances, the mapping asks lastIncomeDateBefore, which searches incomes and transfers
 * in separately and combines the two.
 */
#include "finance/plans/run/RunIncomeDates.h"

#include "finance/IncomeDateMapping.h"
#include "foundation/repeat/RepeatCalendar.h"

QDate RunIncomeDates::lastOccurrenceBefore(const QDate &date, const std::vector<Source> &sources,
                                           const RunAccount *account, Memo *memo)
{
    QDate best;
    for (const Source &source : sources) {
        if (source.into != account)
            continue;
        QList<QDate> fresh;
        QList<QDate> &dates = memo ? memo->datesOf(source.schedule) : fresh;
        if (!memo)
            dates = source.schedule->cachedDates(); // what the source met itself, before its next date
        IncomeDateMapping::meetOccurrences(*source.schedule, date, dates, memo != nullptr);
        const QDate latest = IncomeDateMapping::latestOnOrBefore(dates, date);
        // With pay days on 1 and 15 March and a date of 20 March, 15 March wins.
        if (latest.isValid() && (!best.isValid() || latest > best))
            best = latest;
    }
    return best.isValid() ? best : date;
}

QDate RunIncomeDates::lastIncomeDateBefore(const RunAccount *account, const QDate &date, Memo *memo) const
{
    // An ended item stays on the distant future; walking every income up to it would never end.
    if (!account || !date.isValid() || RepeatCalendar::isDistantFuture(date))
        return date;
    const QDate income = lastOccurrenceBefore(date, m_incomes, account, memo);
    const QDate transferIn = lastOccurrenceBefore(date, m_transfersIn, account, memo);
    return IncomeDateMapping::lastOfIncomeAndTransferIn(income, transferIn, date);
}

void RunIncomeDates::mapToIncome(RunSchedule &item, const RunAccount *payer, Memo *memo,
                                 bool whenWalked) const
{
    // Dates from an earlier run would otherwise still be taken as met.
    if (memo)
        memo->clear();
    // The schedule keeps these pointers with the mapping, so the payer and the memo must outlive
    // it.
    item.setMapping(
        [this, payer, memo](DateInfo &record, const QDate &previous) {
            IncomeDateMapping::mapRecord(record, previous, [this, payer, memo](const QDate &due) {
                return lastIncomeDateBefore(payer, due, memo);
            });
        },
        whenWalked);
    // The mapping reaches later occurrences, so the one the schedule already stands on is moved
    // here.
    const QDate mapped = lastIncomeDateBefore(payer, item.nextDate(), memo);
    if (mapped.isValid())
        item.mapNextOccurrence(mapped);
}
