#include "finance/plans/PackedDecimal.h"

#include <array>

namespace {

constexpr int MinExponent = -127;
constexpr int MaxExponent = 127;

// Powers of ten over the whole exponent range; built once, read-only afterwards.
const Decimal &powerOfTen(int exponent)
{
    static const std::array<Decimal, MaxExponent - MinExponent + 1> powers = [] {
        std::array<Decimal, MaxExponent - MinExponent + 1> table;
        for (int e = MinExponent; e <= MaxExponent; ++e)
            table[size_t(e - MinExponent)] = Decimal::parse(QStringLiteral("1e%1").arg(e));
        return table;
    }();
    return powers[size_t(exponent - MinExponent)];
}

const Decimal &twoTo64()
{
    static const Decimal value = Decimal::parse(u"18446744073709551616");
    return value;
}

} // namespace

bool PackedDecimal::fits(const Decimal &value)
{
    return (value.coefficient() >> 96) == 0 && value.exponent() >= MinExponent &&
           value.exponent() <= MaxExponent;
}

PackedDecimal PackedDecimal::pack(const Decimal &value)
{
    PackedDecimal packed;
    const unsigned __int128 c = value.coefficient();
    packed.m_low32 = uint32_t(c);
    packed.m_mid32 = uint32_t(c >> 32);
    packed.m_high32 = uint32_t(c >> 64);
    packed.m_exponent = int16_t(value.exponent());
    packed.m_negative = value.isNegative() ? 1 : 0;
    return packed;
}

PackedDecimal PackedDecimal::overflowIndex(uint32_t index)
{
    PackedDecimal packed;
    packed.m_low32 = index;
    packed.m_overflow = 1;
    return packed;
}

Decimal PackedDecimal::unpack() const
{
    const uint64_t low = (uint64_t(m_mid32) << 32) | m_low32;
    Decimal value = Decimal(low);
    if (m_high32 != 0)
        value += Decimal(uint64_t(m_high32)) * twoTo64();
    if (m_exponent != 0)
        value *= powerOfTen(m_exponent);
    return m_negative ? -value : value;
}
