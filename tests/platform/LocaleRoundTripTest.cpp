/*
 * Runs money, percent and short-date formatters through the locales Qt offers and demands that
 * parsing returns the value that was written. Each text is tried as written and again without its
 * direction marks. Mismatches are counted across the whole sweep, with the first twenty described
 * in detail and the total checked at the end. A separate test guards against losing the sign or
 * the cents, and the last one fixes a single American date.
 */
#include "platform/CurrencyFormatter.h"
#include "platform/LocaleText.h"

#include "platform/PercentFormatter.h"
#include "platform/ShortDateFormatter.h"

#include "QtPrinters.h"

#include <QLocale>
#include <gtest/gtest.h>

// Every locale Qt knows must read back what it writes: a user in any of them types back the
// figures and dates the program shows.
namespace {

QList<QLocale> allLocales()
{
    // Three wildcards match without restriction on language, script or territory.
    return QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
}

// Adds the script, since one language can be written in several and a failure may concern just one
// of them.
std::string nameOf(const QLocale &locale)
{
    return locale.name().toStdString() + " (" + QLocale::languageToString(locale.language()).toStdString() +
           ", " + QLocale::scriptToString(locale.script()).toStdString() + ")";
}

// Lists code points in hexadecimal, so invisible marks and look-alike spaces show up in a failure.
// Going through UCS-4 keeps a character outside the basic plane as one entry instead of two
// surrogates.
std::string codes(const QString &text)
{
    std::string out;
    for (const char32_t c : text.toUcs4())
        out += QStringLiteral("U+%1 ").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper().toStdString();
    return out;
}

Decimal dec(const char *text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

} // namespace

TEST(LocaleRoundTrip, MoneyReadsBackInEveryLocale)
{
    const char *amounts[] = {"0", "1", "-1", "0.01", "-0.01", "1234.56", "-1234567.89", "999999999999.99"};
    int failures = 0;
    for (const QLocale &locale : allLocales()) {
        const CurrencyFormatter formatter(locale);
        for (const char *amount : amounts) {
            // Rounds first to what the locale can show. With no fraction digits 1234.56 is written
            // as 1235, and only the rounded value can be expected back.
            const Decimal value =
                dec(amount).rounded(formatter.fractionDigits(), Decimal::RoundingMode::HalfEven);
            const QString written = formatter.format(value);
            // A user cannot type the invisible direction marks: the text without them reads too.
            for (const QString &text : {written, LocaleText::withoutDirectionMarks(written)}) {
                const auto back = formatter.parse(text);
                // The counter moves only on a mismatch, because && stops earlier otherwise. After
                // twenty reports the counting goes on silently, which keeps the log readable. An
                // empty result also counts as a mismatch.
                if (back != std::optional<Decimal>(value) && ++failures <= 20)
                    ADD_FAILURE() << nameOf(locale) << " " << amount << " wrote " << codes(text) << " read "
                                  << (back ? back->toString().toStdString() : "nothing");
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(LocaleRoundTrip, MoneyKeepsSignAndDigitsInEveryLocale)
{
    // Digits outside the Basic Multilingual Plane (Chakma, Adlam) take two UTF-16 units each.
    int failures = 0;
    for (const QLocale &locale : allLocales()) {
        const CurrencyFormatter formatter(locale);
        const QString one = formatter.format(Decimal(1));
        const QString minusOne = formatter.format(Decimal(-1));
        // A lost minus sign would make both texts equal, and the amount would change its meaning
        // without any parse error.
        if (one == minusOne && ++failures <= 20)
            ADD_FAILURE() << nameOf(locale) << " writes 1 and -1 alike: " << codes(one);
        // Qt's own currency text serves as the witness: if it shows a decimal point while the
        // formatter claims no fraction digits, the cents were dropped.
        if (formatter.fractionDigits() == 0 && locale.toCurrencyString(1.0).contains(locale.decimalPoint()) &&
            ++failures <= 20)
            ADD_FAILURE() << nameOf(locale) << " lost the cents: " << codes(one);
    }
    EXPECT_EQ(failures, 0);
    const QLocale chakma(QLocale::Chakma, QLocale::Bangladesh);
    // Qt falls back to another locale when it has no data for the requested one, so the checks run
    // only if Chakma was really found.
    if (chakma.language() == QLocale::Chakma) {
        const CurrencyFormatter formatter(chakma);
        EXPECT_EQ(formatter.fractionDigits(), 2);
        EXPECT_NE(formatter.format(Decimal(-1)), formatter.format(Decimal(1)));
    }
}

TEST(LocaleRoundTrip, PercentsReadBackInEveryLocale)
{
    // No rounding here, unlike money: the formatter has to write enough digits itself. 0.0525 is
    // 5.25 percent and -12.3456 is -1234.56 percent.
    const char *fractions[] = {"0", "0.25", "-0.1", "0.0525", "-12.3456", "1234.5"};
    int failures = 0;
    for (const QLocale &locale : allLocales()) {
        const PercentFormatter formatter(locale);
        for (const char *fraction : fractions) {
            const Decimal value = dec(fraction);
            const QString written = formatter.format(value);
            for (const QString &text : {written, LocaleText::withoutDirectionMarks(written)}) {
                const auto back = formatter.parse(text);
                if (back != std::optional<Decimal>(value) && ++failures <= 20)
                    ADD_FAILURE() << nameOf(locale) << " " << fraction << " wrote " << codes(text) << " read "
                                  << (back ? back->toString().toStdString() : "nothing");
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(LocaleRoundTrip, ShortDatesReadBackInEveryLocale)
{
    // Many short styles write two-digit years, so 00 has to come back as 2000 and 99 as 2099. The
    // 2009 date has leading zeros in day, month and year, and the leap day exists in 2000 but not
    // in 1900.
    const QDate days[] = {QDate(2000, 2, 29), QDate(2024, 3, 5), QDate(2031, 12, 31), QDate(2009, 1, 1),
                          QDate(2099, 7, 14)};
    int failures = 0;
    for (const QLocale &locale : allLocales()) {
        const ShortDateFormatter formatter(locale);
        for (const QDate &day : days) {
            const QString written = formatter.format(day);
            for (const QString &text : {written, LocaleText::withoutDirectionMarks(written)}) {
                const auto back = formatter.parse(text);
                if (back != std::optional<QDate>(day) && ++failures <= 20)
                    ADD_FAILURE() << nameOf(locale) << " " << day.toString(Qt::ISODate).toStdString()
                                  << " wrote " << text.toStdString() << " [" << codes(text) << "] read "
                                  << (back ? back->toString(Qt::ISODate).toStdString() : "nothing");
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(LocaleRoundTrip, TheLeapDayOfTwoThousandReadsBackInAmericanShortStyle)
{
    const ShortDateFormatter us(QLocale(QStringLiteral("en_US")));
    // Confirms first that this style really has a two-digit year; otherwise the parse below would
    // prove little.
    ASSERT_EQ(us.format(QDate(2000, 2, 29)), QStringLiteral("2/29/00"));
    EXPECT_EQ(us.parse(QStringLiteral("2/29/00")), QDate(2000, 2, 29));
}
