/*
 * Drives documents through their whole life: creation, saving, reopening, backups, cached report
 * files, report contexts, the window and closing. A typical test takes a saved document from the
 * fixture, changes managed objects or metadata values, then compares the file, the settings or the
 * window with what it expects. In setValue and setMetadataValue the value comes first and the key
 * second. Backup frequency, backup folder, application version and the clock are process-wide
 * state, so a test sets them before the call that reads them. The aliases give one fixture a
 * separate suite name for each topic.
 */
#include "DocumentFixture.h"

#include "document/DocumentBackups.h"
#include "document/SheetQueue.h"
#include "document/ViewMaster.h"
#include "finance/plans/ReportCache.h"
#include "platform/CborArchive.h"
#include "platform/UndoManager.h"
#include "platform/store/SqliteStore.h"

#include <QAction>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <atomic>
#include <chrono>
#include <thread>

namespace {
// The pointer is dereferenced unchecked, so it has to come from a fetch that found something. The
// key is looked up at run time, so a misspelt one would show up as a failed comparison and not as
// a build error.
QString nameOf(ManagedObject *object)
{
    return object->value(QStringLiteral("name")).toString();
}
} // namespace

using CorvalenDocumentLife = DocumentFixture;

// A new document already contains an account, yet it must look untouched: the seeding may not
// leave an undo step or an edited mark behind.
TEST_F(CorvalenDocumentLife, ANewDocumentHasItsSeedAndNoHistory)
{
    Error error;
    auto document = CorvalenDocument::newDocument(&error);
    ASSERT_TRUE(document);
    const QList<ManagedObject *> accounts = objects(*document, QStringLiteral("Account"));
    ASSERT_EQ(accounts.size(), 1);
    EXPECT_EQ(nameOf(accounts.first()), QStringLiteral("Default Bank Account"));
    EXPECT_EQ(accounts.first()->value(QStringLiteral("order")).toInt(), 0);
    EXPECT_EQ(document->metadataValueForKey(QStringLiteral("version")).toInt(), 13);
    // If the seeding were recorded, the user's first Undo could take away the starting account.
    EXPECT_FALSE(document->managedObjectContext()->undoManager()->canUndo());
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_TRUE(document->fileUrl().isEmpty());
}

TEST_F(CorvalenDocumentLife, SavedAndReopenedItIsTheSame)
{
    auto document = savedDocument(QStringLiteral("Home.cvl3"));
    // Metadata and an object's attribute are changed together, so that one save has to carry both
    // into the file.
    document->setMetadataValue(QStringLiteral("Debts"), QStringLiteral("lastTab"));
    objects(*document, QStringLiteral("Account"))
        .first()
        ->setValue(QStringLiteral("Checking"), QStringLiteral("name"));
    Error error;
    ASSERT_TRUE(document->saveDocument(&error)) << error.localizedDescription().toStdString();
    EXPECT_FALSE(document->isDocumentEdited());
    // Read while the document still exists; the reopened one must report the same identifier,
    // because backup folders and cached report names are found by it.
    const QString identifier = document->metadata().documentIdentifier();
    // Letting go of this instance first means that what follows is read from the file and not from
    // objects still in memory.
    document.reset();

    auto reopened = CorvalenDocument::openDocument(path(QStringLiteral("Home.cvl3")), &error);
    ASSERT_TRUE(reopened) << error.localizedDescription().toStdString();
    const QList<ManagedObject *> accounts = objects(*reopened, QStringLiteral("Account"));
    ASSERT_EQ(accounts.size(), 1);
    EXPECT_EQ(nameOf(accounts.first()), QStringLiteral("Checking"));
    EXPECT_EQ(reopened->metadataValueForKey(QStringLiteral("version")).toInt(), 13);
    EXPECT_EQ(reopened->metadataValueForKey(QStringLiteral("lastTab")).toString(), QStringLiteral("Debts"));
    // This test never sets the key, so its seven entries must come with the document and survive
    // the round trip as a map.
    EXPECT_EQ(reopened->metadataValueForKey(QStringLiteral("includedReportRows")).toMap().size(), 7);
    EXPECT_EQ(reopened->metadata().documentIdentifier(), identifier);
    // Saving must update the existing settings object; a second one would leave it open which of
    // the two counts.
    EXPECT_EQ(objects(*reopened, QStringLiteral("MetaData")).size(), 1);
    EXPECT_FALSE(reopened->isDocumentEdited());
}

