/*
 * Turns planned transactions into current ones in two steps and can replay the result for undo and
 * redo. The constructor gathers the transactions, dryRun tests them in ledger order against the
 * envelopes' funds without changing anything, and apply carries out the change using the
 * corrections dryRun found. apply does not look at the dry run's verdict, so the caller must check
 * it first and pass the result for the same selection. The record apply returns is all that replay
 * needs. Both suspend balance recalculation on the affected envelopes while they work.
 */
#include "panes/ledger/PlannedTransactionApply.h"

#include "finance/LedgerOrder.h"
#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedTransactionObject.h"
#include "platform/CurrencyFormatter.h"

#include <QSet>

namespace {
using Types = TransactionTypes;
}

PlannedTransactionApply::PlannedTransactionApply(const QList<ManagedTransactionObject *> &selected)
{
    // The set keeps a transaction from being added twice, as happens when it is selected and also
    // related to another selected one. Null and deleted entries are dropped.
    QSet<ManagedTransactionObject *> seen;
    const auto add = [&](ManagedTransactionObject *transaction) {
        if (transaction && !transaction->isDeleted() && !seen.contains(transaction)) {
            seen.insert(transaction);
            m_transactions.append(transaction);
        }
    };
    for (ManagedTransactionObject *transaction : selected) {
        add(transaction);
        // Just planned transactions bring in their related ones, and this goes one level deep: the
        // relations of a related transaction are not followed.
        if (transaction && transaction->future())
            for (ManagedTransactionObject *related : transaction->relatedTransactions())
                add(related);
    }
    LedgerOrder::sort(m_transactions);
}

// Collects both sides of each transaction once, in order of first appearance; a missing side is
// skipped.
QList<ManagedEnvelopeObject *> PlannedTransactionApply::envelopes() const
{
    QList<ManagedEnvelopeObject *> touched;
    for (ManagedTransactionObject *transaction : m_transactions)
        for (ManagedEnvelopeObject *side : {transaction->envelope(), transaction->destinationEnvelope()})
            if (side && !touched.contains(side))
                touched.append(side);
    return touched;
}

PlannedTransactionApply::DryRun PlannedTransactionApply::dryRun(const QDate &today) const
{
    DryRun result;
    // Net change per envelope from the transactions already passed. Each check adds it to the new
    // change, so two transfers that fit singly but not together are noticed.
    QHash<ManagedEnvelopeObject *, Decimal> running;
    for (ManagedTransactionObject *transaction : m_transactions) {
        if (!transaction->future())
            continue;
        ManagedEnvelopeObject *source = transaction->envelope();
        ManagedEnvelopeObject *destination = transaction->destinationEnvelope();
        const TransactionType type = transaction->type();
        // Each side gets its own direction from the one transaction type, so the same amount can
        // be added on one side and subtracted on the other.
        const Types::Direction sourceDirection = Types::directionOfType(Types::sourceTypeForType(type));
        const Types::Direction destinationDirection =
            Types::directionOfType(Types::destinationTypeForType(type));
        Decimal amount = transaction->amount();
        Error error;
        bool applicable = true;
        if (destination) {
            const Decimal change = Types::directedAmount(amount, destinationDirection);
            std::optional<Decimal> room;
            if (!destination->canDeltaFunds(running.value(destination) + change, &error, &room)) {
                if (room) {
                    // The room is what the budget takes in all; earlier transfers took their part.
                    Decimal reduced = *room - running.value(destination);
                    if (reduced.isNegative())
                        reduced = Decimal();
                    const CurrencyFormatter &money = CurrencyFormatter::shared();
                    const QString line =
                        OverfundedMemo.arg(destination->name(), money.format(amount), money.format(reduced));
                    // The correction line goes below an existing memo, which is kept.
                    const QString memo = transaction->memo();
                    result.corrections.insert(
                        transaction, {reduced, memo.isEmpty() ? line : memo + QLatin1Char('\n') + line});
                    amount = reduced;
                } else {
                    // A refusal without a room offers nothing to reduce to, so the transaction
                    // cannot be applied.
                    applicable = false;
                }
            }
        }
        // The source is checked after the destination because the amount may have just been
        // reduced, and only the reduced sum leaves it.
        if (source) {
            const Decimal change = Types::directedAmount(amount, sourceDirection);
            std::optional<Decimal> ignored;
            // The call stands before the && so that the source is asked even if the destination
            // has already refused; applicable still stays false in that case.
            applicable =
                source->canDeltaFunds(running.value(source) + change, &error, &ignored) && applicable;
        }
        if (!applicable) {
            // The first failure ends the run: later transactions are not checked, and the
            // corrections found so far stay in the result.
            result.applicable = false;
            result.error = error;
            return result;
        }
        if (source)
            running[source] += Types::directedAmount(amount, sourceDirection);
        if (destination)
            running[destination] += Types::directedAmount(amount, destinationDirection);
        if (transaction->date() > today)
            result.someAfterToday = true;
    }
    return result;
}

