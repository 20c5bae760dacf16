/*
 * Simulates a recurring expense that is either paid from the account or charged to a debt,
 * depending on whether m_debt is set. Both paths change one journal and return a single row with
 * the balance before and after. Either can throw instead, and then no journal has changed. The
 * account name, available credit and rollback follow the same choice.
 */
#pragma once

// The in-memory household of the plan tests (FakeHousehold.h): an expense, paid or charged.

#include "Item.h"

namespace fake {

class Debt;

class Expense : public Item
{
public:
    // Paid from the account, or charged to the debt when one is given.
    Expense(QString name, Account *account, Schedule schedule, Decimal amount, Debt *chargedTo = nullptr)
        : Item(std::move(name), account, std::move(schedule)), m_amount(amount), m_debt(chargedTo)
    {
    }
    Kind kind() const override { return Kind::Expense; }
    QString accountName() const override;
    Decimal obligation() const override { return m_amount; }
    Decimal amount() const override { return m_amount; }
    // Zero when the expense is paid from the account, and also for a debt without a limit.
    Decimal paymentSourceAvailableCredit() const override;
    QList<ReportRow> performActionOnDate(const QDate &date, int, const EventOptions &) override;
    void rollbackToBeforeDate(const QDate &date) override;

    Decimal m_amount;
    // Null when the account pays; the expense does not own the debt.
    Debt *m_debt;
};

} // namespace fake

// What an expense does with the debt it is charged to needs the whole debt.
#include "Debt.h"
#include "platform/ChargeException.h"
#include "platform/CurrencyFormatter.h"

namespace fake {

inline QString Expense::accountName() const
{
    return m_debt ? m_debt->name() : m_account->name();
}

inline void Expense::rollbackToBeforeDate(const QDate &date)
{
    // The charge lies in the debt's journal, which the base class does not reach. Rolling back the
    // debt also moves its schedule and paying account back; repeating that for the same date
    // changes nothing.
    Item::rollbackToBeforeDate(date);
    if (m_debt)
        m_debt->rollbackToBeforeDate(date);
}

inline Decimal Expense::paymentSourceAvailableCredit() const
{
    return m_debt ? m_debt->availableCredit() : Decimal();
}

inline QList<ReportRow> Expense::performActionOnDate(const QDate &date, int, const EventOptions &)
{
    ReportRow row = baseRow(date, ReportRow::Entity::Expense);
    row.setFlag(ReportRow::Flag::IsExpense, true);
    row.setMoney(ReportRow::Money::Amount, m_amount);
    row.setColor(ReportRow::ColorKey::Amount, ReportRow::RowColor::Red);
    if (!m_debt) {
        // Read before the withdrawal, since the row needs both balances.
        const Decimal before = m_account->balance();
        m_account->withdraw(m_amount, date);
        row.setMoney(ReportRow::Money::StartBalance, before);
        row.setMoney(ReportRow::Money::FinalBalance, m_account->balance());
        row.setMoney(ReportRow::Money::AccountStartBalance, before);
        row.setMoney(ReportRow::Money::AccountFinalBalance, m_account->balance());
        return {row};
    }
    Debt &debt = *m_debt;
    // Tested before the charge is posted. With a limit of 1000 and 900 owed, a charge of 100
    // passes, while 150 throws with an overcharge of 50. Without a limit, nothing is refused.
    if (debt.limit && m_amount > debt.availableCredit())
        throw ChargeException(
            QStringLiteral(
                "Cannot charge %1 to %2 - not enough available credit. Currently has %3 available.")
                .arg(CurrencyFormatter::shared().format(m_amount), debt.name(),
                     CurrencyFormatter::shared().format(debt.availableCredit())),
            {{"availableCredit", QVariant::fromValue(debt.availableCredit())},
             {"amount", QVariant::fromValue(m_amount)},
             {"overcharge", QVariant::fromValue(m_amount - debt.availableCredit())},
             {"account", debt.name()}});
    const Decimal before = debt.balance();
    // Charges go to the first line item and accrue at its rate, so the debt must have at least
    // one.
    debt.m_items.front().journal.add(date, m_amount);
    row.setFlag(ReportRow::Flag::PaidFromDebt, true);
    row.setMoney(ReportRow::Money::StartBalance, before);
    row.setMoney(ReportRow::Money::FinalBalance, debt.balance());
    // For a charge, the debt takes the account's place in the row; the bank account's balance does
    // not move.
    row.setMoney(ReportRow::Money::AccountStartBalance, before);
    row.setMoney(ReportRow::Money::AccountFinalBalance, debt.balance());
    row.setMoney(ReportRow::Money::TotalDebtsDelta, m_amount);
    // A charge raises the debt and lowers the credit by the same amount, so the two deltas mirror
    // each other.
    row.setMoney(ReportRow::Money::TotalAvailableCreditDelta, -m_amount);
    if (debt.limit)
        row.setMoney(ReportRow::Money::AvailableCredit, debt.availableCredit());
    return {row};
}

} // namespace fake
