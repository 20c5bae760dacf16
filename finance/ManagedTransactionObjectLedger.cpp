/*
 * Moves transactions between plan and ledger and maintains what hangs on them: related
 * transactions, splits and line-item records. Applying runs the check, takes over its correction
 * and then clears the future flag, which updates the envelopes' associated transactions and the
 * creator's next date. A date change can spread to transactions of the same creator, day and
 * future flag. Amounts, types and envelopes are changed through the balance-keeping setters, so
 * those edits bring their own inverses and recalculation.
 */
#include "finance/ManagedTransactionObject.h"

#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedSplitRecord.h"
#include "finance/ManagedTransactionLineItemObject.h"
#include "finance/TransactionValues.h"
#include "finance/UndoGroup.h"
#include "foundation/ActionObject.h"
#include "foundation/DataModel.h"
#include "foundation/DocumentServices.h"
#include "platform/CorvalenException.h"
#include "platform/Exception.h"
#include "platform/store/ObjectContext.h"

namespace {

using TV = TransactionValues;

} // namespace

// ---- applying ----

void ManagedTransactionObject::setFuture(bool newFuture)
{
    const bool previous = future();
    if (context())
        context()->processPendingChanges();
    UndoGroup group(undoManager());
    if (newFuture != previous) {
        setBool(FutureKey, newFuture);
        // Both sides are handled alike; a one-sided transaction simply has a null destination to
        // skip.
        for (ManagedEnvelopeObject *side : {envelope(), destinationEnvelope()}) {
            if (!side)
                continue;
            if (newFuture)
                side->removeFromAssociatedTransactions(this);
            else
                side->addToAssociatedTransactions(this);
        }
        if (ActionObject *maker = creator()) {
            // The event date wins over the date, so a transaction entered late does not distort
            // the schedule. With an event date of 1 March and a date of 3 March, applying advances
            // the creator past 1 March, and taking it back makes 1 March its next date again.
            const QDate occurrence = eventDate().isValid() ? eventDate() : date();
            if (newFuture)
                maker->setNextDate(occurrence);
            else
                maker->advancePastDate(occurrence);
        }
        setNewlyApplied(!newFuture);
        reapply();
    }
    registerInverse([this, previous] { setFuture(previous); });
}

bool ManagedTransactionObject::applyToLedger(Error *error)
{
    // A refusal returns before anything is changed.
    const QVariantMap check = canApplyTransactionWithError(error);
    if (!check.value(ReturnCodeKey).toBool())
        return false;
    // The correction comes before setFuture, so that the envelopes receive the corrected amount.
    // With 100 planned and a correction of 80, the amount becomes 80 and the check's memo replaces
    // the current one, and only then is the transaction applied.
    if (check.contains(CorrectionKey)) {
        setAmount(check.value(CorrectionKey).value<Decimal>());
        setMemo(check.value(CheckMemoKey).toString());
    }
    setFuture(false);
    return true;
}

void ManagedTransactionObject::setDate(const QDate &newDate)
{
    if (newDate != date())
        setDate(newDate, future());
}

void ManagedTransactionObject::setDate(const QDate &newDate, bool changeRelatedTransactions)
{
    if (newDate == date())
        return;
    if (context())
        context()->processPendingChanges();
    UndoGroup group(undoManager());
    const QDate previous = date();
    // Stored before the related transactions are visited, which is what ends the recursion: each
    // of them may search for its own relatives, but one already moved returns at the equality
    // test. Of three planned transactions moved from the 5th to the 7th, the third may be reached
    // through the second and is then passed over by the first.
    ManagedCorvalenObject::setDate(DateKey, newDate);
    if (changeRelatedTransactions && previous.isValid()) {
        for (ManagedTransactionObject *related : relatedTransactionsOnDate(previous))
            related->setDate(newDate);
    }
    if (loaded()) {
        if (DocumentServices *doc = document())
            doc->setChartsMayNeedRefresh(true);
    }
}

QList<ManagedTransactionObject *> ManagedTransactionObject::relatedTransactions() const
{
    return relatedTransactionsOnDate(date());
}

