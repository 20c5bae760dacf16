/*
 * Turns a repeat rule into English text for menus and supplies the lists of choices for its
 * editor. The menu texts come from nextDate, while a custom rule is spelled out from its masks:
 * the transformers turn bits into entries, and these are joined behind a period such as "2 weeks".
 * Under the weekday rules the day mask holds codes of week and weekday, so it is read by a
 * separate path. The ranks in the choice lists follow the numbering of the transformers' entries.
 */
#include "foundation/repeat/RepeatTitles.h"

#include "foundation/repeat/MonthIntToArrayTransformer.h"
#include "foundation/repeat/RepeatCalendar.h"
#include "foundation/repeat/WeekIntToArrayTransformer.h"
#include "foundation/repeat/YearIntToArrayTransformer.h"

namespace {

const QString Separator = QStringLiteral(", ");

// The day a standard monthly or yearly rule is on: a chosen day beyond the end of a short month
// is still the rule's day while the item is due on that month's last day.
int standardDay(const RepeatRule &rule)
{
    // With the 31st chosen and 30 April due, the title says 31st; with 15 April due it says 15th.
    // Taking last() as the largest day relies on the entries being in ascending order.
    const int day = rule.nextDate.day();
    if (!RepeatCalendar::isLastDayOfMonth(rule.nextDate))
        return day;
    const QList<int> chosen = MonthIntToArrayTransformer::shared().entries(rule.daysOfMonth);
    return !chosen.isEmpty() && chosen.last() > day ? chosen.last() : day;
}

} // namespace

// An entry's place in the list is its repeatRule number, so the order must not change. Without a
// valid date the names are left empty, but the list still has six entries.
QStringList RepeatTitles::repeatRules(const RepeatRule &rule)
{
    const QDate &date = rule.nextDate;
    const bool known = date.isValid();
    const QString weekday =
        known ? RepeatCalendar::weekdayNames().at(RepeatCalendar::weekday(date) - 1) : QString();
    const QString month = known ? RepeatCalendar::monthNames().at(date.month() - 1) : QString();
    const QString day = known ? makeOrdinal(standardDay(rule)) : QString();
    return {QStringLiteral("Every day"),
            QStringLiteral("Every week on %1").arg(weekday),
            QStringLiteral("Every month on the %1").arg(day),
            QStringLiteral("Every year on %1 %2").arg(month, day),
            QStringLiteral("Never"),
            repeatRuleCustomString(rule)};
}

// A multiplier of 1 or less reads as the singular, without a number. The plural must contain %1
// for the number.
QString RepeatTitles::periodWord(int multiplier, const QString &singular, const QString &plural)
{
    return multiplier <= 1 ? singular : plural.arg(multiplier);
}

QString RepeatTitles::repeatRuleCustomString(const RepeatRule &rule)
{
    // A standard rule gets the fixed text as its last menu entry. The range test also means that
    // the default case below can be nothing but MonthlyOnLastWeekdays.
    if (rule.repeatRule != RepeatRule::Custom || rule.customRepeatRule < 0 || rule.customRepeatRule > 5)
        return QStringLiteral("More Options...");
    const int n = rule.repeatMultiplier;
    switch (rule.customRepeatRule) {
    case RepeatRule::Daily:
        return QStringLiteral("Custom...every %1").arg(periodWord(n, "day", "%1 days"));
    case RepeatRule::WeeklyOnDays: {
        QStringList names;
        for (int weekday : WeekIntToArrayTransformer::shared().entries(rule.daysOfWeek))
            names.append(RepeatCalendar::weekdayNames().at(weekday));
        // The trailing space sits in the period text because the weekday names are appended
        // directly after it.
        return QStringLiteral("Custom...every %1").arg(periodWord(n, "week on ", "%1 weeks on ")) +
               names.join(Separator);
    }
    case RepeatRule::MonthlyOnDays:
        return dayListTitle(rule, periodWord(n, "month", "%1 months"));
    case RepeatRule::YearlyOnDays:
        return dayListTitle(rule, periodWord(n, "year", "%1 years"));
    case RepeatRule::MonthlyOnWeekdays:
        return weekdayCodeTitle(rule, false);
    default:
        return weekdayCodeTitle(rule, true);
    }
}

// Builds for example "Custom...every 2 months on the 1st, 15th", or with closestWeekday 1
// "Custom...every month on the weekdays closest to the 1st, 15th". A yearly rule adds its months,
// as in "1st of March, June".
QString RepeatTitles::dayListTitle(const RepeatRule &rule, const QString &period)
{
    const QList<int> days = MonthIntToArrayTransformer::shared().entries(rule.daysOfMonth);
    QString title = QStringLiteral("Custom...every %1 on the ").arg(period);
    if (rule.closestWeekday > 0) {
        title += QStringLiteral("weekday%1 %2 ")
                     .arg(QString::fromLatin1(days.size() > 1 ? "s" : ""),
                          closestWeekdateStringForRule(rule.closestWeekday));
    }
    QStringList ordinals;
    for (int day : days)
        ordinals.append(makeOrdinal(unsigned(day)));
    if (rule.customRepeatRule != RepeatRule::YearlyOnDays)
        return title + ordinals.join(Separator);
    QStringList months;
    for (int month : YearIntToArrayTransformer::shared().entries(rule.monthsOfYear))
        months.append(RepeatCalendar::monthNames().at(month));
    return title + QStringLiteral("%1 of %2").arg(ordinals.join(Separator), months.join(Separator));
}

