/*
 * Runs each element of a list through the shared single-value transformer, in order, with one
 * helper serving both directions. The result can be shorter than the input, so positions in the
 * two lists need not match: codes 0, 5 and 3 give "Deposit" and "Payment", because 5 is a side
 * type without a name.
 */
#include "finance/TransactionTypeArrayTransformer.h"

#include "finance/TransactionTypeTransformer.h"

namespace {

template <class Step> QVariantList mapEach(const QVariant &list, Step step)
{
    QVariantList result;
    for (const QVariant &element : list.toList()) {
        const QVariant mapped = step(element);
        if (mapped.isValid())
            result.append(mapped);
    }
    return result;
}

} // namespace

const TransactionTypeArrayTransformer &TransactionTypeArrayTransformer::shared()
{
    static const TransactionTypeArrayTransformer instance;
    return instance;
}

QVariant TransactionTypeArrayTransformer::transformedValue(const QVariant &codes) const
{
    const TransactionTypeTransformer &single = TransactionTypeTransformer::shared();
    return mapEach(codes, [&](const QVariant &code) { return single.transformedValue(code); });
}

QVariant TransactionTypeArrayTransformer::reverseTransformedValue(const QVariant &names) const
{
    const TransactionTypeTransformer &single = TransactionTypeTransformer::shared();
    return mapEach(names, [&](const QVariant &name) { return single.reverseTransformedValue(name); });
}
