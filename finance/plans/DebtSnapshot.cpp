#include "finance/plans/DebtSnapshot.h"

#include <cstring>

bool DebtSnapshot::Block::sameAs(const Block &other) const
{
    return overflow.empty() && other.overflow.empty() &&
           std::memcmp(values.data(), other.values.data(), sizeof(values)) == 0;
}

std::shared_ptr<const DebtSnapshot> DebtSnapshot::make(std::shared_ptr<const Layout> layout,
                                                       const QList<Decimal> &balances,
                                                       const DebtSnapshot *previous)
{
    auto snapshot = std::make_shared<DebtSnapshot>();
    const bool sameLayout = previous && previous->m_layout == layout;
    snapshot->m_layout = std::move(layout);
    const qsizetype count = balances.size();
    for (qsizetype start = 0, b = 0; start < count; start += BlockSize, ++b) {
        auto block = std::make_shared<Block>();
        for (qsizetype i = start; i < std::min(count, start + BlockSize); ++i) {
            const Decimal &value = balances.at(i);
            if (PackedDecimal::fits(value)) {
                block->values[size_t(i - start)] = PackedDecimal::pack(value);
            } else {
                block->values[size_t(i - start)] =
                    PackedDecimal::overflowIndex(uint32_t(block->overflow.size()));
                block->overflow.push_back(value);
            }
        }
        if (sameLayout && size_t(b) < previous->m_blocks.size() &&
            previous->m_blocks[size_t(b)]->sameAs(*block))
            snapshot->m_blocks.push_back(previous->m_blocks[size_t(b)]);
        else
            snapshot->m_blocks.push_back(std::move(block));
    }
    return snapshot;
}

Decimal DebtSnapshot::balance(qsizetype i) const
{
    const Block &block = *m_blocks.at(size_t(i / BlockSize));
    const PackedDecimal &packed = block.values[size_t(i % BlockSize)];
    return packed.isOverflow() ? block.overflow.at(packed.index()) : packed.unpack();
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
