#pragma once

#include "foundation/repeat/RepeatRule.h"
#include "platform/Decimal.h"

#include <QDate>

// Adds up a fixed amount over the occurrences of a repeat rule within a span of days. Works on a
// copy of the rule with its own occurrence chain, so that asking never disturbs the chain a
// simulation has built on the item.
class OccurrenceSum
{
public:
    // Occurrences from `from` through `limit`, both included; those before `from` are walked past
    // without being counted.
    static Decimal between(const RepeatRule &rule, const Decimal &amount, const QDate &from,
                           const QDate &limit);
    // How many occurrences that is.
    static int countBetween(const RepeatRule &rule, const QDate &from, const QDate &limit);
};
