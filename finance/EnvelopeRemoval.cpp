/*
 * Empties an envelope before its deletion by relinking or deleting its transactions while balance
 * calculation is switched off. The envelopes involved are collected in one list as they are met,
 * and that list drives the final pass that switches calculation back on and recounts each.
 * Outgoing transactions are handled first, then incoming ones.
 */
#include "finance/EnvelopeRemoval.h"

#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedPaymentSourceObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/UndoGroup.h"
#include "platform/store/ObjectContext.h"

bool EnvelopeRemoval::carryTransactionsToPrimary(ManagedEnvelopeObject &envelope)
{
    ManagedPaymentSourceObject *source = envelope.paymentSource();
    ManagedEnvelopeObject *primary = source ? source->primaryEnvelopeReportingDamage() : nullptr;
    ObjectContext *objects = envelope.context();
    UndoGroup group(objects ? objects->undoManager() : nullptr);
    QList<ManagedEnvelopeObject *> touched{&envelope};
    // Without a distinct primary envelope no transaction moves; the envelope is still frozen,
    // released and recounted.
    if (primary && primary != &envelope)
        touched.append(primary);
    const auto freeze = [&touched](ManagedEnvelopeObject *envelope) {
        // Each envelope is listed once, so the closing pass recounts it once however many
        // transactions lead to it.
        if (envelope && !touched.contains(envelope))
            touched.append(envelope);
    };
    for (ManagedEnvelopeObject *envelope : touched)
        envelope->setCanRecalculateBalance(false);
    for (ManagedEnvelopeObject *envelope : touched)
        envelope->registerBalanceRefreshForUndo();
    if (primary && primary != &envelope) {
        for (ManagedObject *object : envelope.transactions()) {
            auto *t = static_cast<ManagedTransactionObject *>(object);
            // Moved to the primary, this transfer would have the same envelope at both ends, so it
            // is deleted instead.
            if (t->destinationEnvelope() == primary) {
                envelope.removeTransactionsObject(t);
                objects->deleteObject(t);
                continue;
            }
            // The counterpart at the other end is frozen too before the link changes, and released
            // with the rest.
            if (ManagedEnvelopeObject *other = t->destinationEnvelope()) {
                freeze(other);
                other->setCanRecalculateBalance(false);
            }
            t->setToOne(t->entity()->relationshipIndex(ManagedTransactionObject::EnvelopeKey), primary);
        }
        for (ManagedObject *object : envelope.recipientTransactions()) {
            auto *t = static_cast<ManagedTransactionObject *>(object);
            // The mirror case: here the primary is the sender, so the transaction is taken out of
            // its list.
            if (t->envelope() == primary) {
                primary->removeTransactionsObject(t);
                objects->deleteObject(t);
                continue;
            }
            if (ManagedEnvelopeObject *other = t->envelope()) {
                freeze(other);
                other->setCanRecalculateBalance(false);
            }
            t->setToOne(t->entity()->relationshipIndex(ManagedTransactionObject::DestinationEnvelopeKey),
                        primary);
        }
    }
    for (ManagedEnvelopeObject *envelope : touched) {
        envelope->setCanRecalculateBalance(true);
        envelope->recalculateAuditedBalance();
        envelope->registerBalanceRefreshForUndo();
    }
    return true;
}
