#include "document/CorvalenDocument.h"

#include "document/CachedReports.h"
#include "document/CompoundError.h"
#include "document/CorvalenDelegate.h"
#include "document/DocumentBackups.h"
#include "document/DocumentWindow.h"
#include "document/TransactionSearch.h"
#include "document/EditMenu.h"
#include "document/Pane.h"
#include "document/PaneRegistry.h"
#include "document/PaymentPlanRecord.h"
#include "document/SheetQueue.h"
#include "document/ViewMaster.h"
#include "document/opening/OpenTimePasses.h"
#include "finance/FinanceModel.h"
#include "finance/LoadedDocumentCheck.h"
#include "foundation/ContextRegistry.h"
#include "foundation/ManagedCorvalenObject.h"
#include "foundation/ProgressRecorder.h"
#include "platform/Clock.h"
#include "platform/Exception.h"
#include "platform/MainThread.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/SqliteStore.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <utility>

namespace {
const QString LastTabKey = QStringLiteral("lastTab");
const QString UpperLeftPointKey = QStringLiteral("upperLeftPoint");
const QString MetaDataEntity = QStringLiteral("MetaData");

QString pointText(QPoint point)
{
    return QStringLiteral("{%1, %2}").arg(point.x()).arg(point.y());
}

CorvalenDocument::SavePathQuestion &savePathQuestion()
{
    static CorvalenDocument::SavePathQuestion question;
    return question;
}

std::optional<QPoint> pointFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(u'{') || !trimmed.endsWith(u'}'))
        return std::nullopt;
    const QStringList parts = trimmed.mid(1, trimmed.size() - 2).split(u',');
    bool okX = false, okY = false;
    if (parts.size() != 2)
        return std::nullopt;
    const double x = parts[0].trimmed().toDouble(&okX);
    const double y = parts[1].trimmed().toDouble(&okY);
    if (!okX || !okY)
        return std::nullopt;
    return QPoint(int(x), int(y));
}

int untitledCounter = 0;
} // namespace

std::shared_ptr<CorvalenDocument> CorvalenDocument::adopt(CorvalenDocument *document)
{
    std::shared_ptr<CorvalenDocument> shared(document, [](CorvalenDocument *d) {
        if (MainThread::isMainThread())
            delete d;
        else
            MainThread::perform([d] { delete d; }, false);
    });
    shared->observeSaves();
    return shared;
}

void CorvalenDocument::observeSaves()
{
    // Any save to our file that touched stored items makes every cached run stale, whoever saved
    // and on whatever thread; the document is held while the notice is handled.
    std::weak_ptr<CorvalenDocument> weak = weak_from_this();
    m_observers.append(NotificationCenter::defaultCenter().addObserver(
        ObjectContext::DidSaveNotification, nullptr, [weak](const NotificationCenter::Notification &notice) {
            const std::shared_ptr<CorvalenDocument> document = weak.lock();
            if (!document)
                return;
            const QString path = document->filePathForWorkers();
            const SaveResult result = notice.userInfo.value(ObjectContext::SaveResultKey).value<SaveResult>();
            if (path.isEmpty() || QFileInfo(result.storePath) != QFileInfo(path))
                return;
            if (CachedReports::saveChangesStoredItems(result))
                CachedReports::deleteForDocument(document->m_metadata.documentIdentifier());
        }));
}

QString CorvalenDocument::filePathForWorkers() const
{
    std::lock_guard lock(m_pathMutex);
    return m_filePath;
}

void CorvalenDocument::setFilePath(const QString &path)
{
    std::lock_guard lock(m_pathMutex);
    m_filePath = path;
}

CorvalenDocument::CorvalenDocument(std::unique_ptr<ObjectContext> context, QString filePath)
    : m_context(std::move(context)), m_filePath(std::move(filePath))
{
    CorvalenDelegate::registry().registerDocument(*m_context, this);
    observeContext();
}

CorvalenDocument::~CorvalenDocument()
{
    for (NotificationCenter::Token token : m_observers)
        NotificationCenter::defaultCenter().removeObserver(token);
    CorvalenDelegate::registry().unregisterDocument(*m_context);
    // The panes own their views; the switcher hands back the one the window shows first.
    m_viewMaster.reset();
    m_window.reset();
    m_panes.clear();
}

std::shared_ptr<CorvalenDocument> CorvalenDocument::newDocument(Error *error)
{
    auto context = std::make_unique<ObjectContext>(CorvalenDelegate::documentModel());
    auto document = adopt(new CorvalenDocument(std::move(context), QString()));
    document->m_untitledName = ++untitledCounter == 1 ? QStringLiteral("Untitled")
                                                      : QStringLiteral("Untitled %1").arg(untitledCounter);
    document->seedNewDocument();
    return document;
}

