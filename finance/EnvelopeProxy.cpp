/*
 * Passes an outline row's questions and edits on to the envelope behind it, or to that envelope's
 * payment source for the reconciliation date. The envelope is looked up anew on each call and may
 * be null, in which case getters give an empty or false answer and setters do nothing.
 */
#include "finance/EnvelopeProxy.h"

#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedPaymentSourceObject.h"
#include "finance/ManagedTransactionObject.h"

ManagedEnvelopeObject *EnvelopeProxy::envelope() const
{
    // The cast is unchecked, so the proxied object has to be an envelope or null.
    return static_cast<ManagedEnvelopeObject *>(proxiedObject());
}

ManagedPaymentSourceObject *EnvelopeProxy::paymentSource() const
{
    return envelope() ? envelope()->paymentSource() : nullptr;
}

bool EnvelopeProxy::canRemove() const
{
    return envelope() && envelope()->canRemove();
}

bool EnvelopeProxy::canAdd() const
{
    // An archived payment source blocks adding even where the envelope itself would allow it; an
    // envelope without a source is not held back by this.
    const ManagedPaymentSourceObject *source = paymentSource();
    return envelope() && envelope()->canAdd() && !(source && source->isArchivedObject());
}

bool EnvelopeProxy::canHaveTransactions() const
{
    return envelope() && envelope()->canHaveTransactions();
}

bool EnvelopeProxy::canSetMaximum() const
{
    return envelope() && envelope()->canSetMaximum();
}

bool EnvelopeProxy::canSetBalance() const
{
    return envelope() && envelope()->canSetBalance();
}

QString EnvelopeProxy::combinedName() const
{
    return envelope() ? envelope()->combinedName() : QString();
}

std::optional<Decimal> EnvelopeProxy::maximum() const
{
    return envelope() ? envelope()->maximum() : std::nullopt;
}

void EnvelopeProxy::setMaximum(const std::optional<Decimal> &maximum)
{
    if (envelope())
        envelope()->setMaximum(maximum);
}

QDate EnvelopeProxy::reconciliationDate() const
{
    // The date belongs to the payment source, so setting it through one row shows in the rows of
    // all envelopes sharing that source.
    const ManagedPaymentSourceObject *source = paymentSource();
    return source ? source->reconciliationDate() : QDate();
}

void EnvelopeProxy::setReconciliationDate(const QDate &date)
{
    if (ManagedPaymentSourceObject *source = paymentSource())
        source->setReconciliationDate(date);
}

std::optional<int> EnvelopeProxy::capType() const
{
    // The check also covers a null envelope, which makes the call below valid.
    if (!canSetMaximum())
        return std::nullopt;
    return envelope()->capType();
}

void EnvelopeProxy::setCapType(int capType)
{
    if (canSetMaximum())
        envelope()->setCapType(capType);
}

QList<ManagedTransactionObject *> EnvelopeProxy::associatedTransactions() const
{
    return envelope() ? envelope()->associatedTransactions() : QList<ManagedTransactionObject *>();
}

void EnvelopeProxy::addAssociatedTransactionsObject(ManagedTransactionObject *transaction)
{
    if (envelope())
        envelope()->addTransactionsObject(transaction);
}

void EnvelopeProxy::removeAssociatedTransactionsObject(ManagedTransactionObject *transaction)
{
    ManagedEnvelopeObject *own = envelope();
    if (!own || !transaction)
        return;
    // The envelope can be at either end of the transaction, and each end has its own relationship
    // to take it out of. If it is at both, only the source side is removed; if at neither, nothing
    // happens.
    if (transaction->envelope() == own)
        own->removeTransactionsObject(transaction);
    else if (transaction->destinationEnvelope() == own)
        own->removeRecipientTransactionsObject(transaction);
}

void EnvelopeProxy::cleanupProxiedObject()
{
    if (envelope())
        envelope()->cleanupBeforeDelete();
}
