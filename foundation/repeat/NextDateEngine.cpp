/*
 * Computes the next occurrence from the rule, stores it in the cache and links it from the record
 * it was computed from. Advancing copies the following record into the rule, and rolling back
 * copies an earlier cached one, so going back needs no inverse calendar arithmetic. The cache must
 * therefore start from the current next date, which initializeForReport sees to. Edits of the rule
 * change it first and then empty the cache, because the old links no longer match. An ended rule
 * rests on the distant future.
 */
#include "foundation/repeat/NextDateEngine.h"

#include "foundation/repeat/RepeatCalendar.h"
#include "foundation/repeat/YearIntToArrayTransformer.h"
#include "platform/Clock.h"

namespace {

// Masks are cut to these widths before use. The rule's daysOfMonth field is read with 31 day bits
// or with 28 weekday codes (7 weekdays in 4 weeks), depending on the custom rule.
constexpr quint32 WeekdayBits = 0x7Fu;
constexpr quint32 DayBits = 0x7FFFFFFFu;
constexpr quint32 WeekdayCodeBits = 0x0FFFFFFFu;
constexpr quint32 MonthBits = 0xFFFu;

QDate firstOfMonth(const QDate &date)
{
    return QDate(date.year(), date.month(), 1);
}

bool sameMonth(const QDate &a, const QDate &b)
{
    return a.year() == b.year() && a.month() == b.month();
}

} // namespace

// Year 24 becomes 2024, while 1999 is returned as it is. The flag is set before the hook runs, so
// a call back into the engine does not repeat the notice.
QDate NextDateEngine::guardYear(const QDate &date)
{
    if (date.year() >= 2000)
        return date;
    // A two-digit year is a typing slip for 20yy; any other early year is only reported.
    const bool advanced = date.year() >= 1 && date.year() < 100;
    if (m_hooks && !m_cache.pastDateReported()) {
        m_cache.setPastDateReported();
        m_hooks->nextDateTooFarInPast(date, advanced);
    }
    return advanced ? date.addYears(2000) : date;
}

DateInfoPtr NextDateEngine::dateAfter(QDate date, qint32 dayIndex, quint32 repeatTimes)
{
    date = guardYear(date);
    // A link made earlier is followed without computing anything, and the repeat count passed in
    // is then ignored.
    DateInfoPtr from = m_cache.cachedDateInfoForDate(date, dayIndex);
    if (from) {
        if (DateInfoPtr linked = from->subsequent())
            return linked;
    }

    qint32 newIndex = 0;
    QDate result = occurrenceAfter(date, dayIndex, newIndex);
    quint32 newCount = repeatTimes;
    // The count is what remains after the given date: with 2, the next two occurrences carry 1 and
    // 0, and the one after them is the distant future. An occurrence exactly on the end date still
    // counts.
    if (m_rule.ends == RepeatRule::EndsAfterTimes) {
        if (repeatTimes == 0)
            result = RepeatCalendar::distantFuture();
        else
            newCount = repeatTimes - 1;
    } else if (m_rule.ends == RepeatRule::EndsOnDate && m_rule.endDate.isValid() && result > m_rule.endDate) {
        result = RepeatCalendar::distantFuture();
    }

    // The chain is keyed by the unmoved date. The weekend move is stored beside it, so later
    // occurrences are computed from the regular date and do not drift.
    DateInfoPtr record = m_cache.cacheDate(result, newIndex, newCount);
    if (m_rule.movesOffWeekends())
        record->mappedEventDate = closestWeekdateTo(result, m_rule.closestWeekday);
    if (from)
        from->subsequentDateInfo = record;
    return record;
}

QDate NextDateEngine::occurrenceAfter(const QDate &date, qint32 dayIndex, qint32 &newIndex) const
{
    // Only the weekly and chosen-day rules replace this index; the others leave it at 0.
    newIndex = 0;
    if (RepeatCalendar::isDistantFuture(date) || m_rule.repeatRule == RepeatRule::Never ||
        m_rule.repeatRule < 0 || m_rule.repeatRule > RepeatRule::Custom)
        return RepeatCalendar::distantFuture();
    switch (m_rule.customRepeatRule) {
    case RepeatRule::Daily:
        return date.addDays(std::max(1, m_rule.repeatMultiplier));
    case RepeatRule::WeeklyOnDays:
        return weeklyAfter(date, newIndex);
    case RepeatRule::MonthlyOnDays:
    case RepeatRule::YearlyOnDays:
        return onDaysAfter(date, dayIndex, newIndex);
    case RepeatRule::MonthlyOnWeekdays:
        return onWeekdayCodesAfter(date, false);
    case RepeatRule::MonthlyOnLastWeekdays:
        return onWeekdayCodesAfter(date, true);
    default:
        return RepeatCalendar::distantFuture();
    }
}

