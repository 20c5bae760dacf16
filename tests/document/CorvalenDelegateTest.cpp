/*
 * Runs the application delegate through launch, opening documents, the demo file, link building
 * and lookups from a worker thread, using real files. Settings live in the shared UserDefaults, so
 * tests write the keys they depend on just before the call that reads them. Most tests use the
 * fixture's delegate, while the first-window test builds its own for a clean list of documents.
 * The cached reports test needs no delegate and stands outside the fixture.
 */
#include "DocumentFixture.h"

#include "document/start/SplashController.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QUrlQuery>
#include <thread>

using CorvalenDelegateLaunch = DocumentFixture;

TEST_F(CorvalenDelegateLaunch, RegistersTheDefaultSettings)
{
    const QVariantMap defaults = CorvalenDelegate::registeredDefaults();
    struct Case
    {
        const char *key;
        QVariant value;
    };
    const Case cases[] = {{"snapshotDuration", 30},    {"iCalAudioAlarm", true},
                          {"iCalAlarmDays", 1},        {"backupFrequency", 3},
                          {"copyReceipts", 1},         {"showSplashScreen", true},
                          {"autoClearCharges", false}, {"enableAmortizationTable", true},
                          {"promptToAdvance", true}};
    for (const Case &c : cases)
        EXPECT_EQ(defaults.value(QString::fromLatin1(c.key)), c.value) << c.key;
    // The expected paths are built from the support folder, so the test does not depend on where
    // that lies on a machine.
    const QString support = CorvalenDelegate::applicationSupportFolder();
    EXPECT_EQ(defaults.value(QStringLiteral("backupDirectory")).toString(),
              QDir(support).filePath("backups"));
    EXPECT_EQ(defaults.value(QStringLiteral("receiptsDirectory")).toString(),
              QDir(support).filePath("Receipts"));
    EXPECT_TRUE(QFileInfo(support).isDir());
    // With no default registered, a missing appVersion can still be told from a stored one.
    EXPECT_FALSE(defaults.contains(QStringLiteral("appVersion")));
}

TEST_F(CorvalenDelegateLaunch, TheFirstWindowFollowsTheSettingsAndRecentDocuments)
{
    // Only Recent.cvl3 is written to disk. Gone.cvl3 is never made, so its entry stands for a file
    // deleted since it was last used.
    savedDocument(QStringLiteral("Recent.cvl3"));
    struct Case
    {
        const char *what;
        bool splash;
        QStringList recent;
        QString expectedPath; // empty: a new untitled document
    };
    const Case cases[] = {
        {"nothing recent", false, {}, QString()},
        {"recent file deleted", false, {path(QStringLiteral("Gone.cvl3"))}, QString()},
        {"recent file there",
         false,
         {path(QStringLiteral("Recent.cvl3"))},
         path(QStringLiteral("Recent.cvl3"))},
    };
    {
        // With the start window wanted, it comes first and nothing is opened behind it.
        CorvalenDelegate launched;
        UserDefaults::standard().setValue(true, QStringLiteral("showSplashScreen"));
        UserDefaults::standard().setValue(QStringList{path(QStringLiteral("Recent.cvl3"))},
                                          QStringLiteral("recentDocuments"));
        // No events are processed before the checks, so the choice of first window has to be made
        // within this call.
        launched.openAppropriateDocumentAfterDelay();
        EXPECT_TRUE(launched.documents().empty());
        ASSERT_NE(launched.splash(), nullptr);
        EXPECT_TRUE(launched.splash()->isVisible());
    }
    for (const Case &c : cases) {
        // A new delegate for each case starts without documents; one left open would keep an
        // untitled document from being made.
        CorvalenDelegate launched;
        UserDefaults::standard().setValue(c.splash, QStringLiteral("showSplashScreen"));
        UserDefaults::standard().setValue(c.recent, QStringLiteral("recentDocuments"));
        launched.openAppropriateDocumentAfterDelay();
        // This has to stop the test on failure, because front() on an empty list is undefined.
        ASSERT_EQ(launched.documents().size(), 1u) << c.what;
        // An untitled document has an empty path, which is what the first two cases expect.
        EXPECT_EQ(launched.documents().front()->filePath(), c.expectedPath) << c.what;
        launched.documents().front()->close();
    }
}

