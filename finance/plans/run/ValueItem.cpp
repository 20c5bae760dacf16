/*
 * Holds what scheduled items of a run have in common: texts copied once from the stored item, and
 * a schedule that the run sets up, advances and rolls back. Subclasses begin each row with
 * startRow and put their texts in through setText.
 */
#include "finance/plans/run/ValueItem.h"

#include "foundation/ActionObject.h"
#include "platform/Clock.h"

ValueItem::ValueItem(const ActionObject &stored, Kind kind)
    : m_kind(kind), m_name(stored.name()), m_eventName(stored.eventName()),
      m_accountName(stored.accountName()), m_mapsToIncome(stored.mapEventDateToIncome()),
      m_schedule(RunSchedule::fromStored(stored))
{
}

bool ValueItem::isActive() const
{
    // Judged by the clock's present day, not by the day the run has reached.
    return m_schedule.isActiveOn(Clock::today());
}

void ValueItem::initializeForReport(int plan, const QVariantMap &)
{
    m_schedule.initializeForReport(plan);
}

void ValueItem::advanceToNextDate()
{
    m_schedule.advance();
}

void ValueItem::rollbackToBeforeDate(const QDate &date)
{
    m_schedule.rollbackToBeforeDate(date);
}

void ValueItem::setText(ReportRow &row, ReportRow::Text key, const QString &text)
{
    // As the stored rows leave out a text that is missing.
    if (!text.isNull())
        row.setText(key, text);
}

ReportRow ValueItem::startRow(const QDate &date, const EventOptions &options) const
{
    ReportRow row;
    row.date = date;
    row.unmappedEventDate = options.unmappedEventDate;
    return row;
}