PlannedApplyRecord PlannedTransactionApply::apply(const DryRun &checked, bool mapToToday,
                                                  const QDate &today) const
{
    // The list is taken once, so that the envelopes suspended here are the same ones resumed at
    // the end.
    const QList<ManagedEnvelopeObject *> touched = envelopes();
    suspendRecalculation(touched);
    PlannedApplyRecord record;
    record.mapToToday = mapToToday;
    record.putBack = true;
    for (ManagedTransactionObject *transaction : m_transactions)
        if (const auto found = checked.corrections.constFind(transaction);
            found != checked.corrections.cend()) {
            transaction->setAmount(found->amount);
            transaction->setMemo(found->memo);
        }
    for (ManagedTransactionObject *transaction : m_transactions) {
        if (!transaction->future())
            continue;
        transaction->setFuture(false);
        const QDate unmapped = transaction->date();
        // With today at 10 March, a transaction of 15 March is recorded as 15 and 10 March, while
        // one of 5 March keeps its date and is recorded as 5 March twice.
        if (mapToToday && unmapped > today)
            transaction->setDate(today, false);
        record.transactions.append({transaction, unmapped, transaction->date()});
    }
    resumeRecalculation(touched);
    return record;
}

// Serves both directions: with putBack true the transactions become planned again with their
// earlier dates, and the opposite record makes them current with the mapped dates. Dates are left
// alone if the apply did not map to today.
void PlannedTransactionApply::replay(const PlannedApplyRecord &record)
{
    QList<ManagedEnvelopeObject *> touched;
    for (const PlannedApplyRecord::Entry &entry : record.transactions)
        for (ManagedEnvelopeObject *side : {entry.object->envelope(), entry.object->destinationEnvelope()})
            if (side && !touched.contains(side))
                touched.append(side);
    suspendRecalculation(touched);
    for (const PlannedApplyRecord::Entry &entry : record.transactions) {
        entry.object->setFuture(record.putBack);
        // Moving only this one: a planned transaction's date change would take its related
        // transactions of that day along, which this apply never touched.
        if (record.mapToToday)
            entry.object->setDate(record.putBack ? entry.unmappedDate : entry.mappedDate, false);
    }
    resumeRecalculation(touched);
}

void PlannedTransactionApply::suspendRecalculation(const QList<ManagedEnvelopeObject *> &envelopes)
{
    for (ManagedEnvelopeObject *envelope : envelopes)
        envelope->setCanRecalculateBalance(false);
}

// Recalculation is allowed again before it is requested, and each envelope is recalculated once
// however many of its transactions changed.
void PlannedTransactionApply::resumeRecalculation(const QList<ManagedEnvelopeObject *> &envelopes)
{
    for (ManagedEnvelopeObject *envelope : envelopes) {
        envelope->setCanRecalculateBalance(true);
        envelope->recalculateAuditedBalance();
    }
}
