#pragma once

#include "finance/plans/DebtMeasure.h"

#include <QList>
#include <span>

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

    // Sorts outstanding debts (given in their stored order) for the plan. Debts equal under every
    // key keep their given order. Each debt's measures are read once per call.
    static QList<OrderedDebt *> sorted(const QList<OrderedDebt *> &outstanding, int plan);

    // Whether the debt may be paid beyond its minimum under the plan. `sortedOutstanding` is the
    // outstanding debts sorted for that plan.
    static bool allowOverpayment(const OrderedDebt &debt, const QList<OrderedDebt *> &sortedOutstanding,
                                 int plan);
};
