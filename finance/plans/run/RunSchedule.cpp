/*
 * Moves a copy of a repeat rule from occurrence to occurrence by handing the rule and the chain of
 * met occurrences to a short-lived NextDateEngine. An optional mapping shifts the event dates of
 * later occurrences. initializeForReport drops that mapping, so a run has to set it again
 * afterwards.
 */
#include "finance/plans/run/RunSchedule.h"

#include "foundation/RepeatDateObject.h"
#include "foundation/repeat/NextDateEngine.h"

RunSchedule::RunSchedule(const RepeatRule &rule) : m_start(rule), m_rule(rule) {}

RunSchedule RunSchedule::fromStored(const RepeatDateObject &item)
{
    return RunSchedule(item.repeatRuleFields());
}

void RunSchedule::initializeForReport(int sortOrder)
{
    m_rule = m_start;
    m_mapping = {};
    m_mapWhenWalked = false;
    NextDateEngine(m_rule, m_cache).initializeForReport(sortOrder);
}

void RunSchedule::mapNextOccurrence(const QDate &date)
{
    // The moved date goes into both the chain's record and the rule: eventDate reads the rule,
    // while a rollback reads the record.
    DateInfoPtr record = m_cache.cachedDateInfoForDate(m_rule.nextDate);
    if (!record)
        record = m_cache.cacheDate(m_rule.nextDate, m_rule.dayIndex, m_rule.repeatTimes);
    record->mappedEventDate = date;
    m_rule.mappedEventDate = date;
}

DateInfoPtr RunSchedule::dateAfterDateInfo(const DateInfo &record)
{
    // Both branches use the same chain; without the flag the record comes from the engine with no
    // call to the mapping.
    if (m_mapWhenWalked)
        return dateAfter(record.date, record.dayIndex, record.repeatTimes);
    return NextDateEngine(m_rule, m_cache).dateAfter(record.date, record.dayIndex, record.repeatTimes);
}

DateInfoPtr RunSchedule::dateAfter(const QDate &date, qint32 dayIndex, quint32 repeatTimes)
{
    DateInfoPtr record = NextDateEngine(m_rule, m_cache).dateAfter(date, dayIndex, repeatTimes);
    if (record && m_mapping) {
        const QDate previous = m_cache.cachedDateInfoForDate(date, dayIndex) ? date : QDate();
        m_mapping(*record, previous);
    }
    return record;
}

DateInfo RunSchedule::nextDateInfo() const
{
    // The engine works on a copied rule and an empty cache, so asking leaves the schedule where it
    // stands.
    RepeatRule rule = m_rule;
    DateInfoCache scratch;
    return NextDateEngine(rule, scratch).nextDateInfo();
}

QDate RunSchedule::advance()
{
    // Without a mapping the engine's own step meets the same occurrence, without the call through.
    if (!m_mapping)
        return NextDateEngine(m_rule, m_cache).advanceToNextDate();
    return NextDateEngine(m_rule, m_cache)
        .advanceToNextDate([this](const QDate &date, qint32 dayIndex, quint32 repeatTimes) {
            return dateAfter(date, dayIndex, repeatTimes);
        });
}

QDate RunSchedule::rollbackToBeforeDate(const QDate &date, const Undone &undone)
{
    NextDateEngine engine(m_rule, m_cache);
    if (!undone)
        return engine.rollbackToBeforeDate(date);
    return engine.rollbackToBeforeDate(date, [&] {
        // The step comes first because the occurrence it lands on is the one undone. For one on 5
        // May moved to 1 May, undone hears 1 May while the engine gets 5 May.
        const QDate next = engine.rollbackToLastDate();
        const DateInfoPtr record = m_cache.cachedDateInfoForDate(next);
        undone(record ? record->eventDate() : next);
        return next;
    });
}
