/*
 * Simulates a recurring income: each event adds a fixed amount to the account's journal and
 * returns one row with the balances around it. The inherited rollback is enough, since only the
 * account and the schedule change.
 */
#pragma once

// The in-memory household of the plan tests (FakeHousehold.h): an income.

#include "Item.h"

namespace fake {

class Income : public Item
{
public:
    Income(QString name, Account *account, Schedule schedule, Decimal amount)
        : Item(std::move(name), account, std::move(schedule)), m_amount(amount)
    {
        // Keeps a flag set by an earlier income, so a later one with a zero amount cannot clear
        // it.
        account->receiving = account->receiving || amount.isPositive();
    }
    Kind kind() const override { return Kind::Income; }
    QList<ReportRow> performActionOnDate(const QDate &date, int, const EventOptions &) override
    {
        ReportRow row = baseRow(date, ReportRow::Entity::Income);
        const Decimal before = m_account->balance();
        m_account->journal.add(date, m_amount);
        row.setFlag(ReportRow::Flag::IsIncome, true);
        row.setMoney(ReportRow::Money::Amount, m_amount);
        row.setMoney(ReportRow::Money::StartBalance, before);
        row.setMoney(ReportRow::Money::FinalBalance, m_account->balance());
        row.setMoney(ReportRow::Money::AccountStartBalance, before);
        row.setMoney(ReportRow::Money::AccountFinalBalance, m_account->balance());
        row.setColor(ReportRow::ColorKey::Amount, ReportRow::RowColor::Green);
        return {row};
    }

    Decimal m_amount;
};

} // namespace fake
