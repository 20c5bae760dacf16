/*
 * Checks how work reaches the main thread from itself and from workers, with and without waiting.
 * Posted work runs only while the main loop turns, so tests spin the loop until a flag is set. A
 * worker in a waiting call is blocked until then, which makes the order of spinning and joining
 * matter. Exceptions thrown by the work go to a reporter and do not reach the caller.
 */
#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {

// Spins the main loop until `done` or a generous timeout, so a lost post fails instead of hanging.
bool spinUntil(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asks once more, so a condition met during the last pass still counts after the timeout.
    return done();
}

class MainThreadTest : public ::testing::Test
{
protected:
    // Drops the reporter, because one test installs a lambda that refers to a local list which is
    // gone by now.
    void TearDown() override { MainThread::setExceptionReporter({}); }
};

} // namespace

TEST_F(MainThreadTest, WaitingPerformFromWorkerRunsOnMainThreadBeforeReturning)
{
    EXPECT_TRUE(MainThread::isMainThread());
    std::atomic<bool> ranOnMain = false;
    std::atomic<bool> workerSawEffect = false;
    std::atomic<bool> finished = false;
    std::thread worker([&] {
        EXPECT_FALSE(MainThread::isMainThread());
        // A plain int is enough: the waiting call must finish the write on the main thread before
        // this thread reads it.
        int value = 0;
        MainThread::perform(
            [&] {
                ranOnMain = MainThread::isMainThread();
                value = 42;
            },
            true);
        workerSawEffect = value == 42;
        finished = true;
    });
    // Joining first would deadlock, with the worker waiting for a loop that this thread no longer
    // turns.
    EXPECT_TRUE(spinUntil([&] { return finished.load(); }));
    worker.join();
    EXPECT_TRUE(ranOnMain);
    EXPECT_TRUE(workerSawEffect);
}

TEST_F(MainThreadTest, WaitingPerformOnMainThreadRunsAtOnce)
{
    bool ran = false;
    // No loop runs here, so a queued call could not finish; waiting on the main thread has to run
    // the function directly.
    MainThread::perform([&] { ran = true; }, true);
    EXPECT_TRUE(ran);
}

TEST_F(MainThreadTest, PerformWithoutWaitRunsOnALaterTurn)
{
    bool ran = false;
    MainThread::perform([&] { ran = true; }, false);
    // Events have not been processed since the call, so a true value would mean it ran inline.
    EXPECT_FALSE(ran);
    EXPECT_TRUE(spinUntil([&] { return ran; }));
}

TEST_F(MainThreadTest, PerformAfterWaitsAtLeastTheDelay)
{
    std::atomic<bool> ran = false;
    std::atomic<bool> onMain = false;
    QElapsedTimer clock;
    clock.start();
    qint64 elapsed = 0;
    std::thread worker([&] {
        MainThread::performAfter(50, [&] {
            elapsed = clock.elapsed();
            onMain = MainThread::isMainThread();
            ran = true;
        });
    });
    // Joining before spinning works here because the delayed call does not wait. The timer must
    // outlast the thread that asked for it.
    worker.join();
    EXPECT_TRUE(spinUntil([&] { return ran.load(); }));
    EXPECT_GE(elapsed, 45); // timers may round a little; only the lower bound matters
    EXPECT_TRUE(onMain);
}

TEST_F(MainThreadTest, ExceptionsAreReportedNotPropagated)
{
    QStringList reports;
    MainThread::setExceptionReporter([&](const QString &message) { reports << message; });
    EXPECT_NO_THROW(MainThread::perform([] { throw std::runtime_error("boom"); }, true));
    // An int carries no message, so the report is expected to contain "unknown". It arrives only
    // once the loop spins.
    MainThread::perform([] { throw 7; }, false);
    std::thread worker([] { MainThread::perform([] { throw std::runtime_error("from worker"); }, true); });
    // The worker is blocked until the main loop runs its function, so spin before joining.
    EXPECT_TRUE(spinUntil([&] { return reports.size() == 3; }));
    worker.join();
    EXPECT_TRUE(reports.contains("boom"));
    EXPECT_TRUE(reports.contains("from worker"));
    EXPECT_EQ(reports.filter("unknown").size(), 1);
}
