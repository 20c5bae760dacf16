/*
 * Runs small pieces of work through PaneWorker and checks the thread each part runs on, how long
 * the document lives, and what happens on saving, failing or leaving. A start takes three
 * callables: one to cancel, one that works on another thread, and one that receives the result on
 * the main thread. Tests hold the work in a loop on an atomic flag, so they can look at the state
 * while it runs. They then wait with QTest::qWaitFor, which keeps the event loop turning so that
 * results can be delivered.
 */
#include "panes/PaneWorker.h"

#include "document/DocumentFixture.h"
#include "platform/Exception.h"
#include "platform/MainThread.h"

#include <QDir>
#include <QTest>
#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

namespace {

struct PaneWorkers : DocumentFixture
{
    std::shared_ptr<CorvalenDocument> untitled()
    {
        Error error;
        auto document = CorvalenDocument::newDocument(&error);
        EXPECT_TRUE(document) << error.localizedDescription().toStdString();
        return document;
    }
    // The pending changes are processed at once, so the insertion is registered before the caller
    // asks about unsaved changes.
    void changeSomething(CorvalenDocument &document)
    {
        ManagedObject *account = document.managedObjectContext()->insertNewObject(QStringLiteral("Account"));
        account->setValue(QStringLiteral("Savings"), QStringLiteral("name"));
        document.managedObjectContext()->processPendingChanges();
    }
};

} // namespace

TEST_F(PaneWorkers, WorkRunsOnAWorkerTheDocumentKnowsAndItsResultComesBackOnTheMainThread)
{
    auto document = untitled();
    PaneWorker worker(*document);
    // Flags shared between the two threads are atomic. The result and finishedOnMainThread are
    // plain, because the finishing callable runs on the main thread, where they are also read.
    std::atomic<bool> release = false;
    // Starts as the wrong answer, so the check below also fails if the work never sets it.
    std::atomic<bool> workOnMainThread = true;
    std::atomic<bool> cancelled = false;
    std::optional<int> result;
    bool finishedOnMainThread = false;
    worker.start(
        [&] {
            // Nothing else sets release in this test, so the work can end only after closing has
            // called this. That also makes the count of one running worker below reliable.
            cancelled = true;
            release = true;
        },
        [&] {
            workOnMainThread = MainThread::isMainThread();
            while (!release)
                std::this_thread::yield();
            return 42;
        },
        [&](int value) {
            result = value;
            finishedOnMainThread = MainThread::isMainThread();
        });

    EXPECT_EQ(document->runningWorkers(), 1);
    // Closing the document tells the worker to stop; its result is still taken in.
    document->close();
    // Checked without waiting, so the cancel callable must have been called by the time close()
    // returns.
    EXPECT_TRUE(cancelled);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
    EXPECT_EQ(*result, 42);
    EXPECT_FALSE(workOnMainThread);
    EXPECT_TRUE(finishedOnMainThread);
    EXPECT_EQ(document->runningWorkers(), 0);
}

TEST_F(PaneWorkers, TheDocumentOutlivesItsLastOwnerUntilTheResultIsTakenIn)
{
    auto document = untitled();
    std::weak_ptr<CorvalenDocument> weak = document;
    std::atomic<bool> release = false;
    bool documentAliveAtFinish = false;
    {
        // The PaneWorker itself goes out of scope while its work still loops; the work must not
        // depend on that object.
        PaneWorker worker(*document);
        worker.start(
            nullptr,
            [&] {
                while (!release)
                    std::this_thread::yield();
                return 0;
            },
            [&](int) { documentAliveAtFinish = !weak.expired(); });
    }
    // Gives up the test's own reference. The work cannot have finished, as release is still false,
    // so whatever keeps the document alive now belongs to the running work.
    document.reset();
    EXPECT_FALSE(weak.expired()) << "the worker holds the document";
    release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return weak.expired(); }, 10000));
    EXPECT_TRUE(documentAliveAtFinish);
}

TEST_F(PaneWorkers, AResultForAReceiverReachesItOnlyWhileItLives)
{
    for (const bool receiverGoes : {false, true}) {
        SCOPED_TRACE(receiverGoes ? "the receiver goes during the work" : "the receiver stays");
        auto document = untitled();
        auto receiver = std::make_unique<QObject>();
        std::atomic<bool> release = false;
        std::optional<int> result;
        // The PaneWorker is a temporary that is gone at the end of this statement, while the work
        // goes on.
        PaneWorker(*document).startFor(
            receiver.get(), nullptr,
            [&] {
                while (!release)
                    std::this_thread::yield();
                return 7;
            },
            [&](int value) { result = value; });
        EXPECT_EQ(document->runningWorkers(), 1);
        // The receiver goes while the work is still held by release, so it is certainly gone
        // before a result exists.
        if (receiverGoes)
            receiver.reset();
        release = true;
        // Waits for the worker count and not for the result, since no result arrives in the round
        // where the receiver is gone.
        ASSERT_TRUE(QTest::qWaitFor([&] { return document->runningWorkers() == 0; }, 10000));
        EXPECT_EQ(result, receiverGoes ? std::nullopt : std::optional<int>(7));
        // A use count of one means the test's own pointer is the last. It is waited for separately
        // because the reference may be dropped a little after the count of workers reaches zero.
        EXPECT_TRUE(QTest::qWaitFor([&] { return document.use_count() == 1; }, 10000))
            << document.use_count();
    }
}

