/*
 * Pays an expense on its dates from a bank account, a debt or nothing, and reports a row for it.
 * The constructors decide which: a bank account fills m_source and m_account, a debt just
 * m_source, and the later methods branch on these pointers. When a run starts, a bank-paid item
 * may also have its schedule mapped to the account's pay days, with m_memo keeping the dates met.
 */
#include "finance/plans/run/ValueExpenseItem.h"

#include "finance/IncomeDateMapping.h"
#include "finance/ManagedExpenseObject.h"
#include "finance/plans/run/RunAccount.h"

using Money = ReportRow::Money;
using Flag = ReportRow::Flag;
using Text = ReportRow::Text;

ValueExpenseItem::ValueExpenseItem(const ManagedExpenseObject &stored)
    : ValueItem(stored, Kind::Expense), m_amount(stored.amount())
{
}

ValueExpenseItem::ValueExpenseItem(const ManagedExpenseObject &stored, RunAccount *account,
                                   const RunIncomeDates *incomeDates)
    : ValueExpenseItem(stored)
{
    // The account is kept twice: as the source that pays, and as the account whose pay days the
    // dates may follow.
    m_source = account;
    m_account = account;
    m_incomeDates = incomeDates;
}

ValueExpenseItem::ValueExpenseItem(const ManagedExpenseObject &stored, RunPaymentSource *debt,
                                   std::function<Decimal()> availableCredit)
    : ValueExpenseItem(stored)
{
    m_source = debt;
    m_availableCredit = std::move(availableCredit);
}

Decimal ValueExpenseItem::paymentSourceAvailableCredit() const
{
    return m_availableCredit ? m_availableCredit() : Decimal();
}

void ValueExpenseItem::initializeForReport(int plan, const QVariantMap &options)
{
    ValueItem::initializeForReport(plan, options);
    // Emptied even when no mapping follows, since mapToIncome clears it only when it is called.
    m_memo.clear();
    // A charge to a debt never moves: it is not paid from an income.
    const bool applies = plan >= 0 && (mapsToIncome() ||
                                       options.value(IncomeDateMapping::MapEventDateToIncomeOption).toBool());
    // An item moved just by the run's option passes false here, so another item's walk over its
    // dates does not call its mapping.
    if (applies && m_account && m_incomeDates)
        m_incomeDates->mapToIncome(schedule(), m_account, &m_memo, mapsToIncome());
}

QList<ReportRow> ValueExpenseItem::performActionOnDate(const QDate &date, int, const EventOptions &options)
{
    const bool fromBank = m_account != nullptr;
    ReportRow row = startRow(date, options);
    setText(row, Text::Account, accountName());
    setText(row, Text::Event, eventName());
    setText(row, Text::OriginalEvent, eventName());
    setText(row, Text::NameLookup, name());
    row.setMoney(Money::Amount, m_amount);
    row.setColor(ReportRow::ColorKey::Amount, ReportRow::RowColor::Red);
    row.setFlag(Flag::IsDebt, false);
    row.setFlag(Flag::IsExpense, true);
    row.setFlag(Flag::IsVisible, true);
    row.setEntity(ReportRow::Entity::Expense);
    row.setFlag(Flag::PaidFromDebt, !fromBank);
    if (!m_source)
        return {row};
    // Read before the payment, and the final balances after it: a bank account at 500 paying an
    // expense of 40 shows 500 and then 460.
    row.setMoney(Money::StartBalance, m_source->balance());
    row.setMoney(Money::AccountStartBalance, m_source->balance());
    m_source->processPayment(m_amount, date);
    row.setMoney(Money::FinalBalance, m_source->balance());
    row.setMoney(Money::AccountFinalBalance, m_source->balance());
    if (!fromBank) {
        // A charge of 40 raises total debts by 40 and lowers available credit by the same 40.
        row.setMoney(Money::TotalDebtsDelta, m_amount);
        row.setMoney(Money::TotalAvailableCreditDelta, Decimal() - m_amount);
        // Asked after processPayment, so that the row shows the credit left once the charge is
        // made.
        if (m_availableCredit)
            row.setMoney(Money::AvailableCredit, m_availableCredit());
    }
    return {row};
}
