#pragma once

#include <QVariant>
#include <optional>

// How stored values compare, shared by predicates and sort descriptors. Decimal, integers and
// doubles compare as numbers with one another; dates, date-times, text, booleans and byte strings
// within their kind; stored objects by identity. A null value sorts before everything.
class ValueComparison
{
public:
    // nullopt when the two values are of kinds that do not compare (text against a number...).
    static std::optional<int> compare(const QVariant &a, const QVariant &b, bool caseInsensitive = false);
    static bool equal(const QVariant &a, const QVariant &b, bool caseInsensitive = false);
    // A total order for sorting: incomparable kinds order by kind.
    static int order(const QVariant &a, const QVariant &b, bool caseInsensitive = false);
    // Case (and, with diacriticInsensitive, accent) folding used by [c] and [cd].
    static QString fold(const QString &text, bool caseInsensitive, bool diacriticInsensitive);
};
