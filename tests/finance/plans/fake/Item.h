#pragma once

// The in-memory household of the plan tests (FakeHousehold.h): what every item shares.

#include "Account.h"
#include "Schedule.h"
#include "finance/plans/ReportItem.h"

namespace fake {

// The common schedule handling of the items.
class Item : public ReportItem
{
public:
    Item(QString name, Account *account, Schedule schedule)
        : m_name(std::move(name)), m_account(account), m_schedule(std::move(schedule))
    {
    }
    QString name() const override { return m_name; }
    QString eventName() const override { return m_name; }
    QString accountName() const override { return m_account->name(); }
    QDate eventDate() const override { return m_schedule.next(); }
    QDate nextDate() const override { return m_schedule.next(); }
    bool isActive() const override { return !m_schedule.ended(); }
    void initializeForReport(int plan, const QVariantMap &) override { m_plan = plan; }
    void advanceToNextDate() override { m_schedule.advance(); }
    // Every item takes its account back too; a second rollback to the same date changes nothing.
    void rollbackToBeforeDate(const QDate &date) override
    {
        m_schedule.rollbackToBeforeDate(date);
        m_account->journal.rollbackToBeforeDate(date);
    }
    virtual void reset() { m_schedule.reset(); }

protected:
    ReportRow baseRow(const QDate &date, ReportRow::Entity entity) const
    {
        ReportRow row;
        row.date = date;
        row.setEntity(entity);
        row.setText(ReportRow::Text::Account, accountName());
        row.setText(ReportRow::Text::Event, m_name);
        row.setText(ReportRow::Text::OriginalEvent, m_name);
        row.setFlag(ReportRow::Flag::IsDebt, false);
        row.setFlag(ReportRow::Flag::IsVisible, true);
        return row;
    }

    QString m_name;
    Account *m_account;
    Schedule m_schedule;
    int m_plan = -1;
};

} // namespace fake
