/*
 * Checks that a repeat rule and its next date agree, and what the user is told when they do not. A
 * validator is made over a rule and a subject; each validate call takes the proposed value by
 * reference, may replace it with the value to store, and returns a result with a pass flag and a
 * message. The tables therefore check three things per row: flag, message and the value handed
 * back. A result can also be turned into an Error that carries the object concerned.
 */
#include "RepeatTestSupport.h"

#include "foundation/repeat/RepeatValidator.h"

#include <gtest/gtest.h>

namespace {

const QString Weekly =
    "Expense - Rent: Starting date doesn't match this repeat rule (weekly), please change the "
    "start date first, then the rule to match";
const QString Monthly =
    "Expense - Rent: Starting date doesn't match this repeat rule (monthly), please change the "
    "start date first, then the rule to match";
const QString Yearly =
    "Expense - Rent: Starting date doesn't match this repeat rule (yearly), please change the "
    "start date first, then the rule to match";

// The type and name open each message as "Expense - Rent:", and the function formats the date
// quoted in it, so the expected texts do not depend on the locale's date format.
RepeatValidator::Subject rent(bool archived = false)
{
    return {"Expense", "Rent", archived, [](const QDate &date) { return date.toString("M/d/yy"); }};
}

TEST(RepeatValidator, NextDate)
{
    struct Check
    {
        QDate proposed;
        bool archived;
        QDate stored;
        QString message;
    };
    // Year 26 is stored as 2026, while a full year is kept as proposed even when it fails. The
    // limit lies between March 15, 2009, which is refused, and January 1, 2010, which passes. An
    // archived subject may keep an old date. The 1850 row shows "50" because the formatter prints
    // two digits of the year.
    const Check checks[] = {
        {ymd(26, 3, 15), false, ymd(2026, 3, 15), {}},
        {ymd(2009, 3, 15), false, ymd(2009, 3, 15),
         "Expense - Rent: Next event date (3/15/09) is too far in the past. Please change to the next future "
         "date."},
        {ymd(2009, 3, 15), true, ymd(2009, 3, 15), {}},
        {ymd(1850, 3, 15), false, ymd(1850, 3, 15),
         "Expense - Rent: Next event date (3/15/50) is too far in the past. Please change to the next future "
         "date."},
        {ymd(2010, 1, 1), false, ymd(2010, 1, 1), {}},
    };
    for (const Check &check : checks) {
        SCOPED_TRACE(check.proposed.toString(Qt::ISODate).toStdString());
        RepeatRule rule;
        RepeatValidator validator(rule, rent(check.archived));
        QDate value = check.proposed;
        const RepeatValidator::Result result = validator.validateNextDate(value);
        EXPECT_EQ(result.passed, check.message.isEmpty());
        EXPECT_EQ(result.message, check.message);
        EXPECT_EQ(value, check.stored);
    }
}

TEST(RepeatValidator, FailureBecomesAValidationErrorNamingTheObject)
{
    RepeatRule rule = customRule(RepeatRule::WeeklyOnDays);
    rule.nextDate = ymd(2026, 3, 3);
    rule.daysOfWeek = days({2});
    // The mask is passed by reference, so it has to be a variable. March 3, 2026 is a Tuesday,
    // weekday 3, and does not match Monday, weekday 2.
    quint32 mask = days({2});
    const RepeatValidator::Result result = RepeatValidator(rule, rent()).validateDaysOfWeek(mask);
    const Error error = result.error(QStringLiteral("the rent"));
    EXPECT_EQ(error.domain(), Error::CocoaDomain);
    EXPECT_EQ(error.code(), 1024);
    EXPECT_EQ(error.localizedDescription(), Weekly);
    EXPECT_EQ(error.userInfo().value(Error::ValidationObjectKey).toString(), "the rent");

    // With the matching weekday the result passes, and a passed result gives a null error.
    mask = days({3});
    EXPECT_TRUE(RepeatValidator(rule, rent()).validateDaysOfWeek(mask).error({}).isNull());
}

TEST(RepeatValidator, Masks)
{
    enum Kind { WeekMask, MonthMask, DayMask };
    struct Check
    {
        const char *name;
        int repeatRule;
        int custom;
        QDate next;
        // Written to all three masks of the rule before the call, so it stands for what was
        // stored, whichever mask the row is about.
        quint32 stored;
        Kind kind;
        quint32 proposed;
        quint32 kept; // the value handed back to store
        QString message;
    };
    // A day past the month's end counts as its last day: the 31st fits April 30 but not May 30, as
    // May has a 31st. Codes are week times seven plus weekday: March 29, 2026 is a fifth Sunday
    // and passes as 21, 3 * 7 + 0, the fourth. March 27 is the last Friday, so 26, 3 * 7 + 5,
    // passes from the end and 19 does not. Repeat rule 4 and the year 4001 pass whatever the mask
    // says.
    const Check checks[] = {
        {"weekly on Monday due on a Tuesday", 5, 1, ymd(2026, 3, 3), days({2}), WeekMask, days({2}),
         days({2}), Weekly},
        {"an empty weekday mask is judged as stored",
         5,
         1,
         ymd(2026, 3, 3),
         days({3}),
         WeekMask,
         0,
         days({3}),
         {}},
        {"an empty weekday mask that is stored empty", 5, 1, ymd(2026, 3, 3), 0, WeekMask, 0, 0, Weekly},
        {"weekdays of a monthly rule are not checked",
         5,
         2,
         ymd(2026, 3, 3),
         0,
         WeekMask,
         days({1}),
         days({1}),
         {}},
        {"yearly in January due in March", 5, 3, ymd(2026, 3, 3), 0, MonthMask, days({1}), days({1}), Yearly},
        {"yearly in March", 5, 3, ymd(2026, 3, 3), 0, MonthMask, days({1, 3}), days({1, 3}), {}},
        {"31st due on 30 April", 5, 2, ymd(2026, 4, 30), 0, DayMask, days({31}), days({31}), {}},
        {"31st due on 30 May", 5, 2, ymd(2026, 5, 30), 0, DayMask, days({31}), days({31}), Monthly},
        {"30th due on 28 February", 2, 2, ymd(2026, 2, 28), 0, DayMask, days({30}), days({30}), {}},
        {"yearly days use the monthly text", 5, 3, ymd(2026, 3, 3), 0, DayMask, days({4}), days({4}),
         Monthly},
        {"fifth Sunday as the fourth", 5, 4, ymd(2026, 3, 29), 0, DayMask, codes({21}), codes({21}), {}},
        {"fifth Sunday is no first Sunday", 5, 4, ymd(2026, 3, 29), 0, DayMask, codes({0}), codes({0}),
         Monthly},
        {"last Friday", 5, 5, ymd(2026, 3, 27), 0, DayMask, codes({26}), codes({26}), {}},
        {"second to last Friday", 5, 5, ymd(2026, 3, 27), 0, DayMask, codes({19}), codes({19}), Monthly},
        {"never passes whatever the mask", 4, 4, ymd(2026, 3, 27), 0, DayMask, codes({3}), codes({3}), {}},
        {"an ended rule passes", 5, 1, QDate(4001, 1, 1), 0, WeekMask, days({3}), days({3}), {}},
    };
    for (const Check &check : checks) {
        SCOPED_TRACE(check.name);
        RepeatRule rule = customRule(check.custom);
        rule.repeatRule = check.repeatRule;
        rule.nextDate = check.next;
        rule.daysOfWeek = rule.daysOfMonth = rule.monthsOfYear = check.stored;
        RepeatValidator validator(rule, rent());
        quint32 value = check.proposed;
        // The kind picks the method, and the method picks the wording: a yearly rule gets the
        // monthly text when its days are at fault and the yearly text when its months are.
        const RepeatValidator::Result result = check.kind == WeekMask ? validator.validateDaysOfWeek(value)
                                               : check.kind == MonthMask
                                                   ? validator.validateMonthsOfYear(value)
                                                   : validator.validateDaysOfMonth(value);
        EXPECT_EQ(result.message, check.message);
        EXPECT_EQ(result.passed, check.message.isEmpty());
        EXPECT_EQ(value, check.kept);
    }
}

} // namespace
