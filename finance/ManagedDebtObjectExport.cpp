/*
 * Turns one debt into text in two forms: a row of table cells and a QIF account record. The
 * table's header and its rows come from separate methods and are matched by position alone. Both
 * forms read the debt's current balance and credit limit.
 */
#include "finance/ManagedDebtObject.h"

#include "finance/ManagedAccountObject.h"
#include "finance/TransactionRecord.h"
#include "foundation/repeat/RepeatTitles.h"
#include "platform/Clock.h"
#include "platform/CurrencyFormatter.h"
#include "platform/PercentFormatter.h"
#include "platform/QifDateFormatter.h"
#include "platform/ShortDateFormatter.h"

namespace {

QString money(const Decimal &amount)
{
    return CurrencyFormatter::shared().format(amount);
}

} // namespace

// ---- export ----

QString ManagedDebtObject::exportSectionHeader() const
{
    return QStringLiteral("Debts");
}

QStringList ManagedDebtObject::exportHeaders() const
{
    return {QStringLiteral("Name"),
            QStringLiteral("Balance"),
            QStringLiteral("Account"),
            QStringLiteral("Next Due Date"),
            QStringLiteral("Repeat Rule"),
            QStringLiteral("Minimum Payment"),
            QStringLiteral("APR"),
            QStringLiteral("Annual Fee"),
            QStringLiteral("Credit Limit (Available Funds)")};
}

// Fills nine cells in the order of exportHeaders; a column added to one list needs its partner at
// the same place in the other.
QStringList ManagedDebtObject::exportColumns() const
{
    const Decimal owed = balance();
    const QStringList titles = RepeatTitles::repeatRules(repeatRuleFields());
    const int rule = repeatRule();
    QString apr;
    // The rate is held in percent points, so 18 reaches the formatter as 0.18. A simple debt
    // without a rate leaves the cell empty.
    if (isComplex())
        apr = QStringLiteral("Depends upon line item");
    else if (const std::optional<Decimal> rate = freeRate())
        apr = PercentFormatter::shared().format(*rate / Decimal(100));
    QString credit = QStringLiteral("N/A");
    if (isRevolving()) {
        // A missing limit counts as zero. With a limit of 5000 and 1200 owed, 3800 is available;
        // with 5600 owed, -600.
        const Decimal limit = creditLimit().value_or(Decimal());
        credit = QStringLiteral("%1 (%2 available)").arg(money(limit), money(limit - owed));
    }
    return {name(),
            money(owed),
            account() ? account()->name() : QString(),
            nextDate().isValid() ? ShortDateFormatter::shared().format(nextDate()) : QString(),
            rule >= 0 && rule < titles.size() ? titles[rule] : QString(),
            money(minimumFee()),
            apr,
            isMissing(AnnualFeeKey) ? QString() : money(annualFee()),
            credit};
}

QString ManagedDebtObject::qifString() const
{
    const QString limit =
        isRevolving() ? QStringLiteral("L%1\n").arg(creditLimit().value_or(Decimal()).toString()) : QString();
    // All four values are filled in one pass, so a name containing %3 is not taken for a
    // placeholder. The limit brings its own line break, so without one the closing caret directly
    // follows the balance line.
    return QStringLiteral("!Account\nTCCard\nN%1\n/%2\n$%3\n%4^\n")
        .arg(TransactionRecord::qifField(name()), QifDateFormatter::format(Clock::today()),
             balance().toString(), limit);
}