void CorvalenDocument::seedNewDocument()
{
    ObjectContext::UndoRegistrationSuspender suspended(*m_context);
    ManagedObject *account = m_context->insertNewObject(QStringLiteral("Account"));
    account->setValue(SeedAccountName, QStringLiteral("name"));
    account->setValue(qlonglong(0), QStringLiteral("order"));
    if (auto *stored = dynamic_cast<ManagedCorvalenObject *>(account))
        stored->setDefaultOrder();
    m_metadata.initializeMetadataDictionary();
    m_metadata.documentIdentifier();
    m_context->processPendingChanges();
    m_pristine = true;
}

std::shared_ptr<CorvalenDocument> CorvalenDocument::openDocument(const QString &path, Error *error)
{
    // Opening runs from the event loop, which nothing thrown may reach: a refusal is an error.
    const QString name = QFileInfo(path).fileName();
    auto refuse = [&](const QString &message) -> std::shared_ptr<CorvalenDocument> {
        if (error)
            *error = Error(SqliteStore::ErrorDomain, SqliteStore::Damaged,
                           {{Error::LocalizedDescriptionKey, message}});
        return nullptr;
    };
    try {
        return openChecked(path, error);
    } catch (const Exception &e) {
        return refuse(QStringLiteral("The document “%1” could not be opened: %2").arg(name, e.reason()));
    } catch (const std::exception &e) {
        return refuse(QStringLiteral("The document “%1” could not be opened: %2")
                          .arg(name, QString::fromLocal8Bit(e.what())));
    }
}

std::shared_ptr<CorvalenDocument> CorvalenDocument::openChecked(const QString &path, Error *error)
{
    Error openError;
    std::unique_ptr<ObjectContext> context =
        ObjectContext::openDocument(CorvalenDelegate::documentModel(), path, &openError);
    if (!context) {
        if (error)
            *error = openError.isNull()
                         ? Error::withMessage(QStringLiteral("The document “%1” could not be opened.")
                                                  .arg(QFileInfo(path).fileName()))
                         : openError;
        return nullptr;
    }
    const LoadedDocumentCheck::Result checked = LoadedDocumentCheck::check(*context);
    if (!checked.faults.isEmpty()) {
        if (error)
            *error = refusalForFaults(QFileInfo(path).fileName(), checked.faults);
        return nullptr;
    }
    auto document = adopt(new CorvalenDocument(std::move(context), QFileInfo(path).absoluteFilePath()));
    document->m_loadRepairs = checked.repairs;
    document->readMetadata();
    {
        // Load-time repairs are the program's, not the user's edits.
        ObjectContext::UndoRegistrationSuspender suspended(*document->m_context);
        FinanceModel::completeLoadedDocument(*document->m_context);
        document->m_context->processPendingChanges();
    }
    document->m_pristine = true;
    return document;
}

Error CorvalenDocument::refusalForFaults(const QString &fileName, const QStringList &faults)
{
    constexpr qsizetype Shown = 10;
    QStringList lines = faults.mid(0, Shown);
    if (faults.size() > Shown)
        lines.append(QStringLiteral("… and %1 more.").arg(faults.size() - Shown));
    return Error(SqliteStore::ErrorDomain, SqliteStore::Damaged,
                 {{Error::LocalizedDescriptionKey,
                   QStringLiteral("The document “%1” is damaged: it holds what Corvalen never stores, so it "
                                  "was not opened.\n%2")
                       .arg(fileName, lines.join(u'\n'))}});
}

void CorvalenDocument::readMetadata()
{
    const QList<ManagedObject *> found = m_context->fetch(MetaDataEntity);
    if (found.isEmpty())
        return; // made at the next write-back, so opening alone changes nothing
    m_metadataObject = found.first();
    Error error;
    m_metadata.replaceDictionary(
        DocumentMetadata::unarchive(m_metadataObject->value(QStringLiteral("data")).toByteArray(), &error));
    m_metadataReadError = error;
}

void CorvalenDocument::writeBackMetadata()
{
    ObjectContext::UndoRegistrationSuspender suspended(*m_context);
    m_context->processPendingChanges();
    if (!m_metadataObject) {
        const QList<ManagedObject *> found = m_context->fetch(MetaDataEntity);
        m_metadataObject = found.isEmpty() ? m_context->insertNewObject(MetaDataEntity) : found.first();
    }
    Error error;
    const QByteArray data = m_metadata.archive(&error);
    if (!error.isNull()) {
        // The household is saved all the same; only the settings keep their last stored form.
        displaySheetWith(QStringLiteral("Some document settings could not be saved"),
                         error.localizedDescription());
    } else if (m_metadataObject->value(QStringLiteral("data")).toByteArray() != data) {
        m_metadataObject->setValue(data, QStringLiteral("data"));
    }
    m_context->processPendingChanges();
}

