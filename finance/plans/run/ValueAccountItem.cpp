/*
 * Posts interest and fee to a run's bank account on the item's dates and reports them as one row.
 * Schedule and account move together: advancing records the balance under the date being left, and
 * rolling back takes both to before the given date. Starting a run also restarts the account and
 * its budgets.
 */
#include "finance/plans/run/ValueAccountItem.h"

#include "finance/ManagedAccountObject.h"
#include "finance/ManagedBudgetObject.h"
#include "finance/plans/run/RunAccount.h"
#include "finance/plans/run/RunBudget.h"

using Money = ReportRow::Money;
using Flag = ReportRow::Flag;
using Text = ReportRow::Text;

ValueAccountItem::ValueAccountItem(const ManagedAccountObject &stored, RunAccount *account,
                                   std::vector<RunBudget *> budgets)
    : ValueItem(stored, Kind::Account), m_account(account), m_budgets(std::move(budgets))
{
    // Stays unset without a primary budget, whereas a primary budget with no audited balance gives
    // zero.
    if (ManagedBudgetObject *primary = stored.primaryBudget())
        m_startingBalance = primary->auditedBalance().value_or(Decimal());
}

void ValueAccountItem::initializeForReport(int plan, const QVariantMap &options)
{
    ValueItem::initializeForReport(plan, options);
    // Plan -1, or an account without a primary budget, starts from the balance the account already
    // holds.
    m_account->startRun(plan != -1 && m_startingBalance ? *m_startingBalance : m_account->balance());
    for (RunBudget *budget : m_budgets)
        budget->startRun();
}

QList<ReportRow> ValueAccountItem::performActionOnDate(const QDate &date, int, const EventOptions &options)
{
    const RunAccount::Accrual accrual = m_account->accrueInterestAndFee(date);
    // The test compares just the balances, so interest and a fee that cancel each other out give
    // no row either.
    if (accrual.startBalance == accrual.finalBalance)
        return {};
    ReportRow row = startRow(date, options);
    setText(row, Text::Account, name());
    setText(row, Text::Event, eventName());
    setText(row, Text::OriginalEvent, eventName());
    setText(row, Text::NameLookup, name());
    row.setMoney(Money::StartBalance, accrual.startBalance);
    row.setMoney(Money::AccountStartBalance, accrual.startBalance);
    row.setFlag(Flag::IsDebt, false);
    row.setFlag(Flag::IsVisible, true);
    row.setEntity(ReportRow::Entity::Account);
    row.setMoney(Money::Interest, accrual.interest);
    row.setColor(ReportRow::ColorKey::Interest,
                 accrual.interest.isNegative() ? ReportRow::RowColor::Red : ReportRow::RowColor::Green);
    row.setMoney(Money::InterimBalance, accrual.interimBalance);
    if (accrual.fee.isPositive()) {
        row.setMoney(Money::Amount, accrual.fee);
        row.setColor(ReportRow::ColorKey::Amount, ReportRow::RowColor::Red);
    }
    row.setMoney(Money::FinalBalance, accrual.finalBalance);
    row.setMoney(Money::AccountFinalBalance, accrual.finalBalance);
    // Equal balances have already returned, so one of the two flags fits: 1000 to 995 is an
    // expense, 1000 to 1002 an income.
    row.setFlag(accrual.finalBalance < accrual.startBalance ? Flag::IsExpense : Flag::IsIncome, true);
    return {row};
}

void ValueAccountItem::advanceToNextDate()
{
    // Must come before the base call, which moves nextDate() on; otherwise the balance would be
    // recorded under the following occurrence.
    m_account->recordBalance(nextDate());
    ValueItem::advanceToNextDate();
}

void ValueAccountItem::rollbackToBeforeDate(const QDate &date)
{
    ValueItem::rollbackToBeforeDate(date);
    m_account->rollbackToBeforeDate(date);
}
