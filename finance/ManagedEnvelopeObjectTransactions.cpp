/*
 * Decides which transactions count towards an envelope and keeps its balance in step as they come
 * and go. Transactions are reached through three relationships: the envelope's own, those it
 * receives, and the records of split payments. Each add or remove edits the relationship first,
 * then notifies observers and, outside report contexts, recalculates for a non-zero amount. That
 * order matters because the recount reads the relationships themselves. Both steps run in one undo
 * group with a balance refresh registered on either side.
 */
#include "finance/ManagedEnvelopeObject.h"

#include "finance/EnvelopeRemoval.h"
#include "finance/ManagedPaymentSourceObject.h"
#include "finance/ManagedTransactionLineItemObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/UndoGroup.h"
#include "platform/UndoManager.h"
#include "platform/store/ObjectContext.h"

#include <QSet>

// ---- the transactions that count ----

QList<ManagedTransactionObject *> ManagedEnvelopeObject::associatedTransactions() const
{
    QList<ManagedTransactionObject *> applied;
    for (ManagedObject *object : toMany(relationshipIndex(TransactionsKey))) {
        auto *t = static_cast<ManagedTransactionObject *>(object);
        if (!t->future() && !t->isDeleted())
            applied.append(t);
    }
    for (ManagedObject *object : toMany(relationshipIndex(RecipientTransactionsKey))) {
        auto *t = static_cast<ManagedTransactionObject *>(object);
        // A transfer from this envelope to itself sits in both relationships; the first loop
        // already took it, so it is left out here.
        if (!t->future() && !t->isDeleted() && t->envelope() != this)
            applied.append(t);
    }
    // A split payment reaches the line items it pays only through its records.
    const OrderedObjectSet &records = toMany(relationshipIndex(TransactionLineItemsKey));
    if (records.isEmpty())
        return applied;
    // Needed because several records can belong to one payment: with two records of the same
    // transaction pointing here, the first adds it and the second finds it in the set.
    QSet<ManagedTransactionObject *> seen(applied.cbegin(), applied.cend());
    for (ManagedObject *object : records) {
        auto *record = static_cast<ManagedTransactionLineItemObject *>(object);
        ManagedTransactionObject *t = record->transaction();
        if (t && !t->future() && !t->isDeleted() && !record->isDeleted() && t->envelope() != this &&
            t->destinationEnvelope() != this && !seen.contains(t)) {
            seen.insert(t);
            applied.append(t);
        }
    }
    return applied;
}

// Planned transactions stay in, unlike in associatedTransactions(), which is what the summary with
// the payment plan relies on.
QList<ManagedTransactionObject *> ManagedEnvelopeObject::allAssociatedTransactions() const
{
    QList<ManagedTransactionObject *> all;
    for (ManagedObject *object : toMany(relationshipIndex(TransactionsKey)))
        if (!object->isDeleted())
            all.append(static_cast<ManagedTransactionObject *>(object));
    for (ManagedObject *object : toMany(relationshipIndex(RecipientTransactionsKey))) {
        auto *t = static_cast<ManagedTransactionObject *>(object);
        if (!t->isDeleted() && t->envelope() != this)
            all.append(t);
    }
    return all;
}

void ManagedEnvelopeObject::announceAssociatedTransactions()
{
    updateValueForKey(AssociatedTransactionsKey);
    if (ManagedPaymentSourceObject *source = paymentSource())
        source->updateValueForKey(AssociatedTransactionsKey);
}

void ManagedEnvelopeObject::addToAssociatedTransactions(ManagedTransactionObject *transaction)
{
    // A planned transaction does not count yet, so adding it changes neither the set nor the
    // balance. One with a zero amount is announced but needs no recount.
    if (!transaction || transaction->future())
        return;
    announceAssociatedTransactions();
    if (!inReportMode() && !transaction->amount().isZero())
        recalculateAuditedBalance();
}

void ManagedEnvelopeObject::removeFromAssociatedTransactions(ManagedTransactionObject *transaction)
{
    if (!transaction)
        return;
    announceAssociatedTransactions();
    // Un-applying marks the transaction planned before it leaves, so its amount must still go.
    if (!inReportMode() && !transaction->amount().isZero())
        recalculateAuditedBalance();
}

