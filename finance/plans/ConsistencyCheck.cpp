/*
 * Walks the rows in order and keeps the last known balance under each name, in one table for debts
 * and one for accounts. The first row that starts from a different balance ends the walk with
 * false.
 */
#include "finance/plans/ConsistencyCheck.h"

#include <QHash>

using Money = ReportRow::Money;
using Flag = ReportRow::Flag;
using Text = ReportRow::Text;

namespace {

// False when the table has the name at another balance; then takes the row's final balance.
bool carriesOn(QHash<QString, Decimal> &table, const QString &name, const std::optional<Decimal> &start,
               const std::optional<Decimal> &final)
{
    const auto known = table.constFind(name);
    // A name seen for the first time passes with any start. Once it is known, a row ending at 90
    // must be followed by one starting at 90; a start of 100, or none, fails.
    if (known != table.constEnd() && (!start || *known != *start))
        return false;
    if (final)
        table.insert(name, *final);
    else if (start)
        table.insert(name, *start);
    return true;
}

} // namespace

bool ConsistencyCheck::consistencyCheckReportRows(const ReportRows &rows)
{
    QHash<QString, Decimal> debts;
    QHash<QString, Decimal> accounts;
    for (const ReportRow &row : rows) {
        if (row.flag(Flag::IsDebt) &&
            !carriesOn(debts, row.text(Text::OriginalEvent), row.money(Money::StartBalance),
                       row.money(Money::FinalBalance)))
            return false;
        const auto start = row.money(Money::AccountStartBalance);
        const auto final = row.money(Money::AccountFinalBalance);
        if (!start && !final)
            continue;
        // Money drawn from a debt is checked against that debt's own chain, under the account text
        // as its name.
        QHash<QString, Decimal> &table = row.flag(Flag::PaidFromDebt) ? debts : accounts;
        if (!carriesOn(table, row.text(Text::Account), start, final))
            return false;
    }
    return true;
}
