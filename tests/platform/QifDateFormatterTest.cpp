/*
 * Checks that dates are written as MM/DD/YYYY and that reading accepts exactly that shape and
 * nothing near it.
 */
#include "platform/QifDateFormatter.h"

#include <gtest/gtest.h>

TEST(QifDateFormatter, WritesTwoDigitMonthAndDayWithFourDigitYear)
{
    EXPECT_EQ(QifDateFormatter::format(QDate(2024, 3, 5)), QStringLiteral("03/05/2024"));
    EXPECT_EQ(QifDateFormatter::format(QDate(2024, 12, 31)), QStringLiteral("12/31/2024"));
}

TEST(QifDateFormatter, ReadsOnlyTheExactPattern)
{
    EXPECT_EQ(QifDateFormatter::parse(QStringLiteral("03/05/2024")), QDate(2024, 3, 5));
    EXPECT_EQ(QifDateFormatter::parse(QStringLiteral("02/29/2024")), QDate(2024, 2, 29));
    // "02/30/2024" has the right shape but is no day. The line endings are listed because a
    // regular expression ending in $ would let a final newline through.
    for (const char *text : {"3/5/2024", "03/05/24", "2024-03-05", "02/30/2024", "13/01/2024", "today",
                             " 03/05/2024", "03-05-2024", "03/05/2024\n", "03/05/2024\r\n", "03/05/2024 "})
        EXPECT_FALSE(QifDateFormatter::parse(QString::fromLatin1(text)).has_value()) << text;
    // Digits of other scripts are not QIF digits.
    EXPECT_FALSE(QifDateFormatter::parse(QString::fromUtf8("\u0660\u0663/05/2024")).has_value());
}
