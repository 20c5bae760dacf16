/*
 * Checks a proposed next date or mask against a repeat rule and words the refusal. The mask checks
 * share one course: an ended rule passes, an empty mask is replaced by the rule's own, then the
 * next date must be among the chosen bits. They test the mask passed in against the other fields
 * of the rule, which is held by reference and so must outlive the validator.
 */
#include "foundation/repeat/RepeatValidator.h"

#include "foundation/repeat/MonthIntToArrayTransformer.h"
#include "foundation/repeat/RepeatCalendar.h"
#include "foundation/repeat/WeekIntToArrayTransformer.h"
#include "foundation/repeat/YearIntToArrayTransformer.h"
#include "platform/ShortDateFormatter.h"

Error RepeatValidator::Result::error(const QVariant &validationObject) const
{
    if (passed)
        return Error();
    return Error(Error::CocoaDomain, Error::ValidationCode,
                 {{Error::LocalizedDescriptionKey, message}, {Error::ValidationObjectKey, validationObject}});
}

RepeatValidator::Result RepeatValidator::failure(const QString &text) const
{
    // Both names go into one arg call, so a name that itself contains "%2" is not filled in by
    // mistake. The text is added after that for the same reason.
    return {false, QStringLiteral("%1 - %2: ").arg(m_subject.entityName, m_subject.name) + text};
}

RepeatValidator::Result RepeatValidator::mismatch(const QString &kind) const
{
    return failure(
        QStringLiteral("Starting date doesn't match this repeat rule (%1), please change the start "
                       "date first, then the rule to match")
            .arg(kind));
}

RepeatValidator::Result RepeatValidator::validateNextDate(QDate &date) const
{
    if (!date.isValid())
        return {};
    // A year typed with two digits arrives as 1 to 99: year 26 becomes 2026, written back through
    // the reference for the caller to store.
    if (date.year() >= 1 && date.year() <= 99) {
        date = date.addYears(2000);
        return {};
    }
    if (date.year() < 2010 && !m_subject.archived) {
        const QString text =
            m_subject.formatDate ? m_subject.formatDate(date) : ShortDateFormatter::shared().format(date);
        return failure(
            QStringLiteral(
                "Next event date (%1) is too far in the past. Please change to the next future date.")
                .arg(text));
    }
    return {};
}

RepeatValidator::Result RepeatValidator::validateDaysOfWeek(quint32 &mask) const
{
    // Besides ended rules this lets through a rule without a valid next date, so the weekday below
    // is taken from a real date.
    if (m_rule.hasEnded())
        return {};
    if (mask == 0)
        mask = m_rule.daysOfWeek;
    // The entries count Sunday as 0 while weekday() counts it as 1, hence the - 1.
    if (m_rule.customRepeatRule == RepeatRule::WeeklyOnDays &&
        !WeekIntToArrayTransformer::shared().entries(mask).contains(RepeatCalendar::weekday(m_rule.nextDate) -
                                                                    1))
        return mismatch(QStringLiteral("weekly"));
    return {};
}

RepeatValidator::Result RepeatValidator::validateMonthsOfYear(quint32 &mask) const
{
    if (m_rule.hasEnded())
        return {};
    if (mask == 0)
        mask = m_rule.monthsOfYear;
    if (m_rule.customRepeatRule == RepeatRule::YearlyOnDays &&
        !YearIntToArrayTransformer::shared().entries(mask).contains(m_rule.nextDate.month() - 1))
        return mismatch(QStringLiteral("yearly"));
    return {};
}

// The largest chosen day decides alone: on 30 April a mask with the 15th and the 31st skips the
// test, one with just the 15th does not. In February a largest day of 29, 30 or 31 is enough.
bool RepeatValidator::dayTestSkipped(const QList<int> &days) const
{
    // A chosen day beyond the end of a short month falls on its last day.
    const int d = m_rule.nextDate.day();
    const int m = m_rule.nextDate.month();
    const int largest = days.isEmpty() ? 0 : days.last();
    if ((d == 28 || d == 29) && m == 2 && largest > 28)
        return true;
    return d == 30 && largest == 31 && (m == 4 || m == 6 || m == 9 || m == 11);
}

RepeatValidator::Result RepeatValidator::validateDaysOfMonth(quint32 &mask) const
{
    if (m_rule.hasEnded())
        return {};
    if (mask == 0)
        mask = m_rule.daysOfMonth;
    const QList<int> days = MonthIntToArrayTransformer::shared().entries(mask);
    const int rule = m_rule.customRepeatRule;
    if ((rule == RepeatRule::MonthlyOnDays || rule == RepeatRule::YearlyOnDays) && !dayTestSkipped(days) &&
        !days.contains(m_rule.nextDate.day()))
        return mismatch(QStringLiteral("monthly"));
    // Never is stored with custom rule 4, the number of MonthlyOnWeekdays, without a weekday code
    // being put in the mask, so testing its mask for a code could refuse a sound date.
    if (m_rule.repeatRule != RepeatRule::Never) {
        if (rule == RepeatRule::MonthlyOnWeekdays &&
            !RepeatCalendar::hasBit(mask, RepeatCalendar::xthWeekdayForDate(m_rule.nextDate)))
            return mismatch(QStringLiteral("monthly"));
        if (rule == RepeatRule::MonthlyOnLastWeekdays &&
            !RepeatCalendar::hasBit(mask, RepeatCalendar::lastXthWeekdayForDate(m_rule.nextDate)))
            return mismatch(QStringLiteral("monthly"));
    }
    return {};
}
