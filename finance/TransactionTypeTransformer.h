#pragma once

#include "finance/TransactionType.h"

#include <QMap>
#include <QString>
#include <QVariant>

// Stored type codes to the names the ledger shows, and back. Only transaction types have names; the
// side types of transfers and payments and unknown codes have none.
class TransactionTypeTransformer
{
public:
    static bool allowsReverseTransformation() { return true; }

    // The instance the ledger controls and the model share; it holds no state of its own.
    static const TransactionTypeTransformer &shared();
    // Code to name for the named codes; built once per thread.
    static const QMap<TransactionType, QString> &transformationMap();

    // A code to its name, or an invalid value when the code has no name.
    QVariant transformedValue(const QVariant &code) const;
    // A name to its code, or an invalid value when no name matches.
    QVariant reverseTransformedValue(const QVariant &name) const;
};