TEST_F(CorvalenDocumentLife, AMetadataChangeAloneDoesNotMarkTheDocumentEdited)
{
    auto document = savedDocument(QStringLiteral("Home.cvl3"));
    // Moving a window is enough to change this value, so it must not make an unchanged household
    // look as if it needed saving.
    document->setMetadataValue(QStringLiteral("{10, 20}"), QStringLiteral("upperLeftPoint"));
    EXPECT_FALSE(document->isDocumentEdited());
}

// A refusal has three parts: no document, a message that can be shown, and a file whose bytes are
// exactly as they were.
TEST_F(CorvalenDocumentLife, DamagedFilesAreRefusedWithAMessageAndLeftAlone)
{
    auto document = savedDocument(QStringLiteral("Good.cvl3"));
    document.reset();
    const QByteArray good = bytesOf(path(QStringLiteral("Good.cvl3")));
    struct Case
    {
        const char *name;
        QByteArray contents;
    };
    // Each case gets past a different shallow check. Half of a good file begins with the same
    // bytes as a whole one, so looking at its start is not enough, and SQLite itself accepts an
    // empty file as a new, empty database, so that one has to be refused explicitly.
    const Case cases[] = {{"Text.cvl3", QByteArray("just some text, not a household")},
                          {"Half.cvl3", good.left(good.size() / 2)},
                          {"Empty.cvl3", QByteArray()}};
    for (const Case &c : cases) {
        QFile file(path(QString::fromLatin1(c.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.contents);
        file.close();
        Error error;
        EXPECT_FALSE(CorvalenDocument::openDocument(file.fileName(), &error)) << c.name;
        EXPECT_FALSE(error.localizedDescription().isEmpty()) << c.name;
        // Catches an opening that creates tables in the file, or repairs or truncates it, before
        // it gives up.
        EXPECT_EQ(bytesOf(file.fileName()), c.contents) << c.name;
    }
}

TEST_F(CorvalenDocumentLife, AFailedSaveKeepsTheFileAsLastSaved)
{
    auto document = savedDocument(QStringLiteral("Home.cvl3"));
    const QByteArray saved = bytesOf(path(QStringLiteral("Home.cvl3")));
    objects(*document, QStringLiteral("Account"))
        .first()
        ->setValue(QStringLiteral("Renamed"), QStringLiteral("name"));
    // The hook answers false whatever it is asked about, which makes the save fail without any
    // need to tamper with the disk or its permissions.
    document->managedObjectContext()->store()->setWriteHook([](const QString &) { return false; });
    Error error;
    EXPECT_FALSE(document->saveDocument(&error));
    EXPECT_EQ(error.code(), 1560);
    EXPECT_TRUE(error.localizedDescription().startsWith(u'\n'));
    EXPECT_EQ(bytesOf(path(QStringLiteral("Home.cvl3"))), saved);
    // The rename has to stay pending after the failure, otherwise the user could not try the save
    // again and the edit would be lost silently.
    EXPECT_TRUE(document->managedObjectContext()->hasChanges());

    document->managedObjectContext()->store()->setWriteHook({});
    document.reset();
    // Equal bytes were checked above; this shows that the file also still opens, with the old
    // name, and that the unsaved rename went away with its document.
    auto reopened = CorvalenDocument::openDocument(path(QStringLiteral("Home.cvl3")), &error);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(nameOf(objects(*reopened, QStringLiteral("Account")).first()),
              QStringLiteral("Default Bank Account"));
}

using CorvalenDocumentBackups = DocumentFixture;

TEST_F(CorvalenDocumentBackups, OpeningBacksUpAsTheFrequencySays)
{
    // The returned document is dropped at once, so the one used below comes from openDocument,
    // just as when a user opens the file.
    savedDocument(QStringLiteral("Home.cvl3"));
    Error error;
    auto open = [&] { return CorvalenDocument::openDocument(path(QStringLiteral("Home.cvl3")), &error); };
    auto document = open();
    ASSERT_TRUE(document);
    const QString identifier = document->metadata().documentIdentifier();

    // Frequency 3 asks for a copy once the newest is more than seven days old, or when there is
    // none.
    UserDefaults::standard().setValue(3, QStringLiteral("backupFrequency"));
    document->backupAccordingToFrequency(); // never backed up
    EXPECT_EQ(DocumentBackups::backUps(identifier).size(), 1);
    document->backupAccordingToFrequency(); // the same day
    EXPECT_EQ(DocumentBackups::backUps(identifier).size(), 1);

    Clock::setToday(QDate(2026, 3, 18)); // eight days on
    // Both clocks have to move. The day decides whether a backup is due, while the UTC time is
    // stamped on the copy and so becomes the newest time, 18 March 10:00, for the next step.
    Clock::setNowUtc(QDateTime(QDate(2026, 3, 18), QTime(10, 0), Qt::UTC));
    document->backupAccordingToFrequency();
    EXPECT_EQ(DocumentBackups::backUps(identifier).size(), 2);

    // Frequency 2 wants a gap of more than a day. From 10:00 on the 18th to the start of the 19th
    // is 14 hours, so the count stays at two.
    UserDefaults::standard().setValue(2, QStringLiteral("backupFrequency"));
    Clock::setToday(QDate(2026, 3, 19)); // yesterday's 10:00 is less than a day before today's start
    document->backupAccordingToFrequency();
    EXPECT_EQ(DocumentBackups::backUps(identifier).size(), 2);

    // By 2027 the newest copy is more than nine months old, so any frequency that went by age
    // would add a third. Neither 0 nor 5 does.
    for (int never : {0, 5}) {
        UserDefaults::standard().setValue(never, QStringLiteral("backupFrequency"));
        Clock::setToday(QDate(2027, 1, 1));
        document->backupAccordingToFrequency();
        EXPECT_EQ(DocumentBackups::backUps(identifier).size(), 2) << never;
    }
}

TEST_F(CorvalenDocumentBackups, BeforeEverySaveKeepsThePreviousContents)
{
    // With frequency 1 the copy is made when a changed document is saved, and neither age nor
    // opening plays a part.
    UserDefaults::standard().setValue(1, QStringLiteral("backupFrequency"));
    auto document = savedDocument(QStringLiteral("Home.cvl3"));
    const QString identifier = document->metadata().documentIdentifier();
    const QByteArray before = bytesOf(path(QStringLiteral("Home.cvl3")));
    // True here means that nothing went wrong, not that a copy was made: the list of backups is
    // still empty afterwards.
    EXPECT_TRUE(document->backupAccordingToFrequency());
    EXPECT_TRUE(DocumentBackups::backUps(identifier).isEmpty()); // not at opening

    objects(*document, QStringLiteral("Account"))
        .first()
        ->setValue(QStringLiteral("Renamed"), QStringLiteral("name"));
    Error error;
    ASSERT_TRUE(document->saveDocument(&error));
    const QStringList backups = DocumentBackups::backUps(identifier);
    ASSERT_EQ(backups.size(), 1);
    // The copy must hold the bytes from before the save. Copying after the write would keep the
    // new contents twice and lose the old ones.
    EXPECT_EQ(bytesOf(QDir(DocumentBackups::backupDirectoryForName(identifier)).filePath(backups.first())),
              before);

    // Nothing changed: nothing to back up.
    ASSERT_TRUE(document->saveDocument(&error));
    EXPECT_EQ(DocumentBackups::backUps(identifier).size(), 1);
}

using CorvalenDocumentCache = DocumentFixture;

namespace {
// Creates empty files, since the tests look at names and not at contents. Opening for writing
// truncates a file that is already there, so calling this again with the same names does no harm.
// The folder has to exist, because QFile creates just the file.
void makeCacheFiles(const QStringList &names)
{
    for (const QString &name : names) {
        QFile file(QDir(CachedReports::folder()).filePath(name));
        file.open(QIODevice::WriteOnly);
    }
}

// Sorted by name, so that the result can be compared directly with an expected list.
QStringList cacheFiles()
{
    return QDir(CachedReports::folder()).entryList(QDir::Files, QDir::Name);
}
} // namespace

TEST_F(CorvalenDocumentCache, OnlyChangesToStoredItemsDropTheCachedRuns)
{
    auto document = savedDocument(QStringLiteral("Home.cvl3"));
    // Named exactly as the engine's cache names them, so the two can never drift apart.
    const QStringList mine{QFileInfo(ReportCache::filePath(*document, 3)).fileName(),
                           QFileInfo(ReportCache::filePath(*document, 21)).fileName()};
    // Another document's runs, even one saved under the same file name elsewhere.
    const QStringList others{QStringLiteral("0b6f1c1e-6d3a-4c4e-9a53-7b1f2d7c9e10.3.rpt")};
    Error error;

    // Two runs of this document and one of another make the three files that must still be there
    // after a save without object changes.
    makeCacheFiles(mine + others);
    document->setMetadataValue(QStringLiteral("{5, 5}"), QStringLiteral("upperLeftPoint"));
    objects(*document, QStringLiteral("Account")); // reading changes nothing
    ASSERT_TRUE(document->saveDocument(&error));
    EXPECT_EQ(cacheFiles().size(), 3);

    struct Step
    {
        const char *what;
        std::function<void(CorvalenDocument &)> change;
    };
    // The steps build on one another in the same document: the single account is renamed, a second
    // is inserted, then the last one fetched is deleted, which leaves one again.
    const Step steps[] = {
        {"rename",
         [](CorvalenDocument &d) {
             objects(d, QStringLiteral("Account"))
                 .first()
                 ->setValue(QStringLiteral("Renamed"), QStringLiteral("name"));
         }},
        {"insert",
         [](CorvalenDocument &d) { d.managedObjectContext()->insertNewObject(QStringLiteral("Account")); }},
        {"delete",
         [](CorvalenDocument &d) {
             d.managedObjectContext()->deleteObject(objects(d, QStringLiteral("Account")).last());
         }},
    };
    for (const Step &step : steps) {
        // The save in the previous step removed these two, so they are put back to give this step
        // something to drop.
        makeCacheFiles(mine);
        step.change(*document);
        ASSERT_TRUE(document->saveDocument(&error))
            << step.what << error.localizedDescription().toStdString();
        // Comparing with the other document's list checks both directions at once: this document's
        // runs are gone, and the foreign file was not swept away with them.
        EXPECT_EQ(cacheFiles(), others) << step.what;
    }
}

TEST_F(CorvalenDocumentCache, AReportContextSaveDropsThemToo)
{
    auto document = savedDocument(QStringLiteral("Home.cvl3"));
    makeCacheFiles({document->metadata().documentIdentifier() + QStringLiteral(".3.rpt")});
    // The report context saves by itself, without going through saveDocument, so dropping the
    // cached runs has to work on this path as well.
    std::unique_ptr<ObjectContext> report = document->newReportObjectContext();
    ASSERT_TRUE(report);
    report->insertNewObject(QStringLiteral("Account"))
        ->setValue(QStringLiteral("Planned"), QStringLiteral("name"));
    Error error;
    SaveResult result;
    ASSERT_TRUE(report->save(&error, &result)) << error.localizedDescription().toStdString();
    EXPECT_TRUE(cacheFiles().isEmpty());

    // The main context does not learn of the other context's save until the result is merged.
    // After that it sees the seeded account and the planned one, two in all.
    document->mergeReportContextSave(result);
    EXPECT_EQ(objects(*document, QStringLiteral("Account")).size(), 2);
}

TEST_F(CorvalenDocumentCache, ANewBuildDropsThemWithoutAChange)
{
    auto document = savedDocument(QStringLiteral("Home.cvl3"));
    makeCacheFiles({document->metadata().documentIdentifier() + QStringLiteral(".3.rpt")});
    // Any stored text that differs from the running application's version counts as another build,
    // and cached runs from another build may no longer match what this one would compute.
    UserDefaults::standard().setValue(QStringLiteral("an older build"), QStringLiteral("appVersion"));
    document->initializeDocument();
    EXPECT_TRUE(cacheFiles().isEmpty());
    // The current version has to be written back, or the cache would be dropped again at every
    // opening.
    EXPECT_EQ(UserDefaults::standard().stringValue(QStringLiteral("appVersion")),
              QCoreApplication::applicationVersion());
    document->close();
}

using CorvalenDocumentContexts = DocumentFixture;

TEST_F(CorvalenDocumentContexts, ReportContextsAreKnownAndSeePendingChanges)
{
    auto document = savedDocument(QStringLiteral("Home.cvl3"));
    ManagedObject *account = objects(*document, QStringLiteral("Account")).first();
    // Deliberately not saved: the report context must get this name from the document's pending
    // changes and not from the file.
    account->setValue(QStringLiteral("Unsaved name"), QStringLiteral("name"));

    std::unique_ptr<ObjectContext> report = document->newReportObjectContext();
    ASSERT_TRUE(report);
    EXPECT_TRUE(delegate.isReportObjectContext(report.get()));
    EXPECT_FALSE(delegate.isReportObjectContext(document->managedObjectContext()));
    EXPECT_EQ(delegate.documentForManagedObjectContext(document->managedObjectContext()), document.get());
    // A report context is known as such but leads to no document, so callers have to be ready for
    // null here.
    EXPECT_EQ(delegate.documentForManagedObjectContext(report.get()), nullptr);

    const QList<ManagedObject *> copies = report->fetch(QStringLiteral("Account"));
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(nameOf(copies.first()), QStringLiteral("Unsaved name"));
    // The report works on its own copies, so it can try out values without the user's account
    // changing.
    copies.first()->setValue(QStringLiteral("Scratch"), QStringLiteral("name"));
    EXPECT_EQ(nameOf(account), QStringLiteral("Unsaved name"));

    // The serial is read while the context is alive, since it is needed to unregister. Memory
    // freed by one context can be reused by another, so an address would not tell the two apart,
    // whereas a serial does.
    const uint64_t serial = report->serial();
    delegate.unregisterReportObjectContextHashKey(serial);
    report.reset();
    // A context made later never counts as a report context.
    ObjectContext later(CorvalenDelegate::documentModel());
    EXPECT_FALSE(delegate.isReportObjectContext(&later));
}

using CorvalenDocumentWindow = DocumentFixture;

TEST_F(CorvalenDocumentWindow, TitleMenusAndTheEditedMark)
{
    auto document = savedDocument(QStringLiteral("Home.cvl3"));
    document->initializeDocument();
    document->showWindows();
    QMainWindow *window = document->window();
    ASSERT_TRUE(window);
    // Qt shows the [*] placeholder as an asterisk while the window is marked modified and hides it
    // otherwise; windowTitle() returns the raw text with the placeholder in it.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Home.cvl3[*]"));
    EXPECT_FALSE(window->isWindowModified());
    QStringList menus;
    // Menu texts carry an ampersand before the shortcut letter, which is taken out of a copy of
    // the text before comparing.
    for (QAction *menu : window->menuBar()->actions())
        menus.append(menu->text().remove(u'&'));
    EXPECT_EQ(menus, (QStringList{QStringLiteral("File"), QStringLiteral("Edit")}));

    ManagedObject *account = objects(*document, QStringLiteral("Account")).first();
    // The grouping makes the rename one undo step, so a single Undo below is enough to bring the
    // old name back.
    document->managedObjectContext()->undoManager()->beginUndoGrouping();
    account->setValue(QStringLiteral("Edited"), QStringLiteral("name"));
    document->managedObjectContext()->undoManager()->endUndoGrouping();
    // The context first has to work through its pending changes, and then the event loop gets a
    // turn so that queued updates can reach the window and the menu.
    document->managedObjectContext()->processPendingChanges();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isWindowModified());

    // Looked up by its visible text, in every menu, so the test uses the same item as the user and
    // does not depend on its position.
    QAction *undo = nullptr;
    for (QAction *menu : window->menuBar()->actions())
        for (QAction *item : menu->menu()->actions())
            if (item->text().remove(u'&') == u"Undo")
                undo = item;
    ASSERT_NE(undo, nullptr);
    EXPECT_TRUE(undo->isEnabled());
    undo->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(nameOf(account), QStringLiteral("Default Bank Account"));
    // Undoing back to the saved state must clear the mark again, not count as one more edit.
    EXPECT_FALSE(window->isWindowModified());
    document->close();
}

TEST_F(CorvalenDocumentWindow, RestoresTheLastPaneOrTheDefault)
{
    auto document = savedDocument(QStringLiteral("Home.cvl3"));
    // Has to be stored before initializeDocument, which is where the remembered pane is chosen.
    document->setMetadataValue(QStringLiteral("Debts"), QStringLiteral("lastTab"));
    document->initializeDocument();
    EXPECT_EQ(document->viewMaster()->selectedItemIdentifier(), QStringLiteral("Debts"));
    document->chooseView(QStringLiteral("Ledger"));
    EXPECT_EQ(document->metadataValueForKey(QStringLiteral("lastTab")).toString(), QStringLiteral("Ledger"));
    document->close();

    auto other = savedDocument(QStringLiteral("Other.cvl3"));
    // No pane has this identifier, as can happen with a file that remembers a pane since removed.
    // The document then falls back to Accounts instead of showing nothing.
    other->setMetadataValue(QStringLiteral("Retired pane"), QStringLiteral("lastTab"));
    other->initializeDocument();
    EXPECT_EQ(other->viewMaster()->selectedItemIdentifier(), QStringLiteral("Accounts"));
    other->close();
}

TEST_F(CorvalenDocumentWindow, PlacesTheWindowAndRecordsOnlyTheUsersMoves)
{
    auto document = savedDocument(QStringLiteral("Home.cvl3"));
    // The text holds x and then y, so {100, 80} must place the window at QPoint(100, 80).
    document->setMetadataValue(QStringLiteral("{100, 80}"), QStringLiteral("upperLeftPoint"));
    document->initializeDocument();
    document->showWindows();
    EXPECT_EQ(document->window()->pos(), QPoint(100, 80));

    // While autosizing is on, moves count as the program's own, so the remembered position stays
    // at {100, 80} although the window is at 300, 300.
    document->setAutosizing(true);
    document->window()->move(300, 300);
    EXPECT_EQ(document->metadataValueForKey(QStringLiteral("upperLeftPoint")).toString(),
              QStringLiteral("{100, 80}"));
    // Switched off first, so that in the next move the metadata lock alone can be what prevents
    // the recording.
    document->setAutosizing(false);
    document->lockMetadata();
    // Differs from the previous position on purpose: moving a window to where it already is would
    // send no move event and prove nothing.
    document->window()->move(310, 310);
    EXPECT_EQ(document->metadataValueForKey(QStringLiteral("upperLeftPoint")).toString(),
              QStringLiteral("{100, 80}"));
    document->unlockMetadata();
    document->window()->move(200, 150);
    EXPECT_EQ(document->metadataValueForKey(QStringLiteral("upperLeftPoint")).toString(),
              QStringLiteral("{200, 150}"));
    document->close();
}

TEST_F(CorvalenDocumentWindow, TheMetadataLockKeepsOutAnotherThread)
{
    auto document = savedDocument(QStringLiteral("Home.cvl3"));
    // The lock counts its holds. Two are taken here, so two unlocks are needed before another
    // thread can get in.
    document->lockMetadata();
    document->lockMetadata(); // the holder may take it again
    std::atomic<bool> workerHasIt = false;
    std::thread worker([&] {
        document->lockMetadata();
        workerHasIt = true;
        document->unlockMetadata();
    });
    // Gives the worker time to start and to take the lock if it could; the flag staying false
    // means that it is held back.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(workerHasIt);
    document->unlockMetadata();
    EXPECT_TRUE(document->lockedMetadata());
    // This second unlock has to come before join(), because the worker cannot finish until the
    // lock is free and the test would wait for it for ever.
    document->unlockMetadata();
    worker.join();
    EXPECT_TRUE(workerHasIt);
    EXPECT_FALSE(document->lockedMetadata());
    document->close();
}

TEST_F(CorvalenDocumentWindow, ClosingStopsWorkersAndTheDocumentOutlivesThem)
{
    auto document = savedDocument(QStringLiteral("Home.cvl3"));
    bool cancelled = false;
    // A weak pointer observes the document without keeping it alive, so it can tell when the last
    // owner has let go.
    std::weak_ptr<CorvalenDocument> watch = document;
    std::shared_ptr<CorvalenDocument> heldByWorker = document;
    // The callback is how closing asks a worker to stop, and the token is how the worker later
    // reports that it has.
    const auto token = document->beginWorker([&cancelled] { cancelled = true; });
    document.reset();
    // The cancel callback must have run by the time close() returns. close() may not wait for the
    // worker to end, since endWorker is called further down on this same thread.
    heldByWorker->close();
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(heldByWorker->isClosing());
    EXPECT_FALSE(watch.expired());
    heldByWorker->endWorker(token);
    heldByWorker.reset();
    // Once the worker has ended and released its reference nothing else may own the document, so
    // neither the worker list nor the callback can be holding one.
    EXPECT_TRUE(watch.expired());
}

TEST_F(CorvalenDocumentLife, UnreadableSettingsAreReportedAndTheRestIsKept)
{
    savedDocument(QStringLiteral("Home.cvl3"));
    {
        // Another program left a value of a kind we never store in the settings.
        Error error;
        // Goes in below CorvalenDocument, straight to the stored objects, because the raw settings
        // bytes can be replaced here. The block ends before the document opens the file.
        auto context =
            ObjectContext::openDocument(CorvalenDelegate::documentModel(), path("Home.cvl3"), &error);
        ASSERT_TRUE(context);
        QCborMap map;
        map.insert(QStringLiteral("lastTab"), QStringLiteral("Debts"));
        map.insert(QStringLiteral("odd"),
                   QCborValue(QCborKnownTags::RegularExpression, QStringLiteral("a.*")));
        // The settings are an array of magic, version and map. The envelope is right and the CBOR
        // well formed, so the one thing wrong is the kind of the value under odd.
        const QByteArray data =
            QCborValue(QCborArray{CborArchive::Magic, CborArchive::Version, map}).toCbor();
        context->fetch(QStringLiteral("MetaData")).first()->setValue(data, QStringLiteral("data"));
        ASSERT_TRUE(context->save(&error)) << error.localizedDescription().toStdString();
    }
    Error error;
    auto document = CorvalenDocument::openDocument(path(QStringLiteral("Home.cvl3")), &error);
    ASSERT_TRUE(document) << error.localizedDescription().toStdString();
    // Opening succeeds even so, and the problem is kept for the caller to ask about. The readable
    // key survives and the odd one gives an invalid QVariant.
    EXPECT_FALSE(document->metadataReadError().isNull());
    EXPECT_EQ(document->metadataValueForKey(QStringLiteral("lastTab")).toString(), QStringLiteral("Debts"));
    EXPECT_FALSE(document->metadataValueForKey(QStringLiteral("odd")).isValid());
    EXPECT_EQ(objects(*document, QStringLiteral("Account")).size(), 1);
}

TEST_F(CorvalenDocumentBackups, AFailedBackupIsReportedAndAnswersNo)
{
    auto document = savedDocument(QStringLiteral("Home.cvl3"));
    // A plain file stands where the backup root should be, so no folder can be made beneath it and
    // the backup has to fail.
    QFile blocker(path(QStringLiteral("not a folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    UserDefaults::standard().setValue(blocker.fileName(), QStringLiteral("backupDirectory"));
    UserDefaults::standard().setValue(3, QStringLiteral("backupFrequency"));
    // The failure is shown as a sheet, which needs a window to hang on, so the window is made
    // before the backup is tried.
    document->makeWindow();
    EXPECT_FALSE(document->backupAccordingToFrequency());
    // The cast gives null both when no sheet is up and when the sheet is something other than a
    // message box; either fails the next line.
    auto *alert = qobject_cast<QMessageBox *>(SheetQueue::forWindow(document->window())->currentSheet());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("Backup failed"));
    alert->accept();
}
