/*
 * Exercises decimal arithmetic from reference vectors down to single edge cases. Most checks parse
 * text, run one operation and compare the printed result, so they test the value and its canonical
 * spelling together. Throwing and non-throwing parsing are covered separately, as are the limits
 * where results overflow or shrink to zero. Equality, hashing and variant comparison are tied
 * together because 5 and 5.00 must act as one value everywhere.
 */
#include "platform/Decimal.h"
#include "platform/Exception.h"

#include <QFile>
#include <QHash>
#include <QVariant>
#include <gtest/gtest.h>

#include <limits>

namespace {

// Parsing throws on malformed text, so a typo in a test value stops the test instead of passing as
// zero.
Decimal d(const char *text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

// Comparing text is stricter than comparing values: it also catches trailing zeros and a minus
// sign on zero.
std::string str(const Decimal &value)
{
    return value.toString().toStdString();
}

// The reference vectors come from Python's decimal module (see the generator beside them).
TEST(DecimalVectors, MatchPythonDecimalAtThirtyEightDigits)
{
    QFile file(QStringLiteral(CORVALEN_FIXTURES "/decimal/vectors.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    int checked = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Blank lines and comment lines are skipped before the count, so they cannot help reach
        // the minimum below.
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList f = line.split(u' ');
        const QString &op = f[0];
        SCOPED_TRACE(line.toStdString());
        // The first word picks the layout: "text" and "round2" have one operand and the expected
        // result, the others have two operands and the result.
        if (op == u"text") {
            // A malformed line ends the test here, before the missing field is indexed.
            ASSERT_EQ(f.size(), 3);
            EXPECT_EQ(Decimal::parse(f[1]).toString(), f[2]);
        } else if (op == u"round2") {
            ASSERT_EQ(f.size(), 3);
            EXPECT_EQ(Decimal::parse(f[1]).roundedToCents().toString(), f[2]);
        } else {
            ASSERT_EQ(f.size(), 4);
            const Decimal a = Decimal::parse(f[1]), b = Decimal::parse(f[2]);
            if (op == u"add")
                EXPECT_EQ((a + b).toString(), f[3]);
            else if (op == u"sub")
                EXPECT_EQ((a - b).toString(), f[3]);
            else if (op == u"mul")
                EXPECT_EQ((a * b).toString(), f[3]);
            else if (op == u"div")
                EXPECT_EQ((a / b).toString(), f[3]);
            else if (op == u"cmp")
                EXPECT_EQ(a.compare(b), f[3].toInt());
            else
                ADD_FAILURE() << "unknown operation";
        }
        // Counts the lines that reached a check, whether or not the check passed.
        ++checked;
    }
    // Without this floor, an empty or truncated vector file would pass with nothing checked.
    EXPECT_GT(checked, 400);
}

TEST(DecimalRounding, EveryModeAtSeveralScales)
{
    using Rounding = Decimal::RoundingMode;
    // The scale is the number of decimals kept; a negative one rounds left of the point, so 25 at
    // scale -1 becomes 20 or 30. Down moves toward zero and up moves away from it, which is why
    // -2.345 rounds up to -2.35.
    struct Case
    {
        const char *value;
        int scale;
        const char *halfEven, *halfUp, *down, *up;
    };
    // The rows separate true ties from near ones: 2.345 goes half-even to 2.34, but 2.3451 is past
    // the midpoint and gives 2.35. Up reacts to the smallest remainder, so 0.001 at scale -1
    // becomes 10. The long value fills 38 digits, so rounding has to work at full precision.
    const Case cases[] = {
        {"2.345", 2, "2.34", "2.35", "2.34", "2.35"},
        {"2.355", 2, "2.36", "2.36", "2.35", "2.36"},
        {"-2.345", 2, "-2.34", "-2.35", "-2.34", "-2.35"},
        {"-2.355", 2, "-2.36", "-2.36", "-2.35", "-2.36"},
        {"2.3451", 2, "2.35", "2.35", "2.34", "2.35"},
        {"2.3449", 2, "2.34", "2.34", "2.34", "2.35"},
        {"2.5", 0, "2", "3", "2", "3"},
        {"3.5", 0, "4", "4", "3", "4"},
        {"-2.5", 0, "-2", "-3", "-2", "-3"},
        {"0.4", 0, "0", "0", "0", "1"},
        {"-0.4", 0, "0", "0", "0", "-1"},
        {"25", -1, "20", "30", "20", "30"},
        {"35", -1, "40", "40", "30", "40"},
        {"-25", -1, "-20", "-30", "-20", "-30"},
        {"0.001", -1, "0", "0", "0", "10"},
        {"7.1", 2, "7.1", "7.1", "7.1", "7.1"},
        {"12345678901234567890123456789012345.675", 2, "12345678901234567890123456789012345.68",
         "12345678901234567890123456789012345.68", "12345678901234567890123456789012345.67",
         "12345678901234567890123456789012345.68"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.value) + " at scale " + std::to_string(c.scale));
        const Decimal v = d(c.value);
        EXPECT_EQ(str(v.rounded(c.scale, Rounding::HalfEven)), c.halfEven);
        EXPECT_EQ(str(v.rounded(c.scale, Rounding::HalfUp)), c.halfUp);
        EXPECT_EQ(str(v.rounded(c.scale, Rounding::Down)), c.down);
        EXPECT_EQ(str(v.rounded(c.scale, Rounding::Up)), c.up);
        // The mutating form works on a copy and has to agree with the returning form.
        Decimal inPlace = v;
        inPlace.round(c.scale, Rounding::Up);
        EXPECT_EQ(str(inPlace), c.up);
    }
    EXPECT_EQ(str(d("2.345").roundedToCents()), "2.34");
    EXPECT_EQ(str(d("2.355").roundedToCents()), "2.36");
}

TEST(DecimalErrors, DivisionByZeroAndOverflowThrow)
{
    // Turns the outcome into a name that can be compared. An exception of another type passes
    // through and fails the test, and a normal return yields text that matches none of the
    // expected names.
    const auto nameOf = [](auto &&operation) -> QString {
        try {
            operation();
        } catch (const DecimalError &error) {
            return error.name();
        }
        return QStringLiteral("no exception");
    };
    // Lies just below 1E128, the first power of ten out of range, so doubling it or shifting it
    // one place overflows.
    const Decimal big = d("9.9999999999999999999999999999999999999E127");
    EXPECT_EQ(nameOf([] { (void)(d("1") / Decimal()); }), DecimalError::DivideByZero);
    // Zero over zero is reported as division by zero too, not as a missing number.
    EXPECT_EQ(nameOf([] { (void)(Decimal() / Decimal()); }), DecimalError::DivideByZero);
    EXPECT_EQ(nameOf([&] { (void)(big + big); }), DecimalError::Overflow);
    EXPECT_EQ(nameOf([&] { (void)(big * d("10")); }), DecimalError::Overflow);
    EXPECT_EQ(nameOf([&] { (void)(big / d("0.1")); }), DecimalError::Overflow);
    // Neither factor is near the limit; the product is exactly 1E128.
    EXPECT_EQ(nameOf([] { (void)(d("1E100") * d("1E28")); }), DecimalError::Overflow);
    // At this scale the unit is 1E127, and rounding 9.99...E127 up gives ten units, which is
    // 1E128.
    EXPECT_EQ(nameOf([&] { (void)big.rounded(-127, Decimal::RoundingMode::Up); }), DecimalError::Overflow);
    EXPECT_EQ(nameOf([] { (void)d("1E128"); }), DecimalError::Overflow);
    EXPECT_EQ(nameOf([] { (void)d("abc"); }), DecimalError::NotANumber);
    EXPECT_EQ(nameOf([] { (void)Decimal::fromFloat(std::numeric_limits<double>::quiet_NaN()); }),
              DecimalError::NotANumber);
    EXPECT_EQ(nameOf([] { (void)Decimal::fromFloat(1e300); }), DecimalError::Overflow);
    // One more than the largest signed 64-bit integer.
    EXPECT_EQ(nameOf([] { (void)d("9223372036854775808").toInt64(); }), DecimalError::Overflow);
    // Just inside the range is fine, and the largest values still compare and print.
    EXPECT_EQ(big.compare(d("1E127")), 1);
    // The product, 9.99E127, prints in plain notation as 999 followed by 125 zeros, not with an
    // exponent.
    EXPECT_EQ(str(d("1E127") * d("9.99")),
              "9990000000000000000000000000000000000000000000000000000000000000000000000000"
              "0000000000000000000000000000000000000000000000000000");
}

TEST(DecimalUnderflow, TinyResultsRoundToTheSmallestQuantum)
{
    // The smallest step above zero. Results finer than this are rounded half-even to a multiple of
    // it and do not raise an error.
    const Decimal quantum = d("1E-127");
    EXPECT_EQ(quantum.exponent(), -127);
    EXPECT_TRUE((quantum / d("3")).isZero());
    EXPECT_EQ(quantum / d("2"), Decimal()); // exactly half: to even, zero
    // One and a half steps is a tie between 1 and 2, and the even 2 wins; the next line reaches
    // the same tie by division.
    EXPECT_EQ(quantum * d("1.5"), quantum * d("2"));
    EXPECT_EQ(d("3E-127") / d("2"), d("2E-127"));
    EXPECT_EQ(str(-quantum / d("4")), "0"); // no negative zero
}

TEST(DecimalEquality, EqualValuesCompareAndHashEqual)
{
    // Equal values with different written scales must hash alike, or a table lookup would miss a
    // key stored in the other spelling.
    const Decimal five = d("5"), fivePointOO = d("5.00");
    EXPECT_EQ(five, fivePointOO);
    EXPECT_EQ(five.hash(), fivePointOO.hash());
    EXPECT_EQ(qHash(five, 7), qHash(fivePointOO, 7));
    EXPECT_EQ(std::hash<Decimal>()(d("0.50")), std::hash<Decimal>()(d("0.5")));
    EXPECT_EQ(d("-0"), Decimal());
    EXPECT_EQ(d("-0").hash(), Decimal().hash());
    EXPECT_EQ(str(d("1") - d("1.0")), "0");
    EXPECT_EQ(str(-Decimal()), "0");
    EXPECT_FALSE(d("-0").isNegative());
    EXPECT_NE(d("5"), d("5.01"));
    EXPECT_LT(d("-5"), d("-4.99"));
    // The digits alone would mislead here, 1 against 9999, so the comparison has to take the
    // exponents into account.
    EXPECT_GT(d("0.1"), d("0.09999"));

    QHash<Decimal, int> table;
    // Stored as 12.10 and found as 12.1, which needs both the hash and the equality to ignore
    // trailing zeros.
    table.insert(d("12.10"), 1);
    EXPECT_EQ(table.value(d("12.1")), 1);
}

TEST(DecimalSigns, NegateAbsAndCompoundAssignment)
{
    Decimal v = d("-3.50");
    EXPECT_EQ(v.sign(), -1);
    // Must leave v untouched: if it changed v to 3.5, the negate that follows would give -3.5.
    EXPECT_EQ(str(v.abs()), "3.5");
    v.negate();
    EXPECT_EQ(str(v), "3.5");
    EXPECT_TRUE(v.isPositive());
    // The running value goes 3.75, 2.75, 11 and then -5.5.
    v += d("0.25");
    v -= d("1");
    v *= d("4");
    v /= d("-2");
    EXPECT_EQ(str(v), "-5.5");
    EXPECT_EQ(Decimal().sign(), 0);
}

TEST(DecimalEquality, VariantsCompareByValue)
{
    // Variants can compare by value only if the metatype knows the type's own equality; the
    // ordering check below needs its less-than as well.
    const QVariant a = QVariant::fromValue(d("5"));
    const QVariant b = QVariant::fromValue(d("5.00"));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, QVariant::fromValue(d("6")));
    EXPECT_EQ(QVariant::compare(a, QVariant::fromValue(d("5.01"))), QPartialOrdering::Less);
    EXPECT_EQ(a.value<Decimal>(), d("5"));
    // Lookup by name finds only registered types, so this proves the registration and its exact
    // spelling.
    EXPECT_EQ(QMetaType::fromName("Decimal"), QMetaType::fromType<Decimal>());
    QString debugText;
    QDebug(&debugText) << d("-1.50");
    // The trailing space comes from QDebug, which adds one after each item by default.
    EXPECT_EQ(debugText, QStringLiteral("Decimal(-1.5) "));
}

TEST(DecimalConversion, FromIntegersAndFloats)
{
    // The magnitude of the minimum does not fit a signed 64-bit integer, so a plain negation
    // inside the conversion would overflow.
    EXPECT_EQ(str(Decimal::fromInt(std::numeric_limits<int64_t>::min())), "-9223372036854775808");
    EXPECT_EQ(str(Decimal::fromUnsignedInt(std::numeric_limits<uint64_t>::max())), "18446744073709551615");
    EXPECT_EQ(str(Decimal(-120)), "-120");
    struct Case
    {
        double value;
        const char *expected;
    };
    // Values pass through single precision, yet 0.1 must come out as 0.1 and not as the float's
    // long binary expansion. 1e-50 is smaller than the least positive float, so it becomes zero.
    const Case cases[] = {
        {365, "365"},
        {26.0, "26"},
        {0.5, "0.5"},
        {52.142857, "52.142857"},
        {-0.375, "-0.375"},
        {0.1, "0.1"},
        {16777216, "16777216"},
        {16777217, "16777216"},          // narrowed to single precision first
        {1e20, "100000002004087734272"}, // whole: the float's exact value
        {0.0, "0"},
        {-0.0, "0"},
        {1e-50, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(str(Decimal::fromFloat(c.value)), c.expected);
    }
}

TEST(DecimalConversion, ToNumbersAndFixedText)
{
    // Conversion drops the fraction toward zero, so -12.345 gives -12 and not -13.
    EXPECT_EQ(d("-12.345").toInt64(), -12);
    EXPECT_EQ(d("99.99").toInt64(), 99);
    EXPECT_EQ(d("-9223372036854775808").toInt64(), std::numeric_limits<int64_t>::min());
    // The fraction is cut before the range matters: this is above the maximum, yet it fits once
    // the .9 is gone.
    EXPECT_EQ(d("9223372036854775807.9").toInt64(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(d("0.1").toDouble(), 0.1);
    EXPECT_EQ(d("-1234.56").toDouble(), -1234.56);
    EXPECT_EQ(d("1E-127").toDouble(), 1e-127);

    struct Case
    {
        const char *value;
        int places;
        const char *text;
    };
    // Fixed places pad with zeros and round half-even: 1234.5 to no places is 1234, but 1235.5 is
    // 1236. A negative that rounds to zero loses its sign.
    const Case cases[] = {
        {"5", 2, "5.00"},      {"2.345", 2, "2.34"},  {"2.355", 2, "2.36"},
        {"-0.001", 2, "0.00"}, {"1234.5", 0, "1234"}, {"1235.5", 0, "1236"},
        {"0.1", 3, "0.100"},   {"-7.25", 1, "-7.2"},  {"1E30", 1, "1000000000000000000000000000000.0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(d(c.value).toString(c.places).toStdString(), c.text) << c.value << " to " << c.places;
}

TEST(DecimalText, RejectsWhatIsNotANumber)
{
    // The grammar is strict: surrounding spaces, grouping commas, hexadecimal and bare exponents
    // are refused, and nothing is trimmed.
    const char *rejected[] = {"",   "+",   "-",  ".",   "1.2.3", "abc", "nan",  "NaN", "inf",  "-Infinity",
                              "1e", "1e+", "e5", "1 2", " 1",    "1,5", "0x10", "--1", "1e5.5"};
    for (const char *text : rejected)
        EXPECT_EQ(Decimal::fromString(QString::fromLatin1(text)), std::nullopt) << '"' << text << '"';
    // Out of range also gives an empty result here, where the throwing parser raises overflow;
    // zero with a huge exponent is still just zero.
    EXPECT_EQ(Decimal::fromString(u"1E400"), std::nullopt);
    EXPECT_EQ(Decimal::fromString(u"0E400"), Decimal());
    EXPECT_EQ(Decimal::fromString(u"-12.50"), d("-12.5"));
}

TEST(DecimalHelpers, MaximumAndMinimumIgnoreMissingOperands)
{
    using Opt = std::optional<Decimal>;
    // An absent operand is skipped and not read as zero, so the minimum of none and 3 is 3. With
    // both absent the result is absent.
    const Opt none, five = d("5"), fivePointOO = d("5.00"), two = d("2"), three = d("3");
    EXPECT_EQ(Decimal::maximumOf(none, five), five);
    EXPECT_EQ(Decimal::maximumOf(five, none), five);
    EXPECT_EQ(Decimal::maximumOf(none, none), none);
    EXPECT_EQ(Decimal::minimumOf(none, none), none);
    EXPECT_EQ(Decimal::minimumOf(three, two), two);
    EXPECT_EQ(Decimal::minimumOf(two, three), two);
    EXPECT_EQ(Decimal::maximumOf(three, two), three);
    EXPECT_EQ(Decimal::minimumOf(none, three), three);
    // The operands are equal, so the check holds whichever one is returned.
    EXPECT_EQ(Decimal::maximumOf(five, fivePointOO), five);
    EXPECT_EQ(Decimal::minimumOf(fivePointOO, five), five);
}

} // namespace
