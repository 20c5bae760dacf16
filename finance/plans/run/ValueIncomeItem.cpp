/*
 * Turns one occurrence of an income into report rows while moving the money in the run's account.
 * The deposit is booked first, and each share is then granted and turned into a row against the
 * balance the steps before it left. Grants are remembered by day, so repeating a day asks no
 * capped budget twice, and initializeForReport forgets them before a new run. What caps refuse
 * within one occurrence is gathered in a running surplus, which the primary funding's reserve row
 * takes up.
 */
#include "finance/plans/run/ValueIncomeItem.h"

#include "finance/ManagedBudgetObject.h"
#include "finance/ManagedFundingSourceObject.h"
#include "finance/ManagedIncomeObject.h"
#include "finance/plans/run/RunAccount.h"
#include "finance/plans/run/RunBudget.h"

using Money = ReportRow::Money;
using Flag = ReportRow::Flag;
using Text = ReportRow::Text;
using RowColor = ReportRow::RowColor;

namespace {
const QString ReserveEvent = QStringLiteral("Reserving funds for debts and expenses");
} // namespace

ValueIncomeItem::ValueIncomeItem(const ManagedIncomeObject &stored, RunAccount *account,
                                 const BudgetOf &budgetOf)
    : ValueItem(stored, Kind::Income), m_account(account), m_amount(stored.amount())
{
    // The list keeps the order of the sorted sources, which performActionOnDate relies on when it
    // walks it from the end. A source without a budget gets a null budget pointer, and
    // grantedFunding then treats its share as uncapped.
    for (ManagedFundingSourceObject *source : stored.sortedFundingSources()) {
        ManagedBudgetObject *budget = source->envelope();
        const QString budgetName = budget ? budget->name() : QString();
        m_fundings.push_back(
            {source->name(),
             source->primaryEnvelope() ? ReserveEvent : QStringLiteral("Funding %1").arg(budgetName),
             source->amount(),
             source->primaryEnvelope(),
             budget ? budgetOf(budget) : nullptr,
             {}});
    }
}

void ValueIncomeItem::initializeForReport(int plan, const QVariantMap &options)
{
    ValueItem::initializeForReport(plan, options);
    // The budgets start the run with a fresh room; what was granted before belongs to no run.
    for (Funding &funding : m_fundings)
        funding.grants.clear();
}

QList<ReportRow> ValueIncomeItem::performActionOnDate(const QDate &date, int, const EventOptions &options)
{
    ReportRow deposit = startRow(date, options);
    setText(deposit, Text::Account, accountName());
    setText(deposit, Text::Event, eventName());
    setText(deposit, Text::OriginalEvent, eventName());
    setText(deposit, Text::NameLookup, name());
    deposit.setMoney(Money::Amount, m_amount);
    deposit.setColor(ReportRow::ColorKey::Amount, RowColor::Green);
    deposit.setFlag(Flag::IsDebt, false);
    deposit.setFlag(Flag::IsIncome, true);
    deposit.setFlag(Flag::IsVisible, true);
    deposit.setEntity(ReportRow::Entity::Income);
    if (m_account) {
        // The start balances have to be read before the deposit and the final ones after it, since
        // the account holds just its current balance. With 400 in the account and an income of
        // 1000, the row shows 400 and 1400.
        deposit.setMoney(Money::StartBalance, m_account->balance());
        deposit.setMoney(Money::AccountStartBalance, m_account->balance());
        m_account->deposit(m_amount, date);
        deposit.setMoney(Money::FinalBalance, m_account->balance());
        deposit.setMoney(Money::AccountFinalBalance, m_account->balance());
    }
    QList<ReportRow> rows{std::move(deposit)};

    Decimal surplus;
    bool fundedOther = false;
    // Going backwards, a primary funding sees the surplus and the fundedOther flag of just those
    // entries that stand behind it in the list. It has to come first in funding order for its
    // reserve row to cover them all.
    for (auto it = m_fundings.rbegin(); it != m_fundings.rend(); ++it) {
        Funding &funding = *it;
        if (funding.amount.isZero())
            continue;
        Decimal granted = grantedFunding(funding, date, surplus);
        if (granted.isZero())
            continue;
        // The reserve row only makes sense next to the funding of another budget.
        if (funding.primary && !fundedOther)
            continue;
        // If another funding asks 300 but its budget grants 200, the surplus is 100, and a primary
        // share of 500 is shown as 600 reserved.
        if (funding.primary)
            granted += surplus;
        rows.append(fundingRow(funding, granted, date, options));
        fundedOther = true;
    }
    return rows;
}

Decimal ValueIncomeItem::grantedFunding(Funding &funding, const QDate &date, Decimal &surplus)
{
    const Decimal asked = funding.amount;
    // An uncapped share is not recorded, because it comes out the same on each run of the day and
    // adds nothing to the surplus.
    if (!funding.budget || !funding.budget->isCapped())
        return asked;
    const qint64 day = date.toJulianDay();
    if (const auto recorded = funding.grants.find(day); recorded != funding.grants.end()) {
        // A re-run of the day gives what the first run gave, and reserves what it reserved.
        surplus += asked - recorded->second;
        return recorded->second;
    }
    const Decimal give = funding.budget->grant(asked);
    // Recorded under the Julian day, so that grant() is not asked again for this funding and day
    // until the grants are cleared.
    funding.grants.emplace(day, give);
    surplus += asked - give;
    return give;
}

// Builds the row around the withdrawal, so it must be called once for each row wanted: a second
// call would take the money again. With 1400 in the account, a share of 200 shows 1400 and 1200; a
// primary share after it shows 1200 at both ends.
ReportRow ValueIncomeItem::fundingRow(const Funding &funding, const Decimal &amount, const QDate &date,
                                      const EventOptions &options)
{
    ReportRow row = startRow(date, options);
    if (m_account) {
        row.setMoney(Money::StartBalance, m_account->balance());
        row.setMoney(Money::AccountStartBalance, m_account->balance());
    }
    // The primary budget's share stays in the account: reserving it moves nothing.
    if (!funding.primary && m_account)
        m_account->withdraw(amount, date);
    setText(row, Text::Account, accountName());
    setText(row, Text::Event, funding.event);
    setText(row, Text::OriginalEvent, eventName());
    setText(row, Text::NameLookup, funding.name);
    row.setMoney(Money::Amount, amount);
    row.setColor(ReportRow::ColorKey::Amount, funding.primary ? RowColor::Grey : RowColor::Black);
    row.setFlag(Flag::IsDebt, false);
    row.setFlag(Flag::IsIncome, true);
    row.setFlag(Flag::IsVisible, true);
    row.setFlag(Flag::IsFunding, true);
    row.setFlag(Flag::IsBudget, true);
    row.setFlag(Flag::IsNotational, funding.primary);
    row.setEntity(ReportRow::Entity::Income);
    if (m_account) {
        row.setMoney(Money::FinalBalance, m_account->balance());
        row.setMoney(Money::AccountFinalBalance, m_account->balance());
    }
    return row;
}
