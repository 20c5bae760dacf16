#pragma once

#include "finance/plans/DebtMeasure.h"

#include "finance/RateComparison.h"
#include "platform/Decimal.h"

#include <QList>
#include <optional>
#include <span>
#include <variant>
#include <vector>

class OrderedDebt;

// The debt orderings of the 22 plans: which debt stands first for extra money and, among debts
// due on the same day, which is paid first.
class DebtOrdering
{
public:
    struct SortKey
    {
        DebtMeasure measure;
        bool ascending;
        friend bool operator==(const SortKey &, const SortKey &) = default;
    };

    // The keys of one plan, compared in sequence; empty for a number that names no plan.
    static std::span<const SortKey> sortDescriptors(int plan);

    // A debt's values under the plan's keys, read once, and whether one debt's values go before
    // another's (false when they are equal under every key).
    using MeasureValue = std::variant<Decimal, RateComparison>;
    using Keys = std::vector<MeasureValue>;
    static Keys keysOf(const OrderedDebt &debt, int plan);
    static bool before(std::span<const SortKey> keys, const Keys &a, const Keys &b);

    // Sorts outstanding debts (given in their stored order) for the plan. Debts equal under every
    // key keep their given order. Each debt's measures are read once per call.
    static QList<OrderedDebt *> sorted(const QList<OrderedDebt *> &outstanding, int plan);

    // Whether the debt may be paid beyond its minimum under the plan. `sortedOutstanding` is the
    // outstanding debts sorted for that plan.
    static bool allowOverpayment(const OrderedDebt &debt, const QList<OrderedDebt *> &sortedOutstanding,
                                 int plan);
    // The same rule in two parts, for a walk along a kept order: the plan's answer when it does
    // not depend on the order, and the answer a debt ahead in line gives (none: look further).
    static std::optional<bool> overpaymentByPlan(int plan);
    static std::optional<bool> overpaymentGiven(const OrderedDebt &debt, const OrderedDebt &candidate);
};
