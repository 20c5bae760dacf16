#pragma once

#include "platform/Decimal.h"

#include <cstdint>

// A decimal in 8 bytes for values kept by the thousand (report rows, debt snapshots). Holds any
// coefficient below 2^54 (16 digits) with an exponent from -127 to 127, which covers money; a
// container keeps the rare longer value (an unrounded ratio) beside it and stores its index here
// instead.
class PackedDecimal
{
public:
    PackedDecimal() = default;

    static bool fits(const Decimal &value);
    // Only for values that fit.
    static PackedDecimal pack(const Decimal &value);
    static PackedDecimal overflowIndex(uint32_t index);

    bool isOverflow() const { return m_bits & OverflowBit; }
    bool isZero() const { return !isOverflow() && (m_bits & CoefficientMask) == 0; }
    // Same stored form (and so the same value); overflow entries never compare equal.
    bool sameAs(const PackedDecimal &other) const { return !isOverflow() && m_bits == other.m_bits; }
    uint32_t index() const { return uint32_t(m_bits); }
    Decimal unpack() const;

private:
    static constexpr int CoefficientBits = 54;
    static constexpr uint64_t CoefficientMask = (uint64_t(1) << CoefficientBits) - 1;
    static constexpr int ExponentShift = CoefficientBits;
    static constexpr uint64_t NegativeBit = uint64_t(1) << 62;
    static constexpr uint64_t OverflowBit = uint64_t(1) << 63;

    // Coefficient, then the exponent as a signed byte, the sign, and the overflow mark on top.
    uint64_t m_bits = 0;
};

static_assert(sizeof(PackedDecimal) == 8);
