#include "platform/Decimal.h"

#include "platform/Exception.h"
#include "platform/UInt256.h"

#include <QDebug>
#include <QHashFunctions>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

// Range: a value is kept as coefficient * 10^exponent with at most 38 digits in the coefficient,
// trailing zeros dropped. Magnitudes must stay below 1e128 (the exponent of the leading digit is at
// most MaxAdjustedExponent), otherwise the operation throws Overflow. At the small end nothing finer
// than 1e-127 is kept: a result with digits below that quantum is rounded half-even to it, once, in
// the same step as the 38-digit rounding, so results below 0.5e-127 become exactly zero.

namespace {

using namespace wide;

constexpr int MinExponent = -127;
constexpr int MaxAdjustedExponent = 127;
constexpr u128 Small = Pow10[19]; // below this a coefficient fits in 64 bits

[[noreturn]] void throwOverflow()
{
    throw DecimalError(DecimalError::Overflow,
                       QStringLiteral("The result is too large for a decimal number"));
}

} // namespace

// Builds the canonical value from an exact coefficient that already fits in 38 digits and whose
// exponent is at or above the smallest quantum; anything else goes through the wide rounding.
Decimal Decimal::fromParts(u128 coefficient, int64_t exponent, bool negative)
{
    if (coefficient == 0)
        return {};
    if (coefficient >= Limit || exponent < MinExponent)
        return fromWide(UInt256(coefficient).limb, exponent, negative, false);
    if ((static_cast<u64>(coefficient) & 1) == 0) {
        while ((coefficient >> 64) != 0 && coefficient % 10 == 0) {
            coefficient /= 10;
            ++exponent;
        }
        u64 narrow = static_cast<u64>(coefficient);
        if ((coefficient >> 64) == 0) {
            while (narrow % 10 == 0) {
                narrow /= 10;
                ++exponent;
            }
            coefficient = narrow;
        }
    }
    if (exponent > MaxAdjustedExponent - CoefficientDigits + 1 &&
        exponent + digitCount(coefficient) - 1 > MaxAdjustedExponent)
        throwOverflow();
    Decimal d;
    d.m_coefficient = coefficient;
    d.m_exponent = static_cast<int32_t>(exponent);
    d.m_negative = negative;
    return d;
}

// Rounds an exact (or, with `sticky`, an exact-plus-a-little) wide value half-even to 38 digits and
// to the smallest quantum in a single step, so there is never a double rounding.
Decimal Decimal::fromWide(const std::array<uint64_t, 4> &limbs, int64_t exponent, bool negative, bool sticky)
{
    UInt256 value;
    value.limb = limbs;
    if (value.isZero())
        return {};
    const int digits = digitCount(value);
    const int64_t drop = std::max<int64_t>({digits - CoefficientDigits, MinExponent - exponent, 0});
    if (drop == 0)
        return fromParts(value.low128(), exponent, negative);
    u128 quotient = 0;
    unsigned roundDigit = 0;
    if (drop > digits) {
        sticky = true;
    } else {
        UInt256 rest = value;
        sticky |= rest.dividePow10(static_cast<int>(drop - 1));
        roundDigit = static_cast<unsigned>(rest.divideSmall(10));
        quotient = rest.low128();
    }
    if (roundsAwayHalfEven(roundDigit, sticky, quotient & 1))
        ++quotient;
    return fromParts(quotient, exponent + drop, negative);
}

Decimal::Decimal(int64_t value)
{
    m_negative = value < 0;
    const u64 magnitude = m_negative ? u64(0) - static_cast<u64>(value) : static_cast<u64>(value);
    *this = fromParts(magnitude, 0, m_negative);
}

Decimal::Decimal(uint64_t value)
{
    *this = fromParts(value, 0, false);
}

