#pragma once

#include "foundation/repeat/DateInfo.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QVariantMap>
#include <algorithm>
#include <functional>

class ManagedAccountObject;
class RepeatDateObject;

// Moving an item's due dates back to the last income into the account that pays it, so that bills
// are planned against the pay that covers them. Expenses and transfers share it.
class IncomeDateMapping
{
public:
    static inline const QString MapEventDateToIncomeOption = QStringLiteral("mapEventDateToIncome");

    // The income days one item has met during a run, per income or transfer in. Each search then
    // walks only the occurrences it has not met yet, however long the run.
    class Memo
    {
    public:
        void clear() { m_seen.clear(); }
        QList<QDate> &datesOf(const RepeatDateObject *source) { return m_seen[source]; }

    private:
        // Used only as keys, never followed: the run's copies outlive the memo's use.
        QHash<const RepeatDateObject *, QList<QDate>> m_seen;
    };

    // The last day on or before `date` that money comes into the account, by an income or a
    // transfer in; `date` itself when none does. Without a memo every search starts afresh.
    static QDate lastIncomeDateBefore(const ManagedAccountObject *account, const QDate &date,
                                      Memo *memo = nullptr);
    // Asked for by the item itself or by the whole run, and only within a run: outside one the
    // stored dates must stay as the user set them.
    static bool applies(const RepeatDateObject &item, const QVariantMap &options);
    // Maps a later occurrence once: to the last income before its due day, unless that lies before
    // `previous`, the previous occurrence's own date (or there is no income date), when it keeps
    // its date. `previous` is invalid for the first occurrence; `lastIncome` answers an invalid
    // date for "none".
    static void mapRecord(DateInfo &record, const QDate &previous,
                          const std::function<QDate(const QDate &)> &lastIncome);
    // At run set-up: the occurrence on the next date moves to the last income before it.
    static void mapFirstOccurrence(RepeatDateObject &item, const ManagedAccountObject *account,
                                   Memo *memo = nullptr);

    // ---- the search, over stored items and over a run's schedules alike ----
    // Records a met occurrence, keeping the dates sorted and each once.
    static void remember(QList<QDate> &dates, const QDate &date);
    // Walks the source's occurrences up to `date`, remembering each one on or before it. A met
    // date between the next date and `date` is a lower bound of the answer, so the walk may start
    // there: nothing before it can be the latest. The source answers nextDateInfo(),
    // cachedDateInfoForDate(date) and dateAfterDateInfo(record).
    template <class Source>
    static void meetOccurrences(Source &source, const QDate &date, QList<QDate> &dates, bool fromLastMet);
    // The latest of the dates on or before `date`; invalid when none is.
    static QDate latestOnOrBefore(const QList<QDate> &dates, const QDate &date);
    // The answer from the latest income and the latest transfer in (each `date` when none).
    static QDate lastOfIncomeAndTransferIn(const QDate &income, const QDate &transferIn, const QDate &date);
};

template <class Source>
void IncomeDateMapping::meetOccurrences(Source &source, const QDate &date, QList<QDate> &dates,
                                        bool fromLastMet)
{
    DateInfo occurrence = source.nextDateInfo();
    if (fromLastMet && !dates.isEmpty() && dates.last() > occurrence.date && dates.last() <= date)
        if (const DateInfoPtr met = source.cachedDateInfoForDate(dates.last()))
            occurrence = *met;
    while (occurrence.date.isValid() && occurrence.date <= date) {
        remember(dates, occurrence.date);
        const DateInfoPtr following = source.dateAfterDateInfo(occurrence);
        if (!following || following->date <= occurrence.date)
            break;
        occurrence = *following;
    }
}