void CorvalenDocument::observeContext()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    ObjectContext *context = m_context.get();
    m_observers.append(center.addObserver(ObjectContext::ObjectsDidChangeNotification, context,
                                          [this, context](const NotificationCenter::Notification &) {
                                              // Changes made with undo registration off (the seed,
                                              // the metadata write-back) are not the user's edits.
                                              if (!context->isUndoRegistrationEnabled())
                                                  return;
                                              // Workers change the main context too; the mark is
                                              // the window's, so it is set on the main thread.
                                              QMetaObject::invokeMethod(
                                                  this,
                                                  [this] {
                                                      m_pristine = false;
                                                      updateEditedMark();
                                                  },
                                                  Qt::QueuedConnection);
                                          }));
    if (UndoManager *undo = m_context->undoManager()) {
        connect(undo, &UndoManager::stackChanged, this, [this] {
            m_pristine = false;
            updateEditedMark();
        });
    }
}

bool CorvalenDocument::isDocumentEdited() const
{
    return m_choicesEdited || (!m_pristine && hasStoredChanges());
}

void CorvalenDocument::updateChangeCount()
{
    m_choicesEdited = true;
    updateEditedMark();
}

bool CorvalenDocument::hasStoredChanges() const
{
    // An object whose changes were all undone still counts as updated; what matters is whether
    // any value differs from the file, and finding out costs only what changed.
    return m_context->hasStoredChanges();
}

void CorvalenDocument::updateEditedMark()
{
    const bool edited = isDocumentEdited();
    if (m_window)
        m_window->setWindowModified(edited);
    if (edited != m_edited) {
        m_edited = edited;
        emit editedChanged(edited);
    }
}

QString CorvalenDocument::displayName() const
{
    return m_filePath.isEmpty() ? QString() : QFileInfo(m_filePath).completeBaseName();
}

QUrl CorvalenDocument::fileUrl() const
{
    return m_filePath.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_filePath);
}

const ManagedObjectModel *CorvalenDocument::managedObjectModel() const
{
    return &m_context->model();
}

// ---- window ----

QMainWindow *CorvalenDocument::window() const
{
    return m_window.get();
}

void CorvalenDocument::makeWindow()
{
    if (m_window)
        return;
    m_window = std::make_unique<DocumentWindow>();
    m_window->resize(900, 600);
    m_window->onMove = [this] { windowDidMove(); };
    m_window->onResize = [this] { windowDidResize(); };
    m_window->onClose = [this] {
        if (isDocumentEdited()) {
            const auto answer = QMessageBox::question(
                m_window.get(), QStringLiteral("Save changes?"),
                QStringLiteral("Do you want to save the changes made to \"%1\"?")
                    .arg(m_filePath.isEmpty() ? m_untitledName : QFileInfo(m_filePath).fileName()),
                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
            if (answer == QMessageBox::Cancel)
                return false;
            if (answer == QMessageBox::Save) {
                saveAction();
                if (isDocumentEdited())
                    return false;
            }
        }
        QTimer::singleShot(0, this, [this] { close(); });
        return true;
    };
    buildMenus();
    updateWindowTitle();
}

void CorvalenDocument::updateWindowTitle()
{
    if (!m_window)
        return;
    const QString name = m_filePath.isEmpty() ? m_untitledName : QFileInfo(m_filePath).fileName();
    m_window->setWindowTitle(name + QStringLiteral("[*]"));
    m_window->setWindowFilePath(m_filePath);
    updateEditedMark();
}

void CorvalenDocument::buildMenus()
{
    CorvalenDelegate *delegate = CorvalenDelegate::shared();
    QMenu *file = m_window->menuBar()->addMenu(QStringLiteral("&File"));
    if (delegate) {
        file->addAction(QStringLiteral("&New"), QKeySequence::New, delegate,
                        [delegate] { delegate->newDocument(); });
        file->addAction(QStringLiteral("&Open..."), QKeySequence::Open, delegate,
                        [delegate, this] { delegate->openDocumentWithPanel(m_window.get()); });
        QMenu *recent = file->addMenu(QStringLiteral("Open &Recent"));
        connect(recent, &QMenu::aboutToShow, recent,
                [recent, delegate] { delegate->fillRecentMenu(recent); });
    }
    file->addSeparator();
    file->addAction(QStringLiteral("&Save"), QKeySequence::Save, this, [this] { saveAction(); });
    file->addAction(QStringLiteral("Save &As..."), QKeySequence::SaveAs, this, [this] { saveAsAction(); });
    file->addAction(QStringLiteral("&Close"), QKeySequence::Close, m_window.get(),
                    [this] { m_window->close(); });
    file->addSeparator();
    file->addAction(QStringLiteral("&Print..."), QKeySequence::Print, this, [this] { printDocument(); });
    file->addAction(QStringLiteral("&Export..."), this, [this] { exportDocument(); });
    if (delegate) {
        file->addSeparator();
        // Most desktops name no key for it; Ctrl+, is the one users know.
        const QList<QKeySequence> standard = QKeySequence::keyBindings(QKeySequence::Preferences);
        QAction *preferences =
            file->addAction(QStringLiteral("Pr&eferences..."),
                            standard.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Comma) : standard.first(),
                            delegate, [delegate] { delegate->showPreferences(); });
        preferences->setMenuRole(QAction::PreferencesRole);
    }

    QMenu *edit = m_window->menuBar()->addMenu(QStringLiteral("&Edit"));
    new EditMenu(edit, m_context->undoManager(), [this] {
        m_context->processPendingChanges();
        updateEditedMark();
    });
    updateEditedMark();
}

