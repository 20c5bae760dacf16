/*
 * Gathers line item minimums one by one and turns them into the payment a debt asks for. The sum,
 * the least and the greatest are kept together as minimums are added, so composing only has to
 * pick one. The result with floor and fees is then what the cap is applied to.
 */
#include "finance/rules/MinimumComposition.h"

#include <algorithm>

void MinimumComposition::add(const Decimal &lineItemMinimum)
{
    m_sum += lineItemMinimum;
    // The first minimum is taken as it is; compared with the initial zero, the least would stay
    // zero.
    m_least = m_any ? std::min(m_least, lineItemMinimum) : lineItemMinimum;
    m_greatest = std::max(m_greatest, lineItemMinimum);
    m_any = true;
}

Decimal MinimumComposition::composed() const
{
    switch (m_composition) {
    case Composition::Sum:
    case Composition::SumAlso:
        return m_sum;
    case Composition::Lesser:
        // With no line item to ask, nothing is the least (not the largest amount there is).
        return m_any ? m_least : Decimal();
    case Composition::Greater:
        return m_greatest;
    default:
        return Decimal();
    }
}

Decimal MinimumComposition::withFloorAndFees(const std::optional<Decimal> &floor, const Decimal &fees) const
{
    Decimal minimum = composed();
    if (floor)
        minimum = std::max(minimum, *floor);
    // The fees come on top of the floor: 20 composed, a floor of 35 and fees of 5 give 40.
    return minimum + fees;
}

Decimal MinimumComposition::capped(const Decimal &withFees, const Decimal &owedWithInterest)
{
    const Decimal capped = std::min(withFees, owedWithInterest);
    return capped.isNegative() ? Decimal() : capped;
}
