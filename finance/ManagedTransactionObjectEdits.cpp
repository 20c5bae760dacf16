/*
 * Changes the values of a transaction that envelope balances depend on and records how to take a
 * change back. The setters for amount, type and envelopes share one path: flush the context's
 * pending changes, open an undo group, read the old value, store the new one, have the envelopes
 * apply the transaction and recalculate, then register an inverse holding the old value. Under
 * undo or redo the apply step is skipped and recalculation brings the balances up to date. Values
 * that other keys are derived from are stored through one helper, which notifies observers around
 * the write.
 */
#include "finance/ManagedTransactionObject.h"

#include "finance/ManagedEnvelopeObject.h"
#include "finance/TransactionValues.h"
#include "finance/UndoGroup.h"
#include "foundation/ActionObject.h"
#include "foundation/DocumentServices.h"
#include "platform/CorvalenException.h"
#include "platform/UndoManager.h"
#include "platform/store/ObjectContext.h"

#include <QHash>

namespace {

using TV = TransactionValues;

} // namespace

// ---- setters that keep balances current ----

UndoManager *ManagedTransactionObject::undoManager() const
{
    return context() ? context()->undoManager() : nullptr;
}

bool ManagedTransactionObject::undoingOrRedoing() const
{
    const UndoManager *manager = undoManager();
    return manager && (manager->isUndoing() || manager->isRedoing());
}

// Drops the inverse silently when there is no context, and so no manager, or while registration is
// disabled. It does not drop it during undo, so the setter an inverse calls registers the step
// back again.
void ManagedTransactionObject::registerInverse(std::function<void()> inverse)
{
    if (UndoManager *manager = undoManager(); manager && manager->isUndoRegistrationEnabled())
        manager->registerUndo(std::move(inverse));
}

// Does nothing under undo or redo; setters that also call recalculate still do so then.
void ManagedTransactionObject::reapply()
{
    if (undoingOrRedoing())
        return;
    if (ManagedEnvelopeObject *owner = envelope())
        owner->applyTransaction(this);
    if (ManagedEnvelopeObject *to = destinationEnvelope())
        to->applyTransaction(this);
}

// The comparisons keep an envelope that fills two roles from being recalculated twice.
void ManagedTransactionObject::recalculate(ManagedEnvelopeObject *alsoThis)
{
    ManagedEnvelopeObject *owner = envelope();
    ManagedEnvelopeObject *to = destinationEnvelope();
    if (owner)
        owner->recalculateAuditedBalance();
    if (to && to != owner)
        to->recalculateAuditedBalance();
    // An envelope the transaction just left must drop it from its balance too.
    if (alsoThis && alsoThis != owner && alsoThis != to)
        alsoThis->recalculateAuditedBalance();
}

// Going from 20 to 35 registers an inverse holding 20. Undoing it calls setAmount(20), which
// stores 20, skips reapply, recalculates and registers 35 in turn. An unchanged amount stores
// nothing but still registers an inverse.
void ManagedTransactionObject::setAmount(const Decimal &newAmount)
{
    if (context())
        context()->processPendingChanges();
    UndoGroup group(undoManager());
    const Decimal previous = amount();
    if (newAmount == previous) {
        if (undoingOrRedoing())
            recalculate();
    } else {
        storeAnnouncingDependents(AmountKey, [&] { setDecimal(AmountKey, newAmount); });
        reapply();
        recalculate();
    }
    registerInverse([this, previous] { setAmount(previous); });
}

