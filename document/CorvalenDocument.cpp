/*
 * Ties one household file to its object context, metadata, panes and window. Documents come from
 * newDocument, which seeds an empty context, or openDocument, which loads and checks a file first;
 * both hand the object to adopt, so it is held by shared pointers from the start. Two observers
 * then follow it: one on its own context, which drives the edited mark, and one on saves from any
 * context, which drops cached reports. Program-made changes run with undo registration suspended,
 * and that is how the edited mark tells them from the user's.
 */
#include "document/CorvalenDocument.h"

#include "document/CachedReports.h"
#include "document/CorvalenDelegate.h"
#include "document/DocumentWindow.h"
#include "document/Pane.h"
#include "document/ViewMaster.h"
#include "document/opening/OpenTimePasses.h"
#include "finance/FinanceModel.h"
#include "finance/LoadedDocumentCheck.h"
#include "foundation/ContextRegistry.h"
#include "foundation/ManagedCorvalenObject.h"
#include "platform/Exception.h"
#include "platform/MainThread.h"
#include "platform/UndoManager.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/SqliteStore.h"

#include <QFileInfo>
#include <utility>

namespace {
// Counts for the whole process, so a name is not used again after its document closes.
int untitledCounter = 0;
} // namespace

std::shared_ptr<CorvalenDocument> CorvalenDocument::adopt(CorvalenDocument *document)
{
    // A worker may hold the last reference, but the document owns windows, which must be destroyed
    // on the main thread, so the deleter passes the deletion over when it runs elsewhere.
    std::shared_ptr<CorvalenDocument> shared(document, [](CorvalenDocument *d) {
        if (MainThread::isMainThread())
            delete d;
        else
            MainThread::perform([d] { delete d; }, false);
    });
    // Must follow the creation of the shared pointer: called from the constructor, weak_from_this
    // would give an empty pointer and every save notice would be ignored.
    shared->observeSaves();
    return shared;
}

void CorvalenDocument::observeSaves()
{
    // Any save to our file that touched stored items makes every cached run stale, whoever saved
    // and on whatever thread; the document is held while the notice is handled.
    std::weak_ptr<CorvalenDocument> weak = weak_from_this();
    // The handler keeps a weak pointer because a shared one would stop the document from ever
    // being destroyed, and the observer is removed only in the destructor.
    m_observers.append(NotificationCenter::defaultCenter().addObserver(
        ObjectContext::DidSaveNotification, nullptr, [weak](const NotificationCenter::Notification &notice) {
            const std::shared_ptr<CorvalenDocument> document = weak.lock();
            if (!document)
                return;
            // Saves can come from other threads, so the path is read through the locked getter.
            const QString path = document->filePathForWorkers();
            const SaveResult result = notice.userInfo.value(ObjectContext::SaveResultKey).value<SaveResult>();
            // An untitled document has no file yet, and saves to other documents' files are not
            // its concern.
            if (path.isEmpty() || QFileInfo(result.storePath) != QFileInfo(path))
                return;
            if (CachedReports::saveChangesStoredItems(result))
                CachedReports::deleteForDocument(document->m_metadata.documentIdentifier());
        }));
}

QString CorvalenDocument::filePathForWorkers() const
{
    // The copy is made while the lock is held, so a worker cannot read the string halfway through
    // setFilePath.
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
    // Observers go first, so that no notice starts a handler on a document being taken apart. The
    // context is still alive throughout this body, as unregistering and the closing views may need
    // it.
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
    // The first document is "Untitled", the second "Untitled 2": the counter is raised before it
    // is compared, and the number is left out just for 1.
    document->m_untitledName = ++untitledCounter == 1 ? QStringLiteral("Untitled")
                                                      : QStringLiteral("Untitled %1").arg(untitledCounter);
    document->seedNewDocument();
    return document;
}

