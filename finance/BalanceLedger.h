#pragma once

#include "finance/BalanceSummary.h"

#include <QDate>
#include <QMap>
#include <cstdint>
#include <memory>
#include <vector>

// A balance summary kept current one counted change at a time. A budget's figures do not depend
// on the order of the changes within a day, so adding or taking away one change touches the
// totals, its day and the running balances of the days after it, never the whole ledger; the
// result is the same, to the cent, as counting every transaction again in ledger order.
//
// Days stay in the day tables while something counts on them: transactions for an envelope,
// envelopes for a payment source (which feeds its ledger from its envelopes' journals).
class BalanceLedger
{
public:
    struct Change
    {
        QDate date;
        Decimal amount;
        bool cleared = false;
    };

    // One step of an envelope's summary, as its payment source replays it.
    struct Step
    {
        Change change;
        int sign = 1;     // +1 the change joined, -1 it left
        int dayCount = 0; // +1 the day appeared in the day tables, -1 it went, 0 neither
    };

    BalanceLedger();

    void add(const Change &change) { apply(change, 1, 1); }
    void remove(const Change &change) { apply(change, -1, -1); }
    // An envelope's step, for a payment source summing its envelopes.
    void replay(const Step &step) { apply(step.change, step.sign, step.dayCount); }

    // Starts again from these changes (any order); cheaper than adding them one by one.
    void rebuild(std::vector<Change> changes);
    // Starts again from a summary made elsewhere, each day counted `dayCounts` times.
    void rebuild(const BalanceSummary &summary, QMap<QDate, int> dayCounts);

    // The summary as it stands. It is shared with the caches: before the next change the ledger
    // copies it when anyone holds it besides itself and `otherHolders` known ones.
    SharedBalanceSummary summary() const { return m_summary; }
    // The same without taking a share of it (a share held while changing would force a copy).
    const BalanceSummary *current() const { return m_summary.get(); }
    void prepareForChanges(long otherHolders);
    const QMap<QDate, int> &dayCounts() const { return m_dayCounts; }

    // The steps taken since the journal was last cleared; a new epoch starts with every rebuild,
    // and when the journal grows past what a reader would replay faster than a rebuild.
    const std::vector<Step> &journal() const { return m_journal; }
    uint64_t epoch() const { return m_epoch; }
    void clearJournal() { m_journal.clear(); }
    void setKeepsJournal(bool keeps) { m_keepsJournal = keeps; }

private:
    void apply(const Change &change, int sign, int dayCount);
    void startEpoch();

    std::shared_ptr<BalanceSummary> m_summary;
    QMap<QDate, int> m_dayCounts;
    std::vector<Step> m_journal;
    uint64_t m_epoch = 0;
    bool m_keepsJournal = false;
};
