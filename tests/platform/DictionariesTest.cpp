/*
 * Swaps keys and values of a variant map and checks that a repeated value raises an error, as one
 * key cannot hold two names.
 */
#include "platform/Dictionaries.h"
#include "platform/CorvalenException.h"

#include <gtest/gtest.h>

TEST(Dictionaries, InvertsValuesToKeys)
{
    const QVariantMap inverted = Dictionaries::invertedDictionary({{"a", 1}, {"b", 2}});
    // Map keys are strings, so the number 1 returns as "1".
    EXPECT_EQ(inverted, (QVariantMap{{"1", "a"}, {"2", "b"}}));
    EXPECT_TRUE(Dictionaries::invertedDictionary({}).isEmpty());
}

TEST(Dictionaries, DuplicateValuesRaise)
{
    try {
        Dictionaries::invertedDictionary({{"a", 1}, {"b", 1}});
        FAIL() << "nothing raised";
    } catch (const CorvalenException &e) {
        EXPECT_EQ(e.name(), QStringLiteral("CorvalenException"));
        EXPECT_EQ(e.reason(),
                  QStringLiteral("Attempted to invert dictionary with mutiple values for single key"));
    }
}
