#pragma once

#include <QString>
#include <QVariant>

class ManagedTransactionObject;

// The keys a transaction answers beyond its stored values (what the ledger's controls bind to),
// and the keys whose setting by name must go through its own setters so balances stay current.
class TransactionKeys
{
public:
    // False for a key this table does not know.
    static bool value(const ManagedTransactionObject &transaction, const QString &key, QVariant &result);
    static bool setValue(ManagedTransactionObject &transaction, const QVariant &value, const QString &key);
};