QDate NextDateEngine::weeklyAfter(const QDate &date, qint32 &newIndex) const
{
    const int weeks = std::max(1, m_rule.repeatMultiplier);
    const int w = RepeatCalendar::weekday(date);
    // Positions count from Sunday as 0, while w counts from 1. With Monday and Friday chosen,
    // Wednesday (w = 4) finds position 5 and moves 2 days. Friday (w = 6) wraps to position 1 and
    // moves 1 - 5 + 7 = 3 days, or 10 with a multiplier of 2. If no other weekday is chosen, the
    // position comes back unchanged and the step is whole weeks.
    const int i = nextDayAfter(w - 1, m_rule.daysOfWeek & WeekdayBits, 7);
    newIndex = i;
    if (i < w) // no chosen weekday later in this Sunday-to-Saturday week
        return date.addDays(i - (w - 1) + 7 * weeks);
    return date.addDays(i - (w - 1));
}

int NextDateEngine::monthsToNextPeriod(const QDate &date) const
{
    const int periods = std::max(1, m_rule.repeatMultiplier);
    if (m_rule.customRepeatRule != RepeatRule::YearlyOnDays)
        return periods;
    const int k = date.month() - 1;
    QList<int> months = YearIntToArrayTransformer::shared().entries(m_rule.monthsOfYear & MonthBits);
    if (months.isEmpty())
        months.append(k);
    // The first chosen month after this one, else the first chosen month of a later year.
    int j = months.first();
    // Relies on the entries being in ascending order.
    for (int month : months) {
        if (month > k) {
            j = month;
            break;
        }
    }
    // The multiplier counts years and applies only when the search wraps. With k = 10, entries 2
    // and 5 and a multiplier of 1, j is 2 and the result is 2 - 10 + 12 = 4 months. If j equals k,
    // the step is full years.
    return j - k + (j <= k ? 12 * periods : 0);
}

QDate NextDateEngine::onDaysAfter(const QDate &date, qint32 dayIndex, qint32 &newIndex) const
{
    const int d = date.day();
    quint32 days = m_rule.daysOfMonth & DayBits;
    if (days == 0) // nothing chosen: keep to the date's own day
        days = RepeatCalendar::encodeDay(d - 1);

    // The index holds the chosen day number even when the date was shortened to the month's end.
    // With day 31 chosen, February 28 carries index 31, and the next step gives March 31 instead
    // of staying on the 28th.
    int current = dayIndex >= 0 ? dayIndex : nextDayAfter(d - 2, days, 31) + 1;
    int next = 0;
    bool nextPeriod = false;
    if (dayIndex < 0 && current < d) {
        // No chosen day is left in this month: the first chosen day belongs to the next period.
        next = current;
        nextPeriod = true;
    } else {
        next = nextDayAfter(current - 1, days, 31) + 1;
        nextPeriod = next <= current;
    }

    if (!nextPeriod) {
        // A chosen day beyond the month's end falls on its last day.
        const QDate sameMonthDay = RepeatCalendar::dayInMonthAfter(date, 0, next);
        // Two chosen days can fall on the same last day. With 30 and 31 chosen, February 28 with
        // index 30 finds 31, which is February 28 again, so the search goes on to March 30.
        if (sameMonthDay > date) {
            newIndex = next;
            return sameMonthDay;
        }
        next = nextDayAfter(-1, days, 31) + 1;
    }
    // The target month first, then the chosen day or that month's last day.
    newIndex = next;
    return RepeatCalendar::dayInMonthAfter(date, monthsToNextPeriod(date), next);
}

QDate NextDateEngine::onWeekdayCodesAfter(const QDate &date, bool fromEnd) const
{
    const quint32 codes = m_rule.daysOfMonth & WeekdayCodeBits;
    if (codes == 0)
        return RepeatCalendar::distantFuture();
    const int months = std::max(1, m_rule.repeatMultiplier);
    // The uncorrected code: a fifth weekday is no fourth one, so a weekday never comes twice a month.
    auto code = [fromEnd](const QDate &day) {
        return fromEnd ? RepeatCalendar::lastCode(day) : RepeatCalendar::forwardCode(day);
    };

    // The search begins the day after the date. Leaving the month at once applies the multiplier,
    // so months in between are skipped.
    QDate candidate = date.addDays(1);
    if (!sameMonth(candidate, date))
        candidate = firstOfMonth(date).addMonths(months);
    // Every month holds all 28 codes, so two months' days always reach a chosen one.
    for (int step = 0; step < 64; ++step) {
        if (RepeatCalendar::hasBit(codes, code(candidate)))
            return candidate;
        // Counted forwards, codes from 28 up belong to fifth weekdays at the month's end, and no
        // chosen code can follow. Counted from the end, fifth weekdays come at the month's start,
        // so the walk must go on to the last day.
        const bool monthDone = (!fromEnd && RepeatCalendar::forwardCode(candidate) >= 28) ||
                               RepeatCalendar::isLastDayOfMonth(candidate);
        candidate = monthDone ? firstOfMonth(candidate).addMonths(months) : candidate.addDays(1);
    }
    return RepeatCalendar::distantFuture();
}

