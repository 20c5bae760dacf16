/*
 * Runs the application around its open documents: launch registers the settings, opens the given
 * files and later picks a first window, and closing the last document leads to the start window or
 * to quitting. New and opened documents both pass through present, which keeps a shared pointer in
 * m_documents and listens for their closing. Lookups by object context go to a process-wide
 * registry that does not depend on a delegate existing. The recent list, support folders and web
 * links are worked out from the user defaults and the file system when asked for.
 */
#include "document/CorvalenDelegate.h"

#include "document/CorvalenDocument.h"
#include "document/Resources.h"
#include "document/preferences/PreferencesController.h"
#include "document/start/SplashController.h"
#include "finance/FinanceModel.h"
#include "foundation/ContextRegistry.h"
#include "foundation/ModalAlert.h"
#include "platform/Error.h"
#include "platform/PrivateFiles.h"
#include "platform/UserDefaults.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>

namespace {
CorvalenDelegate *theDelegate = nullptr;
const QString RecentDocumentsKey = QStringLiteral("recentDocuments");
} // namespace

CorvalenDelegate::CorvalenDelegate()
{
    theDelegate = this;
    // Registered under both pointers: ApplicationServices for code that knows just the interface,
    // theDelegate for code that needs this class.
    ApplicationServices::setShared(this);
    // The model's application-modal alerts ("Too far in the past" and the like) need a window.
    ModalAlert::setPresenter([](const QString &title, const QString &message) {
        // exec keeps the caller waiting until the alert is answered. Plain text format keeps names
        // or amounts in the message from being read as markup.
        QMessageBox box(QMessageBox::Warning, title, message, QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    });
}

CorvalenDelegate::~CorvalenDelegate()
{
    // Windows and documents are let go here, in the body, while the delegate is still complete and
    // both shared pointers still lead to it. Left to the members' own destructors, this would
    // happen after those pointers were cleared.
    m_splash.reset();
    m_preferences.reset();
    m_documents.clear();
    ModalAlert::setPresenter({});
    // Cleared only if it still points here, so a delegate set later is not unhooked by the end of
    // this one.
    if (ApplicationServices::shared() == this)
        ApplicationServices::setShared(nullptr);
    if (theDelegate == this)
        theDelegate = nullptr;
}

CorvalenDelegate *CorvalenDelegate::shared()
{
    return theDelegate;
}

std::shared_ptr<const ManagedObjectModel> CorvalenDelegate::documentModel()
{
    return FinanceModel::model();
}

ContextRegistry &CorvalenDelegate::registry()
{
    // Made on first use, which C++ guards against two threads arriving at once, and independent of
    // a delegate's lifetime.
    static ContextRegistry instance;
    return instance;
}

DocumentServices *CorvalenDelegate::documentForManagedObjectContext(const ObjectContext *context) const
{
    return registry().documentForManagedObjectContext(context);
}

DocumentServices *CorvalenDelegate::documentForContextSerial(uint64_t serial) const
{
    return registry().documentForContextSerial(serial);
}

bool CorvalenDelegate::isReportObjectContext(const ObjectContext *context) const
{
    return registry().isReportObjectContext(context);
}

uint64_t CorvalenDelegate::registerReportObjectContext(const ObjectContext &context)
{
    return registry().registerReportObjectContext(context);
}

void CorvalenDelegate::unregisterReportObjectContextHashKey(uint64_t key)
{
    registry().unregisterReportObjectContextHashKey(key);
}

// ---- launch ----

QString CorvalenDelegate::applicationSupportFolder()
{
    // The generic location carries no application name, so the folder name is added here. With no
    // such location the folder goes straight into the home folder.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    const QString folder = QDir(base).filePath(QStringLiteral("Corvalen"));
    QDir().mkpath(folder);
    return folder;
}

QString CorvalenDelegate::cachedReceiptsFolder()
{
    // A folder chosen in the settings is returned as it is: it is neither created nor has its
    // permissions changed here. Only the built-in folder is made private.
    const QString chosen = UserDefaults::standard().stringValue(QStringLiteral("receiptsDirectory"));
    if (!chosen.isEmpty())
        return chosen;
    const QString folder = QDir(applicationSupportFolder()).filePath(QStringLiteral("Receipts"));
    // Receipts show what a household spends: the folder is the user's alone.
    PrivateFiles::makeFolder(folder);
    return folder;
}

QVariantMap CorvalenDelegate::registeredDefaults()
{
    // Building this map touches the disk: the support folder is created for the backup path, and
    // the receipts folder too unless one is already set. The backups folder itself is just named,
    // not made.
    return {
        {QStringLiteral("snapshotDuration"), 30},
        {QStringLiteral("iCalAudioAlarm"), true},
        {QStringLiteral("iCalAlarmDays"), 1},
        {QStringLiteral("backupFrequency"), 3},
        {QStringLiteral("copyReceipts"), 1},
        {QStringLiteral("backupDirectory"),
         QDir(applicationSupportFolder()).filePath(QStringLiteral("backups"))},
        {QStringLiteral("receiptsDirectory"), cachedReceiptsFolder()},
        {QStringLiteral("showSplashScreen"), true},
        {QStringLiteral("autoClearCharges"), false},
        {QStringLiteral("enableAmortizationTable"), true},
        {QStringLiteral("promptToAdvance"), true},
        {FeedbackAddressKey, QStringLiteral("support@corvalen.app")},
        {WebHostKey, QStringLiteral("https://www.corvalen.app")},
    };
}

void CorvalenDelegate::registerDefaults()
{
    UserDefaults::standard().registerDefaults(registeredDefaults());
    UserDefaults::standard().synchronize();
}

void CorvalenDelegate::applicationDidFinishLaunching(const QStringList &filesToOpen)
{
    applicationSupportFolder();
    registerDefaults();
    // The start window may follow the last document window, so the delegate decides when to quit.
    m_launched = true;
    QGuiApplication::setQuitOnLastWindowClosed(false);
    for (const QString &path : filesToOpen)
        openDocument(path);
    // With this as the timer's context, the call is dropped if the delegate is gone before the
    // half second is over.
    QTimer::singleShot(500, this, [this] { openAppropriateDocumentAfterDelay(); });
}

void CorvalenDelegate::openAppropriateDocumentAfterDelay()
{
    // The start window comes first when wanted, but not over a document that was already opened
    // from the launch arguments.
    if (UserDefaults::standard().boolValue(QStringLiteral("showSplashScreen")) && m_documents.empty()) {
        showSplashScreen();
        return;
    }
    const QStringList recent = recentDocuments();
    // After a launch with a file, that file heads the recent list, so openDocument just brings it
    // forward instead of opening a second one. Only the newest entry is tried; if its file is
    // gone, a new document opens when nothing else is open.
    if (!recent.isEmpty() && QFileInfo(recent.first()).isFile()) {
        openDocument(recent.first());
        return;
    }
    if (m_documents.empty())
        newDocument();
}

void CorvalenDelegate::applicationDidBecomeActive()
{
    if (UserDefaults::standard().boolValue(QStringLiteral("showSplashScreen")) && m_documents.empty())
        showSplashScreen();
}

void CorvalenDelegate::showSplashScreen()
{
    if (!m_splash) {
        m_splash = std::make_unique<SplashController>();
        // Closing the start window with nothing else open ends the program.
        connect(m_splash.get(), &SplashController::closedByUser, this, [this] {
            // Checked when the window closes, not when it was made, so a document opened in
            // between keeps the program running.
            if (m_launched && m_documents.empty())
                QCoreApplication::quit();
        });
    }
    m_splash->show();
    m_splash->raise();
    m_splash->activateWindow();
}

void CorvalenDelegate::closeSplashScreen()
{
    if (m_splash && m_splash->isVisible())
        m_splash->closeWindow();
}

void CorvalenDelegate::showPreferences()
{
    if (!m_preferences)
        m_preferences = std::make_unique<PreferencesController>();
    m_preferences->showWindow();
}

QAction *CorvalenDelegate::addPreferencesItem(QMenu *menu)
{
    // Most desktops name no key for it; Ctrl+, is the one users know.
    const QList<QKeySequence> standard = QKeySequence::keyBindings(QKeySequence::Preferences);
    // The handler looks the delegate up when the item is chosen, so the item can be added before a
    // delegate exists and does nothing without one. The menu owns the item and is its context, so
    // both end together.
    QAction *item = menu->addAction(
        QStringLiteral("Pr&eferences..."),
        standard.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Comma) : standard.first(), menu, [] {
            if (CorvalenDelegate *delegate = shared())
                delegate->showPreferences();
        });
    item->setMenuRole(QAction::PreferencesRole);
    return item;
}

