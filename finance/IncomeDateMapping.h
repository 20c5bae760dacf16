#pragma once

#include "foundation/repeat/DateInfo.h"

#include <QDate>
#include <QList>
#include <QVariantMap>
#include <functional>

class ManagedAccountObject;
class RepeatDateObject;

// Moving an item's due dates back to the last income into the account that pays it, so that bills
// are planned against the pay that covers them. Expenses, transfers and debts share it.
class IncomeDateMapping
{
public:
    static inline const QString MapEventDateToIncomeOption = QStringLiteral("mapEventDateToIncome");

    // The last day on or before `date` that money comes into the account, by an income or a
    // transfer in; `date` itself when none does.
    static QDate lastIncomeDateBefore(const ManagedAccountObject *account, const QDate &date);
    // Asked for by the item itself or by the whole run, and only within a run: outside one the
    // stored dates must stay as the user set them.
    static bool applies(const RepeatDateObject &item, const QVariantMap &options);
    // Maps a later occurrence once: to the last income before its due day, unless that lies before
    // the previous occurrence's own date (or there is no income date), when it keeps its date.
    // `lastIncome` answers an invalid date for "none".
    static void mapRecord(DateInfo &record, const QList<QDate> &cachedDates,
                          const std::function<QDate(const QDate &)> &lastIncome);
    // At run set-up: the occurrence on the next date moves to the last income before it.
    static void mapFirstOccurrence(RepeatDateObject &item, const ManagedAccountObject *account);
};
