#pragma once

#include "foundation/ApplicationServices.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <memory>
#include <vector>

class ContextRegistry;
class CorvalenDocument;
class DocumentServices;
class Error;
class ManagedObjectModel;
class ObjectContext;
class PreferencesController;
class QAction;
class QMenu;
class QWidget;
class SplashController;

// The application's delegate: settings registered at launch, the support folders, the first
// window, the open documents and the registry through which stored objects find them.
class CorvalenDelegate : public QObject, public ApplicationServices
{
    Q_OBJECT
public:
    static inline const QString FeedbackAddressKey = QStringLiteral("supportAddress");
    static inline const QString WebHostKey = QStringLiteral("webHost");
    static constexpr int RecentDocumentLimit = 10;

    CorvalenDelegate();
    ~CorvalenDelegate() override;
    // The one delegate while it exists.
    static CorvalenDelegate *shared();
    // The data model every document uses.
    static std::shared_ptr<const ManagedObjectModel> documentModel();

    static bool applicationShouldOpenUntitledFile() { return false; }
    // Registers the settings, then opens the given files and, half a second later, the first window.
    void applicationDidFinishLaunching(const QStringList &filesToOpen = {});
    void openAppropriateDocumentAfterDelay();
    void applicationDidBecomeActive();

    static QString applicationSupportFolder();
    static QString cachedReceiptsFolder();
    static QVariantMap registeredDefaults();
    static void registerDefaults();

    // ---- stored objects find their documents here, from any thread ----
    // The process-wide registry: documents by their main context, and the live report contexts,
    // both by context serial number. Documents register themselves whether or not a delegate runs.
    static ContextRegistry &registry();
    DocumentServices *documentForManagedObjectContext(const ObjectContext *context) const override;
    DocumentServices *documentForContextSerial(uint64_t serial) const override;
    bool isReportObjectContext(const ObjectContext *context) const override;
    uint64_t registerReportObjectContext(const ObjectContext &context);
    void unregisterReportObjectContextHashKey(uint64_t key) override;

    // ---- documents ----
    CorvalenDocument *newDocument();
    // Brings an open document forward, or opens it; errors are shown and answered null.
    CorvalenDocument *openDocument(const QString &path, Error *error = nullptr);
    void openDocumentWithPanel(QWidget *parent);
    const std::vector<std::shared_ptr<CorvalenDocument>> &documents() const { return m_documents; }
    CorvalenDocument *documentForPath(const QString &path) const;

    QStringList recentDocuments() const;
    void noteRecentDocument(const QString &path);
    void fillRecentMenu(QMenu *menu);

    void clearRecentDocuments();

    // The start window, made on first need and kept.
    void showSplashScreen();
    void closeSplashScreen();
    SplashController *splash() const { return m_splash.get(); }

    // The preferences window, one for the application, made on first need and kept.
    void showPreferences();
    // "Preferences..." with the platform's shortcut, for a window's File menu.
    static QAction *addPreferencesItem(QMenu *menu);
    PreferencesController *preferences() const { return m_preferences.get(); }

    QString createDemoFile();
    // The feedback mail link; empty when the address setting is not a plain mail address.
    static QUrl feedbackUrl();
    void contactSupport();
    // A page on the program's web host; empty when the host setting is not usable.
    static QUrl webPageUrl(const QString &path);

signals:
    void documentOpened(CorvalenDocument *document);

private:
    CorvalenDocument *present(std::shared_ptr<CorvalenDocument> document);
    void documentClosed(CorvalenDocument *document);
    void showOpenError(const Error &error, const QString &path);

    // With nothing left on the screen the program quits, or shows the start window when the
    // user wants it.
    void lastWindowGone();

    std::vector<std::shared_ptr<CorvalenDocument>> m_documents;
    std::unique_ptr<SplashController> m_splash;
    std::unique_ptr<PreferencesController> m_preferences;
    bool m_launched = false;
};
