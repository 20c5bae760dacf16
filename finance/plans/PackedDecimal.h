#pragma once

#include "platform/Decimal.h"

#include <cstdint>

// A decimal in 16 bytes for values kept by the thousand (report rows, debt snapshots). Holds any
// coefficient below 2^96 (28 digits), which covers money; a container keeps the rare longer value
// (an unrounded ratio) beside it and stores its index here instead.
class PackedDecimal
{
public:
    PackedDecimal() = default;

    static bool fits(const Decimal &value);
    // Only for values that fit.
    static PackedDecimal pack(const Decimal &value);
    static PackedDecimal overflowIndex(uint32_t index);

    bool isOverflow() const { return m_overflow != 0; }
    bool isZero() const { return !m_overflow && (m_low32 | m_mid32 | m_high32) == 0; }
    // Same stored form (and so the same value); overflow entries never compare equal.
    bool sameAs(const PackedDecimal &other) const
    {
        return !m_overflow && !other.m_overflow && m_low32 == other.m_low32 && m_mid32 == other.m_mid32 &&
               m_high32 == other.m_high32 && m_exponent == other.m_exponent && m_negative == other.m_negative;
    }
    uint32_t index() const { return m_low32; }
    Decimal unpack() const;

private:
    uint32_t m_low32 = 0;
    uint32_t m_mid32 = 0;
    uint32_t m_high32 = 0;
    int16_t m_exponent = 0;
    uint8_t m_negative = 0;
    uint8_t m_overflow = 0;
};

static_assert(sizeof(PackedDecimal) == 16);
