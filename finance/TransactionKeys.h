#pragma once

#include "platform/store/KeyTable.h"

class ManagedTransactionObject;

// The transaction's key table: the keys it answers beyond its stored values (what the ledger's
// controls bind to), and the keys whose setting by name must go through its own setters so
// balances stay current.
class TransactionKeys
{
public:
    static const KeyTable<ManagedTransactionObject> &table();
};