void CorvalenDelegate::lastWindowGone()
{
    // Before launch has run, the end of the last document neither quits nor shows a window.
    if (!m_launched)
        return;
    if (UserDefaults::standard().boolValue(QStringLiteral("showSplashScreen")))
        showSplashScreen();
    else
        QCoreApplication::quit();
}

// ---- documents ----

CorvalenDocument *CorvalenDelegate::present(std::shared_ptr<CorvalenDocument> document)
{
    CorvalenDocument *raw = document.get();
    // Stored before it is initialized and shown, so documents() and documentForPath already find
    // it when documentOpened is emitted.
    m_documents.push_back(std::move(document));
    // The queued connection lets the document finish emitting closed before documentClosed drops
    // what may be the last reference to it. A direct call could delete the document inside its own
    // signal.
    connect(
        raw, &CorvalenDocument::closed, this, [this, raw] { documentClosed(raw); }, Qt::QueuedConnection);
    raw->initializeDocument();
    raw->showWindows();
    emit documentOpened(raw);
    return raw;
}

void CorvalenDelegate::documentClosed(CorvalenDocument *document)
{
    // A worker still holding the document keeps it alive until it ends.
    std::erase_if(m_documents, [document](const auto &held) { return held.get() == document; });
    // A visible start window already gives the user something to work with, so nothing more is
    // done then.
    if (m_documents.empty() && !(m_splash && m_splash->isVisible()))
        lastWindowGone();
}