// A code is split into week and weekday, 7 codes to a week with Sunday first. Code 9 is 9 / 7 + 1
// = 2 and 9 % 7 = 2, the 2nd Tuesday. From the end it is (27 - 9) / 7 + 1 = 3, the 3rd to last
// Tuesday, and codes 21 to 27 are the last week.
QString RepeatTitles::weekdayCodeTitle(const RepeatRule &rule, bool fromEnd)
{
    QStringList parts;
    // Read through the day transformer, each chosen code c comes back as c + 1.
    for (int entry : MonthIntToArrayTransformer::shared().entries(rule.daysOfMonth)) {
        const int code = entry - 1;
        // The day mask has room for 31 days, but bits 28 to 30 are no weekday codes.
        if (code > 27)
            continue;
        const QString week =
            fromEnd ? makeReverseOrdinal(unsigned((27 - code) / 7 + 1)) : makeOrdinal(unsigned(code / 7 + 1));
        parts.append(QStringLiteral("%1 %2").arg(week, RepeatCalendar::weekdayNames().at(code % 7)));
    }
    return QStringLiteral("Custom...every %1 on the ")
               .arg(periodWord(rule.repeatMultiplier, "month", "%1 months")) +
           parts.join(Separator);
}

QString RepeatTitles::makeOrdinal(unsigned number)
{
    // 11, 12 and 13 take "th" in spite of their last digit, while 21, 22 and 23 go by it again.
    const bool teens = number >= 10 && number <= 20;
    switch (teens ? 0 : number % 10) {
    case 1:
        return QStringLiteral("%1st").arg(number);
    case 2:
        return QStringLiteral("%1nd").arg(number);
    case 3:
        return QStringLiteral("%1rd").arg(number);
    default:
        return QStringLiteral("%1th").arg(number);
    }
}

QString RepeatTitles::makeReverseOrdinal(unsigned number)
{
    switch (number) {
    case 1:
        return QStringLiteral("last");
    case 2:
        return QStringLiteral("%1nd to last").arg(number);
    case 3:
        return QStringLiteral("%1rd to last").arg(number);
    default:
        return QStringLiteral("%1th to last").arg(number);
    }
}

// The phrase ends in "the" because an ordinal follows it. The value 0 and unknown values give a
// null string; dayListTitle asks for a phrase when the value is above 0.
QString RepeatTitles::closestWeekdateStringForRule(int closestWeekday)
{
    switch (closestWeekday) {
    case 1:
        return QStringLiteral("closest to the");
    case 2:
        return QStringLiteral("previous to the");
    case 3:
        return QStringLiteral("following the");
    case 4:
        return QStringLiteral("in the same month closest to the");
    default:
        return QString();
    }
}

// The entries come in two shapes: day rules get 31 with a "name", other rules get 28 with a
// "forwardName" and a "backwardName". Ranks start at 1 in both, so under the weekday rules a rank
// is the code plus 1.
QVariantList RepeatTitles::allDaysInMonth(int customRepeatRule)
{
    QVariantList entries;
    if (customRepeatRule == RepeatRule::MonthlyOnDays || customRepeatRule == RepeatRule::YearlyOnDays) {
        for (int day = 1; day <= 31; ++day)
            entries.append(QVariantMap{{"rank", day}, {"name", day}});
        return entries;
    }
    static const char *const forward[] = {"1st", "2nd", "3rd", "4th"};
    static const char *const backward[] = {"4th", "3rd", "2nd", "last"};
    for (int rank = 1; rank <= 28; ++rank) {
        // Rank 10 gives week 1, which is "2nd" from the start and "3rd" from the end, in agreement
        // with weekdayCodeTitle for code 9.
        const int week = (rank - 1) / 7;
        entries.append(QVariantMap{{"rank", rank},
                                   {"forwardName", QString::fromLatin1(forward[week])},
                                   {"backwardName", QString::fromLatin1(backward[week])}});
    }
    return entries;
}

QVariantList RepeatTitles::allMonthsInYear()
{
    static const char *const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    QVariantList entries;
    // Ranks start at 0 here, as the entries of the year mask do, unlike the day ranks.
    for (int rank = 0; rank < 12; ++rank)
        entries.append(QVariantMap{{"name", QString::fromLatin1(names[rank])}, {"rank", rank}});
    return entries;
}

QVariantList RepeatTitles::allDaysInWeek()
{
    // Tuesday and Thursday share a letter, as do Saturday and Sunday, so an entry is told apart by
    // its rank.
    static const char *const names[] = {"S", "M", "T", "W", "T", "F", "S"};
    QVariantList entries;
    for (int rank = 0; rank < 7; ++rank)
        entries.append(QVariantMap{{"name", QString::fromLatin1(names[rank])}, {"rank", rank}});
    return entries;
}
