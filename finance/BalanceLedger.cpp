/*
 * Keeps the totals, the day-end balances and the per-day counts in step as changes join or leave.
 * The rebuilds replace everything and start a new epoch, while apply() edits the current summary
 * in place and expects the day tables and m_dayCounts to hold the same days. Because of that
 * editing, prepareForChanges() must run first when a summary has been handed out.
 */
#include "finance/BalanceLedger.h"

#include <algorithm>

namespace {
// Past this many steps a reader rebuilds faster than it replays.
constexpr size_t JournalLimit = 20000;
} // namespace

BalanceLedger::BalanceLedger() : m_summary(std::make_shared<BalanceSummary>()) {}

void BalanceLedger::prepareForChanges(long otherHolders)
{
    // One share is the ledger's own. With otherHolders at 1, a use count of 2 is edited in place,
    // while 3 makes a copy first, so the extra holder keeps the old figures.
    if (m_summary.use_count() > 1 + otherHolders)
        m_summary = std::make_shared<BalanceSummary>(*m_summary);
}

void BalanceLedger::startEpoch()
{
    m_journal.clear();
    ++m_epoch;
}

void BalanceLedger::rebuild(std::vector<Change> changes)
{
    // addChange() records the running balance as the day's closing one, so the dates must ascend.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change &a, const Change &b) { return a.date < b.date; });
    auto summary = std::make_shared<BalanceSummary>();
    QMap<QDate, int> counts;
    for (const Change &change : changes) {
        summary->addChange(change.amount, change.date, change.cleared);
        ++counts[change.date];
    }
    m_summary = std::move(summary);
    m_dayCounts = std::move(counts);
    startEpoch();
}

void BalanceLedger::rebuild(const BalanceSummary &summary, QMap<QDate, int> dayCounts)
{
    m_summary = std::make_shared<BalanceSummary>(summary);
    m_dayCounts = std::move(dayCounts);
    startEpoch();
}

void BalanceLedger::apply(const Change &change, int sign, int dayCount)
{
    BalanceSummary &s = *m_summary;
    // Taking away a change of -30 moves the figures by +30 but still lands in debits, which go
    // from -30 back to 0 and leave credits untouched.
    const Decimal moved = sign > 0 ? change.amount : -change.amount;
    // The totals file the change by its own sign, whichever way it goes.
    const bool credit = !change.amount.isNegative();
    s.balance += moved;
    (credit ? s.credits : s.debits) += moved;
    if (change.cleared) {
        s.clearedBalance += moved;
        (credit ? s.clearedCredits : s.clearedDebits) += moved;
    } else {
        s.unclearedBalance += moved;
        (credit ? s.unclearedCredits : s.unclearedDebits) += moved;
    }

    const QDate &day = change.date;
    auto count = m_dayCounts.find(day);
    const bool present = count != m_dayCounts.end();
    const int now = (present ? count.value() : 0) + dayCount;
    // The first day at or after this one: the day itself when present, otherwise the place to
    // insert it, with the previous day just before.
    auto running = s.dateDetails.lowerBound(day);
    if (!present) {
        // A new day starts from the running balance of the day before it.
        const Decimal before = running == s.dateDetails.begin() ? Decimal() : std::prev(running).value();
        running = s.dateDetails.insert(running, day, before + moved);
        s.dateDeltaDetails.insert(day, moved);
        m_dayCounts.insert(day, now);
        ++running;
    } else if (now <= 0) {
        // The last thing counted on this day has gone, so its rows go too, but later days must
        // still move. With closing balances of 100, 70 and 80, removing the middle day's -30
        // leaves 100 and 110.
        running = s.dateDetails.erase(running);
        s.dateDeltaDetails.remove(day);
        m_dayCounts.erase(count);
    } else {
        running.value() += moved;
        s.dateDeltaDetails[day] += moved;
        count.value() = now;
        ++running;
    }
    // Every later day-end balance moves by the same amount.
    for (; running != s.dateDetails.end(); ++running)
        running.value() += moved;

    if (m_keepsJournal) {
        // At the limit the old steps are dropped under a new epoch, and the current step becomes
        // the first one in it.
        if (m_journal.size() >= JournalLimit)
            startEpoch();
        // The day count tells of the day's presence, not of how many changes it has: a second
        // change on a day records 0, and removing the last one records -1.
        m_journal.push_back({change, sign, !present ? 1 : (now <= 0 ? -1 : 0)});
    }
}
