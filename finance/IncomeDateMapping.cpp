/*
 * Finds the last day money came into an account and moves due dates back to it.
 * lastIncomeDateBefore() walks the occurrences of the account's incomes and transfers in,
 * collecting them in sorted lists that remember() keeps and latestOnOrBefore() reads.
 * mapFirstOccurrence() runs that search for the next date, while mapRecord() is handed its search
 * as a function. A memo keeps the lists between searches, so a later one goes on where an earlier
 * one stopped.
 */
#include "finance/IncomeDateMapping.h"

#include "finance/ManagedAccountObject.h"
#include "foundation/ActionObject.h"
#include "foundation/DataModel.h"
#include "foundation/repeat/RepeatCalendar.h"

#include <algorithm>

namespace {

// The latest occurrence on or before `date` of the entity's items whose `key` is the account; `date`
// when there is none.
QDate lastOccurrenceBefore(const QDate &date, const QString &entityName, const ManagedAccountObject *account,
                           const QString &key, IncomeDateMapping::Memo *memo)
{
    QDate best;
    for (ManagedObject *object : ActionObject::retrieveEntitiesNamed(entityName, account->context())) {
        auto *source = dynamic_cast<RepeatDateObject *>(object);
        if (!source || source->value(key).value<ManagedObject *>() != account)
            continue;
        QList<QDate> fresh;
        // With a memo the list lives in its hash and keeps growing over the run. The reference is
        // used only within this pass, since another datesOf() may move the entries.
        QList<QDate> &dates = memo ? memo->datesOf(source) : fresh;
        if (!memo)
            dates = source->cachedDates(); // what the source met itself, before its next date
        IncomeDateMapping::meetOccurrences(*source, date, dates, memo != nullptr);
        const QDate latest = IncomeDateMapping::latestOnOrBefore(dates, date);
        if (latest.isValid() && (!best.isValid() || latest > best))
            best = latest;
    }
    return best.isValid() ? best : date;
}

} // namespace

QDate IncomeDateMapping::lastIncomeDateBefore(const ManagedAccountObject *account, const QDate &date,
                                              Memo *memo)
{
    // An ended item stays on the distant future; walking every income up to it would never end.
    if (!account || !account->context() || !date.isValid() || RepeatCalendar::isDistantFuture(date))
        return date;
    const QDate income =
        lastOccurrenceBefore(date, DataModel::Income, account, QStringLiteral("account"), memo);
    const QDate transferIn =
        lastOccurrenceBefore(date, DataModel::Transfer, account, QStringLiteral("toAccount"), memo);
    return lastOfIncomeAndTransferIn(income, transferIn, date);
}

void IncomeDateMapping::remember(QList<QDate> &dates, const QDate &date)
{
    // Dates arriving in ascending order take this short way. A late one is placed by search: the
    // 8th goes between the 1st and the 15th, and a second 15th is dropped.
    if (dates.isEmpty() || dates.last() < date) {
        dates.append(date);
        return;
    }
    const auto place = std::lower_bound(dates.begin(), dates.end(), date);
    if (place == dates.end() || *place != date)
        dates.insert(place, date);
}

QDate IncomeDateMapping::latestOnOrBefore(const QList<QDate> &dates, const QDate &date)
{
    // `after` is the first date past `date`: among the 1st, 15th and 29th, a `date` of the 15th
    // gives the 29th, so the 15th is returned.
    const auto after = std::upper_bound(dates.cbegin(), dates.cend(), date);
    return after != dates.cbegin() ? *(after - 1) : QDate();
}

QDate IncomeDateMapping::lastOfIncomeAndTransferIn(const QDate &income, const QDate &transferIn,
                                                   const QDate &date)
{
    if (income >= transferIn)
        return income;
    return transferIn != date ? transferIn : income;
}

bool IncomeDateMapping::applies(const RepeatDateObject &item, const QVariantMap &options)
{
    if (item.reportSortOrder() < 0)
        return false;
    return item.mapEventDateToIncome() || options.value(MapEventDateToIncomeOption).toBool();
}

void IncomeDateMapping::mapRecord(DateInfo &record, const QDate &previous,
                                  const std::function<QDate(const QDate &)> &lastIncome)
{
    // The flag is set below even when no income date was found, so a second call cannot start
    // again from an already mapped date.
    if (record.mappedEventDateToIncome.has_value())
        return;
    const QDate due = record.mappedEventDate.isValid() ? record.mappedEventDate : record.date;
    // With income on the 15th for a due day on the 20th, a previous occurrence on the 18th rejects
    // the 15th; one on the 15th or earlier lets it stand.
    QDate mapped = lastIncome ? lastIncome(due) : QDate();
    if (mapped.isValid() && previous.isValid() && mapped < previous)
        mapped = QDate();
    // No income date also drops a weekend move the rule had made: the due day stands as it is.
    record.mappedEventDate = mapped;
    record.mappedEventDateToIncome = true;
}

void IncomeDateMapping::mapFirstOccurrence(RepeatDateObject &item, const ManagedAccountObject *account,
                                           Memo *memo)
{
    const QDate next = item.nextDate();
    const QDate mapped = lastIncomeDateBefore(account, next, memo);
    // Only an item without a valid next date stops here: when no income is found, `mapped` is the
    // next date itself.
    if (!mapped.isValid())
        return;
    DateInfoPtr record = item.cachedDateInfoForDate(next);
    if (!record)
        record = item.cacheDate(next, item.dayIndex(), quint32(item.repeatTimes()));
    record->mappedEventDate = mapped;
    item.setMappedEventDate(mapped);
}