void CorvalenDocument::seedNewDocument()
{
    // Covers the whole seeding, so the first account cannot be undone and the context observer
    // does not take it for an edit.
    ObjectContext::UndoRegistrationSuspender suspended(*m_context);
    ManagedObject *account = m_context->insertNewObject(QStringLiteral("Account"));
    account->setValue(SeedAccountName, QStringLiteral("name"));
    account->setValue(qlonglong(0), QStringLiteral("order"));
    if (auto *stored = dynamic_cast<ManagedCorvalenObject *>(account))
        stored->setDefaultOrder();
    m_metadata.initializeMetadataDictionary();
    m_metadata.documentIdentifier();
    // Processed before the suspender ends, so that the resulting change notices still find undo
    // registration off.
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
        // Errors found in the normal course are returned by openChecked itself; the handlers here
        // turn thrown ones into the same kind of refusal, with the file's name in the text.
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
        // A failure that brings no error of its own still gets a message, so the caller is not
        // left with a null document and a null error.
        if (error)
            *error = openError.isNull()
                         ? Error::withMessage(QStringLiteral("The document “%1” could not be opened.")
                                                  .arg(QFileInfo(path).fileName()))
                         : openError;
        return nullptr;
    }
    // Checked before a document object exists, so a damaged file is refused without being
    // registered, observed or repaired.
    const LoadedDocumentCheck::Result checked = LoadedDocumentCheck::check(*context);
    if (!checked.faults.isEmpty()) {
        if (error)
            *error = refusalForFaults(QFileInfo(path).fileName(), checked.faults);
        return nullptr;
    }
    // Made absolute so that later comparisons with the store path of a save do not depend on the
    // working folder.
    auto document = adopt(new CorvalenDocument(std::move(context), QFileInfo(path).absoluteFilePath()));
    document->m_loadRepairs = checked.repairs;
    document->readMetadata();
    {
        // Load-time repairs are the program's, not the user's edits.
        ObjectContext::UndoRegistrationSuspender suspended(*document->m_context);
        FinanceModel::completeLoadedDocument(*document->m_context);
        document->m_context->processPendingChanges();
    }
    // Set last, so repairs made while loading do not show as edits. Once the user changes
    // something the flag falls, and the comparison with the file decides.
    document->m_pristine = true;
    return document;
}

Error CorvalenDocument::refusalForFaults(const QString &fileName, const QStringList &faults)
{
    constexpr qsizetype Shown = 10;
    // With 13 faults the text lists ten and adds "… and 3 more."; with exactly ten there is no
    // extra line.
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
    // Unreadable settings do not stop the opening; the error is kept for later instead.
    m_metadataReadError = error;
}

void CorvalenDocument::writeBackMetadata()
{
    ObjectContext::UndoRegistrationSuspender suspended(*m_context);
    m_context->processPendingChanges();
    // The metadata object is looked up again before one is inserted, so a file that already has
    // one does not get a second.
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
    // Limited to this document's context, so edits in other documents do not reach the handler.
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
    // Undo and redo also clear the pristine flag, after which the comparison with the file tells
    // whether anything is left to save.
    if (UndoManager *undo = m_context->undoManager()) {
        connect(undo, &UndoManager::stackChanged, this, [this] {
            m_pristine = false;
            updateEditedMark();
        });
    }
}

bool CorvalenDocument::isDocumentEdited() const
{
    // The pristine test comes first and spares the comparison for an untouched document. After an
    // edit that is fully undone, m_pristine is false but hasStoredChanges is too, so the document
    // counts as unedited.
    return m_choicesEdited || (!m_pristine && hasStoredChanges());
}

void CorvalenDocument::updateChangeCount()
{
    // Marks the document edited outright, whatever a comparison of stored values would say.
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
    // Set on every call, even when the state is unchanged, so a window created after the last
    // change still gets the right mark; the signal goes out just for a real change.
    if (m_window)
        m_window->setWindowModified(edited);
    if (edited != m_edited) {
        m_edited = edited;
        emit editedChanged(edited);
    }
}

QString CorvalenDocument::displayName() const
{
    // Only the last suffix is cut off: "home.old.cvl3" gives "home.old". An untitled document
    // gives an empty name.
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

// ---- metadata and flags ----

QVariant CorvalenDocument::metadataValueForKey(const QString &key) const
{
    return m_metadata.value(key);
}

void CorvalenDocument::setMetadataValue(const QVariant &value, const QString &key)
{
    // Changes the dictionary in memory; the value reaches the context when writeBackMetadata
    // archives it. The edited mark is not touched here.
    m_metadata.setValue(value, key);
}

void CorvalenDocument::setChartsMayNeedRefresh(bool mayNeedRefresh)
{
    // exchange stores the new value before the signal goes out, so listeners already read the new
    // state. Setting the same value again emits nothing.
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
    // A missing entry converts to 0, so archived items stay hidden until the filter is set to 1.
    return m_metadata.value(QStringLiteral("archivedItemsFilter")).toInt() == 1;
}