TEST_F(CorvalenDelegateLaunch, AnOpenDocumentIsBroughtForwardNotOpenedTwice)
{
    savedDocument(QStringLiteral("Home.cvl3"));
    CorvalenDocument *first = delegate.openDocument(path(QStringLiteral("Home.cvl3")));
    ASSERT_TRUE(first);
    // The same pointer has to come back, which shows that the open document was reused and not
    // loaded again.
    EXPECT_EQ(delegate.openDocument(path(QStringLiteral("Home.cvl3"))), first);
    EXPECT_EQ(delegate.documents().size(), 1u);
    EXPECT_EQ(delegate.recentDocuments().first(), path(QStringLiteral("Home.cvl3")));

    // With a document open and no recent file, nothing new is made.
    UserDefaults::standard().setValue(false, QStringLiteral("showSplashScreen"));
    // An empty recent list would otherwise lead to an untitled document, as in the "nothing
    // recent" case.
    UserDefaults::standard().setValue(QStringList(), QStringLiteral("recentDocuments"));
    delegate.openAppropriateDocumentAfterDelay();
    EXPECT_EQ(delegate.documents().size(), 1u);
    first->close();
    // The closed document may leave the list only when pending events run, so they are run before
    // the count is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(delegate.documents().empty());
}

TEST_F(CorvalenDelegateLaunch, AFileThatIsNotADocumentIsReportedAndNothingOpens)
{
    // The extension is right and only the content is wrong, so the refusal has to come from
    // reading the file.
    QFile bad(path(QStringLiteral("Bad.cvl3")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("nonsense");
    // Closing flushes the bytes, so the delegate reads the finished file.
    bad.close();
    Error error;
    EXPECT_EQ(delegate.openDocument(bad.fileName(), &error), nullptr);
    EXPECT_FALSE(error.isNull());
    EXPECT_TRUE(delegate.documents().empty());
}

TEST_F(CorvalenDelegateLaunch, TheDemoFileIsNeverReplaced)
{
    const QString first = delegate.createDemoFile();
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("demo.cvl3"));
    QFile demo(first);
    ASSERT_TRUE(demo.open(QIODevice::WriteOnly));
    // The new content is not a document at all, so any rewrite by the second call would show in
    // the bytes.
    demo.write("the user's own changes");
    demo.close();
    EXPECT_EQ(delegate.createDemoFile(), first);
    EXPECT_EQ(bytesOf(first), QByteArray("the user's own changes"));
    // createDemoFile keeps a file it finds, so leaving this one would hand the altered content to
    // the next run.
    QFile::remove(first);
}

TEST_F(CorvalenDelegateLaunch, LinksAreOnlyMailAndWebAddresses)
{
    struct Case
    {
        QString address;
        bool usable;
    };
    // The second entry is the accepted address with a query added, which in a mailto link would
    // bring in another recipient. It must be refused whole, not shortened.
    const Case addresses[] = {{QStringLiteral("help@example.org"), true},
                              {QStringLiteral("help@example.org?bcc=all@example.org"), false},
                              {QStringLiteral("javascript:alert(1)"), false},
                              {QString(), false}};
    for (const Case &c : addresses) {
        UserDefaults::standard().setValue(c.address, CorvalenDelegate::FeedbackAddressKey);
        const QUrl url = CorvalenDelegate::feedbackUrl();
        EXPECT_EQ(!url.isEmpty(), c.usable) << c.address.toStdString();
        if (c.usable) {
            EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
            // The address has to arrive unchanged as the path, with the subject kept apart in the
            // query.
            EXPECT_EQ(url.path(), c.address);
            EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("subject")),
                      QCoreApplication::applicationName() + QStringLiteral(" Feedback"));
        }
    }
    // A web host needs the http or https scheme and a host name. The fifth entry has a good
    // scheme, but its third slash already starts the path, so the host is empty.
    const Case hosts[] = {{QStringLiteral("https://corvalen.example"), true},
                          {QStringLiteral("http://corvalen.example"), true},
                          {QStringLiteral("file:///etc"), false},
                          {QStringLiteral("ftp://corvalen.example"), false},
                          {QStringLiteral("https:///corvalen/docs"), false}, // no host
                          {QStringLiteral("http://"), false}};
    for (const Case &c : hosts) {
        UserDefaults::standard().setValue(c.address, CorvalenDelegate::WebHostKey);
        const QUrl page =
            CorvalenDelegate::webPageUrl(QStringLiteral("/corvalen/docs/pgs/internalaudit.html"));
        EXPECT_EQ(!page.isEmpty(), c.usable) << c.address.toStdString();
        // The page's path has to come through unchanged behind either scheme.
        if (c.usable)
            EXPECT_EQ(page.path(), QStringLiteral("/corvalen/docs/pgs/internalaudit.html"));
    }
}

