/*
 * Answers the outline row of a payment source by forwarding to the ManagedPaymentSourceObject
 * behind it. Without a source, queries give empty, false or zero answers and changes do nothing.
 * Its own decisions are which envelopes appear as child rows and which envelope gains or loses a
 * transaction.
 */
#include "finance/PaymentSourceProxy.h"

#include "finance/EnvelopeProxy.h"
#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedPaymentSourceObject.h"
#include "finance/ManagedTransactionObject.h"
#include "foundation/DocumentServices.h"

namespace {
const QString CreditLimitKey = QStringLiteral("creditLimit");
}

// The cast is unchecked, so setProxiedObject must be given a payment source here. A null object
// stays null, which the methods below test for.
ManagedPaymentSourceObject *PaymentSourceProxy::paymentSource() const
{
    return static_cast<ManagedPaymentSourceObject *>(proxiedObject());
}

bool PaymentSourceProxy::canAdd() const
{
    const ManagedPaymentSourceObject *source = paymentSource();
    return source && source->isBankAccount() && !source->isArchivedObject();
}

bool PaymentSourceProxy::canSetMaximum() const
{
    return paymentSource() && paymentSource()->canSetMaximum();
}

bool PaymentSourceProxy::canSetBalance() const
{
    return paymentSource() && paymentSource()->canSetBalance();
}

int PaymentSourceProxy::classRank() const
{
    return paymentSource() ? paymentSource()->classRank().value_or(0) : 0;
}

std::optional<Decimal> PaymentSourceProxy::maximum() const
{
    return paymentSource() ? paymentSource()->maximum() : std::nullopt;
}

// Ignored when the source does not allow a limit. A nullopt is passed on as an invalid QVariant,
// which stands for no limit.
void PaymentSourceProxy::setMaximum(const std::optional<Decimal> &maximum)
{
    if (canSetMaximum())
        paymentSource()->setValue(maximum ? QVariant::fromValue(*maximum) : QVariant(), CreditLimitKey);
}

// True when no limit can be set, because setMaximum would drop the value anyway.
bool PaymentSourceProxy::validateMaximum(QVariant &value, Error *error)
{
    if (!canSetMaximum())
        return true;
    return paymentSource()->validateValue(value, CreditLimitKey, error);
}

QDate PaymentSourceProxy::reconciliationDate() const
{
    return paymentSource() ? paymentSource()->reconciliationDate() : QDate();
}

void PaymentSourceProxy::setReconciliationDate(const QDate &date)
{
    if (paymentSource())
        paymentSource()->setReconciliationDate(date);
}

std::optional<QList<MoneyProxy *>> PaymentSourceProxy::envelopesByProxy() const
{
    ManagedPaymentSourceObject *source = paymentSource();
    if (!source)
        return std::nullopt;
    const DocumentServices *owner = source->document();
    // Without a document archived envelopes stay hidden.
    const bool showArchived = owner && owner->metadataValueForKey(ArchivedItemsFilterKey).toInt() == 1;
    QList<MoneyProxy *> children;
    for (ManagedEnvelopeObject *envelope : source->envelopeList()) {
        if (envelope->isArchivedObject() && !showArchived)
            continue;
        if (MoneyProxy *proxy = envelope->moneyProxy())
            children.append(proxy);
    }
    // A single child would add nothing to its parent row, so the source becomes a leaf. With three
    // envelopes, two of them archived and hidden, one child is left and the result is nullopt;
    // forceChildren() returns the list even when it is short or empty.
    if (children.size() < 2 && !forceChildren())
        return std::nullopt;
    return children;
}

// Unlike the child rows, this list is not filtered: archived envelopes are included.
QList<ManagedEnvelopeObject *> PaymentSourceProxy::envelopes() const
{
    return paymentSource() ? paymentSource()->envelopeList() : QList<ManagedEnvelopeObject *>();
}

QList<ManagedTransactionObject *> PaymentSourceProxy::associatedTransactions() const
{
    if (!paymentSource())
        return {};
    return paymentSource()->associatedTransactions().value_or(QList<ManagedTransactionObject *>());
}

// A source holds no transactions of its own here; a new one goes to the primary envelope, and
// nothing is added if there is none.
void PaymentSourceProxy::addAssociatedTransactionsObject(ManagedTransactionObject *transaction)
{
    if (ManagedEnvelopeObject *primary =
            paymentSource() ? paymentSource()->primaryEnvelopeReportingDamage() : nullptr)
        primary->addTransactionsObject(transaction);
}

// Starts from the transaction's own envelope, since it may sit in one other than the primary.
void PaymentSourceProxy::removeAssociatedTransactionsObject(ManagedTransactionObject *transaction)
{
    if (ManagedEnvelopeObject *own = transaction ? transaction->envelope() : nullptr)
        own->removeTransactionsObject(transaction);
}

void PaymentSourceProxy::cleanupProxiedObject()
{
    if (paymentSource())
        paymentSource()->cleanupBeforeDelete();
}
