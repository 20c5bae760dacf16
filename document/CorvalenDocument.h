#pragma once

#include "document/DocumentMetadata.h"
#include "document/PaneHost.h"
#include "document/ViewMasterOwner.h"
#include "foundation/DocumentServices.h"
#include "platform/NotificationCenter.h"
#include "platform/store/Predicate.h"

#include <QObject>
#include <QUrl>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class DocumentWindow;
class ManagedObject;
class MoneyProxy;
class ObjectContext;
class OpenTimePasses;
class Pane;
class ViewMaster;
struct SaveResult;

// One open household file: its objects, its metadata, its window with the pane switcher, and
// what stored objects and workers may ask of it.
class CorvalenDocument : public QObject,
                         public std::enable_shared_from_this<CorvalenDocument>,
                         public DocumentServices,
                         public PaneHost,
                         public ViewMasterOwner
{
    Q_OBJECT
public:
    static inline const QString SeedAccountName = QStringLiteral("Default Bank Account");
    static inline const QString FileExtension = QStringLiteral("cvl3");

    ~CorvalenDocument() override;

    // A new, untitled document with its seed; no undo history, not edited.
    static std::shared_ptr<CorvalenDocument> newDocument(Error *error);
    // Null with *error when the file is refused; the file is never changed then.
    static std::shared_ptr<CorvalenDocument> openDocument(const QString &path, Error *error);
    // Documents are deleted on the main thread, whichever thread lets go of them last.
    static std::shared_ptr<CorvalenDocument> adopt(CorvalenDocument *document);

    // ---- window ----
    void makeWindow();
    // Builds the panes and toolbar, runs the opening steps and schedules the open-time passes.
    void initializeDocument();
    void showWindows();
    QMainWindow *window() const override;
    ViewMaster *viewMaster() const { return m_viewMaster.get(); }
    void chooseDefaultView();
    void chooseView(const QString &identifier) override;
    void setAutosizing(bool autosizing) override { m_autosizing = autosizing; }
    bool autosizing() const { return m_autosizing; }
    Pane *paneForKey(const QString &controllerKey) const override;
    void loadPane(const QString &paneFile, const QString &controllerKey) override;
    void windowDidMove();
    void windowDidResize();
    QString displayName() const override;
    bool isDocumentEdited() const;
    // A choice the user made that lives in the metadata only (row and plan choices): the document
    // counts as edited until the next save.
    void updateChangeCount();
    // Whether any stored value differs from the file.
    bool hasStoredChanges() const;

    // ---- saving ----
    QString filePath() const { return m_filePath; }
    QUrl fileUrl() const override;
    // Save to the document's own file; a document without one asks where (saveDocumentAs).
    bool saveDocument(Error *error);
    bool saveDocumentAs(const QString &path, Error *error);
    // The menu actions: ask where when needed, and show a failure as a sheet. True when the
    // document reached a file; false when it failed or the user cancelled.
    bool saveAction();
    bool saveAsAction();
    // Asks where to save (the proposed path given); empty when the user cancels. Tests answer in
    // place of the file dialog; an empty function restores it.
    using SavePathQuestion = std::function<QString(QWidget *parent, const QString &proposed)>;
    static void setSavePathQuestion(SavePathQuestion question);
    void printDocument();
    void exportDocument();
    void changeFileType();
    // Runs a menu action; an exception it throws is shown as a sheet under the title.
    bool performReporting(const QString &title, const std::function<void()> &action);

    // ---- closing ----
    // Stops the workers that can be stopped and closes the window; the object lives on while
    // a worker still holds it.
    void close();
    bool isClosing() const { return m_isClosing; }
    using WorkerToken = uint64_t;
    // A worker says it runs, and how to cancel it; the token ends it.
    WorkerToken beginWorker(std::function<void()> cancel);
    void endWorker(WorkerToken token);
    int runningWorkers() const;

    // ---- sheets ----
    void displaySheetWith(const QString &title, const QString &message) override;
    void displayError(const Error &error, const QString &title) override;

    // ---- metadata ----
    QVariant metadataValueForKey(const QString &key) const override;
    void setMetadataValue(const QVariant &value, const QString &key) override;
    QVariantMap dateFilterDictionaryForKey(const QString &name)
    {
        return m_metadata.dateFilterDictionaryForKey(name);
    }
    DocumentMetadata &metadata() { return m_metadata; }
    // A real lock: a plan save or a cache lookup on a worker holds it around its metadata
    // writes; while anyone holds it, moving the window records nothing.
    void lockMetadata() override;
    void unlockMetadata() override;
    bool lockedMetadata() const { return m_metadataLockDepth > 0; }
    // What the strict reading of the stored metadata refused; null when all of it was read.
    const Error &metadataReadError() const { return m_metadataReadError; }
    // What opening repaired in the household (values with one meaning only); empty when nothing.
    const QStringList &loadRepairs() const { return m_loadRepairs; }

    // ---- flags ----
    bool refreshingPaymentPlan() const override { return m_refreshingPaymentPlan; }
    void setRefreshingPaymentPlan(bool refreshing) override { m_refreshingPaymentPlan = refreshing; }
    bool chartsMayNeedRefresh() const { return m_chartsMayNeedRefresh; }
    void setChartsMayNeedRefresh(bool mayNeedRefresh) override;
    bool paymentPlanMayBeDirty() const { return m_paymentPlanMayBeDirty; }
    void setPaymentPlanMayBeDirty(bool mayBeDirty) override;
    int paymentPlanFilter() const { return m_paymentPlanFilter; }
    // Also rebuilds the payment-plan list's filter.
    void setPaymentPlanFilter(int filter);
    bool showsArchivedItems() const override;

    // ---- model services ----
    // Never null: built from the date filter on first read.
    const Predicate &currentTransactionsPredicate() override;

    // ---- option lists and ledger filters ----
    // The texts of the pop-ups; a text's position is the stored code.
    QStringList compounding() const;
    QStringList compositions() const;
    QStringList ordering() const;
    const Predicate &archivedItemsPredicate();
    void setArchivedItemsPredicate(const Predicate &predicate);
    // 1 shows archived and unarchived items, anything else unarchived only.
    void setArchivedItemsPredicateToValue(int value);
    static Predicate unarchivedItemsPredicate();
    const Predicate &futureTransactionsPredicate();
    void setFutureTransactionsPredicate(const Predicate &predicate);
    void setCurrentTransactionsPredicate(const Predicate &predicate);
    // Rebuilds the payment-plan filter from its code and the plan search text.
    void updatePaymentPlanFilter();
    // Rebuilds the current-transactions filter from the stored date filter.
    void updateTransactionFilter();
    std::unique_ptr<ObjectContext> newReportObjectContext() override;
    // Brings a report context's save into the main context, on the main thread.
    void mergeReportContextSave(const SaveResult &result);
    QString cachedReportsFolder() override;
    bool deleteCachedReports(bool force = false) override;
    int deletePaymentPlanWithRecorder(ProgressRecorder *recorder, int addingBack) override;
    // Deletes the plan with its flag and the metadata lock held, without progress.
    int deletePaymentPlan();

    // ---- lists and the payment plan ----
    // Liquid accounts then revolving debts (flag on), or all of them, each by name.
    QList<ManagedObject *> debtsAndAccounts(bool archived = false, bool revolvingFlag = true) const;
    // Every account and debt as its balance proxy; archived ones while the archive filter shows them.
    QList<MoneyProxy *> debtsAndAccountsByProxy() const;
    QList<ManagedObject *> futureTransactionsInContext(ObjectContext &context) const;
    QList<ManagedObject *> futureTransactions() const;
    bool hasPaymentPlan() const;
    bool applicationUpgradedPaymentPlanWarning() const;
    QList<std::shared_ptr<AdvancingProxyDictionary>> advancingItems() const override;
    // The audit, advance and archival of this opening; null until they were started.
    OpenTimePasses *openTimePasses() const { return m_openTimePasses.get(); }
    ObjectContext *managedObjectContext() const override { return m_context.get(); }
    const ManagedObjectModel *managedObjectModel() const override;

    // ---- backups ----
    bool backupAccordingToFrequency();
    bool backupFile(Error *error);
    QStringList backUps();

signals:
    void editedChanged(bool edited);
    void closed();
    void openTimePassesFinished();
    // A filter the lists are bound to changed: "currentTransactionsPredicate",
    // "futureTransactionsPredicate", "archivedItemsPredicate" or "unarchivedItemsPredicate".
    void predicateChanged(const QString &key);
    // A document flag the ledger follows changed its value: "paymentPlanMayBeDirty" or
    // "chartsMayNeedRefresh".
    void flagChanged(const QString &key, bool oldValue, bool newValue);

private:
    // The entity that keeps the archived metadata; its changes alone leave cached runs valid.
    static inline const QString MetaDataEntity = QStringLiteral("MetaData");

    explicit CorvalenDocument(std::unique_ptr<ObjectContext> context, QString filePath);
    static std::shared_ptr<CorvalenDocument> openChecked(const QString &path, Error *error);
    static Error refusalForFaults(const QString &fileName, const QStringList &faults);
    void seedNewDocument();
    void readMetadata();
    void writeBackMetadata();
    bool writeToPath(const QString &path, bool saveAs, Error *error);
    void observeContext();
    void observeSaves();
    // The path as workers may read it; only the main thread changes it.
    QString filePathForWorkers() const;
    void setFilePath(const QString &path);
    void updateEditedMark();
    void updateWindowTitle();
    void buildMenus();
    void checkApplicationVersion();
    // The passes that run shortly after a document opens, each handing on to the next.
    void runOpenTimePasses();

    std::unique_ptr<ObjectContext> m_context;
    QString m_filePath;
    mutable std::mutex m_pathMutex;
    QString m_untitledName;
    DocumentMetadata m_metadata;
    Error m_metadataReadError;
    QStringList m_loadRepairs; // what opening repaired, told to the user once the window shows
    ManagedObject *m_metadataObject = nullptr;
    std::unique_ptr<DocumentWindow> m_window;
    std::unique_ptr<ViewMaster> m_viewMaster;
    std::map<QString, std::unique_ptr<Pane>> m_panes;
    std::unique_ptr<OpenTimePasses> m_openTimePasses;
    Predicate m_currentTransactionsPredicate;
    Predicate m_futureTransactionsPredicate;
    Predicate m_archivedItemsPredicate;
    QList<NotificationCenter::Token> m_observers;

    bool m_pristine = false;
    bool m_edited = false;
    bool m_choicesEdited = false;
    bool m_autosizing = false;
    std::recursive_mutex m_metadataUseMutex;
    std::atomic<int> m_metadataLockDepth = 0;
    bool m_placingWindow = false;
    std::atomic<bool> m_refreshingPaymentPlan = false;
    std::atomic<bool> m_isClosing = false;
    bool m_chartsMayNeedRefresh = false;
    bool m_paymentPlanMayBeDirty = false;
    int m_paymentPlanFilter = 99;

    mutable std::mutex m_workerMutex;
    std::map<WorkerToken, std::function<void()>> m_workers;
    WorkerToken m_nextWorker = 1;
};
