#pragma once

#include "finance/TransactionType.h"

#include <QList>
#include <optional>

class ActionObject;
class ManagedEnvelopeObject;
class ManagedTransactionObject;

// The choices the ledger offers when a transaction is edited: its types, its source envelopes,
// its destination envelopes and its creators. Recomputed on every request from the document's
// current objects; archived objects (or objects of an archived owner) are never offered.
class TransactionChoices
{
public:
    static QList<TransactionType> transactionTypes(const ManagedTransactionObject &transaction);
    static QList<ManagedEnvelopeObject *> possibleEnvelopes(const ManagedTransactionObject &transaction);
    static std::optional<QList<ManagedEnvelopeObject *>>
    possibleDestinationEnvelopes(const ManagedTransactionObject &transaction);
    static QList<ActionObject *> creators(const ManagedTransactionObject &transaction);
};
