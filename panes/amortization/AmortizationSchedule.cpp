/*
 * Folds the days' interest and payments into running balances and interest totals, and words the
 * last row as a one-line status. The row builder keeps no state, so the controller can call it
 * inside its worker job.
 */
#include "panes/amortization/AmortizationSchedule.h"

#include "platform/CurrencyFormatter.h"
#include "platform/ShortDateFormatter.h"

QList<AmortizationRow> AmortizationSchedule::rows(const Decimal &startingBalance,
                                                  const AmortizationSnapshot::Days &days)
{
    QList<AmortizationRow> rows;
    rows.reserve(days.size());
    Decimal balance = startingBalance;
    Decimal totalInterest;
    for (auto it = days.cbegin(); it != days.cend(); ++it) {
        AmortizationRow row;
        row.order = int(rows.size());
        row.date = it.key();
        row.payment = it->payment;
        row.interest = it->interest;
        const Decimal before = balance;
        // From 1000 with 10 interest and 50 paid the day ends at 960; with 10 paid it ends at
        // 1000, which counts as not lowered because an equal balance sets the flag too.
        balance = balance + row.interest - row.payment;
        row.balance = balance;
        row.balanceNotLowered = !(balance < before);
        totalInterest += row.interest;
        row.totalInterest = totalInterest;
        rows.append(row);
    }
    return rows;
}

QString AmortizationSchedule::statusText(const QList<AmortizationRow> &rows)
{
    if (rows.isEmpty())
        return QString();
    const AmortizationRow &last = rows.last();
    const CurrencyFormatter &currency = CurrencyFormatter::shared();
    const QString day = ShortDateFormatter::shared().format(last.date);
    // A plan that stops before the debt is gone must not claim it is paid off.
    if (last.balance.isPositive())
        return QStringLiteral("%1 still owed on %2, %3 interest ")
            .arg(currency.format(last.balance), day, currency.format(last.totalInterest));
    // A balance of zero or below ends up here.
    return QStringLiteral("Paid off on %1, %2 interest ").arg(day, currency.format(last.totalInterest));
}
