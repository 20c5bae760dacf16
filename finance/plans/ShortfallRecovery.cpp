/*
 * Turns a failed run into changed payment amounts for its re-run. Overpayments are logged as they
 * happen; an out-of-money failure cuts back the newest ones, and an over-limit failure raises the
 * debt's latest payment. Both recoveries store overrides by date and event, answer the date to
 * roll back to and list their changes in m_pending. During the re-run eventOptions hands the
 * stored amounts to the events, and rowLeftUnchanged compares the new rows with the earlier
 * amounts.
 */
#include "finance/plans/ShortfallRecovery.h"

#include "finance/plans/ReportItem.h"

using Money = ReportRow::Money;

void ShortfallRecovery::reset()
{
    *this = ShortfallRecovery();
}

std::optional<Decimal> ShortfallRecovery::overrideFor(const QDate &date, const QString &event) const
{
    const auto day = m_overrides.constFind(date);
    if (day == m_overrides.constEnd())
        return std::nullopt;
    const auto found = day->constFind(event);
    return found == day->constEnd() ? std::nullopt : std::optional<Decimal>(*found);
}

EventOptions ShortfallRecovery::eventOptions(const ReportItem &item, const QDate &date,
                                             const EventOptions &runDefaults) const
{
    EventOptions options = runDefaults;
    // Set ahead of the early return, so the date is filled in even when no recovery has happened
    // yet.
    options.unmappedEventDate = item.nextDate();
    if (m_overrides.isEmpty() && m_minimumOnly.isEmpty())
        return options;
    const QString event = item.eventName();
    const auto overridden = overrideFor(date, event);
    // A forced amount outranks a minimum-only day, which in turn outranks a plain override. A
    // payment cut to 30 therefore pays just its minimum if an older entry's recovery marks that
    // day minimum-only.
    if (overridden && m_forced.value(date).contains(event))
        options.askAmount(*overridden);
    else if (m_minimumOnly.contains(date))
        options.askMinimumOnly();
    else if (overridden)
        options.askAmount(*overridden);
    if (m_cannotBeReduced.value(date).contains(event))
        options.cannotBeReduced = true;
    return options;
}

// Appending keeps an account's newest entry last as long as rows are logged in date order;
// recoverFromOutOfMoney takes entries from that end.
void ShortfallRecovery::logOverpayment(ReportItem *item, const ReportRow &row)
{
    m_log[item->accountName()].append({item, item->eventName(), row.moneyOrZero(Money::Overpayment),
                                       row.moneyOrZero(Money::DebtPayment), row.moneyOrZero(Money::Amount),
                                       row.date});
}

void ShortfallRecovery::setOverride(const QDate &date, const QString &event, const Decimal &amount,
                                    const Decimal &previous)
{
    m_overrides[date].insert(event, amount);
    m_pending.append({event, date, previous});
}

std::optional<QDate> ShortfallRecovery::recoverFromOutOfMoney(const QList<ReportItem *> &items,
                                                              const Decimal &shortfall,
                                                              const QDate &failureDate)
{
    if (items.isEmpty())
        return std::nullopt;
    const QString account = items.front()->accountName();
    Decimal needed = shortfall;
    // Starts at 1 because the failing item comes first and the shortfall already stands for it.
    for (qsizetype i = 1; i < items.size(); ++i) {
        const ReportItem *item = items.at(i);
        if (!item->isActive() || item->accountName() != account)
            continue;
        if (item->kind() == ReportItem::Kind::Income)
            break;
        needed += item->obligation();
    }
    QList<LogEntry> &log = m_log[account];
    if (log.isEmpty())
        return std::nullopt;

    m_pending.clear();
    QDate rollbackDate;
    bool done = false;
    // With 150 needed, a newest entry of 90 that holds 60 overpaid becomes 30 and leaves 90 to
    // find; an older one of 260 that holds 200 overpaid becomes 170 and ends the loop. If the log
    // runs out first, the oldest entry's date is still returned.
    while (!done && !log.isEmpty()) {
        const LogEntry entry = log.takeLast();
        // The logged amount carries the payment's fees, so cutting it keeps them paid.
        if (entry.overpayment >= needed) {
            setOverride(entry.date, entry.event, entry.amount - needed, entry.amount);
            done = true;
        } else {
            setOverride(entry.date, entry.event, entry.amount - entry.overpayment, entry.amount);
            needed -= entry.overpayment;
        }
        // Both ends are left out: an entry on the 3rd and a failure on the 7th mark the 4th to the
        // 6th, so the freed money is not overpaid again in between.
        for (QDate day = entry.date.addDays(1); day < failureDate; day = day.addDays(1))
            m_minimumOnly.insert(day);
        rollbackDate = entry.date;
    }
    return rollbackDate;
}

std::optional<QDate> ShortfallRecovery::recoverFromOverLimit(const ReportRows &rows, const QString &debtName,
                                                             const Decimal &overcharge)
{
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        const ReportRow &row = rows.at(i);
        if (row.text(ReportRow::Text::OriginalEvent) != debtName)
            continue;
        const QDate date = row.date;
        m_pending.clear();
        const Decimal amount = row.moneyOrZero(Money::Amount);
        setOverride(date, debtName, amount + overcharge, amount);
        // Forcing keeps the raised amount in effect even on a minimum-only day.
        m_forced[date].insert(debtName);
        m_cannotBeReduced[date].insert(debtName);
        return date;
    }
    return std::nullopt;
}

void ShortfallRecovery::dropLogEntriesFrom(const QDate &date)
{
    for (QList<LogEntry> &entries : m_log)
        entries.removeIf([&date](const LogEntry &entry) { return entry.date >= date; });
}

bool ShortfallRecovery::rowLeftUnchanged(const ReportRow &row)
{
    if (m_pending.isEmpty())
        return false;
    const QString &event = row.text(ReportRow::Text::OriginalEvent);
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        const Override &pending = m_pending.at(i);
        if (pending.date != row.date || pending.event != event)
            continue;
        const bool unchanged = row.moneyOrZero(Money::Amount) == pending.previousAmount;
        // A match is used up whether or not the amount changed, so each pending override is
        // compared with one row only.
        m_pending.removeAt(i);
        return unchanged;
    }
    return false;
}
