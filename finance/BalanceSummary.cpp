/*
 * Builds a summary either by counting changes one by one or by adding up the summaries of several
 * parts, and gives its entries out by text key. The decimal entries go through slot(), which pairs
 * each key with its member by position, and combine() relies on the same pairing to add them. The
 * day tables have no slot and are handled separately.
 */
#include "finance/BalanceSummary.h"

#include <array>

const QStringList &BalanceSummary::decimalKeys()
{
    // The order must match the array in slot(), which uses a key's index here to pick the member.
    // Reordering one list alone would return the wrong total without an error.
    static const QStringList keys{BalanceKey, ClearedBalanceKey, UnclearedBalanceKey,
                                  CreditsKey, ClearedCreditsKey, UnclearedCreditsKey,
                                  DebitsKey,  ClearedDebitsKey,  UnclearedDebitsKey};
    return keys;
}

void BalanceSummary::addChange(const Decimal &change, const QDate &date, bool cleared)
{
    balance += change;
    const bool credit = !change.isNegative();
    (credit ? credits : debits) += change;
    if (cleared) {
        clearedBalance += change;
        (credit ? clearedCredits : clearedDebits) += change;
    } else {
        unclearedBalance += change;
        (credit ? unclearedCredits : unclearedDebits) += change;
    }
    // A later change on the same day overwrites this, leaving the closing balance. Calls must
    // therefore come in ascending date order: +100 then -30 on the next day gives 100 and 70, but
    // going back to the first day would file a balance that includes the second.
    dateDetails.insert(date, balance);
    dateDeltaDetails[date] += change;
}

Decimal *BalanceSummary::slot(const QString &key)
{
    const std::array<Decimal *, 9> fields{&balance, &clearedBalance, &unclearedBalance,
                                          &credits, &clearedCredits, &unclearedCredits,
                                          &debits,  &clearedDebits,  &unclearedDebits};
    const qsizetype index = decimalKeys().indexOf(key);
    return index < 0 ? nullptr : fields[size_t(index)];
}

std::optional<Decimal> BalanceSummary::decimalForKey(const QString &key) const
{
    // slot() is not const because combine() writes through it. The cast is only for reading here.
    if (const Decimal *value = const_cast<BalanceSummary *>(this)->slot(key))
        return *value;
    return std::nullopt;
}

namespace {
QVariantMap tableAsMap(const BalanceSummary::DayTable &table)
{
    QVariantMap map;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        map.insert(it.key().toString(Qt::ISODate), QVariant::fromValue(it.value()));
    return map;
}
} // namespace

QVariant BalanceSummary::valueForKey(const QString &key) const
{
    if (const std::optional<Decimal> value = decimalForKey(key))
        return QVariant::fromValue(*value);
    if (key == DateDetailsKey)
        return tableAsMap(dateDetails);
    if (key == DateDeltaDetailsKey)
        return tableAsMap(dateDeltaDetails);
    return {};
}

QVariantMap BalanceSummary::toVariantMap() const
{
    QVariantMap map;
    for (const QString &key : decimalKeys())
        map.insert(key, valueForKey(key));
    map.insert(DateDetailsKey, tableAsMap(dateDetails));
    map.insert(DateDeltaDetailsKey, tableAsMap(dateDeltaDetails));
    return map;
}

BalanceSummary BalanceSummary::combine(const QList<const BalanceSummary *> &parts)
{
    BalanceSummary total;
    // Null parts are left out, so this list, the iterators and the latest balances below share one
    // index. With no parts at all the result is a summary of zeros.
    QList<const BalanceSummary *> present;
    for (const BalanceSummary *part : parts) {
        if (!part)
            continue;
        present.append(part);
        // The keys come from decimalKeys(), so neither the slot nor the optional can be empty when
        // dereferenced.
        for (const QString &key : decimalKeys())
            *total.slot(key) += *part->decimalForKey(key);
        for (auto it = part->dateDeltaDetails.cbegin(); it != part->dateDeltaDetails.cend(); ++it)
            total.dateDeltaDetails[it.key()] += it.value();
        // These zeros only mark the union of days, and the walk below overwrites each of them.
        for (auto it = part->dateDetails.cbegin(); it != part->dateDetails.cend(); ++it)
            total.dateDetails.insert(it.key(), Decimal());
    }
    // Walk each part's days alongside the union of days, carrying its latest balance forward.
    std::vector<BalanceSummary::DayTable::const_iterator> next;
    // A part contributes zero until its first day is reached.
    std::vector<Decimal> latest(size_t(present.size()));
    for (const BalanceSummary *part : present)
        next.push_back(part->dateDetails.cbegin());
    for (auto day = total.dateDetails.begin(); day != total.dateDetails.end(); ++day) {
        Decimal sum;
        for (size_t i = 0; i < size_t(present.size()); ++i) {
            // Both tables are in date order, so each iterator only moves forward. With one part at
            // 100 on day 1 and 70 on day 3, and another at 50 on day 2, the sums are 100, 150 and
            // 120.
            while (next[i] != present[qsizetype(i)]->dateDetails.cend() && next[i].key() <= day.key()) {
                latest[i] = next[i].value();
                ++next[i];
            }
            sum += latest[i];
        }
        day.value() = sum;
    }
    return total;
}
