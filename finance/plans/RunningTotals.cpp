/*
 * Fills in the running figures of each new row. A run calls start first, then complete for each
 * row in order, and pop for each row a rollback removes. To-date sums sit on stacks whose top is
 * the current sum, while total debt, credit and funds are carried forward from the previous kept
 * row and so need no stack. The first row has no predecessor and takes those three from the
 * household instead.
 */
#include "finance/plans/RunningTotals.h"

#include "finance/plans/ReportHousehold.h"

using Money = ReportRow::Money;
using Flag = ReportRow::Flag;

namespace {

Decimal positivePart(const Decimal &value)
{
    return value.isPositive() ? value : Decimal();
}

} // namespace

void RunningTotals::start(ReportHousehold *household, const Decimal &startingDebt,
                          const QList<QPair<QString, Decimal>> &initialBalances)
{
    m_household = household;
    m_startingDebt = startingDebt;
    m_currentTotalDebt = startingDebt;
    m_initialBalances.clear();
    for (const auto &[name, balance] : initialBalances)
        m_initialBalances.insert(name, balance);
    // Each stack gets a zero at the bottom. The run stacks are empty until then, and reading their
    // last entry would be invalid.
    for (QList<Decimal> &stack : m_runStacks)
        stack = {Decimal()};
    m_debtStacks.clear();
    auto layout = std::make_shared<DebtSnapshot::Layout>();
    layout->startingTotalDebt = startingDebt;
    layout->debts = household->snapshotDebts();
    m_layout = std::move(layout);
}

// Net worth reads the funds and total debt written just above it, so those steps must come first.
void RunningTotals::complete(ReportRow &row, const ReportRow *lastRow)
{
    if (row.flag(Flag::IsActiveDebt))
        addToDateTotals(row, row.flag(Flag::IsVisible));
    addTotalDebt(row, lastRow);
    addAvailableCredit(row, lastRow);
    addFunds(row, lastRow);
    row.setMoney(Money::NetWorth,
                 row.moneyOrZero(Money::TotalFunds) - row.moneyOrZero(Money::TotalDebtsCalculator));
    addSnapshot(row, lastRow);
}

void RunningTotals::addToDateTotals(ReportRow &row, bool push)
{
    const QString &debt = row.text(ReportRow::Text::OriginalEvent);
    auto found = m_debtStacks.find(debt);
    if (found == m_debtStacks.end())
        found = m_debtStacks.insert(debt, Stacks{QList<Decimal>{Decimal()}, QList<Decimal>{Decimal()},
                                                 QList<Decimal>{Decimal()}, QList<Decimal>{Decimal()}});
    for (size_t i = 0; i < DebtTotalKeys.size(); ++i) {
        // The row arrives with its own amount under the to-date key, and the sum overwrites it;
        // completing a row twice would count earlier amounts again. Interest of 10 and then 12
        // makes the stack 0, 10, 22, and one pop returns it to 10.
        const Decimal total = row.moneyOrZero(DebtTotalKeys[i]) + (*found)[i].last();
        if (push)
            (*found)[i].append(total);
        row.setMoney(DebtTotalKeys[i], total);
    }
    for (size_t i = 0; i < RunTotalKeys.size(); ++i) {
        const Decimal total = m_runStacks[i].last() + row.moneyOrZero(RunTotalSources[i]);
        if (push)
            m_runStacks[i].append(total);
        row.setMoney(RunTotalKeys[i], total);
    }
    const auto initial = m_initialBalances.constFind(debt);
    if (initial != m_initialBalances.constEnd())
        row.setMoney(Money::InitialBalance, *initial);
    // A missing or zero initial balance leaves nothing to take a ratio of, so the whole debt
    // counts as outstanding.
    const bool noInitial = initial == m_initialBalances.constEnd() || initial->isZero();
    if (noInitial)
        row.setMoney(Money::PercentOutstanding, Decimal(1));
    else
        row.setPercentOutstandingAsRatio();
}

