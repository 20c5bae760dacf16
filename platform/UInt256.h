#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

// The exact wide arithmetic under the decimal: a 256-bit unsigned integer, powers of ten and digit
// counts. Kept in a header so that every step still inlines into the decimal operations.

namespace wide {

using u128 = unsigned __int128;
using u64 = uint64_t;

// Digits of the widest coefficient the decimal keeps.
constexpr int CoefficientDigits = 38;

constexpr std::array<u128, 39> makePow10()
{
    std::array<u128, 39> table{};
    u128 value = 1;
    for (auto &entry : table) {
        entry = value;
        value *= 10;
    }
    return table;
}
inline constexpr std::array<u128, 39> Pow10 = makePow10();
constexpr u64 Pow10u64(int n)
{
    return static_cast<u64>(Pow10[n]);
}
inline constexpr u128 Limit = Pow10[CoefficientDigits]; // first coefficient that no longer fits

// A 256-bit unsigned integer: wide enough for a 38 x 38 digit product or a coefficient shifted by
// up to 39 digits, which is all exact intermediates ever need.
struct UInt256
{
    std::array<u64, 4> limb{}; // least significant first

    UInt256() = default;
    explicit UInt256(u128 v) : limb{static_cast<u64>(v), static_cast<u64>(v >> 64), 0, 0} {}

    bool isZero() const { return (limb[0] | limb[1] | limb[2] | limb[3]) == 0; }
    bool fitsIn128() const { return (limb[2] | limb[3]) == 0; }
    u128 low128() const { return (static_cast<u128>(limb[1]) << 64) | limb[0]; }

    int bitLength() const
    {
        for (int i = 3; i >= 0; --i)
            if (limb[i])
                return i * 64 + 64 - __builtin_clzll(limb[i]);
        return 0;
    }

    void multiplySmall(u64 m)
    {
        u128 carry = 0;
        for (auto &l : limb) {
            const u128 p = static_cast<u128>(l) * m + carry;
            l = static_cast<u64>(p);
            carry = p >> 64;
        }
    }

    void multiplyPow10(int n)
    {
        while (n > 0) {
            const int step = std::min(n, 19);
            multiplySmall(Pow10u64(step));
            n -= step;
        }
    }

    // Divides in place and returns the remainder.
    u64 divideSmall(u64 d)
    {
        u64 rem = 0;
        for (int i = 3; i >= 0; --i) {
            if (rem == 0 && limb[i] < d) {
                rem = limb[i];
                limb[i] = 0;
                continue;
            }
#if defined(__x86_64__)
            // The quotient of one step always fits in 64 bits (rem < d), so a single divq does it.
            u64 q, r;
            asm("divq %4" : "=a"(q), "=d"(r) : "a"(limb[i]), "d"(rem), "rm"(d));
            limb[i] = q;
            rem = r;
#else
            const u128 cur = (static_cast<u128>(rem) << 64) | limb[i];
            limb[i] = static_cast<u64>(cur / d);
            rem = static_cast<u64>(cur % d);
#endif
        }
        return rem;
    }

    // Divides by 10^n in place; returns whether anything nonzero was dropped.
    bool dividePow10(int n)
    {
        bool sticky = false;
        while (n > 0) {
            const int step = std::min(n, 19);
            sticky |= divideSmall(Pow10u64(step)) != 0;
            n -= step;
        }
        return sticky;
    }

    bool bit(int i) const
    {
        return (limb[i / 64] >> (i % 64)) & 1;
    }
    void setBit(int i)
    {
        limb[i / 64] |= u64(1) << (i % 64);
    }

