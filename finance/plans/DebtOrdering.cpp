/*
 * Sorts debts by a plan's list of keys and decides which debt may take money beyond its minimum.
 * The plan number picks a key list from a constant table; keysOf() reads a debt's values for those
 * keys, and before() compares two such value lists. The overpayment rule first asks whether the
 * plan alone settles the matter, and otherwise walks the sorted debts from the front until one of
 * them gives an answer.
 */
#include "finance/plans/DebtOrdering.h"

#include "finance/plans/OrderedDebt.h"
#include "finance/plans/PlanCatalogue.h"

#include <algorithm>
#include <variant>
#include <vector>

namespace {

using Key = DebtOrdering::SortKey;

// Keys count from first to last, a later one only when all before it are equal. True puts the
// smaller value first: of two debts at 5 and 8 percent, this plan takes the 5 first and the next
// plan the 8.
constexpr Key Plan0[] = {{DebtMeasure::EffectiveInterestRate, true},
                         {DebtMeasure::NextEffectiveInterestRateDecreaseDate, true},
                         {DebtMeasure::HighestFutureEffectiveInterestRate, true}};
constexpr Key Plan1[] = {{DebtMeasure::EffectiveInterestRate, false},
                         {DebtMeasure::NextEffectiveInterestRateIncreaseDate, true},
                         {DebtMeasure::HighestFutureEffectiveInterestRate, false}};
constexpr Key Plan2[] = {{DebtMeasure::HighestFutureEffectiveInterestRate, true}};
constexpr Key Plan3[] = {{DebtMeasure::HighestFutureEffectiveInterestRate, false}};
constexpr Key Plan4[] = {{DebtMeasure::Balance, true}};
constexpr Key Plan5[] = {{DebtMeasure::Balance, false}};
constexpr Key Plan6[] = {{DebtMeasure::InterestAndFee, true},
                         {DebtMeasure::NextInterestAndFeeDecreaseDate, true},
                         {DebtMeasure::HighestFutureInterestAndFee, true}};
constexpr Key Plan7[] = {{DebtMeasure::InterestAndFee, false},
                         {DebtMeasure::NextInterestAndFeeIncreaseDate, true},
                         {DebtMeasure::HighestFutureInterestAndFee, false}};
constexpr Key Plan8[] = {{DebtMeasure::HighestFutureInterestAndFee, true}};
constexpr Key Plan9[] = {{DebtMeasure::HighestFutureInterestAndFee, false}};
// The minimum plans break ties the other way round: the lowest minimum by its next increase.
constexpr Key Plan10[] = {{DebtMeasure::MinimumFee, true},
                          {DebtMeasure::NextMinimumFeeIncreaseDate, true},
                          {DebtMeasure::HighestFutureMinimumFee, true}};
constexpr Key Plan11[] = {{DebtMeasure::MinimumFee, false},
                          {DebtMeasure::NextMinimumFeeDecreaseDate, true},
                          {DebtMeasure::HighestFutureMinimumFee, false}};
constexpr Key Plan12[] = {{DebtMeasure::HighestFutureMinimumFee, true}};
constexpr Key Plan13[] = {{DebtMeasure::HighestFutureMinimumFee, false}};
constexpr Key ByOrder[] = {{DebtMeasure::Order, true}};
constexpr Key Plan18[] = {{DebtMeasure::MinimumFeeAsPercentageOfBalance, false}};
constexpr Key Plan19[] = {{DebtMeasure::DolpScore, true}};
constexpr Key Plan20[] = {{DebtMeasure::DolpScore, false}};

// The position is the plan number, so entries must not be moved. Plans 14 to 17 and 21 share the
// debts' own order.
constexpr std::span<const Key> Orderings[PlanCatalogue::PlanCount] = {
    Plan0,  Plan1,  Plan2,  Plan3,   Plan4,   Plan5,   Plan6,   Plan7,  Plan8,  Plan9,  Plan10,
    Plan11, Plan12, Plan13, ByOrder, ByOrder, ByOrder, ByOrder, Plan18, Plan19, Plan20, ByOrder};

using MeasureValue = DebtOrdering::MeasureValue;

// Both values must hold the same kind, or std::get throws. This holds for values read under the
// same key, since the key's measure alone decides the kind.
int compareValues(const MeasureValue &a, const MeasureValue &b)
{
    if (const auto *dated = std::get_if<RateComparison>(&a))
        return dated->compare(std::get<RateComparison>(b));
    return std::get<Decimal>(a).compare(std::get<Decimal>(b));
}

struct Keyed
{
    OrderedDebt *debt;
    DebtOrdering::Keys values;
};

} // namespace

