/*
 * Checks how an object context is traced to its document or recognised as a report context, and
 * how the image window is made and revealed. The registry tests install a ContextRegistry through
 * ScopedRegistry, register contexts on it and then query it, directly or through
 * ApplicationServices::shared(). The ImageWindow tests share one factory across threads, so each
 * sets the factory it needs and clears it when done. Contexts come from newContext() and belong to
 * the test that made them.
 */
#include "FakeDocumentServices.h"
#include "foundation/DataModel.h"
#include "foundation/ImageWindow.h"
#include "foundation/ManagedCorvalenObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::unique_ptr<ObjectContext> newContext()
{
    return std::make_unique<ObjectContext>(DataModel::foundation());
}

TEST(ContextRegistry, FindsTheDocumentOfItsMainContextOnly)
{
    ScopedRegistry scope;
    auto main = newContext();
    auto other = newContext();
    FakeDocumentServices document(main.get());
    scope.registry.registerDocument(*main, &document);

    // ScopedRegistry has made its registry the shared services, so these queries reach the same
    // object through the base interface.
    const ApplicationServices *services = ApplicationServices::shared();
    EXPECT_EQ(services->documentForManagedObjectContext(main.get()), &document);
    EXPECT_EQ(services->documentForManagedObjectContext(other.get()), nullptr);
    EXPECT_EQ(services->documentForManagedObjectContext(nullptr), nullptr);
    EXPECT_FALSE(services->isReportObjectContext(main.get()));

    scope.registry.unregisterDocument(*main);
    EXPECT_EQ(services->documentForManagedObjectContext(main.get()), nullptr);
}

TEST(ContextRegistry, ReportContextsAreKnownBySerialUntilReleased)
{
    ScopedRegistry scope;
    auto main = newContext();
    auto report = main->cloneForReport();
    // Unregistering takes this number and not the context, so an entry can be dropped without a
    // live context at hand.
    const uint64_t key = scope.registry.registerReportObjectContext(*report);

    EXPECT_TRUE(scope.registry.isReportObjectContext(report.get()));
    EXPECT_FALSE(scope.registry.isReportObjectContext(main.get()));
    // A report context is known to the registry but has no document, so its objects cannot reach
    // the one of the main context.
    EXPECT_EQ(scope.registry.documentForManagedObjectContext(report.get()), nullptr);

    scope.registry.unregisterReportObjectContextHashKey(key);
    EXPECT_FALSE(scope.registry.isReportObjectContext(report.get()));
}

TEST(ContextRegistry, ALaterContextNeverInheritsAReleasedOnesEntry)
{
    ScopedRegistry scope;
    auto first = newContext();
    scope.registry.registerReportObjectContext(*first);
    // Copied before the reset, since the context cannot be asked once it is destroyed.
    const uint64_t firstSerial = first->serial();
    first.reset(); // released without unregistering: the entry stays, but names a dead serial

    // Each context dies at the end of its pass, so the allocator may well hand out the address
    // that the first one had. A registry that compared addresses would then take the newcomer for
    // the registered report context; comparing serials does not.
    for (int i = 0; i < 20; ++i) {
        auto later = newContext();
        EXPECT_NE(later->serial(), firstSerial);
        EXPECT_FALSE(scope.registry.isReportObjectContext(later.get()));
    }
}

TEST(ContextRegistry, AnswersWorkersWhileTheMainThreadRegisters)
{
    ScopedRegistry scope;
    auto main = newContext();
    FakeDocumentServices document(main.get());
    scope.registry.registerDocument(*main, &document);
    // All contexts are made before the threads start, so the registry calls are what runs side by
    // side here, not the building of contexts.
    std::vector<std::unique_ptr<ObjectContext>> reports;
    for (int i = 0; i < 8; ++i)
        reports.push_back(newContext());

    // The workers count wrong answers and the main thread asserts once at the end. The counter is
    // atomic because four threads may raise it at the same time.
    std::atomic<int> wrongAnswers{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&] {
            // The main context keeps its document and is never registered as a report, so both
            // answers stay the same throughout. Four workers with 2000 passes of two queries check
            // 16000 answers.
            for (int i = 0; i < 2000; ++i) {
                if (scope.registry.documentForManagedObjectContext(main.get()) != &document)
                    ++wrongAnswers;
                if (scope.registry.isReportObjectContext(main.get()))
                    ++wrongAnswers;
            }
        });
    }
    // Each round adds eight entries and removes them again, so the table keeps growing and
    // shrinking under the lookups: 200 rounds make 1600 registrations.
    for (int round = 0; round < 200; ++round) {
        for (auto &report : reports)
            scope.registry.registerReportObjectContext(*report);
        for (auto &report : reports)
            scope.registry.unregisterReportObjectContextHashKey(report->serial());
    }
    // Joining comes before the count is read, and before the registry, context and document that
    // the workers hold by reference go out of scope.
    for (auto &worker : workers)
        worker.join();
    EXPECT_EQ(wrongAnswers.load(), 0);
}

