/*
 * Decides what a run does when a payment cannot be made. For a lack of money or an exceeded limit
 * it asks the recovery for a date to go back to; given one, it rewinds items, rows and totals to
 * before that date and lets the run continue. Without a date, or when the same shortfall comes
 * straight back, it records an error, appends a closing error row and stops the run. A payment
 * that falls short of the escrow goes directly to the error.
 */
#include "finance/plans/Report.h"

#include "finance/plans/ReportItem.h"
#include "finance/plans/ReportRunState.h"
#include "foundation/DocumentServices.h"
#include "platform/CurrencyFormatter.h"
#include "platform/Exception.h"
#include "platform/MainThread.h"
#include "platform/ShortDateFormatter.h"

#include <QMutexLocker>

using Money = ReportRow::Money;
using Flag = ReportRow::Flag;
using Text = ReportRow::Text;

namespace {

QString money(const Decimal &amount)
{
    return CurrencyFormatter::shared().format(amount);
}

QString day(const QDate &date)
{
    return ShortDateFormatter::shared().format(date);
}

} // namespace

// An absent or unconvertible value reads as zero, so callers cannot tell a missing amount from a
// real zero.
Decimal Report::decimalIn(const QVariantMap &info, const QString &key)
{
    const QVariant value = info.value(key);
    return value.canConvert<Decimal>() ? value.value<Decimal>() : Decimal();
}

Report::Ending Report::recoverFromOutOfMoney(RunState &run, ReportItem *item, const Exception &e)
{
    const Decimal shortfall = decimalIn(e.userInfo(), QStringLiteral("amount"));
    const RunState::ShortfallKey key{e.name(), item, item->eventDate(), shortfall};
    // Kind, item, date and amount all match the last answered shortfall, so the recovery changed
    // nothing, and rewinding again could repeat forever. A shortfall of 50 that returns as 30 is a
    // different key and gets another attempt.
    if (run.lastShortfall == key)
        return outOfMoneyError(run, item, shortfall, &e);
    const auto rollbackDate = run.recovery.recoverFromOutOfMoney(run.items, shortfall, item->eventDate());
    if (!rollbackDate)
        return outOfMoneyError(run, item, shortfall, &e);
    run.lastShortfall = key;
    run.pendingItem = item;
    run.pendingException = e;
    rollbackTo(run, *rollbackDate);
    // Has to follow the rollback, which resets the total debt. If debt is owed again, the payoff
    // has been undone and the winding down no longer applies.
    if (run.totals.currentTotalDebt().isPositive())
        run.windingDown = false;
    return Ending::Continue;
}

Report::Ending Report::recoverFromOverLimit(RunState &run, ReportItem *item, const Exception &e)
{
    const Decimal overcharge = decimalIn(e.userInfo(), QStringLiteral("overcharge"));
    const RunState::ShortfallKey key{e.name(), item, item->eventDate(), overcharge};
    if (run.lastShortfall == key)
        return overLimitError(run, item, e.reason());
    const QString debt = e.userInfo().value(QStringLiteral("account")).toString();
    // The recovery is given the kept rows, so it must run before the rollback removes some of
    // them. Without a debt name there is nothing to ask it about.
    const auto rollbackDate =
        debt.isEmpty() ? std::nullopt : run.recovery.recoverFromOverLimit(run.rows, debt, overcharge);
    if (!rollbackDate)
        return overLimitError(run, item, e.reason());
    run.lastShortfall = key;
    run.pendingItem = item;
    run.pendingException = e;
    rollbackTo(run, *rollbackDate);
    return Ending::Continue;
}

Report::Ending Report::outOfMoneyError(RunState &run, ReportItem *item, const Decimal &shortfall,
                                       const Exception *e)
{
    // The sheet and the stored error share this wording and differ only in the help section they
    // name.
    const auto text = [&](const QString &section) {
        return QStringLiteral(
                   "You ran out of money\n%1 is short by %2 for %3 on %4\n\nCheck the '%5' section in "
                   "the help for tips to help diagnose.")
            .arg(item->accountName(), money(shortfall), item->eventName(), day(item->eventDate()), section);
    };
    fail(run, OutOfMoneyCode, QStringLiteral("Out of money"),
         text(QStringLiteral("Scenario Troubleshooting")), text(QStringLiteral("Report Troubleshooting")));
    appendErrorRow(run, item, money(shortfall), e);
    return Ending::Stop;
}