void ManagedEnvelopeObject::registerBalanceRefreshForUndo()
{
    registerRefreshAction();
}

void ManagedEnvelopeObject::registerRefreshAction()
{
    ObjectContext *objects = context();
    // With no undo manager, or with registration switched off, the change itself cannot be undone
    // through it, so no refresh is needed.
    if (!objects || !objects->undoManager() || !objects->isUndoRegistrationEnabled())
        return;
    objects->undoManager()->registerUndo([this] {
        // Registering again from inside the action puts a matching refresh on the opposite stack,
        // so undo and redo can alternate any number of times.
        registerRefreshAction();
        recalculateAuditedBalance();
    });
}

namespace {
// Brackets one relationship change so that its undo and redo both end with a fresh balance:
// undo runs actions newest first, so a refresh on each side of the change covers both ways.
template <class Change> void withBalanceRefresh(ManagedEnvelopeObject &envelope, Change &&change)
{
    UndoGroup group(envelope.context() ? envelope.context()->undoManager() : nullptr);
    // With refresh A, the change and refresh B registered in that order, undo runs B, the change,
    // then A, so A sees the restored relationship. Redo runs them the other way round and B comes
    // last.
    envelope.registerBalanceRefreshForUndo();
    change();
    envelope.registerBalanceRefreshForUndo();
}
} // namespace

void ManagedEnvelopeObject::addTransactionsObject(ManagedTransactionObject *transaction)
{
    if (!transaction)
        return;
    withBalanceRefresh(*this, [&] {
        addObjectToMany(relationshipIndex(TransactionsKey), transaction);
        addToAssociatedTransactions(transaction);
    });
}

void ManagedEnvelopeObject::removeTransactionsObject(ManagedTransactionObject *transaction)
{
    if (!transaction)
        return;
    withBalanceRefresh(*this, [&] {
        // The transaction must be out of the relationship before the recount, or its amount would
        // still be included.
        removeObjectFromMany(relationshipIndex(TransactionsKey), transaction);
        removeFromAssociatedTransactions(transaction);
    });
}

void ManagedEnvelopeObject::addRecipientTransactionsObject(ManagedTransactionObject *transaction)
{
    if (!transaction)
        return;
    withBalanceRefresh(*this, [&] {
        addObjectToMany(relationshipIndex(RecipientTransactionsKey), transaction);
        addToAssociatedTransactions(transaction);
    });
}

void ManagedEnvelopeObject::removeRecipientTransactionsObject(ManagedTransactionObject *transaction)
{
    if (!transaction)
        return;
    withBalanceRefresh(*this, [&] {
        removeObjectFromMany(relationshipIndex(RecipientTransactionsKey), transaction);
        removeFromAssociatedTransactions(transaction);
    });
}

void ManagedEnvelopeObject::addTransactionLineItemsObject(ManagedObject *item)
{
    if (!item)
        return;
    withBalanceRefresh(*this, [&] {
        addObjectToMany(relationshipIndex(TransactionLineItemsKey), item);
        // A record without a transaction still joins the relationship, but there is nothing to
        // announce or recount.
        if (auto *t = dynamic_cast<ManagedTransactionObject *>(
                item->value(QStringLiteral("transaction")).value<ManagedObject *>()))
            addToAssociatedTransactions(t);
    });
}

void ManagedEnvelopeObject::removeTransactionLineItemsObject(ManagedObject *item)
{
    if (!item)
        return;
    // Pending changes are processed before the undo group is opened, not within it.
    if (context())
        context()->processPendingChanges();
    withBalanceRefresh(*this, [&] {
        removeObjectFromMany(relationshipIndex(TransactionLineItemsKey), item);
        auto *t = dynamic_cast<ManagedTransactionObject *>(
            item->value(QStringLiteral("transaction")).value<ManagedObject *>());
        // If this envelope is also the transaction's destination, the transaction still counts as
        // a received one after its record goes, so the balance stays as it is.
        if (t && t->destinationEnvelope() != this)
            removeFromAssociatedTransactions(t);
    });
}

bool ManagedEnvelopeObject::cleanupBeforeDelete()
{
    return EnvelopeRemoval::carryTransactionsToPrimary(*this);
}
