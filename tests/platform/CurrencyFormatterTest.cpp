/*
 * Checks money text in both directions for an American and a German formatter held by the fixture.
 * Tables drive the writing, lenient reading and refusal cases, and a round trip then joins format
 * and parse. The last test changes the process-wide default locale to watch the shared formatter
 * follow it, which is why the fixture saves and restores that default.
 */
#include "platform/CurrencyFormatter.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <thread>

namespace {
// German money has this non-breaking space before the euro sign; an ordinary space would compare
// unequal.
const QString Nbsp(QChar(0x00A0));

Decimal dec(const char *text)
{
    return Decimal::parse(QString::fromLatin1(text));
}
} // namespace

class CurrencyFormatterTest : public ::testing::Test
{
protected:
    // Runs even after a failed assertion, so a changed default locale does not leak into later
    // tests.
    void TearDown() override { QLocale::setDefault(saved); }
    // Default construction copies the default locale in force before the test body starts.
    QLocale saved;
    const CurrencyFormatter us{QLocale(QStringLiteral("en_US"))};
    const CurrencyFormatter de{QLocale(QStringLiteral("de_DE"))};
};

TEST_F(CurrencyFormatterTest, WritesTheLocalesCurrencyStyle)
{
    // Half-even settles exact ties on the even cent: 2.345 lies midway between 2.34 and 2.35 and
    // gives 2.34, while 2.355 gives 2.36.
    const struct
    {
        const CurrencyFormatter &formatter;
        const char *amount;
        QString text;
    } cases[] = {
        {us, "1234.5", "$1,234.50"},
        {us, "-1234.5", "($1,234.50)"}, // the locale writes negative money in parentheses
        {us, "0", "$0.00"},
        {us, "2.345", "$2.34"}, // shown half-even
        {us, "2.355", "$2.36"},
        {us, "-0.001", "$0.00"}, // rounds to nothing, so no minus
        {us, "12345678901234567890.1", "$12,345,678,901,234,567,890.10"},
        {de, "1234.5", "1.234,50" + Nbsp + "€"},
        {de, "-7", "-7,00" + Nbsp + "€"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.formatter.format(dec(c.amount)), c.text) << c.amount;
}

TEST_F(CurrencyFormatterTest, ReadsLeniently)
{
    const struct
    {
        const CurrencyFormatter &formatter;
        QString text;
        const char *amount;
    } cases[] = {
        {us, "$1,234.50", "1234.5"},
        {us, "1234.50", "1234.5"},
        {us, "1,234", "1234"},
        {us, "(1,234.50)", "-1234.5"},
        {us, "($5.00)", "-5"},
        {us, "-$5", "-5"},
        {us, "$-5", "-5"},
        {us, " $ 5 ", "5"},
        {us, "USD 12.345", "12.345"},
        {us, ".5", "0.5"},
        {us, "5-", "-5"},
        {de, "1.234,50 €", "1234.5"},
        {de, "1234,5", "1234.5"},
        {de, "-5" + Nbsp + "€", "-5"},
        {de, "(5,00 €)", "-5"},
        {de, "EUR 3", "3"},
    };
    for (const auto &c : cases) {
        const auto value = c.formatter.parse(c.text);
        // Stops before the next line would dereference an empty optional.
        ASSERT_TRUE(value.has_value()) << c.text.toStdString();
        EXPECT_EQ(value->toString(), dec(c.amount).toString()) << c.text.toStdString();
    }
}

TEST_F(CurrencyFormatterTest, RefusesWhatIsNotMoney)
{
    // The refusals cover misplaced grouping (1,23.4), a doubled sign in (-5), a symbol between
    // digits and text with no digits.
    const struct
    {
        const CurrencyFormatter &formatter;
        QString text;
    } cases[] = {
        {us, ""},     {us, "$"},     {us, "abc"}, {us, "1,23.4"}, {us, "12,3456"},
        {us, "(-5)"}, {us, "1.2.3"}, {us, "5$5"}, {de, "1.5"}, // a German "1.5" is neither 1.5 nor 15
    };
    for (const auto &c : cases)
        EXPECT_FALSE(c.formatter.parse(c.text).has_value()) << c.text.toStdString();
}

TEST_F(CurrencyFormatterTest, WhatIsWrittenReadsBackExactly)
{
    for (const CurrencyFormatter *formatter : {&us, &de}) {
        // These amounts have at most two decimals, so formatting rounds nothing away and exact
        // equality is fair.
        for (const char *amount : {"0.01", "-0.01", "999999999999.99", "-1234567.89"})
            EXPECT_EQ(formatter->parse(formatter->format(dec(amount))), dec(amount)) << amount;
    }
}

TEST_F(CurrencyFormatterTest, SharedFormatterIsPerThreadAndFollowsTheDefaultLocale)
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    const CurrencyFormatter *mine = &CurrencyFormatter::shared();
    const CurrencyFormatter *theirs = nullptr;
    // The pointer is compared but not followed, because the thread that obtained it has ended by
    // then.
    std::thread([&] { theirs = &CurrencyFormatter::shared(); }).join();

    EXPECT_EQ(&CurrencyFormatter::shared(), mine);
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(mine->format(Decimal(5)), QStringLiteral("$5.00"));
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    // Asks for the shared formatter again after the switch, since an earlier reference is not
    // promised to follow the new locale.
    EXPECT_EQ(CurrencyFormatter::shared().format(Decimal(5)), "5,00" + Nbsp + "€");
}
