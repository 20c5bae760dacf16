/*
 * Shows that the test program links and runs with QtCore.
 */
#include <QDate>
#include <gtest/gtest.h>

TEST(Build, QtCoreIsLinked)
{
    EXPECT_EQ(QDate(2024, 2, 1).daysInMonth(), 29);
}
