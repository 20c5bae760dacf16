/*
 * Files the unfiltered summary in its own member and the others in a hash keyed by filter text, so
 * two predicates that format alike share one entry.
 */
#include "finance/BalanceCache.h"

#include "platform/store/Predicate.h"

QString BalanceCache::hashKeyForPredicate(const Predicate *filter)
{
    return filter ? filter->format() : NoFilterKey;
}

SharedBalanceSummary BalanceCache::entry(const Predicate *filter) const
{
    return filter ? m_filtered.value(filter->format()) : m_unfiltered;
}

void BalanceCache::store(const Predicate *filter, SharedBalanceSummary summary)
{
    if (filter)
        m_filtered.insert(filter->format(), std::move(summary));
    else
        m_unfiltered = std::move(summary);
}

void BalanceCache::clear()
{
    m_unfiltered.reset();
    m_filtered.clear();
}

QVariantMap BalanceCache::asVariantMap() const
{
    QVariantMap map;
    // While null, the unfiltered summary leaves no key behind, so a cleared cache gives an empty
    // map.
    if (m_unfiltered)
        map.insert(NoFilterKey, QVariant::fromValue(m_unfiltered));
    for (auto it = m_filtered.cbegin(); it != m_filtered.cend(); ++it)
        map.insert(it.key(), QVariant::fromValue(it.value()));
    return map;
}