CorvalenDocument *CorvalenDelegate::newDocument()
{
    Error error;
    auto document = CorvalenDocument::newDocument(&error);
    if (!document) {
        showOpenError(error, QString());
        return nullptr;
    }
    return present(std::move(document));
}

CorvalenDocument *CorvalenDelegate::documentForPath(const QString &path) const
{
    const QFileInfo wanted(path);
    // Untitled documents have no path and are skipped. Comparing QFileInfo objects rather than
    // strings lets a relative and an absolute spelling of one file match.
    for (const auto &document : m_documents)
        if (!document->filePath().isEmpty() && QFileInfo(document->filePath()) == wanted)
            return document.get();
    return nullptr;
}

CorvalenDocument *CorvalenDelegate::openDocument(const QString &path, Error *error)
{
    // Looked up first so that one file does not get two documents, each with its own context and
    // unsaved changes.
    if (CorvalenDocument *open = documentForPath(path)) {
        open->showWindows();
        return open;
    }
    Error openError;
    auto document = CorvalenDocument::openDocument(path, &openError);
    if (!document) {
        // A caller that passes an error pointer gets the error and no alert; the alert appears
        // only without one.
        if (error)
            *error = openError;
        else
            showOpenError(openError, path);
        return nullptr;
    }
    // Noted after the open succeeded, using the document's absolute path, so files that fail to
    // open stay off the list and the working folder does not matter later.
    noteRecentDocument(document->filePath());
    return present(std::move(document));
}

void CorvalenDelegate::openDocumentWithPanel(QWidget *parent)
{
    const QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("Open"), QString(),
                                                      QStringLiteral("Corvalen documents (*.cvl3)"));
    if (!path.isEmpty())
        openDocument(path);
}

