/*
 * Runs functions on the application's thread, at once, queued or after a delay. Each accepted
 * function is wrapped by guarded, which turns a thrown exception into a message for report. The
 * reporter is the one piece of shared state and is read and replaced under reporterMutex.
 */
#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <QtDebug>
#include <exception>
#include <mutex>

namespace {

std::mutex reporterMutex;
std::function<void(const QString &)> reporter;

void report(const QString &message)
{
    std::function<void(const QString &)> current;
    {
        // Copying under the lock and calling after it is released lets a reporter call
        // setExceptionReporter without deadlocking.
        std::lock_guard lock(reporterMutex);
        current = reporter;
    }
    if (current)
        current(message);
    else
        qWarning().noquote() << "Exception in a function run on the main thread:" << message;
}

// Nothing thrown may unwind through the event loop.
std::function<void()> guarded(std::function<void()> fn)
{
    return [fn = std::move(fn)] {
        try {
            fn();
        } catch (const std::exception &e) {
            report(QString::fromUtf8(e.what()));
        } catch (...) {
            report(QStringLiteral("an exception of unknown type"));
        }
    };
}

} // namespace

bool MainThread::isMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void MainThread::perform(std::function<void()> fn, bool wait)
{
    if (!fn)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        guarded(std::move(fn))(); // no event loop to hand to (command-line tools)
        return;
    }
    // A blocking queued call from the main thread to itself would wait forever, so it runs
    // directly.
    if (wait && isMainThread()) {
        guarded(std::move(fn))();
        return;
    }
    // A waiting caller gets no exception back: it is reported on the main thread and the wait then
    // ends normally.
    QMetaObject::invokeMethod(app, guarded(std::move(fn)),
                              wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

// The delay starts when the main thread takes up the queued call, not when this is called. The
// function gets its own guard because the timer fires after the outer one has returned.
void MainThread::performAfter(int milliseconds, std::function<void()> fn)
{
    if (!fn)
        return;
    // The timer must live on the main thread; a worker has no event loop of its own to run it.
    perform(
        [milliseconds, fn = guarded(std::move(fn))] {
            QTimer::singleShot(std::max(0, milliseconds), QCoreApplication::instance(), fn);
        },
        false);
}

void MainThread::setExceptionReporter(std::function<void(const QString &)> newReporter)
{
    std::lock_guard lock(reporterMutex);
    reporter = std::move(newReporter);
}