    friend UInt256 operator+(const UInt256 &a, const UInt256 &b)
    {
        UInt256 r;
        u128 carry = 0;
        for (int i = 0; i < 4; ++i) {
            const u128 s = static_cast<u128>(a.limb[i]) + b.limb[i] + carry;
            r.limb[i] = static_cast<u64>(s);
            carry = s >> 64;
        }
        return r;
    }
    // Requires a >= b.
    friend UInt256 operator-(const UInt256 &a, const UInt256 &b)
    {
        UInt256 r;
        u64 borrow = 0;
        for (int i = 0; i < 4; ++i) {
            const u64 x = a.limb[i], y = b.limb[i];
            const u64 d = x - y - borrow;
            borrow = (x < y) || (x - y < borrow) ? 1 : 0;
            r.limb[i] = d;
        }
        return r;
    }
    friend bool operator<(const UInt256 &a, const UInt256 &b)
    {
        for (int i = 3; i >= 0; --i)
            if (a.limb[i] != b.limb[i])
                return a.limb[i] < b.limb[i];
        return false;
    }
};

inline UInt256 multiplyWide(u128 a, u128 b)
{
    const u128 a0 = static_cast<u64>(a), a1 = a >> 64, b0 = static_cast<u64>(b), b1 = b >> 64;
    const u128 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const u128 mid = (p00 >> 64) + static_cast<u64>(p01) + static_cast<u64>(p10);
    UInt256 r;
    r.limb[0] = static_cast<u64>(p00);
    r.limb[1] = static_cast<u64>(mid);
    const u128 high = p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64);
    r.limb[2] = static_cast<u64>(high);
    r.limb[3] = static_cast<u64>(high >> 64);
    return r;
}

inline int bitLength(u128 v)
{
    const u64 hi = static_cast<u64>(v >> 64);
    if (hi)
        return 128 - __builtin_clzll(hi);
    const u64 lo = static_cast<u64>(v);
    return lo ? 64 - __builtin_clzll(lo) : 0;
}

// Number of decimal digits of a nonzero value below 10^38 (or exactly 10^38).
inline int digitCount(u128 v)
{
    const int t = (bitLength(v) * 1233) >> 12;
    if (t >= 39)
        return 39;
    return t - (v < Pow10[t] ? 1 : 0) + 1;
}

// The low 128 bits of v >> shift.
inline u128 bitsFrom(const UInt256 &v, int shift)
{
    const int first = shift / 64, bits = shift % 64;
    u64 w[3];
    for (int k = 0; k < 3; ++k)
        w[k] = first + k < 4 ? v.limb[first + k] : 0;
    if (bits == 0)
        return (static_cast<u128>(w[1]) << 64) | w[0];
    const u64 lo = (w[0] >> bits) | (w[1] << (64 - bits));
    const u64 hi = (w[1] >> bits) | (w[2] << (64 - bits));
    return (static_cast<u128>(hi) << 64) | lo;
}

// Shift-and-subtract long division; only used when the divisor does not fit in 64 bits. The top
// bits, fewer than the divisor has, go straight into the remainder.
inline UInt256 divideWide(const UInt256 &numerator, u128 divisor, bool &remainderNonZero)
{
    UInt256 quotient;
    const int numeratorBits = numerator.bitLength(), divisorBits = bitLength(divisor);
    if (numeratorBits < divisorBits) {
        remainderNonZero = !numerator.isZero();
        return quotient;
    }
    const int start = numeratorBits - divisorBits; // highest quotient bit
    u128 rem = bitsFrom(numerator, start + 1);     // stays below 2 * divisor < 2^128: divisor < 10^38
    for (int i = start; i >= 0; --i) {
        rem = (rem << 1) | static_cast<u128>(numerator.bit(i));
        if (rem >= divisor) {
            rem -= divisor;
            quotient.setBit(i);
        }
    }
    remainderNonZero = rem != 0;
    return quotient;
}

inline int digitCount(const UInt256 &v)
{
    if (v.fitsIn128()) {
        const u128 low = v.low128();
        if (low < Limit)
            return low == 0 ? 0 : digitCount(low);
    }
    // Beyond 38 digits: count by dividing a copy down. The bit length gives a lower bound on the
    // digits, so all but the last one or two divisions by ten happen in one pass.
    UInt256 copy = v;
    int digits = std::max(0, ((v.bitLength() * 1233) >> 12) - (CoefficientDigits + 1));
    copy.dividePow10(digits);
    while (!copy.fitsIn128() || copy.low128() >= Limit) {
        copy.divideSmall(10);
        ++digits;
    }
    return digits + (copy.isZero() ? 0 : digitCount(copy.low128()));
}

inline bool roundsAwayHalfEven(unsigned digit, bool sticky, bool odd)
{
    return digit > 5 || (digit == 5 && (sticky || odd));
}

// Writes the decimal digits of v (at most 39) and returns how many.
inline int writeDigits(u128 v, char *out)
{
    char reversed[40];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + static_cast<unsigned>(v % 10));
        v /= 10;
    } while (v != 0);
    std::reverse_copy(reversed, reversed + count, out);
    return count;
}

} // namespace wide
