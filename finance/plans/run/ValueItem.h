#pragma once

#include "finance/plans/ReportItem.h"
#include "finance/plans/run/RunSchedule.h"

class ActionObject;

// A scheduled item of a value household: its names and schedule read once from the stored item,
// and the typed rows its events build. Each kind adds its money.
class ValueItem : public ReportItem
{
public:
    ValueItem(const ActionObject &stored, Kind kind);

    Kind kind() const override { return m_kind; }
    QString name() const override { return m_name; }
    QString eventName() const override { return m_eventName; }
    QString accountName() const override { return m_accountName; }
    QDate eventDate() const override { return m_schedule.eventDate(); }
    QDate nextDate() const override { return m_schedule.nextDate(); }
    bool isActive() const override;

    void initializeForReport(int plan, const QVariantMap &options) override;
    void advanceToNextDate() override;
    void rollbackToBeforeDate(const QDate &date) override;

    RunSchedule &schedule() { return m_schedule; }
    const RunSchedule &schedule() const { return m_schedule; }
    // The item asks for its own dates to move to the pay day before them.
    bool mapsToIncome() const { return m_mapsToIncome; }

protected:
    // The texts, flags and dates every row of an event carries.
    ReportRow startRow(const QDate &date, const EventOptions &options) const;
    static void setText(ReportRow &row, ReportRow::Text key, const QString &text);

private:
    Kind m_kind;
    QString m_name;
    QString m_eventName;
    QString m_accountName;
    bool m_mapsToIncome = false;
    RunSchedule m_schedule;
};
