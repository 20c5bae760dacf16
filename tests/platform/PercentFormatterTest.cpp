/*
 * Checks the conversion between decimal fractions and percent text in US and German notation, in
 * both directions. Two formatters with fixed locales serve the tables, while the last test uses
 * the shared formatter, which depends on the default locale. That default is global to the
 * process, so the fixture puts it back after each test.
 */
#include "platform/PercentFormatter.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <thread>

namespace {
// German notation sets a no-break space, not an ordinary one, before the percent sign when
// writing; reading takes either or none.
const QString Nbsp(QChar(0x00A0));

Decimal dec(const char *text)
{
    return Decimal::parse(QString::fromLatin1(text));
}
} // namespace

class PercentFormatterTest : public ::testing::Test
{
protected:
    void TearDown() override { QLocale::setDefault(saved); }
    // A default-constructed QLocale takes the default of that moment, before the test body can
    // change it.
    QLocale saved;
    const PercentFormatter us{QLocale(QStringLiteral("en_US"))};
    const PercentFormatter de{QLocale(QStringLiteral("de_DE"))};
};

TEST_F(PercentFormatterTest, WritesExactlyTwoFractionDigits)
{
    // Extra digits are rounded: 0.19999 is 19.999% and becomes 20,00, while 0.000135 is 0.0135%
    // and becomes 0.01.
    const struct
    {
        const PercentFormatter &formatter;
        const char *fraction;
        QString text;
    } cases[] = {
        {us, "0.25", "25.00%"},
        {us, "0.0525", "5.25%"},
        {us, "1.5", "150.00%"},
        {us, "-0.1", "-10.00%"},
        {us, "12.345", "1,234.50%"},
        {us, "0.000125", "0.01%"},
        {us, "0.000135", "0.01%"},
        {us, "0", "0.00%"},
        {de, "0.25", "25,00" + Nbsp + "%"},
        {de, "0.19999", "20,00" + Nbsp + "%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.formatter.format(dec(c.fraction)), c.text) << c.fraction;
}

TEST_F(PercentFormatterTest, ReadsBackTheFraction)
{
    const struct
    {
        const PercentFormatter &formatter;
        QString text;
        const char *fraction;
    } cases[] = {
        {us, "25%", "0.25"},        {us, "25.00 %", "0.25"},
        {us, "5.25", "0.0525"},     {us, "-10%", "-0.1"},
        {us, "1,234.5%", "12.345"}, {de, "25,00 %", "0.25"},
        {de, "7,5%", "0.075"},      {de, "25,00" + Nbsp + "%", "0.25"},
    };
    for (const auto &c : cases) {
        const auto value = c.formatter.parse(c.text);
        ASSERT_TRUE(value.has_value()) << c.text.toStdString();
        EXPECT_EQ(*value, dec(c.fraction)) << c.text.toStdString();
    }
    // In US notation the comma only groups thousands, so "2,5" is refused and not read as 2.5 or
    // 25.
    for (const char *text : {"", "%", "abc", "25%%", "2,5"})
        EXPECT_FALSE(us.parse(QString::fromLatin1(text)).has_value()) << text;
}

TEST_F(PercentFormatterTest, SharedFormatterIsPerThreadAndFollowsTheDefaultLocale)
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const PercentFormatter *mine = &PercentFormatter::shared();
    const PercentFormatter *theirs = nullptr;
    std::thread([&] { theirs = &PercentFormatter::shared(); }).join();

    EXPECT_EQ(&PercentFormatter::shared(), mine);
    // Only the address is compared, because the thread that asked for the other formatter has
    // ended.
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(mine->format(dec("0.25")), "25,00" + Nbsp + "%");
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(PercentFormatter::shared().format(dec("0.25")), QStringLiteral("25.00%"));
}