void CorvalenDelegate::showOpenError(const Error &error, const QString &path)
{
    const QString title =
        path.isEmpty()
            ? QStringLiteral("The document could not be created.")
            : QStringLiteral("The document \"%1\" could not be opened.").arg(QFileInfo(path).fileName());
    // open returns at once, so the box lives on the heap and deletes itself when closed.
    auto *box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    // The details are turned into escaped rich text, which keeps characters such as < literal and
    // preserves line breaks in a list of faults.
    box->setInformativeText(Qt::convertFromPlainText(error.localizedDescription()));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("OpenErrorAlert"));
    box->open();
}

QStringList CorvalenDelegate::recentDocuments() const
{
    return UserDefaults::standard().value(RecentDocumentsKey).toStringList();
}

void CorvalenDelegate::noteRecentDocument(const QString &path)
{
    QStringList recent = recentDocuments();
    // Removing the path before putting it in front moves a reopened file to the top without a
    // duplicate. With ten entries and a new path the list grows to eleven, and the oldest is
    // dropped.
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > RecentDocumentLimit)
        recent.removeLast();
    UserDefaults::standard().setValue(recent, RecentDocumentsKey);
}

void CorvalenDelegate::clearRecentDocuments()
{
    UserDefaults::standard().setValue(QStringList(), RecentDocumentsKey);
}

void CorvalenDelegate::fillRecentMenu(QMenu *menu)
{
    menu->clear();
    for (const QString &path : recentDocuments()) {
        // The path is captured by value because the list being walked is gone by the time the item
        // is chosen.
        QAction *action =
            menu->addAction(QFileInfo(path).fileName(), this, [this, path] { openDocument(path); });
        action->setToolTip(path);
        // Files that were moved or deleted stay listed but cannot be chosen.
        action->setEnabled(QFileInfo(path).isFile());
    }
    if (menu->isEmpty())
        menu->addAction(QStringLiteral("No recent documents"))->setEnabled(false);
}

// ---- demo and links ----

QString CorvalenDelegate::createDemoFile()
{
    const QString destination = QDir(applicationSupportFolder()).filePath(QStringLiteral("demo.cvl3"));
    // Never replaced: the user's changes to the demo survive.
    if (!QFileInfo::exists(destination)) {
        const QString source = Resources::path(QStringLiteral("demo"), QStringLiteral("cvl3"));
        // A copy takes over the permissions of its source, which may be read-only, so the owner is
        // given write access. The destination is returned even if the copy failed; opening it then
        // reports the error.
        if (!source.isEmpty() && QFile::copy(source, destination))
            QFile::setPermissions(destination, QFile::ReadOwner | QFile::WriteOwner);
    }
    return destination;
}

QUrl CorvalenDelegate::feedbackUrl()
{
    const QString address = UserDefaults::standard().stringValue(FeedbackAddressKey).trimmed();
    // Only a plain address: the setting must not be able to smuggle in another scheme or headers.
    static const QRegularExpression plainAddress(
        QStringLiteral("^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}$"));
    if (!plainAddress.match(address).hasMatch())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"),
                       QCoreApplication::applicationName() + QStringLiteral(" Feedback"));
    url.setQuery(query);
    return url;
}

void CorvalenDelegate::contactSupport()
{
    // An unusable address gives an empty link, and then nothing is opened.
    if (const QUrl url = feedbackUrl(); url.isValid() && !url.isEmpty())
        QDesktopServices::openUrl(url);
}

QUrl CorvalenDelegate::webPageUrl(const QString &path)
{
    const QUrl host(UserDefaults::standard().stringValue(WebHostKey).trimmed());
    if (!host.isValid() || (host.scheme() != u"https" && host.scheme() != u"http") || host.host().isEmpty())
        return {};
    // Scheme, host and port are kept while the rest is replaced: a setting with path /a, query b=1
    // and fragment c gives, for /help, the same host with /help alone.
    QUrl page = host;
    page.setPath(path);
    page.setQuery(QString());
    page.setFragment(QString());
    return page;
}