TEST(CachedReportsFolder, IsPrivateToTheUser)
{
    // Test mode is set before any folder is asked for, so the default checked at the end does not
    // touch the user's real cache.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    CachedReports::setFolder(dir.filePath(QStringLiteral("Reports")));
    const QString folder = CachedReports::folder();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The mask keeps only the group and other bits, and none may be left. Mode 0700 passes, while
    // 0750 leaves group read and execute and fails.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                 QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    // Drops the override before dir deletes its folder, so later code is not pointed at a path
    // that is gone.
    CachedReports::setFolder(QString());
    // The default lives under the user's own cache, never the shared temporary folder.
    EXPECT_FALSE(CachedReports::folder().startsWith(QDir::tempPath()));
}

TEST_F(CorvalenDelegateLaunch, FilesGivenAtLaunchAreOpened)
{
    savedDocument(QStringLiteral("Given.cvl3"));
    delegate.applicationDidFinishLaunching({path(QStringLiteral("Given.cvl3"))});
    ASSERT_EQ(delegate.documents().size(), 1u);
    EXPECT_EQ(delegate.documents().front()->filePath(), path(QStringLiteral("Given.cvl3")));
    // Being listed is not enough; the document's window must also be showing.
    EXPECT_TRUE(delegate.documents().front()->window()->isVisible());
    delegate.documents().front()->close();
}

TEST_F(CorvalenDelegateLaunch, WorkersFindDocumentsAndReportContexts)
{
    auto document = savedDocument(QStringLiteral("Home.cvl3"));
    // Declared after the document, the report context is destroyed before it.
    std::unique_ptr<ObjectContext> report = document->newReportObjectContext();
    // Each result starts at the opposite of what is expected, so a lookup that wrote nothing could
    // not pass.
    DocumentServices *found = nullptr;
    bool mainIsReport = true;
    bool reportIsReport = false;
    std::thread worker([&] {
        ApplicationServices *services = ApplicationServices::shared();
        found = services->documentForManagedObjectContext(document->managedObjectContext());
        mainIsReport = services->isReportObjectContext(document->managedObjectContext());
        reportIsReport = services->isReportObjectContext(report.get());
    });
    // The worker writes to locals by reference, so it must finish before they are read or go out
    // of scope.
    worker.join();
    // The cast gives both sides the same base type, whose address can differ from that of the
    // whole document.
    EXPECT_EQ(found, static_cast<DocumentServices *>(document.get()));
    EXPECT_FALSE(mainIsReport);
    EXPECT_TRUE(reportIsReport);
}