DateInfoPtr NextDateEngine::dateAfterDateInfo(const DateInfo &record)
{
    return dateAfter(record.date, record.dayIndex, record.repeatTimes);
}

// The end setting is filled in here, unlike in the records that dateAfter makes.
DateInfo NextDateEngine::nextDateInfo() const
{
    DateInfo record;
    record.date = m_rule.nextDate;
    record.dayIndex = m_rule.dayIndex;
    record.mappedEventDate = m_rule.mappedEventDate;
    record.repeatTimes = m_rule.repeatTimes;
    record.ends = m_rule.ends;
    return record;
}

void NextDateEngine::setNextDateFromDateInfo(const DateInfo &record)
{
    // The fields are written directly, since this class's own setNextDate would empty the cache
    // that holds the chain. The count is taken over only for rules that end after a number of
    // times.
    m_rule.nextDate = record.date;
    m_rule.dayIndex = record.dayIndex;
    // Each occurrence takes place on its own mapped date when it has one and on its date
    // otherwise: a mapping of an earlier occurrence never carries over to a later one.
    m_rule.mappedEventDate = record.mappedEventDate;
    if (m_rule.ends == RepeatRule::EndsAfterTimes)
        m_rule.repeatTimes = record.repeatTimes;
}

QDate NextDateEngine::advanceToNextDate(const DateAfter &dateAfterStep)
{
    // A supplied step must return a record, as the result is used without a check.
    DateInfoPtr record = dateAfterStep ? dateAfterStep(m_rule.nextDate, m_rule.dayIndex, m_rule.repeatTimes)
                                       : dateAfter(m_rule.nextDate, m_rule.dayIndex, m_rule.repeatTimes);
    setNextDateFromDateInfo(*record);
    return record->date;
}

QDate NextDateEngine::advanceToNextDateInInterface(const DateAfter &dateAfterStep)
{
    const QDate date = advanceToNextDate(dateAfterStep);
    if (m_hooks)
        m_hooks->refreshUpcomingAmount();
    return date;
}

QDate NextDateEngine::advancePastDate(const QDate &date, const Step &advanceStep)
{
    while (!m_rule.hasEnded() && m_rule.nextDate <= date) {
        const QDate before = m_rule.nextDate;
        if (advanceStep)
            advanceStep();
        else
            advanceToNextDate();
        if (m_rule.nextDate <= before) // a step that does not move would loop for ever
            break;
    }
    return m_rule.nextDate;
}

// Takes the last record of the nearest earlier cached date, restoring its day index and mapped day
// too. With nothing earlier in the cache, the rule stays where it is.
QDate NextDateEngine::rollbackToLastDate()
{
    const QDate previous = m_cache.cachedDateBefore(m_rule.nextDate);
    if (!previous.isValid())
        return m_rule.nextDate;
    setNextDateFromDateInfo(*m_cache.cachedDateInfoForDate(previous));
    return m_rule.nextDate;
}

QDate NextDateEngine::rollbackToBeforeDate(const QDate &date, const Step &rollbackStep)
{
    if (m_rule.nextDate == m_cache.firstDate())
        return m_rule.nextDate;
    // Prepending the ascending dates puts the latest first, in the order in which the steps below
    // go back.
    QList<QDate> earlier;
    for (const QDate &cached : m_cache.cachedDates()) {
        if (cached < m_rule.nextDate)
            earlier.prepend(cached);
    }
    // The day compared is the one the occurrence takes place on, not its regular date. With 1, 8
    // and 15 cached, a next date of 22 and a limit of 8, unmoved, it steps back over 15 and 8 and
    // stops at 1, which leaves 8 as the next date.
    for (const QDate &cached : earlier) {
        if (m_cache.cachedDateInfoForDate(cached)->eventDate() < date)
            break;
        if (rollbackStep)
            rollbackStep();
        else
            rollbackToLastDate();
    }
    return m_rule.nextDate;
}

