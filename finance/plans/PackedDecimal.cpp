/*
 * Packs a decimal's coefficient, exponent and sign into one 64-bit word and rebuilds it by scaling
 * the coefficient with a cached power of ten. A caller tests fits() before pack(), which masks
 * nothing, and checks isOverflow() before unpack(), because an overflow word holds only an index.
 */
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

} // namespace

bool PackedDecimal::fits(const Decimal &value)
{
    return (value.coefficient() >> CoefficientBits) == 0 && value.exponent() >= MinExponent &&
           value.exponent() <= MaxExponent;
}

PackedDecimal PackedDecimal::pack(const Decimal &value)
{
    PackedDecimal packed;
    // For -12.34 held as 1234 with exponent -2, the exponent byte is 0xFE. Going through uint8_t
    // stops its sign from spreading into the sign and overflow bits above.
    packed.m_bits = uint64_t(value.coefficient()) |
                    (uint64_t(uint8_t(int8_t(value.exponent()))) << ExponentShift) |
                    (value.isNegative() ? NegativeBit : 0);
    return packed;
}

PackedDecimal PackedDecimal::overflowIndex(uint32_t index)
{
    PackedDecimal packed;
    packed.m_bits = OverflowBit | index;
    return packed;
}

Decimal PackedDecimal::unpack() const
{
    Decimal value = Decimal(m_bits & CoefficientMask);
    const int exponent = int8_t(uint8_t(m_bits >> ExponentShift));
    if (exponent != 0)
        value *= powerOfTen(exponent);
    return (m_bits & NegativeBit) ? -value : value;
}
