/*
 * Checks a publish and subscribe hub that passes a named notification to the observers registered
 * for that name, optionally only for one sender. Tokens returned at registration are the handles
 * for removal. The tests also change the list of observers in the middle of a post and from
 * several threads at once.
 */
#include "platform/NotificationCenter.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(NotificationCenter, DeliversByNameAndSenderFilter)
{
    NotificationCenter center;
    int a = 0, b = 0;
    QStringList seen;
    center.addObserver("Changed", nullptr, [&](const NotificationCenter::Notification &n) {
        seen << n.userInfo.value("key").toString();
    });
    // The filter compares the sender's address, so counting in the same variable that serves as
    // sender does not disturb it.
    center.addObserver("Changed", &a, [&](const NotificationCenter::Notification &n) {
        EXPECT_EQ(n.sender, &a);
        ++a;
    });
    center.addObserver("Other", nullptr, [&](const NotificationCenter::Notification &) { ++b; });

    center.post("Changed", &a, {{"key", "first"}});
    center.post("Changed", &b, {{"key", "second"}});
    // With no sender given, only the observer without a filter runs, and the absent key reads as
    // the empty third entry.
    center.post("Changed");
    EXPECT_EQ(seen, QStringList({"first", "second", ""}));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST(NotificationCenter, ObserversMayRemoveThemselvesAndOthersWhileCalled)
{
    NotificationCenter center;
    std::vector<int> calls;
    // The tokens are captured by reference and filled in before the post, so the callbacks see
    // their final values.
    NotificationCenter::Token first = 0, second = 0, third = 0;
    first = center.addObserver("N", nullptr, [&](const auto &) {
        calls.push_back(1);
        center.removeObserver(first);
        center.removeObserver(third); // its owner is gone: it must not be called any more
    });
    second = center.addObserver("N", nullptr, [&](const auto &) {
        calls.push_back(2);
        // An observer added during a post waits for the next one: the first post gives 1, 2 and
        // the second only 4.
        center.addObserver("N", nullptr, [&](const auto &) { calls.push_back(4); });
    });
    third = center.addObserver("N", nullptr, [&](const auto &) { calls.push_back(3); });

    center.post("N");
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    calls.clear();
    center.removeObserver(second);
    center.removeObserver(second);
    center.removeObserver(987654); // unknown tokens are harmless
    center.post("N");
    EXPECT_EQ(calls, (std::vector<int>{4}));
}

TEST(NotificationCenter, PostsFromSeveralThreadsAllArrive)
{
    NotificationCenter center;
    std::atomic<int> count = 0;
    center.addObserver("Tick", nullptr, [&](const auto &) { ++count; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                center.post("Tick");
                // Adding and removing while other threads post must not lose a delivery: 4 threads
                // times 500 posts make 2000.
                center.removeObserver(center.addObserver("Tick", nullptr, [](const auto &) {}));
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(count.load(), 2000);
}