TEST(ApplicationServices, WithoutInstalledServicesNoContextHasADocument)
{
    ApplicationServices *previous = ApplicationServices::shared();
    ApplicationServices::setShared(nullptr);
    auto main = newContext();
    auto *item = dynamic_cast<ManagedCorvalenObject *>(main->insertNewObject(DataModel::Income));
    ASSERT_NE(item, nullptr);
    // With no services to ask, both calls give the answer for an object outside any document.
    EXPECT_EQ(item->document(), nullptr);
    EXPECT_FALSE(item->inReportObjectContext());
    ApplicationServices::setShared(previous);
}

// Keeps the last image data and counts the calls to show it, so a test can tell a window that was
// filled from one that was also shown.
class FakeImageWindow : public ImageWindow
{
public:
    void setImageData(const QByteArray &imageData) override { data = imageData; }
    void showWindow() override { ++shown; }
    QByteArray data;
    int shown = 0;
};

TEST(ImageWindow, OneWindowPerThreadFromTheInstalledFactory)
{
    ImageWindow::setFactory({});
    EXPECT_EQ(ImageWindow::egg(), nullptr);

    ImageWindow::setFactory([] { return std::make_unique<FakeImageWindow>(); });
    ImageWindow *mine = ImageWindow::egg();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(ImageWindow::egg(), mine);
    mine->setImageData("png");
    mine->showWindow();
    EXPECT_EQ(static_cast<FakeImageWindow *>(mine)->data, QByteArray("png"));

    ImageWindow *theirs = nullptr;
    // The other thread's window is compared by address alone and never used, since its thread has
    // ended by then.
    std::thread other([&] { theirs = ImageWindow::egg(); });
    other.join();
    EXPECT_NE(theirs, nullptr);
    EXPECT_NE(theirs, mine);

    // Clearing the factory also ends the use of the window already made on this thread: egg()
    // answers null again.
    ImageWindow::setFactory({});
    EXPECT_EQ(ImageWindow::egg(), nullptr);
}

TEST(ImageWindow, OnlyTheExactHiddenNameRevealsThePicture)
{
    EXPECT_FALSE(ImageWindow::revealForName(ImageWindow::HiddenName, ImageWindow::ItemPicture)); // no window

    ImageWindow::setFactory([] { return std::make_unique<FakeImageWindow>(); });
    auto *window = static_cast<FakeImageWindow *>(ImageWindow::egg());
    // Near misses that must not match: another letter case, a trailing space, the first word alone
    // and a null string.
    for (const QString &name : {QStringLiteral("Ipzffaab znkqil"), QStringLiteral("ipzffaab znkqil "),
                                QStringLiteral("ipzffaab"), QString()})
        EXPECT_FALSE(ImageWindow::revealForName(name, ImageWindow::ItemPicture)) << name.toStdString();
    EXPECT_EQ(window->shown, 0);

    // Old data is planted so that a reveal which showed the window without refilling it would be
    // caught.
    window->data = "stale";
    EXPECT_TRUE(ImageWindow::revealForName(QStringLiteral("ipzffaab znkqil"), ImageWindow::ItemPicture));
    EXPECT_EQ(window->shown, 1);
    // This suite has no pictures compiled in: the window is given what there is, never old data.
    EXPECT_EQ(window->data, ImageWindow::pictureData(ImageWindow::ItemPicture));
    ImageWindow::setFactory({});
}

} // namespace
