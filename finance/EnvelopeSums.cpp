/*
 * Maintains one combined summary per filter and brings it up to date the cheap way when it can.
 * Replay requires the same envelopes in the same order, each with a ledger whose journal continues
 * from where it was last read; otherwise the parts are combined again. Either way the journals are
 * emptied and the reading positions reset.
 */
#include "finance/EnvelopeSums.h"

#include "finance/BalanceCache.h"
#include "finance/EnvelopeLedger.h"
#include "finance/ManagedEnvelopeObject.h"

SharedBalanceSummary EnvelopeSums::sum(const Predicate *filter,
                                       const QList<ManagedEnvelopeObject *> &envelopes,
                                       const QList<SharedBalanceSummary> &parts, const BalanceSummary *cached)
{
    const QString key = BalanceCache::hashKeyForPredicate(filter);
    // A fourth key empties the whole table, the unfiltered sum included.
    if (!m_sums.contains(key) && m_sums.size() >= KeysKept)
        m_sums.clear(); // filters come and go; the unfiltered sum is rebuilt once
    Sum &sum = m_sums[key];
    std::vector<EnvelopeLedger *> ledgers;
    bool replayable = sum.read.size() == size_t(envelopes.size());
    for (qsizetype i = 0; i < envelopes.size(); ++i) {
        EnvelopeLedger *ledger = envelopes[i]->keptLedger(filter);
        ledgers.push_back(ledger);
        // A part that is not the ledger's own current summary came from elsewhere, so the journal
        // cannot account for it.
        if (!ledger || !parts[i] || ledger->balances().current() != parts[i].get())
            replayable = false;
        else if (replayable) {
            const Read &read = sum.read[size_t(i)];
            replayable = read.envelope == envelopes[i] && read.epoch == ledger->balances().epoch() &&
                         read.position <= ledger->balances().journal().size();
        }
    }
    if (replayable) {
        // The cache's hold on this very summary is declared as a known one.
        sum.balances.prepareForChanges(cached == sum.balances.current() ? 1 : 0);
        for (size_t i = 0; i < ledgers.size(); ++i) {
            const std::vector<BalanceLedger::Step> &steps = ledgers[i]->balances().journal();
            for (size_t s = sum.read[i].position; s < steps.size(); ++s)
                sum.balances.replay(steps[s]);
        }
    } else {
        QList<const BalanceSummary *> raw;
        // Counts how many parts have details for a day: two envelopes with entries on the same
        // date give 2.
        QMap<QDate, int> dayCounts;
        for (const SharedBalanceSummary &part : parts) {
            raw.append(part.get());
            if (part)
                for (auto day = part->dateDetails.cbegin(); day != part->dateDetails.cend(); ++day)
                    ++dayCounts[day.key()];
        }
        sum.balances.rebuild(BalanceSummary::combine(raw), std::move(dayCounts));
    }
    // What is read is dropped: this sum is the journals' only reader.
    sum.read.clear();
    for (qsizetype i = 0; i < envelopes.size(); ++i) {
        EnvelopeLedger *ledger = ledgers[size_t(i)];
        if (ledger)
            ledger->balances().clearJournal();
        sum.read.push_back({envelopes[i], ledger ? ledger->balances().epoch() : 0, 0});
    }
    return sum.balances.summary();
}