// Takes the day as an argument because setDate searches for the old day after its own date has
// changed. Matches share the creator and the future flag; without a context or creator there are
// none.
QList<ManagedTransactionObject *> ManagedTransactionObject::relatedTransactionsOnDate(const QDate &day) const
{
    ObjectContext *objects = context();
    if (!objects)
        return {};
    ObjectContext::Locker locker(*objects);
    ActionObject *maker = creator();
    if (!maker)
        return {};
    QList<ManagedTransactionObject *> result;
    try {
        const FetchRequest request = objects->fetchRequestFromTemplate(
            DataModel::RelatedTransactionsTemplate, {{QStringLiteral("DATE"), day},
                                                     {QStringLiteral("CREATOR"), TV::objectValue(maker)},
                                                     {QStringLiteral("FUTURE"), future()}});
        for (ManagedObject *found : objects->executeFetchRequest(request)) {
            auto *other = dynamic_cast<ManagedTransactionObject *>(found);
            if (other && other != this)
                result.append(other);
        }
    } catch (const Exception &) {
        // A failed fetch counts as no related transactions, so a date change then moves this one
        // alone.
        return {};
    }
    return result;
}

// Needs no fetch, but relies on equal dates standing side by side. For days 4, 5, 5, 5, 6 with
// this transaction in the middle, the walk collects one neighbour on each side and stops at 4 and
// 6. Creator and future flag are compared afterwards, so a non-matching entry of the same day does
// not end the walk.
QList<ManagedTransactionObject *>
ManagedTransactionObject::relatedTransactionsInArray(const QList<ManagedTransactionObject *> &list) const
{
    const qsizetype position = list.indexOf(const_cast<ManagedTransactionObject *>(this));
    if (position < 0 || !creator())
        return {};
    QList<ManagedTransactionObject *> collected;
    for (qsizetype i = position - 1; i >= 0 && list.at(i)->date() == date(); --i)
        collected.append(list.at(i));
    for (qsizetype i = position + 1; i < list.size() && list.at(i)->date() == date(); ++i)
        collected.append(list.at(i));
    QList<ManagedTransactionObject *> result;
    for (ManagedTransactionObject *other : collected) {
        if (other->creator() == creator() && other->future() == future())
            result.append(other);
    }
    return result;
}

void ManagedTransactionObject::simplifyTransactionFor(ManagedEnvelopeObject *side)
{
    if (!targettedEvent())
        return;
    ManagedEnvelopeObject *source = envelope();
    ManagedEnvelopeObject *destination = destinationEnvelope();
    // An envelope on neither side throws before any value is touched.
    if (!side || (side != destination && side != source))
        throw CorvalenException(QStringLiteral("Cannot simplify transaction for unknown envelope"));
    // Read now, as is the text of the memo line, because the setters below change the type and the
    // envelopes both depend on.
    const bool transfer = transferEvent();
    QString line;
    if (side == destination) {
        line = QStringLiteral("Originally a %1 from %2")
                   .arg(typeName(), source ? source->combinedName() : QString());
        setDestinationEnvelope(nullptr);
        // The kept side was the receiver, so the new type must be incoming: a transfer of 40 from
        // A to B becomes a deposit of 40 in B. The envelope is moved last, when the type already
        // fits the receiving side.
        setType(transfer ? TransactionType::Deposit : TransactionType::CashbackBonus);
        setEnvelope(side);
    } else {
        line = QStringLiteral("Originally a %1 to %2")
                   .arg(typeName(), destination ? destination->combinedName() : QString());
        setDestinationEnvelope(nullptr);
        // The source keeps its envelope and only needs an outgoing type, chosen by the kind of
        // account.
        setType(side->ofBankAccount() ? TransactionType::Withdrawal : TransactionType::Charge);
    }
    addMemo(line);
}

void ManagedTransactionObject::addMemo(const QString &line)
{
    const QString current = memo();
    setMemo(current.isEmpty() ? line : current + QLatin1Char('\n') + line);
}

