#pragma once

#include "foundation/repeat/DateInfoCache.h"
#include "foundation/repeat/RepeatHooks.h"
#include "foundation/repeat/RepeatRule.h"

#include <functional>

// Computes the occurrences of one object's repeat rule, records them in its cache as a chain, and
// moves the rule's next date along that chain. The engine works on the object's rule and cache by
// reference; overridden steps of the object's subclasses come in as the optional callables.
class NextDateEngine
{
public:
    using DateAfter = std::function<DateInfoPtr(const QDate &date, qint32 dayIndex, quint32 repeatTimes)>;
    using Step = std::function<QDate()>;

    NextDateEngine(RepeatRule &rule, DateInfoCache &cache, RepeatHooks *hooks = nullptr)
        : m_rule(rule), m_cache(cache), m_hooks(hooks)
    {
    }

    // The cached record of the occurrence after `date`, linked from the record of (date, index).
    DateInfoPtr dateAfter(QDate date, qint32 dayIndex, quint32 repeatTimes);
    DateInfoPtr dateAfterDateInfo(const DateInfo &record);
    // A new, uncached record of the current next date.
    DateInfo nextDateInfo() const;

    void setNextDateFromDateInfo(const DateInfo &record);
    QDate advanceToNextDate(const DateAfter &dateAfterStep = {});
    QDate advanceToNextDateInInterface(const DateAfter &dateAfterStep = {});
    // Advances while the next date is on or before `date`; returns the final next date.
    QDate advancePastDate(const QDate &date, const Step &advanceStep = {});
    QDate rollbackToLastDate();
    // Steps back while the previous occurrence takes place on or after `date`.
    QDate rollbackToBeforeDate(const QDate &date, const Step &rollbackStep = {});
    // Restarts the cache from the next date; a sort order of -1 means outside any simulation.
    void initializeForReport(int sortOrder);

    // Edits of the rule that empty the caches and refresh the amounts that depend on the dates.
    void setNextDate(const QDate &date);
    void setRepeatRule(int rule, bool changeDays = false);
    void setCustomRepeatRule(int rule, bool isNever = false);
    void setEnds(int ends);
    // After a field was stored by key: empties the caches when the key defines the dates.
    void valueChanged(const QString &key);

    void awakeFromInsert(const QDate &today);
    void awakeFromInsert();
    void awakeFromFetch();

    static QDate closestWeekdateTo(const QDate &date, int closestWeekday);
    static int nextDayAfter(int position, quint32 mask, int bound);
    static QDate advanceDateToFirstOfNextMonth(const QDate &date);

    static QString pastDateTitle();
    static QString pastDateMessage(const QString &name, const QString &dateText, bool advanced);

private:
    QDate guardYear(const QDate &date);
    QDate occurrenceAfter(const QDate &date, qint32 dayIndex, qint32 &newIndex) const;
    QDate weeklyAfter(const QDate &date, qint32 &newIndex) const;
    QDate onDaysAfter(const QDate &date, qint32 dayIndex, qint32 &newIndex) const;
    int monthsToNextPeriod(const QDate &date) const;
    QDate onWeekdayCodesAfter(const QDate &date, bool fromEnd) const;
    void invalidate();

    RepeatRule &m_rule;
    DateInfoCache &m_cache;
    RepeatHooks *m_hooks;
};
