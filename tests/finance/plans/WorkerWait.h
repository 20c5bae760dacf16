#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

// Runs the main thread's events until a worker sets `done`. A worker that never finishes would
// hang the suite; after the deadline the test program stops with a message instead (the worker
// still holds the test's locals, so the test cannot simply return).
inline void runEventsUntil(const std::atomic<bool> &done, const char *what,
                           std::chrono::milliseconds limit = std::chrono::seconds(60))
{
    const QDeadlineTimer deadline(limit);
    while (!done.load()) {
        if (deadline.hasExpired()) {
            std::fprintf(stderr, "Timed out waiting for %s\n", what);
            std::abort();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}