// Whole numbers, and fractions whose exact binary value is a short decimal (0.5, 0.375), convert
// exactly. Any other fraction takes the shortest decimal that reads back as the same float, which
// is the number the user typed (0.1f gives 0.1, 52.142857f gives 52.142857) rather than the float's
// long binary tail.
Decimal Decimal::fromFloat(double value)
{
    const float f = static_cast<float>(value);
    if (std::isnan(f))
        throw DecimalError(DecimalError::NotANumber, QStringLiteral("Not a number cannot become a decimal"));
    if (std::isinf(f))
        throwOverflow();
    if (f == 0.0f)
        return {};
    int binaryExponent = 0;
    const float fraction = std::frexp(std::fabs(f), &binaryExponent);
    u64 mantissa = static_cast<u64>(std::ldexp(fraction, 24));
    binaryExponent -= 24;
    while ((mantissa & 1) == 0 && binaryExponent < 0) {
        mantissa >>= 1;
        ++binaryExponent;
    }
    const bool negative = f < 0;
    if (binaryExponent >= 0)
        return fromParts(static_cast<u128>(mantissa) << binaryExponent, 0, negative);
    if (binaryExponent >= -30) {
        // m / 2^k == m * 5^k / 10^k, exact in 128 bits for k <= 30.
        u128 exact = mantissa;
        for (int i = 0; i < -binaryExponent; ++i)
            exact *= 5;
        const Decimal candidate = fromParts(exact, binaryExponent, negative);
        if (digitCount(candidate.m_coefficient) <= 9)
            return candidate;
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
    Decimal shortest;
    parseText(buffer, result.ptr - buffer, shortest);
    return shortest;
}

// Returns false on malformed text; throws Overflow when the number is too large to keep.
template <typename Char> bool Decimal::parseText(const Char *text, qsizetype length, Decimal &out)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    u128 coefficient = 0;
    int kept = 0;
    int64_t shift = 0; // power of ten to apply to the kept digits
    unsigned roundDigit = 0;
    bool dropped = false, sticky = false, point = false, anyDigit = false;
    for (; i < length; ++i) {
        const Char c = text[i];
        if (c == '.') {
            if (point)
                return false;
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        anyDigit = true;
        const unsigned digit = static_cast<unsigned>(c - '0');
        if (kept < CoefficientDigits) {
            if (point)
                --shift;
            if (coefficient != 0 || digit != 0) {
                coefficient = coefficient * 10 + digit;
                ++kept;
            }
        } else {
            if (!point)
                ++shift;
            if (!dropped)
                roundDigit = digit;
            else
                sticky |= digit != 0;
            dropped = true;
        }
    }
    if (!anyDigit)
        return false;
    int64_t exponent = 0;
    if (i < length && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < length && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        if (i == length)
            return false;
        for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
            exponent = std::min<int64_t>(exponent * 10 + (text[i] - '0'), 1'000'000'000);
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != length)
        return false;
    if (dropped) {
        UInt256 wide(coefficient);
        wide.multiplySmall(10);
        wide = wide + UInt256(roundDigit);
        out = fromWide(wide.limb, shift + exponent - 1, negative, sticky);
    } else {
        out = fromParts(coefficient, shift + exponent, negative);
    }
    return true;
}

std::optional<Decimal> Decimal::fromString(QStringView text)
{
    Decimal value;
    try {
        if (!parseText(text.utf16(), text.size(), value))
            return std::nullopt;
    } catch (const DecimalError &) {
        return std::nullopt;
    }
    return value;
}

Decimal Decimal::parse(QStringView text)
{
    Decimal value;
    if (!parseText(text.utf16(), text.size(), value))
        throw DecimalError(DecimalError::NotANumber,
                           QStringLiteral("\"%1\" is not a decimal number").arg(text.toString()));
    return value;
}

std::optional<Decimal> Decimal::maximumOf(const std::optional<Decimal> &a, const std::optional<Decimal> &b)
{
    if (!b)
        return a;
    if (!a)
        return b;
    return *b > *a ? b : a;
}

std::optional<Decimal> Decimal::minimumOf(const std::optional<Decimal> &a, const std::optional<Decimal> &b)
{
    if (!b)
        return a;
    if (!a)
        return b;
    return *b < *a ? b : a;
}

Decimal Decimal::sum(const Decimal &a, const Decimal &b, bool subtract)
{
    const bool bNegative = b.m_negative != subtract;
    if (b.isZero())
        return a;
    if (a.isZero()) {
        Decimal r = b;
        r.m_negative = bNegative;
        return r;
    }
    // x carries the larger exponent.
    const bool aFirst = a.m_exponent >= b.m_exponent;
    const Decimal &x = aFirst ? a : b;
    const Decimal &y = aFirst ? b : a;
    const bool xNegative = aFirst ? a.m_negative : bNegative;
    const bool yNegative = aFirst ? bNegative : a.m_negative;
    const int shift = x.m_exponent - y.m_exponent;

    if (shift <= 19 && x.m_coefficient < Small) {
        // Both aligned coefficients stay below 10^38, so their sum fits in 128 bits.
        const u128 xc = static_cast<u128>(static_cast<u64>(x.m_coefficient)) * Pow10u64(shift);
        const u128 yc = y.m_coefficient;
        if (xNegative == yNegative)
            return fromParts(xc + yc, y.m_exponent, xNegative);
        return xc >= yc ? fromParts(xc - yc, y.m_exponent, xNegative)
                        : fromParts(yc - xc, y.m_exponent, yNegative);
    }

    const int xDigits = digitCount(x.m_coefficient), yDigits = digitCount(y.m_coefficient);
    UInt256 xw(x.m_coefficient), yw(y.m_coefficient);
    int64_t exponent = y.m_exponent;
    if (y.m_exponent + yDigits <= x.m_exponent + xDigits - 40) {
        // y lies wholly below the 40th digit of x: it can only decide the rounding direction, so a
        // single unit below x's digits stands in for it (it never makes or breaks an exact tie).
        const int widen = 40 - xDigits;
        xw.multiplyPow10(widen);
        yw = UInt256(1);
        exponent = x.m_exponent - widen;
    } else {
        xw.multiplyPow10(shift);
    }
    if (xNegative == yNegative)
        return fromWide((xw + yw).limb, exponent, xNegative, false);
    return yw < xw ? fromWide((xw - yw).limb, exponent, xNegative, false)
                   : fromWide((yw - xw).limb, exponent, yNegative, false);
}

Decimal Decimal::operator+(const Decimal &other) const
{
    return sum(*this, other, false);
}

Decimal Decimal::operator-(const Decimal &other) const
{
    return sum(*this, other, true);
}

Decimal Decimal::operator*(const Decimal &other) const
{
    if (isZero() || other.isZero())
        return {};
    const bool negative = m_negative != other.m_negative;
    const int64_t exponent = int64_t(m_exponent) + other.m_exponent;
    if ((m_coefficient >> 64) == 0 && (other.m_coefficient >> 64) == 0)
        return fromParts(m_coefficient * other.m_coefficient, exponent, negative);
    return fromWide(multiplyWide(m_coefficient, other.m_coefficient).limb, exponent, negative, false);
}

Decimal Decimal::operator/(const Decimal &other) const
{
    if (other.isZero())
        throw DecimalError(DecimalError::DivideByZero, QStringLiteral("Division of a decimal by zero"));
    if (isZero())
        return {};
    const bool negative = m_negative != other.m_negative;
    // Scale the dividend so the quotient has 39 or 40 digits: one guard digit beyond the 38 kept,
    // plus the remainder as sticky, is enough for correct half-even rounding.
    const int scale = CoefficientDigits + 1 + digitCount(other.m_coefficient) - digitCount(m_coefficient);
    UInt256 numerator(m_coefficient);
    numerator.multiplyPow10(scale);
    const int64_t exponent = int64_t(m_exponent) - other.m_exponent - scale;
    if ((other.m_coefficient >> 64) == 0) {
        const bool remainder = numerator.divideSmall(static_cast<u64>(other.m_coefficient)) != 0;
        return fromWide(numerator.limb, exponent, negative, remainder);
    }
    bool remainder = false;
    const UInt256 quotient = divideWide(numerator, other.m_coefficient, remainder);
    return fromWide(quotient.limb, exponent, negative, remainder);
}

Decimal Decimal::negated() const
{
    Decimal r = *this;
    r.m_negative = !m_negative && m_coefficient != 0;
    return r;
}

Decimal Decimal::abs() const
{
    Decimal r = *this;
    r.m_negative = false;
    return r;
}

Decimal Decimal::rounded(int scale, RoundingMode mode) const
{
    const int64_t target = -int64_t(scale);
    if (isZero() || m_exponent >= target)
        return *this;
    const int64_t drop = target - m_exponent;
    const int digits = digitCount(m_coefficient);
    u128 quotient = 0;
    unsigned roundDigit = 0;
    bool sticky = false;
    if (drop > digits) {
        sticky = true;
    } else if (m_coefficient < Small && drop <= 19) {
        const u64 c = static_cast<u64>(m_coefficient);
        const u64 p = Pow10u64(static_cast<int>(drop - 1));
        const u64 t = c / p;
        sticky = t * p != c;
        roundDigit = static_cast<unsigned>(t % 10);
        quotient = t / 10;
    } else {
        const u128 p = Pow10[drop - 1];
        const u128 t = m_coefficient / p;
        sticky = t * p != m_coefficient;
        roundDigit = static_cast<unsigned>(t % 10);
        quotient = t / 10;
    }
    bool up = false;
    switch (mode) {
    case RoundingMode::HalfEven:
        up = roundsAwayHalfEven(roundDigit, sticky, quotient & 1);
        break;
    case RoundingMode::HalfUp:
        up = roundDigit >= 5;
        break;
    case RoundingMode::Down:
        break;
    case RoundingMode::Up:
        up = roundDigit != 0 || sticky;
        break;
    }
    if (up)
        ++quotient;
    return fromParts(quotient, target, m_negative);
}

int Decimal::compare(const Decimal &other) const
{
    const int s = sign(), t = other.sign();
    if (s != t)
        return s < t ? -1 : 1;
    if (s == 0)
        return 0;
    int magnitude = 0;
    if (m_exponent == other.m_exponent) {
        magnitude = m_coefficient < other.m_coefficient ? -1 : (m_coefficient > other.m_coefficient ? 1 : 0);
    } else {
        const bool thisFirst = m_exponent > other.m_exponent;
        const Decimal &x = thisFirst ? *this : other; // larger exponent
        const Decimal &y = thisFirst ? other : *this;
        const int shift = x.m_exponent - y.m_exponent;
        int order; // x against y
        if (shift <= 19 && x.m_coefficient < Small) {
            const u128 xc = static_cast<u128>(static_cast<u64>(x.m_coefficient)) * Pow10u64(shift);
            order = xc < y.m_coefficient ? -1 : (xc > y.m_coefficient ? 1 : 0);
        } else {
            const int xTop = x.m_exponent + digitCount(x.m_coefficient);
            const int yTop = y.m_exponent + digitCount(y.m_coefficient);
            if (xTop != yTop) {
                order = xTop < yTop ? -1 : 1;
            } else {
                // Same leading position, so x shifted to y's exponent still has at most 38 digits.
                const u128 xc = x.m_coefficient * Pow10[shift];
                order = xc < y.m_coefficient ? -1 : (xc > y.m_coefficient ? 1 : 0);
            }
        }
        magnitude = thisFirst ? order : -order;
    }
    return s > 0 ? magnitude : -magnitude;
}

// Writes the digits with the point placed, padding the fraction with zeros to `minFraction`.
QString Decimal::format(int minFraction) const
{
    char digits[40];
    const int count = writeDigits(m_coefficient, digits);

    // At most 1 sign + 165 integer digits, or "0." + 127 zeros + 38 digits, plus padding.
    QByteArray text;
    text.reserve(200 + std::max(minFraction, 0));
    if (isNegative())
        text.append('-');
    const int exponent = isZero() ? 0 : m_exponent;
    int fraction = 0;
    if (exponent >= 0) {
        text.append(digits, count);
        text.append(exponent, '0');
    } else if (count > -exponent) {
        text.append(digits, count + exponent);
        text.append('.');
        text.append(digits + count + exponent, -exponent);
        fraction = -exponent;
    } else {
        text.append("0.");
        text.append(-exponent - count, '0');
        text.append(digits, count);
        fraction = -exponent;
    }
    if (minFraction > fraction) {
        if (fraction == 0)
            text.append('.');
        text.append(minFraction - fraction, '0');
    }
    return QString::fromLatin1(text);
}

QString Decimal::toString() const
{
    return format(0);
}

QString Decimal::toString(int places) const
{
    return rounded(places, RoundingMode::HalfEven).format(places);
}

double Decimal::toDouble() const
{
    // Through text, so the conversion is correctly rounded.
    char buffer[64];
    char *end = buffer;
    if (isNegative())
        *end++ = '-';
    end += writeDigits(m_coefficient, end);
    *end++ = 'e';
    end = std::to_chars(end, buffer + sizeof buffer, m_exponent).ptr;
    double result = 0;
    std::from_chars(buffer, end, result);
    return result;
}

int64_t Decimal::toInt64() const
{
    const Decimal whole = rounded(0, RoundingMode::Down);
    if (whole.isZero())
        return 0;
    const u128 limit = isNegative() ? u128(1) << 63 : (u128(1) << 63) - 1;
    if (whole.m_exponent > 18 || whole.m_coefficient > limit / Pow10[whole.m_exponent])
        throw DecimalError(DecimalError::Overflow,
                           QStringLiteral("%1 does not fit in a 64-bit integer").arg(toString()));
    const u128 magnitude = whole.m_coefficient * Pow10[whole.m_exponent];
    return isNegative() ? static_cast<int64_t>(u64(0) - static_cast<u64>(magnitude))
                        : static_cast<int64_t>(magnitude);
}

size_t Decimal::hash() const
{
    return qHash(*this, 0);
}

size_t qHash(const Decimal &value, size_t seed)
{
    const u128 c = value.coefficient();
    return qHashMulti(seed, static_cast<u64>(c), static_cast<u64>(c >> 64), value.exponent(),
                      value.isNegative());
}

QDebug operator<<(QDebug debug, const Decimal &value)
{
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "Decimal(" << value.toString() << ')';
    return debug;
}

namespace {
// Registered once at load, so queued connections and QVariant lookups by name know the type.
const int decimalMetaTypeId = qRegisterMetaType<Decimal>("Decimal");
} // namespace
