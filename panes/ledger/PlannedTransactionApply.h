#pragma once

#include "panes/ledger/PlannedApplyRecord.h"
#include "platform/Decimal.h"
#include "platform/Error.h"

#include <QHash>
#include <QList>
#include <QString>

class ManagedEnvelopeObject;
class ManagedTransactionObject;

// Applying planned transactions to the ledger. The selection grows to whole groups of related
// transactions, taken in ledger order. The dry run checks each one against its envelopes as the
// transactions before it leave them, keeping a running change per envelope, so two transfers into
// one capped budget see each other; it changes nothing. The real pass then applies them all.
class PlannedTransactionApply
{
public:
    static inline const QString OverfundedMemo =
        QStringLiteral("Budget %1 would be overfunded. Automatically reducing funding of %2 to %3");

    // The reduced amount of a transaction that would overfund its destination, and its memo.
    struct Correction
    {
        Decimal amount;
        QString memo;
    };
    struct DryRun
    {
        bool applicable = true;
        Error error; // why not, when not applicable
        QHash<ManagedTransactionObject *, Correction> corrections;
        bool someAfterToday = false;
    };

    explicit PlannedTransactionApply(const QList<ManagedTransactionObject *> &selected);

    // The selection with every related transaction, each once, in ledger order.
    const QList<ManagedTransactionObject *> &transactions() const { return m_transactions; }
    // Every envelope and destination envelope they touch, each once.
    QList<ManagedEnvelopeObject *> envelopes() const;

    DryRun dryRun(const QDate &today) const;
    // Applies every transaction (with the dry run's corrections), moving those dated after today
    // to today when asked; the envelopes recompute their balances once at the end.
    PlannedApplyRecord apply(const DryRun &checked, bool mapToToday, const QDate &today) const;
    // Puts the record's transactions back into the plan on their own dates, or applies them again
    // on the dates the apply gave them. Only the record's transactions move.
    static void replay(const PlannedApplyRecord &record);

private:
    static void suspendRecalculation(const QList<ManagedEnvelopeObject *> &envelopes);
    static void resumeRecalculation(const QList<ManagedEnvelopeObject *> &envelopes);

    QList<ManagedTransactionObject *> m_transactions;
};