void CorvalenDocument::initializeDocument()
{
    makeWindow();
    if (CorvalenDelegate *delegate = CorvalenDelegate::shared())
        delegate->closeSplashScreen();
    backupAccordingToFrequency();
    // Searches typed in the last session would hide items without saying so.
    m_metadata.removeDateFilterValue(QStringLiteral("transactionFilter"), QStringLiteral("searchFilter"));
    m_metadata.setValue({}, QStringLiteral("paymentPlanSearchFilter"));
    checkApplicationVersion();
    m_viewMaster = ViewMaster::viewMasterWithToolbarFile(QStringLiteral("docBar"), this);
    chooseDefaultView();
    QTimer::singleShot(200, this, [this] { runOpenTimePasses(); });
    // The ledger's filters and the archived-items mode are rebuilt here from the metadata once
    // the ledger predicates exist.
    m_metadata.setValue({}, QStringLiteral("searchTransactionFilter"));
    m_archivedItemsPredicate = Predicate();
    setArchivedItemsPredicateToValue(m_metadata.value(QStringLiteral("archivedItemsFilter")).toInt());
    updateTransactionFilter();
    if (!m_metadataReadError.isNull())
        displaySheetWith(QStringLiteral("Some document settings could not be read"),
                         m_metadataReadError.localizedDescription());
    if (!m_loadRepairs.isEmpty())
        displaySheetWith(QStringLiteral("The document was repaired"),
                         m_loadRepairs.join(u'\n') +
                             QStringLiteral("\nSave the document to keep the repair."));
}

void CorvalenDocument::checkApplicationVersion()
{
    const QString build = QCoreApplication::applicationVersion();
    UserDefaults &defaults = UserDefaults::standard();
    if (defaults.value(QStringLiteral("appVersion")).toString() == build &&
        defaults.value("appVersion").isValid())
        return;
    defaults.setValue(build, QStringLiteral("appVersion"));
    // Results cached by another build may have been computed differently.
    deleteCachedReports(true);
}

void CorvalenDocument::runOpenTimePasses()
{
    if (m_isClosing)
        return;
    m_openTimePasses = std::make_unique<OpenTimePasses>(*this);
    connect(m_openTimePasses.get(), &OpenTimePasses::finished, this,
            &CorvalenDocument::openTimePassesFinished);
    m_openTimePasses->start();
}

QList<std::shared_ptr<AdvancingProxyDictionary>> CorvalenDocument::advancingItems() const
{
    return m_openTimePasses ? m_openTimePasses->advancingItems() : AdvancingRows();
}

void CorvalenDocument::lockMetadata()
{
    m_metadataUseMutex.lock();
    ++m_metadataLockDepth;
}

void CorvalenDocument::unlockMetadata()
{
    --m_metadataLockDepth;
    m_metadataUseMutex.unlock();
}