// The calculator key is written on each row, because the next one continues from it. The plain
// total appears only on rows that carry a debt change. On the first row the household's figure is
// used as it stands, without adding the change.
void RunningTotals::addTotalDebt(ReportRow &row, const ReportRow *lastRow)
{
    const auto delta = row.money(Money::TotalDebtsDelta);
    if (!lastRow) {
        m_currentTotalDebt = m_household->totalDebt();
        row.setMoney(Money::TotalDebtsCalculator, m_currentTotalDebt);
        if (delta)
            row.setMoney(Money::TotalDebts, m_currentTotalDebt);
        return;
    }
    const Decimal last = lastRow->moneyOrZero(Money::TotalDebtsCalculator);
    if (!delta) {
        row.setMoney(Money::TotalDebtsCalculator, last);
        return;
    }
    // The total counts positive balances only: a debt in credit neither adds to it nor pays
    // it below zero, so only the change of the positive part moves it.
    Decimal change = *delta;
    const bool debtBalances = row.flag(Flag::IsDebt) || row.flag(Flag::PaidFromDebt);
    // Paying 80 on a balance of 50 ends at -30. The change is then 0 - 50 = -50, not -80, so a
    // total of 1000 becomes 950.
    if (debtBalances && row.has(Money::StartBalance) && row.has(Money::FinalBalance))
        change = positivePart(row.moneyOrZero(Money::FinalBalance)) -
                 positivePart(row.moneyOrZero(Money::StartBalance));
    m_currentTotalDebt = last + change;
    row.setMoney(Money::TotalDebtsCalculator, m_currentTotalDebt);
    row.setMoney(Money::TotalDebts, m_currentTotalDebt);
}

void RunningTotals::addAvailableCredit(ReportRow &row, const ReportRow *lastRow)
{
    const auto delta = row.money(Money::TotalAvailableCreditDelta);
    Decimal total;
    if (!lastRow)
        total = m_household->totalAvailableCredit();
    else
        total = lastRow->moneyOrZero(Money::TotalAvailableCreditCalculator) + delta.value_or(Decimal());
    row.setMoney(Money::TotalAvailableCreditCalculator, total);
    if (delta)
        row.setMoney(Money::TotalAvailableCredit, total);
}

void RunningTotals::addFunds(ReportRow &row, const ReportRow *lastRow)
{
    Decimal funds;
    if (!lastRow)
        funds = m_household->totalFunds();
    else if (row.flag(Flag::IsTransfer) || row.flag(Flag::PaidFromDebt))
        funds = lastRow->moneyOrZero(Money::TotalFunds);
    else
        funds = lastRow->moneyOrZero(Money::TotalFunds) + row.moneyOrZero(Money::AccountFinalBalance) -
                row.moneyOrZero(Money::AccountStartBalance);
    row.setMoney(Money::TotalFunds, funds);
}

void RunningTotals::addSnapshot(ReportRow &row, const ReportRow *lastRow)
{
    static const std::shared_ptr<const DebtSnapshot> none;
    const std::shared_ptr<const DebtSnapshot> &previous = lastRow ? lastRow->debtSnapshot() : none;
    // Rows that are not debts reuse the previous snapshot by pointer. A new one is made for a debt
    // row, or when there is none to reuse.
    if (!row.flag(Flag::IsDebt) && previous) {
        row.setDebtSnapshot(previous);
        return;
    }
    row.setDebtSnapshot(DebtSnapshot::make(m_layout, m_household->snapshotBalances(), previous));
}

void RunningTotals::pop(const ReportRow &removed)
{
    // The same flag decides whether complete touches the stacks, so the two conditions must stay
    // in step or the sums drift after a rollback.
    if (!removed.flag(Flag::IsActiveDebt))
        return;
    const auto found = m_debtStacks.find(removed.text(ReportRow::Text::OriginalEvent));
    if (found != m_debtStacks.end())
        for (QList<Decimal> &stack : *found)
            if (stack.size() > 1)
                stack.removeLast();
    for (QList<Decimal> &stack : m_runStacks) {
        stack.removeLast();
        // Restores the zero at the bottom, since complete reads the last entry without checking
        // for an empty stack.
        if (stack.isEmpty())
            stack = {Decimal()};
    }
}