void ManagedTransactionObject::setType(TransactionType newType)
{
    if (context())
        context()->processPendingChanges();
    UndoGroup group(undoManager());
    const TransactionType previous = type();
    ManagedEnvelopeObject *previousDestination = destinationEnvelope();
    // The destination is saved with the type because a change of type can drop it. A transfer to B
    // turned into a withdrawal saves the transfer type and B; without a destination the list holds
    // the type alone.
    QVariantList inverse{TransactionTypes::stored(previous)};
    if (previousDestination)
        inverse.append(TV::objectValue(previousDestination));
    if (newType == previous) {
        // A missing type reads as 0 (a deposit); store it, so fetches on the stored type find it.
        if (isMissing(TypeKey))
            storeType(newType);
        // A zero amount adds nothing to a balance whatever its direction, so there is nothing to
        // recalculate.
        if (undoingOrRedoing() && amount() != Decimal())
            recalculate();
    } else {
        ManagedEnvelopeObject *dropped = nullptr;
        // The old destination loses the transaction even when the new type could have one too, as
        // from transfer to payment; the caller then sets a destination anew.
        if (previous != TransactionType::Invalid && previousDestination) {
            previousDestination->removeRecipientTransactionsObject(this);
            dropped = previousDestination;
        }
        storeType(newType);
        // Has to follow storeType, because the list of possible creators depends on the type. The
        // nested setCreator registers its own inverse inside this group.
        if (ActionObject *maker = creator(); maker && !creators().contains(maker))
            setCreator(nullptr);
        reapply();
        // The dropped envelope is passed along because recalculate otherwise reaches only the
        // envelopes the transaction still has.
        if (amount() != Decimal() || dropped)
            recalculate(dropped);
    }
    registerInverse([this, inverse] { undoSetType(inverse); });
}

// The type goes first: setType removes an existing destination when the type changes, so one
// restored earlier would be lost again.
void ManagedTransactionObject::undoSetType(const QVariantList &previous)
{
    if (!previous.isEmpty())
        setType(TransactionTypes::fromStored(previous.first().toInt()));
    setDestinationEnvelope(previous.size() > 1 ? TV::objectFrom<ManagedEnvelopeObject>(previous.at(1))
                                               : nullptr);
}

void ManagedTransactionObject::setEnvelope(ManagedEnvelopeObject *newEnvelope)
{
    if (context())
        context()->processPendingChanges();
    UndoGroup group(undoManager());
    ManagedEnvelopeObject *previous = envelope();
    QVariantList inverse;
    // Read before storeType below can replace the type, so that the inverse holds the type that
    // belonged to the old envelope.
    if (previous && !isMissing(TypeKey))
        inverse = {TV::objectValue(previous), TransactionTypes::stored(type())};
    if (newEnvelope != previous) {
        // Uses storeType rather than setType, so the replaced type gets no inverse of its own; the
        // pair saved above covers it.
        if (newEnvelope && !newEnvelope->validTransactionType(type()))
            storeType(newEnvelope->defaultTransactionType());
        storeEnvelope(newEnvelope);
        reapply();
        // A planned transaction enters the balances only when it is applied, so moving it needs no
        // recalculation.
        if (!future())
            recalculate(previous);
    }
    registerInverse([this, inverse] { undoSetEnvelope(inverse); });
}

// The envelope goes first, since setEnvelope may switch to that envelope's default type; setType
// then puts the saved type back. A list without both values is ignored.
void ManagedTransactionObject::undoSetEnvelope(const QVariantList &previous)
{
    if (previous.size() != 2)
        return;
    setEnvelope(TV::objectFrom<ManagedEnvelopeObject>(previous.at(0)));
    setType(TransactionTypes::fromStored(previous.at(1).toInt()));
}

void ManagedTransactionObject::storeAnnouncingDependents(const QString &key,
                                                         const std::function<void()> &store)
{
    static const QHash<QString, QStringList> dependents{
        {TypeKey,
         {"withdrawalEvent", "depositEvent", "transferEvent", "chargeEvent", "interestEvent", "paymentEvent",
          "bonusEvent", "targettedEvent", "outgoingEvent", "incomingEvent", "typeName", "transactionTypes",
          "possibleDestinationEnvelopes", "creators", "eventColor", "overpayment"}},
        {EnvelopeKey, {"possibleEnvelopes"}},
        {CreatorKey, {"creators"}},
        {AmountKey, {"overpayment", "overpaymentColor", "eventColor"}},
        {MinimumAmountKey, {"overpayment", "overpaymentColor"}},
        {HasFundsToApplyKey, {"eventColor"}},
    };
    if (!hasObservers()) {
        store();
        return;
    }
    // Keys without an entry give an empty list and are simply stored. For the amount, overpayment,
    // overpaymentColor and eventColor are announced in that order before the write and in reverse
    // after it, so the notifications nest.
    const QStringList keys = dependents.value(key);
    for (const QString &dependent : keys)
        willChangeValueForKey(dependent);
    store();
    for (auto it = keys.crbegin(); it != keys.crend(); ++it)
        didChangeValueForKey(*it);
}