void CorvalenDocument::showWindows()
{
    makeWindow();
    const auto point = pointFromText(m_metadata.value(UpperLeftPointKey).toString());
    // A corner saved on a screen that is no longer there would put the window out of reach.
    if (point && QGuiApplication::screenAt(*point)) {
        m_placingWindow = true; // placing the window is not the user moving it
        m_window->move(*point);
        m_placingWindow = false;
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void CorvalenDocument::chooseDefaultView()
{
    const QString last = m_metadata.value(LastTabKey).toString();
    if (last.isEmpty() || !m_viewMaster->hasItem(last)) {
        m_viewMaster->chooseDefaultView();
        return;
    }
    m_viewMaster->selectToolbarItem(last);
    chooseView(last);
}

void CorvalenDocument::chooseView(const QString &identifier)
{
    if (!m_viewMaster)
        return;
    m_viewMaster->chooseViewWithIdentifier(identifier);
    // A refused switch leaves the shown pane as the one to come back to.
    if (!m_viewMaster->selectedItemIdentifier().isEmpty())
        setMetadataValue(m_viewMaster->selectedItemIdentifier(), LastTabKey);
}

Pane *CorvalenDocument::paneForKey(const QString &controllerKey) const
{
    auto it = m_panes.find(controllerKey);
    return it == m_panes.end() ? nullptr : it->second.get();
}

void CorvalenDocument::loadPane(const QString &paneFile, const QString &controllerKey)
{
    if (!m_panes.count(controllerKey))
        m_panes[controllerKey] = PaneRegistry::create(paneFile, *this);
}

void CorvalenDocument::windowDidMove()
{
    if (m_autosizing || m_placingWindow || lockedMetadata() || !m_window || !m_window->isVisible())
        return;
    setMetadataValue(pointText(m_window->pos()), UpperLeftPointKey);
}

void CorvalenDocument::windowDidResize()
{
    if (!m_viewMaster)
        return;
    Pane *pane = m_viewMaster->selectedViewController();
    if (!pane)
        return;
    pane->viewDidResize();
    // Only sizes the user makes are kept: not the program's own fitting, nor the first layout
    // of a window being shown.
    if (!m_autosizing && m_window->isVisible())
        pane->saveViewSize();
}

// ---- saving ----

bool CorvalenDocument::writeToPath(const QString &path, bool saveAs, Error *error)
{
    if (hasStoredChanges() &&
        UserDefaults::standard().intValue(QStringLiteral("backupFrequency")) ==
            DocumentBackups::BeforeEverySave &&
        QFileInfo(path).isFile()) {
        Error backupError;
        // The user asked to save: a backup that fails is reported, and the save goes ahead.
        if (!DocumentBackups::backupFromPath(path, m_metadata.documentIdentifier(), &backupError))
            displaySheetWith(QStringLiteral("Backup failed"), backupError.localizedDescription());
    }
    writeBackMetadata();
    Error saveError;
    const bool saved = saveAs ? m_context->saveAs(path, &saveError) : m_context->save(&saveError);
    if (!saved) {
        if (error)
            *error = CompoundError::compoundMsgForError(
                saveError.isNull() ? Error::withMessage(QStringLiteral("The document could not be saved."))
                                   : saveError);
        return false;
    }
    return true;
}

bool CorvalenDocument::saveDocument(Error *error)
{
    if (m_filePath.isEmpty()) {
        if (error)
            *error = Error::withMessage(QStringLiteral("The document has no file yet."));
        return false;
    }
    if (!writeToPath(m_filePath, false, error))
        return false;
    m_pristine = true;
    m_choicesEdited = false;
    updateEditedMark();
    return true;
}

bool CorvalenDocument::saveDocumentAs(const QString &path, Error *error)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const bool wasUntitled = m_filePath.isEmpty();
    const bool itemsChanged = m_context->hasStoredChanges(MetaDataEntity);
    // A copy in another file is another document, with backups and cached runs of its own.
    const bool isCopy = !wasUntitled && QFileInfo(absolute) != QFileInfo(m_filePath);
    const QString originalIdentifier = m_metadata.documentIdentifier();
    if (isCopy)
        m_metadata.setValue(QUuid::createUuid().toString(QUuid::WithoutBraces),
                            DocumentMetadata::IdentifierKey);
    if (!writeToPath(absolute, true, error)) {
        if (isCopy)
            m_metadata.setValue(originalIdentifier, DocumentMetadata::IdentifierKey);
        return false;
    }
    setFilePath(absolute);
    // The save's own notice came while the path was still the old one.
    if (itemsChanged)
        CachedReports::deleteForDocument(m_metadata.documentIdentifier());
    m_pristine = true;
    m_choicesEdited = false;
    if (wasUntitled)
        backupAccordingToFrequency();
    if (CorvalenDelegate *delegate = CorvalenDelegate::shared())
        delegate->noteRecentDocument(absolute);
    updateWindowTitle();
    return true;
}

bool CorvalenDocument::saveAction()
{
    if (m_filePath.isEmpty())
        return saveAsAction();
    bool saved = false;
    performReporting(QStringLiteral("The document could not be saved"), [this, &saved] {
        Error error;
        saved = saveDocument(&error);
        if (!saved)
            displayError(error, QStringLiteral("The document could not be saved"));
    });
    return saved;
}

void CorvalenDocument::setSavePathQuestion(SavePathQuestion question)
{
    savePathQuestion() = std::move(question);
}

bool CorvalenDocument::saveAsAction()
{
    const QString proposed = m_filePath.isEmpty() ? m_untitledName + u'.' + FileExtension : m_filePath;
    QString path =
        savePathQuestion()
            ? savePathQuestion()(m_window.get(), proposed)
            : QFileDialog::getSaveFileName(m_window.get(), QStringLiteral("Save As"), proposed,
                                           QStringLiteral("Corvalen documents (*.%1)").arg(FileExtension));
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += u'.' + FileExtension;
    bool saved = false;
    performReporting(QStringLiteral("The document could not be saved"), [this, path, &saved] {
        Error error;
        saved = saveDocumentAs(path, &error);
        if (!saved)
            displayError(error, QStringLiteral("The document could not be saved"));
    });
    return saved;
}

bool CorvalenDocument::performReporting(const QString &title, const std::function<void()> &action)
{
    // Menu actions run from the event loop, which an exception must never reach.
    try {
        action();
        return true;
    } catch (const Exception &e) {
        displaySheetWith(title, e.reason());
    } catch (const std::exception &e) {
        displaySheetWith(title, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void CorvalenDocument::printDocument()
{
    Pane *pane = m_viewMaster ? m_viewMaster->selectedViewController() : nullptr;
    if (pane && pane->canPrint())
        performReporting(QStringLiteral("Printing failed"), [pane] { pane->print(); });
}

void CorvalenDocument::exportDocument()
{
    if (Pane *pane = m_viewMaster ? m_viewMaster->selectedViewController() : nullptr)
        performReporting(QStringLiteral("Export failed"), [pane] { pane->exportItems(); });
}

void CorvalenDocument::changeFileType()
{
    Pane *pane = m_viewMaster ? m_viewMaster->selectedViewController() : nullptr;
    if (pane && pane->canChangeFileType())
        performReporting(QStringLiteral("Export failed"), [pane] { pane->changeFileType(); });
}

// ---- closing ----

CorvalenDocument::WorkerToken CorvalenDocument::beginWorker(std::function<void()> cancel)
{
    std::lock_guard lock(m_workerMutex);
    const WorkerToken token = m_nextWorker++;
    m_workers[token] = std::move(cancel);
    return token;
}

void CorvalenDocument::endWorker(WorkerToken token)
{
    std::lock_guard lock(m_workerMutex);
    m_workers.erase(token);
}

int CorvalenDocument::runningWorkers() const
{
    std::lock_guard lock(m_workerMutex);
    return int(m_workers.size());
}

void CorvalenDocument::close()
{
    if (m_isClosing)
        return;
    std::vector<std::function<void()>> cancels;
    {
        std::lock_guard lock(m_workerMutex);
        for (auto &[token, cancel] : m_workers)
            if (cancel)
                cancels.push_back(cancel);
    }
    // Workers that can stop are told to; the rest run to their end holding the document.
    for (auto &cancel : cancels)
        cancel();
    m_isClosing = true;
    if (m_window) {
        m_window->onClose = nullptr;
        m_window->hide();
    }
    emit closed();
}

// ---- sheets ----

void CorvalenDocument::displaySheetWith(const QString &title, const QString &message)
{
    if (!MainThread::isMainThread()) {
        std::weak_ptr<CorvalenDocument> weak = weak_from_this();
        MainThread::perform(
            [weak, title, message] {
                if (auto document = weak.lock())
                    document->displaySheetWith(title, message);
            },
            false);
        return;
    }
    SheetQueue::showAlert(m_window.get(), title, message);
}

void CorvalenDocument::displayError(const Error &error, const QString &title)
{
    const QString message =
        error.isNull() ? QString() : CompoundError::compoundMsgForError(error).localizedDescription();
    displaySheetWith(title, message);
}

// ---- metadata and flags ----

QVariant CorvalenDocument::metadataValueForKey(const QString &key) const
{
    return m_metadata.value(key);
}

void CorvalenDocument::setMetadataValue(const QVariant &value, const QString &key)
{
    m_metadata.setValue(value, key);
}

void CorvalenDocument::setChartsMayNeedRefresh(bool mayNeedRefresh)
{
    const bool previous = std::exchange(m_chartsMayNeedRefresh, mayNeedRefresh);
    if (previous != mayNeedRefresh)
        emit flagChanged(QStringLiteral("chartsMayNeedRefresh"), previous, mayNeedRefresh);
}

void CorvalenDocument::setPaymentPlanMayBeDirty(bool mayBeDirty)
{
    const bool previous = std::exchange(m_paymentPlanMayBeDirty, mayBeDirty);
    if (previous != mayBeDirty)
        emit flagChanged(QStringLiteral("paymentPlanMayBeDirty"), previous, mayBeDirty);
}

bool CorvalenDocument::showsArchivedItems() const
{
    return m_metadata.value(QStringLiteral("archivedItemsFilter")).toInt() == 1;
}

// ---- report contexts, cached results, the plan ----

std::unique_ptr<ObjectContext> CorvalenDocument::newReportObjectContext()
{
    std::unique_ptr<ObjectContext> context = m_context->cloneForReport();
    if (!context)
        return nullptr;
    CorvalenDelegate::registry().registerReportObjectContext(*context);
    // Registered first, so the copies already know they are scratch copies while they prepare.
    ObjectContext::UndoRegistrationSuspender suspended(*context);
    for (const QString &entity : {QStringLiteral("Account"), QStringLiteral("LineItem")}) {
        for (ManagedObject *object : context->fetch(entity)) {
            auto *stored = dynamic_cast<ManagedCorvalenObject *>(object);
            if (stored && !object->value(QStringLiteral("archived")).toBool())
                stored->prepForROC();
        }
    }
    return context;
}

void CorvalenDocument::mergeReportContextSave(const SaveResult &result)
{
    std::weak_ptr<CorvalenDocument> weak = weak_from_this();
    auto merge = [weak, result] {
        if (auto document = weak.lock()) {
            document->m_context->mergeChangesFromSave(result);
            document->updateEditedMark();
        }
    };
    if (MainThread::isMainThread())
        merge();
    else
        MainThread::perform(merge, false);
}

QString CorvalenDocument::cachedReportsFolder()
{
    return CachedReports::folder();
}

bool CorvalenDocument::deleteCachedReports(bool force)
{
    if (!force && !m_context->hasStoredChanges(MetaDataEntity))
        return true;
    return CachedReports::deleteForDocument(m_metadata.documentIdentifier());
}

int CorvalenDocument::deletePaymentPlanWithRecorder(ProgressRecorder *recorder, int addingBack)
{
    return PaymentPlanRecord::deletePaymentPlan(*m_context, m_metadata, recorder, addingBack,
                                                m_paymentPlanMayBeDirty,
                                                [this](bool dirty) { setPaymentPlanMayBeDirty(dirty); });
}

int CorvalenDocument::deletePaymentPlan()
{
    lockMetadata();
    setRefreshingPaymentPlan(true);
    int deleted = 0;
    try {
        deleted = deletePaymentPlanWithRecorder(nullptr, 0);
    } catch (...) {
        setRefreshingPaymentPlan(false);
        unlockMetadata();
        throw;
    }
    setRefreshingPaymentPlan(false);
    unlockMetadata();
    return deleted;
}

QList<ManagedObject *> CorvalenDocument::debtsAndAccounts(bool archived, bool revolvingFlag) const
{
    return PaymentPlanRecord::debtsAndAccounts(*m_context, archived, revolvingFlag);
}

QList<MoneyProxy *> CorvalenDocument::debtsAndAccountsByProxy() const
{
    return PaymentPlanRecord::debtsAndAccountsByProxy(*m_context, showsArchivedItems());
}

QList<ManagedObject *> CorvalenDocument::futureTransactionsInContext(ObjectContext &context) const
{
    return PaymentPlanRecord::futureTransactions(context);
}

QList<ManagedObject *> CorvalenDocument::futureTransactions() const
{
    return futureTransactionsInContext(*m_context);
}

bool CorvalenDocument::hasPaymentPlan() const
{
    return !futureTransactions().isEmpty();
}

bool CorvalenDocument::applicationUpgradedPaymentPlanWarning() const
{
    return m_metadata.value(QStringLiteral("applicationUpgradedPaymentPlanWarning")).toBool();
}

// ---- backups ----

bool CorvalenDocument::backupAccordingToFrequency()
{
    if (m_filePath.isEmpty())
        return true;
    const QString identifier = m_metadata.documentIdentifier();
    const QDateTime newest = DocumentBackups::newestBackupTime(identifier);
    const int frequency = UserDefaults::standard().intValue(QStringLiteral("backupFrequency"));
    if (!DocumentBackups::isBackupDue(frequency, newest, Clock::today()))
        return true;
    Error error;
    if (backupFile(&error))
        return true;
    displaySheetWith(QStringLiteral("Backup failed"), error.localizedDescription());
    return false;
}

bool CorvalenDocument::backupFile(Error *error)
{
    if (m_filePath.isEmpty())
        return false;
    return DocumentBackups::backupFromPath(m_filePath, m_metadata.documentIdentifier(), error);
}

QStringList CorvalenDocument::backUps()
{
    if (m_filePath.isEmpty())
        return {};
    return DocumentBackups::backUps(m_metadata.documentIdentifier());
}

// ---- option lists and ledger filters ----

void CorvalenDocument::setPaymentPlanFilter(int filter)
{
    m_paymentPlanFilter = filter;
    updatePaymentPlanFilter();
}

const Predicate &CorvalenDocument::currentTransactionsPredicate()
{
    if (m_currentTransactionsPredicate.isNull())
        updateTransactionFilter();
    return m_currentTransactionsPredicate;
}

QStringList CorvalenDocument::compounding() const
{
    return {QStringLiteral("monthly"), QStringLiteral("annually"), QStringLiteral("daily"),
            QStringLiteral("continuously")};
}

QStringList CorvalenDocument::compositions() const
{
    return {QStringLiteral("sum of"), QStringLiteral("lesser of"), QStringLiteral("greater of")};
}

QStringList CorvalenDocument::ordering() const
{
    return {QStringLiteral("lowest interest rate first"), QStringLiteral("greatest interest rate first"),
            QStringLiteral("lowest balance first"), QStringLiteral("greatest balance first"),
            QStringLiteral("user defined")};
}

const Predicate &CorvalenDocument::archivedItemsPredicate()
{
    if (m_archivedItemsPredicate.isNull())
        m_archivedItemsPredicate = unarchivedItemsPredicate();
    return m_archivedItemsPredicate;
}

void CorvalenDocument::setArchivedItemsPredicate(const Predicate &predicate)
{
    m_archivedItemsPredicate = predicate;
    emit predicateChanged(QStringLiteral("unarchivedItemsPredicate"));
    emit predicateChanged(QStringLiteral("archivedItemsPredicate"));
}

void CorvalenDocument::setArchivedItemsPredicateToValue(int value)
{
    const QVariant stored = m_metadata.value(QStringLiteral("archivedItemsFilter"));
    if (stored.isValid() && stored.toInt() == value && !m_archivedItemsPredicate.isNull())
        return;
    m_metadata.setValue(value, QStringLiteral("archivedItemsFilter"));
    Predicate predicate = unarchivedItemsPredicate();
    if (value == 1)
        predicate = predicate || Predicate::compare(QStringLiteral("archived"), Predicate::Operator::Equal, 1);
    setArchivedItemsPredicate(predicate);
}

Predicate CorvalenDocument::unarchivedItemsPredicate()
{
    static thread_local const Predicate unarchived =
        Predicate::compare(QStringLiteral("archived"), Predicate::Operator::Equal, 0);
    return unarchived;
}

const Predicate &CorvalenDocument::futureTransactionsPredicate()
{
    if (m_futureTransactionsPredicate.isNull())
        updatePaymentPlanFilter();
    return m_futureTransactionsPredicate;
}

void CorvalenDocument::setFutureTransactionsPredicate(const Predicate &predicate)
{
    m_futureTransactionsPredicate = predicate;
    emit predicateChanged(QStringLiteral("futureTransactionsPredicate"));
}

void CorvalenDocument::setCurrentTransactionsPredicate(const Predicate &predicate)
{
    m_currentTransactionsPredicate = predicate;
    emit predicateChanged(QStringLiteral("currentTransactionsPredicate"));
}

void CorvalenDocument::updatePaymentPlanFilter()
{
    const QString search = m_metadata.value(QStringLiteral("paymentPlanSearchFilter")).toString();
    setFutureTransactionsPredicate(
        TransactionSearch::futureTransactionsPredicate(m_paymentPlanFilter, search, Clock::today()));
}

void CorvalenDocument::updateTransactionFilter()
{
    setCurrentTransactionsPredicate(TransactionSearch::currentTransactionsPredicate(
        m_metadata.dateFilterDictionaryForKey(QStringLiteral("transactionFilter")), Clock::today()));
}
