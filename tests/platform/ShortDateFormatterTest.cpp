/*
 * Checks the formatter that writes dates in a locale's short style and reads them back, along with
 * ISO dates and relative phrases. The tables build a formatter for each named locale; the last
 * test uses the shared one, which follows the default locale and differs from thread to thread.
 * The clock's day and the default locale are both global, so the fixture fixes the first and
 * restores both.
 */
#include "platform/ShortDateFormatter.h"
#include "platform/Clock.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <thread>

class ShortDateFormatterTest : public ::testing::Test
{
protected:
    // Phrases count from this day: "tomorrow" is 16 June and "in 2 weeks" is 29 June.
    void SetUp() override { Clock::setToday(QDate(2024, 6, 15)); }
    void TearDown() override
    {
        QLocale::setDefault(saved);
        Clock::resetToday();
    }
    // Copies the default locale when the fixture is built, which is before the test body replaces
    // it.
    QLocale saved;
};

TEST_F(ShortDateFormatterTest, ReadsTheLocalesShortStyleIsoAndPhrases)
{
    // Two-digit years belong to the 2000s, so 99 means 2099 and not 1999. ISO text is accepted
    // next to the locale's own order of day and month.
    const struct
    {
        const char *locale;
        const char *text;
        QDate day;
    } cases[] = {
        {"en_US", "3/5/24", QDate(2024, 3, 5)},      {"en_US", "03/05/2024", QDate(2024, 3, 5)},
        {"en_US", "12/31/99", QDate(2099, 12, 31)},  {"en_US", "1/1/00", QDate(2000, 1, 1)},
        {"en_US", "2024-03-05", QDate(2024, 3, 5)},  {"en_US", "tomorrow", QDate(2024, 6, 16)},
        {"de_DE", "05.03.24", QDate(2024, 3, 5)},    {"de_DE", "5.3.24", QDate(2024, 3, 5)},
        {"de_DE", "05.03.2024", QDate(2024, 3, 5)},  {"de_DE", "2024-03-05", QDate(2024, 3, 5)},
        {"de_DE", "in 2 weeks", QDate(2024, 6, 29)},
    };
    for (const auto &c : cases) {
        const auto day =
            ShortDateFormatter(QLocale(QString::fromLatin1(c.locale))).parse(QString::fromLatin1(c.text));
        // Stops before the dereference below, which is undefined on an empty optional.
        ASSERT_TRUE(day.has_value()) << c.locale << " " << c.text;
        EXPECT_EQ(*day, c.day) << c.locale << " " << c.text;
    }
}

TEST_F(ShortDateFormatterTest, ReadsEveryPatternShapeTheLocalesUse)
{
    // The Arabic text writes 29/2/2000 in its own digits with right-to-left marks before the
    // slashes. The last row writes 1/1/20 in digits beyond the 16-bit range, where each one takes
    // two QChars, so a reader going QChar by QChar would not see them as digits.
    const struct
    {
        const char *locale;
        QString text;
        QDate day;
    } cases[] = {
        {"en_US", "2/29/00", QDate(2000, 2, 29)},  // no day of 1900: the year must be read as 2000
        {"ak_GH", "00/02/29", QDate(2000, 2, 29)}, // year first
        {"sq_AL", "29.2.00", QDate(2000, 2, 29)},
        {"bg_BG", "5.03.24 г.", QDate(2024, 3, 5)}, // a closing literal
        {"bg_BG", "5.03.24", QDate(2024, 3, 5)},    // ...which may be left out
        {"cs_CZ", "5. 3. 2024", QDate(2024, 3, 5)}, // spaces after the separators
        {"cs_CZ", "5.3.2024", QDate(2024, 3, 5)},
        {"C", "5 Mar 2024", QDate(2024, 3, 5)}, // month names, either case, short or long
        {"C", "5 march 2024", QDate(2024, 3, 5)},
        {"ar_EG", QString::fromUtf8("\u0662\u0669\u200F/\u0662\u200F/\u0662\u0660\u0660\u0660"),
         QDate(2000, 2, 29)},
        {"ar_EG", "29/2/2000", QDate(2000, 2, 29)}, // ASCII digits and no marks, as typed
        {"ccp_BD", QString::fromUtf8("\U00011137/\U00011137/\U00011138\U00011136"), QDate(2020, 1, 1)},
    };
    for (const auto &c : cases) {
        const auto day = ShortDateFormatter(QLocale(QString::fromLatin1(c.locale))).parse(c.text);
        ASSERT_TRUE(day.has_value()) << c.locale << " " << c.text.toStdString();
        EXPECT_EQ(*day, c.day) << c.locale << " " << c.text.toStdString();
    }
}

TEST_F(ShortDateFormatterTest, RefusesWhatIsNotADate)
{
    const ShortDateFormatter us(QLocale(QStringLiteral("en_US")));
    // Years of one or three digits are refused, as are days that do not exist: 2001 was no leap
    // year, so "2/29/01" fails although "2/29/00" is read.
    for (const char *text : {"", "13/5/24", "2/30/24", "someday", "3/5", "2024-02-30", "2/28/124",
                             "2/28/2024x", "2/28/0", "3//5/24", "2/29/01"})
        EXPECT_FALSE(us.parse(QString::fromLatin1(text)).has_value()) << text;
}

TEST_F(ShortDateFormatterTest, WritesWhatItReads)
{
    for (const char *name : {"en_US", "de_DE", "fr_FR", "en_GB"}) {
        const ShortDateFormatter formatter(QLocale(QString::fromLatin1(name)));
        // The short style may drop the century, so both days lie in the 2000s; 2031 would come
        // back as 1931 if two digits counted from 1900.
        for (const QDate &day : {QDate(2024, 3, 5), QDate(2031, 12, 31)})
            EXPECT_EQ(formatter.parse(formatter.format(day)), day)
                << name << " " << formatter.format(day).toStdString();
    }
    EXPECT_EQ(ShortDateFormatter(QLocale(QStringLiteral("de_DE"))).format(QDate(2024, 3, 5)),
              QStringLiteral("05.03.24"));
}

TEST_F(ShortDateFormatterTest, SharedFormatterFollowsTheDefaultLocalePerThread)
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const ShortDateFormatter *mine = &ShortDateFormatter::shared();
    EXPECT_EQ(&ShortDateFormatter::shared(), mine);
    EXPECT_EQ(mine->format(QDate(2024, 3, 5)), QStringLiteral("05.03.24"));

    const ShortDateFormatter *theirs = nullptr;
    std::thread([&] { theirs = &ShortDateFormatter::shared(); }).join();
    // The other thread has ended, so its pointer is compared but not followed.
    EXPECT_NE(theirs, mine);

    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    // The shared formatter is asked for again after the change of locale; the earlier pointer is
    // not used for this.
    EXPECT_EQ(ShortDateFormatter::shared().format(QDate(2024, 3, 5)), QStringLiteral("3/5/24"));
}
