#include "finance/IncomeDateMapping.h"

#include "finance/ManagedAccountObject.h"
#include "foundation/ActionObject.h"
#include "foundation/DataModel.h"
#include "foundation/repeat/RepeatCalendar.h"

#include <algorithm>

QDate IncomeDateMapping::lastIncomeDateBefore(const ManagedAccountObject *account, const QDate &date)
{
    if (!account || !account->context())
        return date;
    ObjectContext *context = account->context();
    const QDate income = ActionObject::lastDateBefore(date, DataModel::Income, account, context);
    const QDate transferIn = ActionObject::lastDateBefore(date, DataModel::Transfer, account, context,
                                                          QStringLiteral("toAccount"));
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

void IncomeDateMapping::mapRecord(DateInfo &record, const QList<QDate> &cachedDates,
                                  const std::function<QDate(const QDate &)> &lastIncome)
{
    if (record.mappedEventDateToIncome.has_value())
        return;
    const QDate due = record.mappedEventDate.isValid() ? record.mappedEventDate : record.date;
    QDate mapped = lastIncome ? lastIncome(due) : QDate();
    const auto place = std::find(cachedDates.cbegin(), cachedDates.cend(), record.date);
    if (mapped.isValid() && place != cachedDates.cend() && place != cachedDates.cbegin() &&
        mapped < *(place - 1))
        mapped = QDate();
    // No income date also drops a weekend move the rule had made: the due day stands as it is.
    record.mappedEventDate = mapped;
    record.mappedEventDateToIncome = true;
}

void IncomeDateMapping::mapFirstOccurrence(RepeatDateObject &item, const ManagedAccountObject *account)
{
    const QDate next = item.nextDate();
    const QDate mapped = lastIncomeDateBefore(account, next);
    if (!mapped.isValid())
        return;
    DateInfoPtr record = item.cachedDateInfoForDate(next);
    if (!record)
        record = item.cacheDate(next, item.dayIndex(), quint32(item.repeatTimes()));
    record->mappedEventDate = mapped;
    item.setMappedEventDate(mapped);
}
