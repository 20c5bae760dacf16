#pragma once

#include "foundation/ManagedCorvalenObject.h"
#include "foundation/repeat/DateInfoCache.h"
#include "foundation/repeat/NextDateEngine.h"
#include "foundation/repeat/RepeatHooks.h"
#include "foundation/repeat/RepeatRule.h"
#include "platform/store/KeyTable.h"

#include <QDate>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

// The stored repeat rule of a scheduled item, driven by the repeat engine. The stored fields are
// the truth: each engine step copies them into a RepeatRule, runs, and stores what changed. The
// object keeps its chain of computed occurrences, which only grows within a simulation so that a
// re-run after a rollback reuses it.
class RepeatDateObject : public ManagedCorvalenObject, public RepeatHooks
{
public:
    static inline const PropertyKey NextDateKey{"nextDate"};
    static inline const PropertyKey RepeatRuleKey{"repeatRule"};
    // Derived: the title of the item's rule as its repeat menu shows it ("Every month on the 2nd").
    static inline const QString RepeatRuleTitleKey = QStringLiteral("repeatRuleTitle");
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
    int repeatRule() const { return intOf(RepeatRuleKey); }
    int customRepeatRule() const { return intOf(CustomRepeatRuleKey); }
    int repeatMultiplier() const { return intOf(RepeatMultiplierKey); }
    // Masks read as 0 when missing.
    int daysOfWeek() const { return intOf(DaysOfWeekKey); }
    int daysOfMonth() const { return intOf(DaysOfMonthKey); }
    int monthsOfYear() const { return intOf(MonthsOfYearKey); }
    int ends() const { return intOf(EndsKey); }
    QDate endDate() const { return dateOf(EndDateKey); }
    int repeatTimes() const { return intOf(RepeatTimesKey); }
    int dayIndex() const { return intOf(DayIndexKey); }
    int closestWeekday() const { return intOf(ClosestWeekdayKey); }
    bool mapEventDateToIncome() const { return boolOf(MapEventDateToIncomeKey); }
    QDate mappedEventDate() const { return dateOf(MappedEventDateKey); }

    // Edits as the user makes them. A new next date widens the masks to take it in; a standard
    // rule gets its custom form and the masks of the next date; a new `ends` sets or clears the
    // end date. Every edit of a field that decides the dates empties the chain of occurrences and
    // refreshes the upcoming amount.
    void setNextDate(const QDate &date);
    void setRepeatRule(int rule, bool changeDays = false);
    void setCustomRepeatRule(int rule, bool isNever = false);
    void setEnds(int ends);
    void setRepeatMultiplier(int multiplier);
    void setDaysOfWeek(int mask);
    void setDaysOfMonth(int mask);
    void setMonthsOfYear(int mask);
    void setEndDate(const QDate &date);
    void setRepeatTimes(int times);
    void setClosestWeekday(int choice);
    // Plain stores: where the current occurrence stands, not what the rule is.
    void setDayIndex(int index) { setInt(DayIndexKey, index); }
    void setMapEventDateToIncome(bool map) { setBool(MapEventDateToIncomeKey, map); }
    void setMappedEventDate(const QDate &date) { setDate(MappedEventDateKey, date); }

    // The stored rule as one value, and back. Writing stores only the fields that differ, as
    // plain stores without the edits' side effects, so an unchanged rule is no edit.
    RepeatRule repeatRuleFields() const;
    void setRepeatRuleFields(const RepeatRule &rule);

    // Setting a rule field by key runs the same edit as its setter.
    static const KeyTable<RepeatDateObject> &keyTable();
    QVariant value(const QString &key) const override;
    void setValue(const QVariant &value, const QString &key) override;
    // The next date and the masks must fit the rule; a two-digit year or an empty mask is replaced.
    bool validateValue(QVariant &value, const QString &key, Error *error) override;