// Without an envelope there are no neighbours to count among, and the order is 0.
int ManagedTransactionObject::suggestOrder() const
{
    const ManagedEnvelopeObject *owner = envelope();
    return owner ? nextOrderAmong(owner->transactions()) : 0;
}

// The first balance is announced even when it is zero, because an unset balance differs from zero.
void ManagedTransactionObject::setBalance(const Decimal &newBalance)
{
    if (m_balance && *m_balance == newBalance)
        return;
    willChangeValueForKey(QStringLiteral("balance"));
    m_balance = newBalance;
    didChangeValueForKey(QStringLiteral("balance"));
}

// ---- splits and line-item records ----

void ManagedTransactionObject::learnFromChildren()
{
    const QList<ManagedSplitRecord *> parts = splits();
    if (parts.isEmpty())
        return;
    Decimal total;
    for (const ManagedSplitRecord *part : parts)
        total = total + part->amount();
    setValue(QVariant::fromValue(total), AmountKey);
}

void ManagedTransactionObject::addSplitsObject(ManagedSplitRecord *split)
{
    if (!split)
        return;
    UndoGroup group(undoManager());
    addObjectToMany(relationshipIndex(SplitsKey), split);
    registerInverse([this, split] { removeSplitsObject(split); });
}

void ManagedTransactionObject::removeSplitsObject(ManagedSplitRecord *split)
{
    if (!split)
        return;
    UndoGroup group(undoManager());
    removeObjectFromMany(relationshipIndex(SplitsKey), split);
    learnFromChildren();
    registerInverse([this, split] { addSplitsObject(split); });
}

void ManagedTransactionObject::addTransactionLineItemsObject(ManagedTransactionLineItemObject *record)
{
    if (!record)
        return;
    UndoGroup group(undoManager());
    addObjectToMany(relationshipIndex(TransactionLineItemsKey), record);
    if (ManagedEnvelopeObject *reached = record->destinationEnvelope())
        reached->addToAssociatedTransactions(this);
    registerInverse([this, record] { removeTransactionLineItemsObject(record); });
}

void ManagedTransactionObject::removeTransactionLineItemsObject(ManagedTransactionLineItemObject *record)
{
    if (!record)
        return;
    if (context())
        context()->processPendingChanges();
    UndoGroup group(undoManager());
    removeObjectFromMany(relationshipIndex(TransactionLineItemsKey), record);
    ManagedEnvelopeObject *reached = record->destinationEnvelope();
    // An envelope that is also the transaction's own destination keeps it, since the transaction
    // still reaches it without the record.
    if (reached && reached != destinationEnvelope())
        reached->removeFromAssociatedTransactions(this);
    registerInverse([this, record] { addTransactionLineItemsObject(record); });
}

void ManagedTransactionObject::dropAllTransactionLineItems()
{
    // Works on a list taken beforehand, since unlinking records changes the relationship. The
    // envelope reached is read before the record's link to it is cleared.
    const QList<ManagedTransactionLineItemObject *> records = transactionLineItems();
    for (ManagedTransactionLineItemObject *record : records) {
        ManagedEnvelopeObject *reached = record->destinationEnvelope();
        if (reached && reached != destinationEnvelope())
            reached->removeFromAssociatedTransactions(this);
        record->setDestinationEnvelope(nullptr);
        record->setTransaction(nullptr);
        // A record outside a context is only unlinked.
        if (record->context())
            record->context()->deleteObject(record);
    }
}

bool ManagedTransactionObject::shouldDisplayLineItemInfo() const
{
    for (const ManagedTransactionLineItemObject *record : transactionLineItems()) {
        if (selectedObjectsContains(record->destinationEnvelope(), true))
            return true;
    }
    return false;
}

// Gives the first match, not a sum: with records of 10 and 15 that both match the selection, the
// answer is 10. Zero also stands for no match, which shouldDisplayLineItemInfo tells apart.
Decimal ManagedTransactionObject::transactionLineItemAmount() const
{
    for (const ManagedTransactionLineItemObject *record : transactionLineItems()) {
        if (selectedObjectsContains(record->destinationEnvelope(), true))
            return record->amount();
    }
    return Decimal();
}