// The bare write, without inverse or recalculation; the setters calling it take care of both.
void ManagedTransactionObject::storeType(TransactionType newType)
{
    storeAnnouncingDependents(TypeKey, [&] { setInt(TypeKey, TransactionTypes::stored(newType)); });
}

void ManagedTransactionObject::storeEnvelope(ManagedEnvelopeObject *newEnvelope)
{
    storeAnnouncingDependents(EnvelopeKey, [&] { setToOneOf(EnvelopeKey, newEnvelope); });
}

void ManagedTransactionObject::setMinimumAmount(const std::optional<Decimal> &minimum)
{
    storeAnnouncingDependents(MinimumAmountKey, [&] { setOptionalDecimal(MinimumAmountKey, minimum); });
}

void ManagedTransactionObject::setHasFundsToApply(int answer)
{
    storeAnnouncingDependents(HasFundsToApplyKey, [&] { setInt(HasFundsToApplyKey, answer); });
}

void ManagedTransactionObject::storeDestination(ManagedEnvelopeObject *newDestination)
{
    setToOneOf(DestinationEnvelopeKey, newDestination);
}

void ManagedTransactionObject::setDestinationEnvelope(ManagedEnvelopeObject *newDestination)
{
    if (context())
        context()->processPendingChanges();
    UndoGroup group(undoManager());
    ManagedEnvelopeObject *previous = destinationEnvelope();
    if (newDestination != previous) {
        // Clearing the destination is allowed for every type. Undo and redo skip the check, so a
        // destination can be put back whatever the type is at that moment.
        if (newDestination && !targettedEvent() && !undoingOrRedoing()) {
            // Ends the undo group before the exception leaves the setter.
            group.close();
            throw CorvalenException(
                QStringLiteral("Non-targetted transactions cannot have destination envelopes"));
        }
        storeDestination(newDestination);
        reapply();
        if (!future())
            recalculate(previous);
    }
    registerInverse([this, previous] { setDestinationEnvelope(previous); });
}

void ManagedTransactionObject::setCreator(ActionObject *newCreator)
{
    if (context())
        context()->processPendingChanges();
    UndoGroup group(undoManager());
    ActionObject *previous = creator();
    if (newCreator != previous) {
        // Only a zero amount is filled in from the creator: with a creator of 25, an amount of 0
        // becomes 25 while 10 stays 10. validateAmount may replace the proposal, and a refused one
        // is dropped without a message.
        if (newCreator && amount() == Decimal()) {
            QVariant proposed = QVariant::fromValue(newCreator->transactionAmount());
            Error ignored;
            if (validateAmount(proposed, &ignored))
                setAmount(proposed.value<Decimal>());
        }
        storeAnnouncingDependents(CreatorKey, [&] { setToOneOf(CreatorKey, newCreator); });
    }
    registerInverse([this, previous] { setCreator(previous); });
}

void ManagedTransactionObject::setName(const QString &newName)
{
    if (newName == name())
        return;
    ManagedCorvalenObject::setName(newName);
    if (loaded()) {
        if (DocumentServices *doc = document())
            doc->setChartsMayNeedRefresh(true);
    }
}

void ManagedTransactionObject::setClearedByInterface(ClearedState newCleared)
{
    UndoGroup group(undoManager());
    setValue(QVariant::fromValue(qint64(newCleared)), ClearedKey);
    if (ManagedEnvelopeObject *owner = envelope())
        owner->updateFilteredReconciliationCache();
    if (ManagedEnvelopeObject *to = destinationEnvelope())
        to->updateFilteredReconciliationCache();
}
