/*
 * Holds one share as a stored amount with links to its transaction and its receiving envelope,
 * each reached through a property key.
 */
#pragma once

#include "foundation/ManagedCorvalenObject.h"

class ManagedEnvelopeObject;
class ManagedTransactionObject;

// The share of a debt payment that reaches one line item.
class ManagedTransactionLineItemObject : public ManagedCorvalenObject
{
public:
    static inline const PropertyKey AmountKey{"amount"};
    static inline const PropertyKey DestinationEnvelopeKey{"destinationEnvelope"};
    static inline const PropertyKey TransactionKey{"transaction"};

    static QString entityName();

    Decimal amount() const { return decimalOf(AmountKey); }
    // Stores the figure as given; it is not compared with the transaction's amount or with the
    // other shares here.
    void setAmount(const Decimal &amount) { setDecimal(AmountKey, amount); }
    ManagedEnvelopeObject *destinationEnvelope() const;
    void setDestinationEnvelope(ManagedEnvelopeObject *envelope);
    ManagedTransactionObject *transaction() const;
    void setTransaction(ManagedTransactionObject *transaction);
};