Report::Ending Report::overLimitError(RunState &run, ReportItem *item, const QString &reason)
{
    const QString text = QStringLiteral("Cannot pay %1\n%2").arg(item->eventName(), reason);
    fail(run, OtherErrorCode, QStringLiteral("Over the limit"), text, text);
    // The gap is measured against the credit left: a payment of 300 with 250 available is short by
    // 50.
    appendErrorRow(run, item, money(item->amount() - item->paymentSourceAvailableCredit()), nullptr);
    return Ending::Stop;
}

Report::Ending Report::escrowError(RunState &run, ReportItem *item, const Exception &e)
{
    // The payment the debt tried to make, not its minimum, is what fell short of the escrow.
    const QVariant attempted = e.userInfo().value(QStringLiteral("payment"));
    const Decimal payment = attempted.canConvert<Decimal>() ? attempted.value<Decimal>() : item->minimumFee();
    const QString text =
        QStringLiteral("%1's payment of %2 will not cover the escrow amount (%3) on %4")
            .arg(item->eventName(), money(payment), money(item->escrowAmount()), day(item->eventDate()));
    fail(run, OtherErrorCode, QStringLiteral("Out of money"), text, text);
    appendErrorRow(run, item, money(item->escrowAmount() - payment), nullptr);
    return Ending::Stop;
}

// The exception may be null; the row then carries no amount or account balance. The row is
// appended without passing through the running totals, so a later reader must not expect to-date
// sums on it.
void Report::appendErrorRow(RunState &run, ReportItem *item, const QString &shortBy, const Exception *e)
{
    ReportRow row;
    row.date = item->eventDate();
    row.setText(Text::Event, QStringLiteral("%1 - short by %2").arg(item->eventName(), shortBy));
    row.setText(Text::Account, item->accountName());
    row.setText(Text::OriginalEvent, item->eventName());
    row.setFlag(Flag::OutOfMoney, true);
    row.setOrder(run.visibleRows);
    if (e) {
        row.setMoney(Money::Amount, decimalIn(e->userInfo(), QStringLiteral("withdrawal")));
        row.setColor(ReportRow::ColorKey::Amount, ReportRow::RowColor::DarkGrey);
        row.setMoney(Money::AccountStartBalance, decimalIn(e->userInfo(), QStringLiteral("accountBalance")));
    }
    run.rows.append(std::move(row));
}

void Report::fail(RunState &run, int code, const QString &title, const QString &sheetText,
                  const QString &errorText)
{
    {
        // The lock covers just the stored error and is released before the sheet is handed to the
        // main thread.
        QMutexLocker lock(&m_resultsLock);
        m_reportError = Error(Error::CocoaDomain, code, {{Error::LocalizedDescriptionKey, errorText}});
    }
    run.errorSet = true;
    if (run.alerts && m_document) {
        DocumentServices *document = m_document;
        // The closure holds its own copies of the texts, so it does not depend on this call's
        // arguments.
        MainThread::perform([document, title, sheetText] { document->displaySheetWith(title, sheetText); },
                            false);
    }
}

// Rows dated on the given day go too, matching items that return to before it. Item dates and debt
// balances may have moved, hence the full sort, the stale debt order and the cleared day.
void Report::rollbackTo(RunState &run, const QDate &date)
{
    run.fullSortNeeded = true;
    run.debtOrderStale = true;
    run.day = QDate();
    for (ReportItem *item : run.items)
        item->rollbackToBeforeDate(date);
    ReportRows kept;
    kept.reserve(run.rows.size());
    for (ReportRow &row : run.rows) {
        if (row.date >= date) {
            // Each pop drops one level from the stacks whatever the row's amounts, so taking the
            // removed rows oldest first still leaves the right sums.
            run.totals.pop(row);
            continue;
        }
        kept.append(std::move(row));
    }
    run.rows = std::move(kept);
    run.recovery.dropLogEntriesFrom(date);
    // Must come after the rows are replaced, since the last survivor holds the total debt as it
    // stood then.
    run.totals.setCurrentTotalDebt(run.rows.isEmpty()
                                       ? run.totals.startingDebt()
                                       : run.rows.last().moneyOrZero(Money::TotalDebtsCalculator));
}