    // ---- occurrences ----
    // The occurrence after (date, index, count), from the chain when already computed. Subclasses
    // that move occurrences (to an income date) override it; advancing always goes through it.
    virtual DateInfoPtr dateAfter(const QDate &date, qint32 dayIndex, quint32 repeatTimes,
                                  const QVariantMap &options = {});
    DateInfoPtr dateAfterDateInfo(const DateInfo &record)
    {
        return dateAfter(record.date, record.dayIndex, record.repeatTimes);
    }
    // A new, unchained record of the current next date.
    DateInfo nextDateInfo() const;
    void setNextDateFromDateInfo(const DateInfo &record);

    // Moves to the next occurrence and answers its date (the distant future once the rule ended).
    virtual QDate advanceToNextDateWithOptions(const QVariantMap &options);
    QDate advanceToNextDate() { return advanceToNextDateWithOptions({}); }
    QDate advanceToNextDateInInterface();
    // Advances while `date` is not before the next date; answers the final next date.
    QDate advancePastDate(const QDate &date);
    // Back to the cached occurrence before the next date.
    virtual QDate rollbackToLastDate();
    // Back while the previous occurrence takes place on or after `date`.
    virtual QDate rollbackToBeforeDate(const QDate &date);
    // Restarts the chain from the next date. A sort order of -1 means outside any simulation;
    // otherwise it is the plan number of the run, and weekend moves of the next date apply.
    virtual void initializeForReportWithSortOrder(int sortOrder, const QVariantMap &options = {});

    DateInfoPtr cacheDate(const QDate &date, qint32 dayIndex, quint32 repeatTimes)
    {
        return m_dateInfoCache.cacheDate(date, dayIndex, repeatTimes);
    }
    DateInfoPtr cachedDateInfoForDate(const QDate &date, std::optional<qint32> dayIndex = std::nullopt) const
    {
        return m_dateInfoCache.cachedDateInfoForDate(date, dayIndex);
    }
    QList<QDate> cachedDates() const { return m_dateInfoCache.cachedDates(); }
    int reportSortOrder() const { return m_dateInfoCache.reportSortOrder(); }

    bool hasEnded() const { return repeatRuleFields().hasEnded(); }
    QDate upcomingDate() const { return nextDate(); }
    double repeatTimesPerYear() const { return repeatRuleFields().repeatTimesPerYear(); }
    unsigned repeatTimesPerMonth() const { return repeatRuleFields().repeatTimesPerMonth(); }

    // ---- titles ----
    QStringList repeatRules() const;
    QString repeatRuleCustomString() const;
    QVariantList allDaysInMonth() const;

    // Set once the object has finished setting itself up after insert or load.
    bool loaded() const { return m_loaded; }

    void awakeFromInsert() override;
    void awakeFromFetch() override;

    // A next date before 2000: the document's sheet, when the object has a document.
    void nextDateTooFarInPast(const QDate &date, bool advanced) override;

protected:
    // The insert and load fix-ups, before the chain starts and `loaded` turns on; subclasses add
    // theirs after calling these.
    virtual void setUpInserted();
    virtual void setUpFetched();
    void setLoaded(bool loaded) { m_loaded = loaded; }

private:
    // The entity the validation messages start with.
    QString validationEntityName() const;
    // Runs one engine step on a copy of the stored rule and stores what the step changed.
    template <class Step> auto withEngine(Step &&step);
    void storeRuleFields(const RepeatRule &rule, bool primitive);
    // After a plain store of a rule field.
    void datesChanged();
    // Empties the chain when the fields that shape the occurrences are no longer those it was
    // computed with: an undo or a copy restores fields without going through the edits.
    void keepChainInStep(const RepeatRule &rule);

    // What decides the occurrences, as against where the item stands among them.
    struct RuleShape
    {
        int repeatRule, customRepeatRule, repeatMultiplier;
        quint32 daysOfWeek, daysOfMonth, monthsOfYear;
        int ends;
        QDate endDate;
        int closestWeekday;
        friend bool operator==(const RuleShape &, const RuleShape &) = default;
    };
    static RuleShape shapeOf(const RepeatRule &rule);

    DateInfoCache m_dateInfoCache;
    std::optional<RuleShape> m_chainShape;
    bool m_loaded = false;
};