void NextDateEngine::initializeForReport(int sortOrder)
{
    m_cache.clear();
    // Seeds the chain, so that the first dateAfter has a record to link from and a rollback can
    // return to the start.
    DateInfoPtr record = m_cache.cacheDate(m_rule.nextDate, m_rule.dayIndex, m_rule.repeatTimes);
    if (sortOrder == -1)
        return;
    m_cache.setReportSortOrder(sortOrder);
    // The first record is not made by dateAfter, so its weekend move has to be worked out here,
    // for the record and the rule alike.
    if (m_rule.movesOffWeekends()) {
        const QDate moved = closestWeekdateTo(m_rule.nextDate, m_rule.closestWeekday);
        record->mappedEventDate = moved;
        m_rule.mappedEventDate = moved;
    }
}

void NextDateEngine::invalidate()
{
    // Emptied before the hook runs, so that dates requested during the refresh do not come from
    // old links.
    m_cache.clear();
    if (m_hooks)
        m_hooks->refreshUpcomingAmount();
}

void NextDateEngine::setNextDate(const QDate &date)
{
    m_rule.setNextDate(date);
    invalidate();
}

void NextDateEngine::setRepeatRule(int rule, bool changeDays)
{
    m_rule.setRepeatRule(rule, changeDays);
    invalidate();
}

void NextDateEngine::setCustomRepeatRule(int rule, bool isNever)
{
    m_rule.setCustomRepeatRule(rule, isNever);
    invalidate();
}

void NextDateEngine::setEnds(int ends)
{
    m_rule.setEnds(ends);
    invalidate();
}

void NextDateEngine::valueChanged(const QString &key)
{
    if (RepeatRule::isCacheDefiningKey(key))
        invalidate();
}

void NextDateEngine::awakeFromInsert(const QDate &today)
{
    // This empties the cache, so seeding has to come after it.
    setNextDate(today);
    initializeForReport(-1);
}

void NextDateEngine::awakeFromInsert()
{
    awakeFromInsert(Clock::today());
}

void NextDateEngine::awakeFromFetch()
{
    m_rule.awakeFromFetch();
    initializeForReport(-1);
}

// Choice 1 takes the nearest weekday, 2 the Friday before, 3 the Monday after, and 4 the nearest
// one unless it lies in another month. Under 4, Saturday the 1st moves to Monday the 3rd, and
// Sunday the 31st to Friday the 29th. Weekdays and other choices leave the date alone.
QDate NextDateEngine::closestWeekdateTo(const QDate &date, int closestWeekday)
{
    const int w = RepeatCalendar::weekday(date);
    const bool saturday = w == 7;
    if ((w != 1 && !saturday) || closestWeekday < 1 || closestWeekday > 4)
        return date;
    const QDate friday = date.addDays(saturday ? -1 : -2);
    const QDate monday = date.addDays(saturday ? 2 : 1);
    switch (closestWeekday) {
    case 1:
        return saturday ? friday : monday;
    case 2:
        return friday;
    case 3:
        return monday;
    default:
        if (saturday)
            return sameMonth(friday, date) ? friday : monday;
        return sameMonth(monday, date) ? monday : friday;
    }
}

// Finds the next set bit above the position, wrapping round to the lower ones. With bits 1 and 5
// and a bound of 7, position 3 gives 5 and position 5 gives 1. A result not above the position
// tells callers that the search wrapped or found no other bit. A negative position starts at bit 0
// and comes back unchanged for an empty mask.
int NextDateEngine::nextDayAfter(int position, quint32 mask, int bound)
{
    if (position < 0) {
        for (int p = 0; p < bound; ++p) {
            if (RepeatCalendar::hasBit(mask, p))
                return p;
        }
        return position;
    }
    for (int p = position + 1; p < bound; ++p) {
        if (RepeatCalendar::hasBit(mask, p))
            return p;
    }
    for (int p = 0; p < std::min(position, bound); ++p) {
        if (RepeatCalendar::hasBit(mask, p))
            return p;
    }
    return position;
}

QDate NextDateEngine::advanceDateToFirstOfNextMonth(const QDate &date)
{
    return firstOfMonth(date).addMonths(1);
}

QString NextDateEngine::pastDateTitle()
{
    return QStringLiteral("Too far in the past");
}

QString NextDateEngine::pastDateMessage(const QString &name, const QString &dateText, bool advanced)
{
    // Both texts fill in name and date in one call, so a name containing a place marker is not
    // expanded again.
    if (advanced)
        return QStringLiteral("%1 is set to next occur at %2. That can't be right.\nAdvancing 2000 years and "
                              "hoping for the best.\nYou should double check its next event date.")
            .arg(name, dateText);
    return QStringLiteral("%1 is set to next occur at %2. That can't be right.\nYou should double check its "
                          "next event date.")
        .arg(name, dateText);
}
