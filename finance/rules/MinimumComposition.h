#pragma once

#include "finance/rules/Composition.h"
#include "platform/Decimal.h"

#include <optional>

// How a debt turns its line items' minimums into the payment it asks for: composed (sum, lesser
// or greater), raised to the enforced floor, the fees added, and capped by what is owed.
class MinimumComposition
{
public:
    // Sum and SumAlso add up, Lesser takes the lesser, Greater the greater; anything else
    // composes nothing.
    explicit MinimumComposition(Composition composition) : m_composition(composition) {}

    void add(const Decimal &lineItemMinimum);
    // The composed minimum of the line items added so far.
    Decimal composed() const;
    // The minimum with the floor and the fees, not capped.
    Decimal withFloorAndFees(const std::optional<Decimal> &floor, const Decimal &fees) const;
    // At most what is owed with the period's interest, never below zero.
    static Decimal capped(const Decimal &withFees, const Decimal &owedWithInterest);

private:
    Composition m_composition;
    bool m_any = false;
    Decimal m_sum;
    Decimal m_least;
    Decimal m_greatest;
};