TEST_F(PaneWorkers, ADocumentWithAFileIsSavedBeforeTheWorkReadsIt)
{
    auto unsaved = untitled();
    changeSomething(*unsaved);
    EXPECT_EQ(PaneWorker(*unsaved).saveDocumentFirst(), PaneWorker::SaveFirst::NotNeeded)
        << "an untitled document runs as it is";
    // The changes are still pending, which shows that NotNeeded did not save anything.
    EXPECT_TRUE(unsaved->hasStoredChanges());

    // The document gets a folder of its own, so that removing it later makes saving fail without
    // touching the fixture's directory.
    ASSERT_TRUE(QDir(path(QString())).mkdir(QStringLiteral("folder")));
    Error error;
    auto document = untitled();
    ASSERT_TRUE(document->saveDocumentAs(path(QStringLiteral("folder/household.cvl3")), &error))
        << error.localizedDescription().toStdString();
    PaneWorker worker(*document);
    EXPECT_EQ(worker.saveDocumentFirst(), PaneWorker::SaveFirst::NotNeeded) << "nothing changed";
    changeSomething(*document);
    EXPECT_EQ(worker.saveDocumentFirst(), PaneWorker::SaveFirst::Saved);
    EXPECT_FALSE(document->hasStoredChanges());

    changeSomething(*document);
    ASSERT_TRUE(QDir(path(QStringLiteral("folder"))).removeRecursively());
    EXPECT_EQ(worker.saveDocumentFirst(), PaneWorker::SaveFirst::Failed) << "the file's folder is gone";
    // A failed save must leave the changes marked as unsaved, or they could be lost unnoticed.
    EXPECT_TRUE(document->hasStoredChanges());
}

TEST_F(PaneWorkers, AFailureSaysWhatWentWrong)
{
    struct Case
    {
        const char *what;
        std::function<void()> fail;
        QString expected;
    };
    const Case cases[] = {
        {"an exception's reason",
         [] { throw Exception(QStringLiteral("Trouble"), QStringLiteral("The plan broke")); },
         QStringLiteral("The plan broke")},
        {"an exception without a reason gives its name",
         [] { throw Exception(QStringLiteral("Trouble"), QString()); }, QStringLiteral("Trouble")},
        {"a standard exception's message", [] { throw std::runtime_error("out of memory"); },
         QStringLiteral("out of memory")},
        {"anything else", [] { throw 7; }, QStringLiteral("An unknown error occurred.")},
    };
    for (const Case &c : cases) {
        try {
            c.fail();
            ADD_FAILURE() << c.what << " did not throw";
        } catch (...) {
            // std::current_exception() has to be taken inside the handler, while the exception is
            // still being handled. Catching everything is needed because the last case throws a
            // plain int.
            EXPECT_EQ(PaneWorker::failureText(std::current_exception()), c.expected) << c.what;
        }
    }
}

TEST_F(PaneWorkers, LeavingAPaneStopsItsWorkOnlyOnceTheUserLetsItGo)
{
    auto document = untitled();
    PaneWorker worker(*document);
    const struct
    {
        bool underWay;
        bool letGo;
        bool mayLeave;
        int asked;
        int stopped;
    } cases[] = {
        {false, false, true, 0, 0}, // nothing to abandon: no question
        {true, false, false, 1, 0},
        {true, true, true, 1, 1},
    };
    for (const auto &c : cases) {
        int asked = 0;
        int stopped = 0;
        // Set anew in each round, since the callable refers to counters that live for one round
        // only.
        worker.setTerminateQuestion([&] {
            ++asked;
            return c.letGo;
        });
        // With work under way, a refusal gives one question, no stop and false; consent gives one
        // question, one stop and true. With none under way the answer is true at once, and neither
        // callable runs.
        EXPECT_EQ(worker.mayLeave(c.underWay, QStringLiteral("Terminate?"),
                                  QStringLiteral("Leaving stops it"), [&] { ++stopped; }),
                  c.mayLeave)
            << c.underWay << c.letGo;
        EXPECT_EQ(asked, c.asked) << c.underWay << c.letGo;
        EXPECT_EQ(stopped, c.stopped) << c.underWay << c.letGo;
    }
}
