#pragma once

#include "finance/BalanceLedger.h"

#include <QHash>
#include <QList>
#include <QString>
#include <vector>

class ManagedEnvelopeObject;
class Predicate;

// A payment source's summaries over its envelopes, one per cache key. When every envelope keeps
// its ledger for the key, the sum replays the steps the envelopes took since it last read them;
// otherwise (a line item, an envelope rebuilt, archived or added) it sums their summaries again.
class EnvelopeSums
{
public:
    // `envelopes` are the envelopes that count, `parts` their summaries for the filter (same
    // order); `cached` is the summary the payment source's cache holds under that key.
    SharedBalanceSummary sum(const Predicate *filter, const QList<ManagedEnvelopeObject *> &envelopes,
                             const QList<SharedBalanceSummary> &parts, const BalanceSummary *cached);

private:
    struct Read
    {
        const ManagedEnvelopeObject *envelope;
        uint64_t epoch;
        size_t position;
    };
    struct Sum
    {
        BalanceLedger balances;
        std::vector<Read> read;
    };
    static constexpr int KeysKept = 3;
    QHash<QString, Sum> m_sums;
};
