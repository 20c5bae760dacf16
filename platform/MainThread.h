#pragma once

#include <QString>
#include <functional>

// Hands work to the thread that runs the Qt application's event loop. Posted functions are
// wrapped so that an exception never escapes into the event loop.
class MainThread
{
public:
    static bool isMainThread();
    // With `wait`, blocks the caller until fn has run (runs it at once when already on the main
    // thread). Without, queues it and returns.
    static void perform(std::function<void()> fn, bool wait);
    static void performAfter(int milliseconds, std::function<void()> fn);
    // Where an exception caught in a posted function is reported (default: qWarning).
    static void setExceptionReporter(std::function<void(const QString &)> reporter);
};