std::span<const DebtOrdering::SortKey> DebtOrdering::sortDescriptors(int plan)
{
    // The check guards the table index. With the empty span no debt goes before another, so
    // sorted() returns the list as given.
    return PlanCatalogue::isPlan(plan) ? Orderings[plan] : std::span<const Key>();
}

DebtOrdering::Keys DebtOrdering::keysOf(const OrderedDebt &debt, int plan)
{
    const std::span<const Key> keys = sortDescriptors(plan);
    // Value i belongs to key i; before() depends on this pairing.
    Keys values;
    values.reserve(keys.size());
    for (const Key &key : keys) {
        if (isDateMeasure(key.measure))
            values.emplace_back(debt.dateMeasure(key.measure));
        else
            values.emplace_back(debt.decimalMeasure(key.measure));
    }
    return values;
}

bool DebtOrdering::before(std::span<const SortKey> keys, const Keys &a, const Keys &b)
{
    // Both value lists must come from the same plan as the keys. Under a descending balance key,
    // 900 against 400 compares above zero, so 900 goes first.
    for (size_t i = 0; i < keys.size(); ++i) {
        const int c = compareValues(a[i], b[i]);
        if (c != 0)
            // Dates always run earliest first, whatever the key's direction says.
            return (keys[i].ascending || isDateMeasure(keys[i].measure)) ? c < 0 : c > 0;
    }
    // Equal debts must give false in both directions, as std::stable_sort requires of its
    // comparison.
    return false;
}

QList<OrderedDebt *> DebtOrdering::sorted(const QList<OrderedDebt *> &outstanding, int plan)
{
    const std::span<const Key> keys = sortDescriptors(plan);
    std::vector<Keyed> keyed;
    keyed.reserve(outstanding.size());
    for (OrderedDebt *debt : outstanding)
        keyed.push_back({debt, keysOf(*debt, plan)});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [&keys](const Keyed &a, const Keyed &b) { return before(keys, a.values, b.values); });
    QList<OrderedDebt *> result;
    result.reserve(qsizetype(keyed.size()));
    for (const Keyed &entry : keyed)
        result << entry.debt;
    return result;
}

// An empty result means that the plan leaves the answer to the order of the debts.
std::optional<bool> DebtOrdering::overpaymentByPlan(int plan)
{
    if (plan == PlanCatalogue::UserDefinedOverpayment || plan == PlanCatalogue::EvenSplit ||
        plan == PlanCatalogue::CashOnHand)
        return true;
    if (plan == PlanCatalogue::MinimumOnly || !PlanCatalogue::isPlan(plan))
        return false;
    return std::nullopt;
}

std::optional<bool> DebtOrdering::overpaymentGiven(const OrderedDebt &debt, const OrderedDebt &candidate)
{
    // A debt paid from another account has no say, as it does not draw on the same money.
    if (candidate.payingAccount() != debt.payingAccount())
        return std::nullopt;
    // Must be tested before the cap: an uncapped debt that reaches its own place would otherwise
    // be refused by itself.
    if (&candidate == &debt)
        return true;
    // A capped debt ahead in line leaves the rest of the extra money to the next one.
    if (!candidate.maximumPayment())
        return false;
    return std::nullopt;
}

bool DebtOrdering::allowOverpayment(const OrderedDebt &debt, const QList<OrderedDebt *> &sortedOutstanding,
                                    int plan)
{
    if (const std::optional<bool> byPlan = overpaymentByPlan(plan))
        return *byPlan;
    // Take A with a maximum payment, then B and C without one, all on one account. A meets itself
    // and gets true; B passes A and gets true; C is stopped at B and gets false.
    for (const OrderedDebt *candidate : sortedOutstanding)
        if (const std::optional<bool> answer = overpaymentGiven(debt, *candidate))
            return *answer;
    // Reached when the debt is not in the list and no uncapped debt on its account is either.
    return false;
}
