#pragma once

#include "finance/plans/ReportRow.h"

#include <QHash>
#include <array>

class ReportHousehold;

// The to-date sums a run writes into its rows: per debt and over all debts, kept as stacks so a
// rollback can take them back row by row, plus the total debt, available credit and funds.
class RunningTotals
{
public:
    // Run totals and the per-debt row keys they add up, in the same order.
    static constexpr std::array<ReportRow::Money, 4> RunTotalKeys = {
        ReportRow::Money::TotalInterestToDate, ReportRow::Money::TotalAmountToDate,
        ReportRow::Money::TotalAmountTowardsPrincipalToDate, ReportRow::Money::TotalOverpaymentsToDate};
    static constexpr std::array<ReportRow::Money, 4> RunTotalSources = {
        ReportRow::Money::Interest, ReportRow::Money::DebtPayment, ReportRow::Money::AmountTowardsPrincipal,
        ReportRow::Money::Overpayment};
    static constexpr std::array<ReportRow::Money, 4> DebtTotalKeys = {
        ReportRow::Money::InterestToDate, ReportRow::Money::AmountToDate,
        ReportRow::Money::AmountTowardsPrincipalToDate, ReportRow::Money::OverpaymentsToDate};

    void start(ReportHousehold *household, const Decimal &startingDebt,
               const QList<QPair<QString, Decimal>> &initialBalances);

    const Decimal &currentTotalDebt() const { return m_currentTotalDebt; }
    void setCurrentTotalDebt(const Decimal &total) { m_currentTotalDebt = total; }
    const Decimal &startingDebt() const { return m_startingDebt; }

    // Completes one row an item returned; `lastRow` is the newest kept row, if any. Only a
    // visible row pushes onto the stacks: an invisible one adds nothing, and the rollback pops
    // only for rows it removes from the kept list.
    void complete(ReportRow &row, const ReportRow *lastRow);
    // Takes back the pushes of one kept debt row that a rollback removes.
    void pop(const ReportRow &removed);

    Decimal runTotal(int index) const { return m_runStacks[size_t(index)].last(); }

private:
    using Stacks = std::array<QList<Decimal>, 4>;
    void addToDateTotals(ReportRow &row, bool push);
    void addTotalDebt(ReportRow &row, const ReportRow *lastRow);
    void addAvailableCredit(ReportRow &row, const ReportRow *lastRow);
    void addFunds(ReportRow &row, const ReportRow *lastRow);
    void addSnapshot(ReportRow &row, const ReportRow *lastRow);

    ReportHousehold *m_household = nullptr;
    Decimal m_startingDebt;
    Decimal m_currentTotalDebt;
    QHash<QString, Decimal> m_initialBalances;
    Stacks m_runStacks;
    QHash<QString, Stacks> m_debtStacks;
    std::shared_ptr<const DebtSnapshot::Layout> m_layout;
};
