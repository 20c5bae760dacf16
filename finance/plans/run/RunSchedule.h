#pragma once

#include "foundation/repeat/DateInfoCache.h"
#include "foundation/repeat/RepeatRule.h"

#include <functional>

class RepeatDateObject;

// An item's repeat rule and where it stands, as a value a run moves along: the next occurrence,
// its day index and remaining count, a moved (mapped) event date, and the chain of occurrences met
// so far, which a rollback walks back. The date rules themselves are the repeat engine's, the same
// the stored items run; a run's copy changes nothing stored.
class RunSchedule
{
public:
    // Moves a later occurrence (to an income date). `previous` is the date of the occurrence it
    // follows in the chain, invalid when that one is not in the chain.
    using Mapping = std::function<void(DateInfo &record, const QDate &previous)>;

    RunSchedule() = default;
    explicit RunSchedule(const RepeatRule &rule);
    static RunSchedule fromStored(const RepeatDateObject &item);

    const RepeatRule &rule() const { return m_rule; }
    // The rule as the run found it; each run starts from it again.
    const RepeatRule &startingRule() const { return m_start; }
    QDate nextDate() const { return m_rule.nextDate; }
    // Where the next occurrence takes place: its moved date, else its date.
    QDate eventDate() const
    {
        return m_rule.mappedEventDate.isValid() ? m_rule.mappedEventDate : m_rule.nextDate;
    }
    qint32 dayIndex() const { return m_rule.dayIndex; }
    quint32 repeatTimes() const { return m_rule.repeatTimes; }
    bool hasEnded() const { return m_rule.hasEnded(); }
    bool isActiveOn(const QDate &today) const { return m_rule.isActiveOn(today); }
    // The plan number of the run (-1 outside one).
    int reportSortOrder() const { return m_cache.reportSortOrder(); }

    // Back to the starting rule, the chain restarted from its next date; in a run (a sort order
    // other than -1) a next date on a weekend moves as the rule says.
    void initializeForReport(int sortOrder);
    // The item's own moves apply the mapping; `whenWalked` says whether it also applies when
    // another item walks these dates looking for a pay day (an item that asks for it itself).
    void setMapping(Mapping mapping, bool whenWalked)
    {
        m_mapping = std::move(mapping);
        m_mapWhenWalked = whenWalked;
    }
    // The occurrence on the next date takes place on `date` instead.
    void mapNextOccurrence(const QDate &date);

    // The occurrence after (date, index, count), from the chain when already met, as the item's
    // own advance meets it.
    DateInfoPtr dateAfter(const QDate &date, qint32 dayIndex, quint32 repeatTimes);
    // The occurrence after the record, as another item's search for pay days meets it.
    DateInfoPtr dateAfterDateInfo(const DateInfo &record);
    // A record of the next occurrence, not in the chain.
    DateInfo nextDateInfo() const;
    DateInfoPtr cachedDateInfoForDate(const QDate &date, std::optional<qint32> dayIndex = std::nullopt) const
    {
        return m_cache.cachedDateInfoForDate(date, dayIndex);
    }
    QList<QDate> cachedDates() const { return m_cache.cachedDates(); }

    // Moves to the next occurrence and answers its date (the distant future once the rule ended).
    QDate advance();
    // Back while the previous occurrence takes place on or after `date`. `undone`, when given,
    // hears of each occurrence stepped back over, by the day it took place.
    using Undone = std::function<void(const QDate &eventDate)>;
    QDate rollbackToBeforeDate(const QDate &date, const Undone &undone = {});

private:
    RepeatRule m_start;
    RepeatRule m_rule;
    DateInfoCache m_cache;
    Mapping m_mapping;
    bool m_mapWhenWalked = false;
};
