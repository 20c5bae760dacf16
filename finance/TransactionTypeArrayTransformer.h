#pragma once

#include <QVariant>

// A list of type codes to the list of their names, and back, element by element through the
// shared TransactionTypeTransformer. An element without a counterpart is left out, so the result
// never holds an invalid entry a list control could not show.
class TransactionTypeArrayTransformer
{
public:
    static bool allowsReverseTransformation() { return true; }
    static const TransactionTypeArrayTransformer &shared();

    QVariant transformedValue(const QVariant &codes) const;
    QVariant reverseTransformedValue(const QVariant &names) const;
};
