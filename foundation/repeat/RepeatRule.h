#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The stored fields of a repeat rule as one value, with the edits that keep its masks in step with
// the next date. The stored object copies its attributes into this and back; emptying the
// occurrence caches and refreshing amounts after an edit is the job of NextDateEngine.
struct RepeatRule
{
    enum Standard { EveryDay = 0, EveryWeek = 1, EveryMonth = 2, EveryYear = 3, Never = 4, Custom = 5 };
    enum CustomRule {
        Daily = 0,
        WeeklyOnDays = 1,
        MonthlyOnDays = 2,
        YearlyOnDays = 3,
        MonthlyOnWeekdays = 4,     // weekday codes counted from the month's start
        MonthlyOnLastWeekdays = 5, // weekday codes counted from the month's end
    };
    enum Ends { NeverEnds = 0, EndsOnDate = 1, EndsAfterTimes = 2 };

    QDate nextDate;
    int repeatRule = EveryMonth;
    int customRepeatRule = MonthlyOnDays;
    int repeatMultiplier = 1;
    quint32 daysOfWeek = 0;   // bit w-1 for weekday w (1 Sunday)
    quint32 daysOfMonth = 0;  // bit d-1 for day d, or bit c for weekday code c
    quint32 monthsOfYear = 0; // bit m-1 for month m
    int ends = NeverEnds;
    QDate endDate;           // invalid when missing
    quint32 repeatTimes = 0; // occurrences left after the one on nextDate
    qint32 dayIndex = -1;    // -1: not determined
    int closestWeekday = 0;  // 0 not moved, 1 closest, 2 previous, 3 following, 4 closest in month
    QDate mappedEventDate;   // invalid when missing

    void setNextDate(const QDate &date);
    void setRepeatRule(int rule, bool changeDays = false);
    void setCustomRepeatRule(int rule, bool isNever = false);
    void setEnds(int value);

    // Set-up of a new item and of a loaded one.
    void awakeFromInsert(const QDate &today);
    void awakeFromInsert();
    void awakeFromFetch();

    bool hasEnded() const;
    // Whether an item on this rule still takes part in a run on `today`.
    bool isActiveOn(const QDate &today) const;
    QDate upcomingDate() const { return nextDate; }
    // The custom rule applies only to days that may fall on a weekend and be moved.
    bool movesOffWeekends() const;

    double repeatTimesPerYear() const;
    unsigned repeatTimesPerMonth() const;

    // The mask position of a date under the current custom rule.
    int dayPosition(const QDate &date) const;

    // Keys whose edit changes the occurrences, so the caches must be emptied.
    static const QStringList &cacheDefiningKeys();
    static bool isCacheDefiningKey(const QString &key);

private:
    void resetMasksToNextDate();
};
