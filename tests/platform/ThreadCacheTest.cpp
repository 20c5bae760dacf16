/*
 * Checks a per-thread cache addressed by a slot name and a key. It holds plain QVariant values in
 * a dictionary for each slot, and typed objects that a factory builds on first use. What one
 * thread stores is not visible to another, so some tests start a second thread and compare. The
 * tests themselves share a thread, so the fixture empties the slot after each one.
 */
#include "platform/ThreadCache.h"
#include "platform/CorvalenException.h"

#include <gtest/gtest.h>
#include <thread>

namespace {
const QString Slot = QStringLiteral("ThreadCacheTest");

struct Counter
{
    int value = 0;
};
} // namespace

class ThreadCacheTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The dictionary is returned by reference, so this clears the cache itself; the typed
        // object needs its own removal below.
        ThreadCache::threadDictionaryForClass(Slot).clear();
        ThreadCache::removeObject(Slot, QStringLiteral("counter"));
    }
};

TEST_F(ThreadCacheTest, ValueSlotIsCreatedOnFirstUseAndSharedByName)
{
    EXPECT_FALSE(ThreadCache::staticValueForKey(Slot, QStringLiteral("k")).isValid());
    ThreadCache::threadDictionaryForClass(Slot).insert(QStringLiteral("k"), 3);
    EXPECT_EQ(ThreadCache::staticValueForKey(Slot, QStringLiteral("k")), QVariant(3));
    EXPECT_FALSE(ThreadCache::staticValueForKey(QStringLiteral("OtherSlot"), QStringLiteral("k")).isValid());
}

TEST_F(ThreadCacheTest, SettingNoValueRemovesTheKey)
{
    EXPECT_EQ(ThreadCache::setStaticValue(Slot, QStringLiteral("x"), QStringLiteral("k")), QVariant("x"));
    EXPECT_EQ(ThreadCache::staticValueForKey(Slot, QStringLiteral("k")), QVariant("x"));

    // An invalid QVariant means removal. The contains check below shows that the key is really
    // gone and not kept with an invalid value.
    EXPECT_FALSE(ThreadCache::setStaticValue(Slot, QVariant(), QStringLiteral("k")).isValid());
    EXPECT_FALSE(ThreadCache::staticValueForKey(Slot, QStringLiteral("k")).isValid());
    EXPECT_FALSE(ThreadCache::threadDictionaryForClass(Slot).contains(QStringLiteral("k")));
}

TEST_F(ThreadCacheTest, ValuesDoNotCrossThreads)
{
    ThreadCache::setStaticValue(Slot, 1, QStringLiteral("k"));
    // Starts with a valid value, so an invalid one afterwards proves that the thread did its
    // lookup.
    QVariant seen = 42;
    std::thread([&] { seen = ThreadCache::staticValueForKey(Slot, QStringLiteral("k")); }).join();
    EXPECT_FALSE(seen.isValid());
}

TEST_F(ThreadCacheTest, ObjectIsBuiltOncePerThread)
{
    int built = 0;
    auto make = [&] {
        ++built;
        return Counter();
    };
    Counter &first = ThreadCache::object<Counter>(Slot, QStringLiteral("counter"), make);
    first.value = 5;
    Counter &again = ThreadCache::object<Counter>(Slot, QStringLiteral("counter"), make);

    Counter *other = nullptr;
    std::thread([&] { other = &ThreadCache::object<Counter>(Slot, QStringLiteral("counter"), make); }).join();

    EXPECT_EQ(&first, &again);
    EXPECT_EQ(again.value, 5);
    // The first object is still alive, so the other cannot have had its address, even though that
    // thread is over by now.
    EXPECT_NE(other, &first);
    // One build on each of the two threads; the repeated request on this thread did not call the
    // factory.
    EXPECT_EQ(built, 2);
}

TEST_F(ThreadCacheTest, RemovedObjectIsBuiltAfresh)
{
    ThreadCache::object<Counter>(Slot, QStringLiteral("counter"), [] {
        // A factory may return a smart pointer as well as a plain value; the caller gets a
        // reference to the object in either case.
        return std::make_unique<Counter>();
    }).value = 9;
    ASSERT_TRUE(ThreadCache::hasObject(Slot, QStringLiteral("counter")));

    ThreadCache::removeObject(Slot, QStringLiteral("counter"));
    EXPECT_FALSE(ThreadCache::hasObject(Slot, QStringLiteral("counter")));
    // Reading 0 and not 9 shows that a new object was built.
    EXPECT_EQ(ThreadCache::object<Counter>(Slot, QStringLiteral("counter"),
                                           [] { return std::make_shared<Counter>(); })
                  .value,
              0);
}

TEST_F(ThreadCacheTest, AKeyKeepsTheTypeItWasBuiltAs)
{
    Counter &counter =
        ThreadCache::object<Counter>(Slot, QStringLiteral("counter"), [] { return Counter{4}; });
    // The key already holds a Counter, so asking for another type throws and leaves the stored
    // object as it was.
    EXPECT_THROW(ThreadCache::object<QString>(Slot, QStringLiteral("counter"), [] { return QString(); }),
                 CorvalenException);
    EXPECT_EQ(counter.value, 4);
}
