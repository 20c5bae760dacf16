#pragma once

#include "platform/Decimal.h"
#include "platform/Error.h"

#include <QList>
#include <QVariant>
#include <utility>

class ManagedEnvelopeObject;
class ManagedTransactionObject;

// The checks of a transaction's edits against its envelopes' funds. Each one passes the caller's
// error slot to every envelope it asks, so the error left holds the messages of all of them; an
// accepted edit that left messages shows them in a "Warning" sheet. The value may be replaced.
class TransactionValidator
{
public:
    static bool validateAmount(ManagedTransactionObject &transaction, QVariant &value, Error *error);
    static bool validateType(ManagedTransactionObject &transaction, QVariant &value, Error *error);
    static bool validateEnvelope(ManagedTransactionObject &transaction, QVariant &value, Error *error);
    static bool validateDestinationEnvelope(ManagedTransactionObject &transaction, QVariant &value,
                                            Error *error);
    // Always accepts; mixed (-1) becomes cleared (1) where the two sides cannot clear apart.
    static bool validateCleared(const ManagedTransactionObject &transaction, QVariant &value);
    // Always accepts; a cleared field takes back the plan's own overpayment.
    static bool validateOverpayment(const ManagedTransactionObject &transaction, QVariant &value);
    // An escrow or fee part: missing becomes 0, more than the payment is refused with `message`.
    static bool validatePart(ManagedTransactionObject &transaction, QVariant &value, Error *error,
                             const QString &message);

private:
    static bool askEnvelopes(ManagedTransactionObject &transaction,
                             const QList<std::pair<ManagedEnvelopeObject *, Decimal>> &questions,
                             Error *error);
};
