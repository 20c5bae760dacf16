/*
 * Moves a set amount from one household account to another on a due date and reports it as two
 * rows. The withdrawal goes through the source account, the deposit is written straight into the
 * receiver's journal, and balances read around both steps fill the rows. Undoing a day therefore
 * has to wind back the receiver's journal as well as what Item undoes.
 */
#pragma once

// The in-memory household of the plan tests (FakeHousehold.h): a transfer between two accounts.

#include "Item.h"

namespace fake {

class Transfer : public Item
{
public:
    Transfer(QString name, Account *from, Account *to, Schedule schedule, Decimal amount)
        : Item(std::move(name), from, std::move(schedule)), m_to(to), m_amount(amount)
    {
        // The mark is only ever raised: a transfer of zero leaves one that another transfer set.
        to->receiving = to->receiving || amount.isPositive();
    }
    Kind kind() const override { return Kind::Transfer; }
    Decimal obligation() const override { return m_amount; }
    void rollbackToBeforeDate(const QDate &date) override
    {
        // Item has no knowledge of m_to, so the receiving side is wound back here; without it the
        // deposit would outlive its withdrawal.
        Item::rollbackToBeforeDate(date);
        m_to->journal.rollbackToBeforeDate(date);
    }
    QList<ReportRow> performActionOnDate(const QDate &date, int, const EventOptions &options) override
    {
        // An amount in the options replaces m_amount for this occurrence only.
        Decimal amount = m_amount;
        if (options.payment == EventOptions::Payment::Amount)
            amount = options.amount;
        const Decimal fromBefore = m_account->balance();
        m_account->withdraw(amount, date);
        const Decimal fromAfter = m_account->balance();
        const Decimal toBefore = m_to->balance();
        m_to->journal.add(date, amount);
        ReportRow out = baseRow(date, ReportRow::Entity::Transfer);
        out.setText(ReportRow::Text::Event, m_name + "/withdrawal");
        out.setFlag(ReportRow::Flag::IsTransfer, true);
        out.setFlag(ReportRow::Flag::IsTransferWithdrawal, true);
        out.setMoney(ReportRow::Money::Amount, amount);
        out.setMoney(ReportRow::Money::DebtPayment, amount);
        out.setMoney(ReportRow::Money::AccountStartBalance, fromBefore);
        out.setMoney(ReportRow::Money::AccountFinalBalance, fromAfter);
        ReportRow in = baseRow(date, ReportRow::Entity::Transfer);
        in.setText(ReportRow::Text::Account, m_to->name());
        in.setText(ReportRow::Text::Event, m_name + "/deposit");
        in.setFlag(ReportRow::Flag::IsTransfer, true);
        in.setFlag(ReportRow::Flag::IsTransferDeposit, true);
        in.setMoney(ReportRow::Money::Amount, amount);
        in.setMoney(ReportRow::Money::AccountStartBalance, toBefore);
        in.setMoney(ReportRow::Money::AccountFinalBalance, m_to->balance());
        return {out, in};
    }

    Account *m_to;
    Decimal m_amount;
};

} // namespace fake
