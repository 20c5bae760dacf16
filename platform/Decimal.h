#pragma once

#include <QDebug>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <array>
#include <compare>
#include <cstdint>
#include <optional>

// Exact decimal money: up to 38 significant digits (an unsigned 128-bit coefficient, a sign and a
// base-10 exponent). Arithmetic is exact and rounds half-even to 38 digits only when a result
// needs more. Division by zero and overflow throw DecimalError; there is no not-a-number.
// Range: magnitudes below 1e128 (anything larger throws Overflow); nothing finer than 1e-127 is
// kept, results are rounded half-even to that quantum, so anything below 0.5e-127 becomes zero.
class Decimal
{
public:
    enum class RoundingMode { HalfEven, HalfUp, Down, Up };

    Decimal() = default; // zero
    Decimal(int value) : Decimal(static_cast<int64_t>(value)) {}
    Decimal(int64_t value);
    Decimal(uint64_t value);

    static Decimal fromInt(int64_t value) { return Decimal(value); }
    static Decimal fromUnsignedInt(uint64_t value) { return Decimal(value); }
    // Narrows to single precision first. Whole numbers and short exact fractions (0.5, 0.375) come
    // out exact; other fractions take the shortest decimal that reads back as the same float
    // (0.1f gives 0.1). Throws NotANumber for NaN, Overflow for infinity or beyond float range.
    static Decimal fromFloat(double value);
    // Canonical text or any plain decimal text ("-12.50", "3e-5", "+7"); more than 38 digits round
    // half-even. nullopt when not a number or too large to hold.
    static std::optional<Decimal> fromString(QStringView text);
    // Throws DecimalError (NotANumber) on text that is not a number, Overflow when too large.
    static Decimal parse(QStringView text);

    // Missing operands are ignored; on a tie the first operand wins; both missing gives nullopt.
    static std::optional<Decimal> maximumOf(const std::optional<Decimal> &a, const std::optional<Decimal> &b);
    static std::optional<Decimal> minimumOf(const std::optional<Decimal> &a, const std::optional<Decimal> &b);

    [[nodiscard]] Decimal operator+(const Decimal &other) const;
    [[nodiscard]] Decimal operator-(const Decimal &other) const;
    [[nodiscard]] Decimal operator*(const Decimal &other) const;
    [[nodiscard]] Decimal operator/(const Decimal &other) const;
    [[nodiscard]] Decimal operator-() const { return negated(); }
    Decimal &operator+=(const Decimal &other) { return *this = *this + other; }
    Decimal &operator-=(const Decimal &other) { return *this = *this - other; }
    Decimal &operator*=(const Decimal &other) { return *this = *this * other; }
    Decimal &operator/=(const Decimal &other) { return *this = *this / other; }

    [[nodiscard]] Decimal negated() const;
    void negate() { *this = negated(); }
    [[nodiscard]] Decimal abs() const;

    // Rounds to `scale` digits after the point (negative scales round to tens, hundreds...).
    [[nodiscard]] Decimal rounded(int scale, RoundingMode mode) const;
    void round(int scale, RoundingMode mode) { *this = rounded(scale, mode); }
    // Money rounding: two places, banker's rounding.
    [[nodiscard]] Decimal roundedToCents() const { return rounded(2, RoundingMode::HalfEven); }

    bool isZero() const { return m_coefficient == 0; }
    bool isNegative() const { return m_negative && m_coefficient != 0; }
    bool isPositive() const { return !m_negative && m_coefficient != 0; }
    int sign() const { return isZero() ? 0 : (m_negative ? -1 : 1); }

    // Equality and order by value: 5 == 5.00.
    friend bool operator==(const Decimal &a, const Decimal &b) { return a.compare(b) == 0; }
    friend std::strong_ordering operator<=>(const Decimal &a, const Decimal &b)
    {
        const int c = a.compare(b);
        return c < 0 ? std::strong_ordering::less
                     : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
    }
    int compare(const Decimal &other) const;

    // Canonical text: plain digits, no exponent, trailing zeros dropped, "-" for negatives, "0" for zero.
    QString toString() const;
    // Fixed number of places after the point (rounding half-even), for display and export.
    QString toString(int places) const;
    double toDouble() const;
    // Whole part toward zero; throws DecimalError when it does not fit.
    int64_t toInt64() const;

    size_t hash() const;

    // The raw parts, for codecs and tests.
    unsigned __int128 coefficient() const { return m_coefficient; }
    int exponent() const { return m_exponent; }

private:
    static Decimal fromParts(unsigned __int128 coefficient, int64_t exponent, bool negative);
    static Decimal fromWide(const std::array<uint64_t, 4> &limbs, int64_t exponent, bool negative,
                            bool sticky);
    static Decimal sum(const Decimal &a, const Decimal &b, bool subtract);
    template <typename Char> static bool parseText(const Char *text, qsizetype length, Decimal &out);
    QString format(int minFraction) const;

    unsigned __int128 m_coefficient = 0;
    int32_t m_exponent = 0;
    bool m_negative = false;
};

size_t qHash(const Decimal &value, size_t seed = 0);
QDebug operator<<(QDebug debug, const Decimal &value);

template <> struct std::hash<Decimal>
{
    size_t operator()(const Decimal &value) const { return value.hash(); }
};

Q_DECLARE_METATYPE(Decimal)
