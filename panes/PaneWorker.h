#pragma once

#include "document/CorvalenDocument.h"
#include "platform/MainThread.h"

#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

// The long work a pane runs on a worker (a scenario run, saving it as the plan, a graph run)
// while the window stays responsive. The document knows each worker, so closing it cancels what
// can stop, and is held until the result has been taken in on the main thread. Leaving the pane
// while work runs asks first; a document with a file is saved before the work reads it.
class PaneWorker
{
public:
    static inline const QString GoTitle = QStringLiteral("Go");
    static inline const QString CancelTitle = QStringLiteral("Cancel");

    enum class SaveFirst {
        NotNeeded, // untitled, or nothing changed since the last save
        Saved,
        Failed, // the failure was shown
    };

    explicit PaneWorker(CorvalenDocument &document) : m_document(document) {}

    // Saves a document that has a file and unsaved changes, so the work reads what the file holds.
    SaveFirst saveDocumentFirst();
    // Whether leaving the pane may abandon the work: a modal alert asks, unless a test set the
    // question.
    bool confirmAbandon(const QString &title, const QString &message) const;
    // Whether the pane may be left: with work `underWay`, only once the user lets it go, and then
    // `stop` has been asked to end it.
    bool mayLeave(bool underWay, const QString &title, const QString &message,
                  const std::function<void()> &stop) const;
    void setTerminateQuestion(std::function<bool()> ask) { m_askTerminate = std::move(ask); }

    // Runs `work` on a new thread, known to the document with `cancel` (may be empty); `finish`
    // then takes its result on the main thread. `work` catches its own failures: each pane says
    // what a failure is.
    template <typename Work, typename Finish>
    void start(std::function<void()> cancel, Work work, Finish finish);
    // The same for a `receiver` that may go before the result comes: the document is held while
    // the work runs but not by the queued result (one still queued when the program quits must
    // not be what deletes the document), and `finish` runs only while `receiver` lives.
    template <typename Work, typename Finish>
    void startFor(QObject *receiver, std::function<void()> cancel, Work work, Finish finish);
    // What a failure caught on a worker says to the user: an exception's reason (its name when it
    // gives none) or its message.
    static QString failureText(const std::exception_ptr &failure);

private:
    CorvalenDocument &m_document;
    std::function<bool()> m_askTerminate;
};

template <typename Work, typename Finish>
void PaneWorker::start(std::function<void()> cancel, Work work, Finish finish)
{
    const std::shared_ptr<CorvalenDocument> document = m_document.shared_from_this();
    const CorvalenDocument::WorkerToken token = document->beginWorker(std::move(cancel));
    std::thread([document, token, work = std::move(work), finish = std::move(finish)]() mutable {
        auto result = work();
        // The document, and with it the pane, lives until the result has been taken in.
        MainThread::perform(
            [document, token, finish = std::move(finish), result = std::move(result)]() mutable {
                document->endWorker(token);
                finish(std::move(result));
            },
            false);
    }).detach();
}

template <typename Work, typename Finish>
void PaneWorker::startFor(QObject *receiver, std::function<void()> cancel, Work work, Finish finish)
{
    const std::shared_ptr<CorvalenDocument> document = m_document.shared_from_this();
    const CorvalenDocument::WorkerToken token = document->beginWorker(std::move(cancel));
    std::thread([document, token, guard = QPointer<QObject>(receiver), work = std::move(work),
                 finish = std::move(finish)]() mutable {
        auto result = work();
        std::weak_ptr<CorvalenDocument> weak = document;
        MainThread::perform(
            [weak, token, guard, finish = std::move(finish), result = std::move(result)]() mutable {
                if (const std::shared_ptr<CorvalenDocument> alive = weak.lock())
                    alive->endWorker(token);
                if (guard)
                    finish(std::move(result));
            },
            false);
    }).detach();
}
