#include "finance/plans/DebtSnapshot.h"

#include <deque>
#include <vector>

namespace {

// A chain longer than this, or one whose changes add up to more than half the debts, starts
// again from a full copy: reading a snapshot walks its chain.
constexpr int MaxDepth = 32;

struct Entry
{
    uint32_t base;      // the entry this one changes; itself for a full copy
    uint32_t start;     // first of its values: in the full copies, or in the changes
    uint32_t count;     // every debt for a full copy, the changed debts otherwise
    uint32_t sinceFull; // changes on the way back to the full copy, this entry's included
    uint16_t depth;     // steps back to the full copy
    bool full;
};

} // namespace

// Deques: growing them neither moves what they hold nor leaves much room unused.
struct DebtSnapshot::History
{
    std::shared_ptr<const Layout> layout;
    std::deque<Entry> entries;
    std::deque<PackedDecimal> fullValues;
    std::deque<PackedDecimal> changedValues;
    std::deque<uint32_t> changedDebts; // beside changedValues
    std::deque<Decimal> overflow;

    PackedDecimal store(const Decimal &value)
    {
        if (PackedDecimal::fits(value))
            return PackedDecimal::pack(value);
        overflow.push_back(value);
        return PackedDecimal::overflowIndex(uint32_t(overflow.size() - 1));
    }
    Decimal read(const PackedDecimal &value) const
    {
        return value.isOverflow() ? overflow.at(value.index()) : value.unpack();
    }
    // Debt i's stored value in an entry, following its chain back.
    const PackedDecimal &valueAt(uint32_t entry, qsizetype i) const
    {
        for (;;) {
            const Entry &e = entries[entry];
            if (e.full)
                return fullValues[e.start + size_t(i)];
            for (uint32_t c = e.start; c < e.start + e.count; ++c)
                if (changedDebts[c] == uint32_t(i))
                    return changedValues[c];
            entry = e.base;
        }
    }
    // Every debt's stored value in an entry: its full copy with the changes after it laid over,
    // the oldest first.
    void packedAll(uint32_t entry, std::vector<PackedDecimal> &out) const
    {
        uint32_t chain[MaxDepth];
        int depth = 0;
        while (!entries[entry].full) {
            chain[depth++] = entry;
            entry = entries[entry].base;
        }
        const Entry &full = entries[entry];
        out.assign(fullValues.begin() + full.start, fullValues.begin() + full.start + full.count);
        while (depth > 0) {
            const Entry &e = entries[chain[--depth]];
            for (uint32_t c = e.start; c < e.start + e.count; ++c)
                out[changedDebts[c]] = changedValues[c];
        }
    }
    uint32_t addFull(const QList<Decimal> &balances)
    {
        const auto entry = uint32_t(entries.size());
        const auto start = uint32_t(fullValues.size());
        for (const Decimal &value : balances)
            fullValues.push_back(store(value));
        entries.push_back({entry, start, uint32_t(balances.size()), 0, 0, true});
        return entry;
    }
    uint32_t addChanges(uint32_t base, const std::vector<std::pair<uint32_t, PackedDecimal>> &changes)
    {
        const Entry &before = entries[base];
        const auto entry = uint32_t(entries.size());
        const auto start = uint32_t(changedValues.size());
        for (const auto &[debt, value] : changes) {
            changedDebts.push_back(debt);
            changedValues.push_back(value);
        }
        entries.push_back({base, start, uint32_t(changes.size()), before.sinceFull + uint32_t(changes.size()),
                           uint16_t(before.depth + 1), false});
        return entry;
    }
};

std::shared_ptr<const DebtSnapshot> DebtSnapshot::make(std::shared_ptr<const Layout> layout,
                                                       const QList<Decimal> &balances,
                                                       const std::shared_ptr<const DebtSnapshot> &previous)
{
    const bool continues =
        previous && previous->m_history->layout == layout && previous->size() == balances.size();
    if (!continues) {
        auto history = std::make_shared<History>();
        history->layout = std::move(layout);
        const uint32_t entry = history->addFull(balances);
        return std::make_shared<const DebtSnapshot>(std::move(history), entry);
    }
    History &history = *previous->m_history;
    thread_local std::vector<PackedDecimal> before;
    history.packedAll(previous->m_entry, before);
    thread_local std::vector<std::pair<uint32_t, PackedDecimal>> changes;
    changes.clear();
    for (qsizetype i = 0; i < balances.size(); ++i) {
        const Decimal &value = balances.at(i);
        // A value too long to pack is taken as changed: it is rare, and compared as stored.
        if (PackedDecimal::fits(value) && before[size_t(i)].sameAs(PackedDecimal::pack(value)))
            continue;
        changes.emplace_back(uint32_t(i), history.store(value));
    }
    if (changes.empty())
        return previous;
    const Entry &last = history.entries[previous->m_entry];
    const auto limit = uint32_t(std::max<qsizetype>(balances.size() / 2, 4));
    const bool startAgain = last.depth + 1 >= MaxDepth || last.sinceFull + uint32_t(changes.size()) > limit;
    const uint32_t entry =
        startAgain ? history.addFull(balances) : history.addChanges(previous->m_entry, changes);
    return std::make_shared<const DebtSnapshot>(previous->m_history, entry);
}

const Decimal &DebtSnapshot::startingTotalDebt() const
{
    return m_history->layout->startingTotalDebt;
}

qsizetype DebtSnapshot::size() const
{
    return m_history->layout->debts.size();
}

const QString &DebtSnapshot::name(qsizetype i) const
{
    return m_history->layout->debts.at(i).name;
}

const QColor &DebtSnapshot::color(qsizetype i) const
{
    return m_history->layout->debts.at(i).color;
}

Decimal DebtSnapshot::balance(qsizetype i) const
{
    Q_ASSERT(i >= 0 && i < size());
    return m_history->read(m_history->valueAt(m_entry, i));
}

QList<Decimal> DebtSnapshot::balances() const
{
    std::vector<PackedDecimal> packed;
    m_history->packedAll(m_entry, packed);
    QList<Decimal> result;
    result.reserve(qsizetype(packed.size()));
    for (const PackedDecimal &value : packed)
        result.append(m_history->read(value));
    return result;
}

QVariantList DebtSnapshot::toVariantList() const
{
    const QList<Decimal> all = balances();
    QVariantList list;
    list.reserve(all.size() + 1);
    list << QVariant::fromValue(startingTotalDebt());
    for (qsizetype i = 0; i < size(); ++i)
        list << QVariantMap{{QStringLiteral("name"), name(i)},
                            {QStringLiteral("balance"), QVariant::fromValue(all.at(i))},
                            {QStringLiteral("color"), color(i)}};
    return list;
}
