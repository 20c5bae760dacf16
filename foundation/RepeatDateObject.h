#pragma once

#include "foundation/ManagedCorvalenObject.h"
#include "foundation/repeat/RepeatRule.h"

#include <QDate>

// The stored repeat rule of a scheduled item and its set-up at insert and load. The rule's
// behaviour (next dates, titles, mask upkeep) comes from the repeat engine and is wired in here.
class RepeatDateObject : public ManagedCorvalenObject
{
public:
    static inline const PropertyKey NextDateKey{"nextDate"};
    static inline const PropertyKey RepeatRuleKey{"repeatRule"};
    static inline const PropertyKey CustomRepeatRuleKey{"customRepeatRule"};
    static inline const PropertyKey RepeatMultiplierKey{"repeatMultiplier"};
    static inline const PropertyKey DaysOfWeekKey{"daysOfWeek"};
    static inline const PropertyKey DaysOfMonthKey{"daysOfMonth"};
    static inline const PropertyKey MonthsOfYearKey{"monthsOfYear"};
    static inline const PropertyKey EndsKey{"ends"};
    static inline const PropertyKey EndDateKey{"endDate"};
    static inline const PropertyKey RepeatTimesKey{"repeatTimes"};
    static inline const PropertyKey DayIndexKey{"dayIndex"};
    static inline const PropertyKey ClosestWeekdayKey{"closestWeekday"};
    static inline const PropertyKey MapEventDateToIncomeKey{"mapEventDateToIncome"};
    static inline const PropertyKey MappedEventDateKey{"mappedEventDate"};

    QDate nextDate() const { return dateOf(NextDateKey); }
    void setNextDate(const QDate &date) { setDate(NextDateKey, date); }
    int repeatRule() const { return intOf(RepeatRuleKey); }
    void setRepeatRule(int rule) { setInt(RepeatRuleKey, rule); }
    int customRepeatRule() const { return intOf(CustomRepeatRuleKey); }
    void setCustomRepeatRule(int rule) { setInt(CustomRepeatRuleKey, rule); }
    int repeatMultiplier() const { return intOf(RepeatMultiplierKey); }
    void setRepeatMultiplier(int multiplier) { setInt(RepeatMultiplierKey, multiplier); }
    // Masks read as 0 when missing.
    int daysOfWeek() const { return intOf(DaysOfWeekKey); }
    void setDaysOfWeek(int mask) { setInt(DaysOfWeekKey, mask); }
    int daysOfMonth() const { return intOf(DaysOfMonthKey); }
    void setDaysOfMonth(int mask) { setInt(DaysOfMonthKey, mask); }
    int monthsOfYear() const { return intOf(MonthsOfYearKey); }
    void setMonthsOfYear(int mask) { setInt(MonthsOfYearKey, mask); }
    int ends() const { return intOf(EndsKey); }
    void setEnds(int ends) { setInt(EndsKey, ends); }
    QDate endDate() const { return dateOf(EndDateKey); }
    void setEndDate(const QDate &date) { setDate(EndDateKey, date); }
    int repeatTimes() const { return intOf(RepeatTimesKey); }
    void setRepeatTimes(int times) { setInt(RepeatTimesKey, times); }
    int dayIndex() const { return intOf(DayIndexKey); }
    void setDayIndex(int index) { setInt(DayIndexKey, index); }
    int closestWeekday() const { return intOf(ClosestWeekdayKey); }
    void setClosestWeekday(int choice) { setInt(ClosestWeekdayKey, choice); }
    bool mapEventDateToIncome() const { return boolOf(MapEventDateToIncomeKey); }
    void setMapEventDateToIncome(bool map) { setBool(MapEventDateToIncomeKey, map); }
    QDate mappedEventDate() const { return dateOf(MappedEventDateKey); }
    void setMappedEventDate(const QDate &date) { setDate(MappedEventDateKey, date); }

    // The stored rule as one value for the repeat engine, and back. Writing stores only the
    // fields that differ, so an unchanged rule is no edit.
    RepeatRule repeatRuleFields() const;
    void setRepeatRuleFields(const RepeatRule &rule);

    // Set once the object has finished setting itself up after insert or load.
    bool loaded() const { return m_loaded; }

    void awakeFromInsert() override;
    void awakeFromFetch() override;

protected:
    // The insert and load fix-ups of the rule fields, before `loaded` turns on; subclasses add
    // theirs after calling these.
    virtual void setUpInserted();
    virtual void setUpFetched();
    void setLoaded(bool loaded) { m_loaded = loaded; }

private:
    bool m_loaded = false;
};
