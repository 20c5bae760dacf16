#include "finance/plans/DebtSnapshot.h"

#include <cstring>

namespace {

bool samePacked(const PackedDecimal &a, const PackedDecimal &b)
{
    return std::memcmp(&a, &b, sizeof(PackedDecimal)) == 0;
}

} // namespace

std::shared_ptr<const DebtSnapshot> DebtSnapshot::full(std::shared_ptr<const Layout> layout,
                                                       const QList<Decimal> &balances)
{
    auto snapshot = std::make_shared<DebtSnapshot>();
    snapshot->m_layout = std::move(layout);
    snapshot->m_full = std::make_unique<Full>();
    Full &store = *snapshot->m_full;
    store.values.reserve(size_t(balances.size()));
    for (const Decimal &value : balances) {
        if (PackedDecimal::fits(value)) {
            store.values.push_back(PackedDecimal::pack(value));
        } else {
            store.values.push_back(PackedDecimal::overflowIndex(uint32_t(store.overflow.size())));
            store.overflow.push_back(value);
        }
    }
    return snapshot;
}

std::shared_ptr<const DebtSnapshot> DebtSnapshot::make(std::shared_ptr<const Layout> layout,
                                                       const QList<Decimal> &balances,
                                                       const std::shared_ptr<const DebtSnapshot> &previous)
{
    if (!previous || previous->m_layout != layout || previous->m_depth + 1 >= MaxDepth ||
        previous->size() != balances.size())
        return full(std::move(layout), balances);
    std::array<Change, MaxChanges> changes{};
    int count = 0;
    for (qsizetype i = 0; i < balances.size(); ++i) {
        const Decimal &value = balances.at(i);
        if (!PackedDecimal::fits(value))
            return full(std::move(layout), balances);
        const PackedDecimal packed = PackedDecimal::pack(value);
        const PackedDecimal *before = previous->packedAt(i);
        if (before && samePacked(*before, packed))
            continue;
        if (count == MaxChanges)
            return full(std::move(layout), balances);
        changes[size_t(count++)] = {uint32_t(i), packed};
    }
    auto snapshot = std::make_shared<DebtSnapshot>();
    snapshot->m_layout = std::move(layout);
    snapshot->m_base = previous;
    snapshot->m_changes = changes;
    snapshot->m_changeCount = uint8_t(count);
    snapshot->m_depth = uint8_t(previous->m_depth + 1);
    return snapshot;
}

const PackedDecimal *DebtSnapshot::packedAt(qsizetype i) const
{
    for (const DebtSnapshot *s = this; s; s = s->m_base.get()) {
        if (s->m_full) {
            const PackedDecimal &value = s->m_full->values.at(size_t(i));
            return value.isOverflow() ? nullptr : &value;
        }
        for (int c = 0; c < s->m_changeCount; ++c)
            if (s->m_changes[size_t(c)].index == uint32_t(i))
                return &s->m_changes[size_t(c)].value;
    }
    return nullptr;
}

Decimal DebtSnapshot::balance(qsizetype i) const
{
    for (const DebtSnapshot *s = this; s; s = s->m_base.get()) {
        if (s->m_full) {
            const PackedDecimal &value = s->m_full->values.at(size_t(i));
            return value.isOverflow() ? s->m_full->overflow.at(value.index()) : value.unpack();
        }
        for (int c = 0; c < s->m_changeCount; ++c)
            if (s->m_changes[size_t(c)].index == uint32_t(i))
                return s->m_changes[size_t(c)].value.unpack();
    }
    return Decimal();
}

QVariantList DebtSnapshot::toVariantList() const
{
    QVariantList list;
    list << QVariant::fromValue(startingTotalDebt());
    for (qsizetype i = 0; i < size(); ++i)
        list << QVariantMap{{QStringLiteral("name"), name(i)},
                            {QStringLiteral("balance"), QVariant::fromValue(balance(i))},
                            {QStringLiteral("color"), color(i)}};
    return list;
}
