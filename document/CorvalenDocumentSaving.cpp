// Saving the document, the workers that keep it open, closing, and its backups.
#include "document/CorvalenDocument.h"

#include "document/CachedReports.h"
#include "document/CompoundError.h"
#include "document/CorvalenDelegate.h"
#include "document/DocumentBackups.h"
#include "document/DocumentWindow.h"
#include "document/Pane.h"
#include "document/ViewMaster.h"
#include "platform/Clock.h"
#include "platform/Exception.h"
#include "platform/UserDefaults.h"
#include "platform/store/ObjectContext.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QUuid>
#include <utility>

namespace {
CorvalenDocument::SavePathQuestion &savePathQuestion()
{
    // Empty until setSavePathQuestion fills it, and an empty function tests as false, which sends
    // saveAsAction to the file dialog. It is returned by reference so the setter can assign to it.
    static CorvalenDocument::SavePathQuestion question;
    return question;
}

} // namespace

// The common path of both saves: back up the file about to be replaced, write the metadata back,
// then save the context. It leaves the path and the edited flags alone; the callers change those
// once it returns true.
bool CorvalenDocument::writeToPath(const QString &path, bool saveAs, Error *error)
{
    // All three must hold: there is something to save, the user chose a backup before every save,
    // and the target already exists. The backup has to come before the write, which replaces the
    // contents it is meant to keep.
    if (hasStoredChanges() &&
        UserDefaults::standard().intValue(QStringLiteral("backupFrequency")) ==
            DocumentBackups::BeforeEverySave &&
        QFileInfo(path).isFile()) {
        Error backupError;
        // The user asked to save: a backup that fails is reported, and the save goes ahead.
        if (!DocumentBackups::backupFromPath(path, m_metadata.documentIdentifier(), &backupError))
            displaySheetWith(QStringLiteral("Backup failed"), backupError.localizedDescription());
    }
    // Metadata has to be written back before the context is saved, or changes to it would miss
    // this save.
    writeBackMetadata();
    Error saveError;
    const bool saved = saveAs ? m_context->saveAs(path, &saveError) : m_context->save(&saveError);
    if (!saved) {
        // A save can fail without filling in its error, so a general message stands in and the
        // caller still has something to show.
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
    // The flags change only after a successful write; a failed save returns above and leaves the
    // document counted as edited as before.
    m_pristine = true;
    m_choicesEdited = false;
    updateEditedMark();
    return true;
}

bool CorvalenDocument::saveDocumentAs(const QString &path, Error *error)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const bool wasUntitled = m_filePath.isEmpty();
    // Read before the write, because a successful save leaves no stored changes to detect.
    const bool itemsChanged = m_context->hasStoredChanges(MetaDataEntity);
    // A copy in another file is another document, with backups and cached runs of its own.
    const bool isCopy = !wasUntitled && QFileInfo(absolute) != QFileInfo(m_filePath);
    const QString originalIdentifier = m_metadata.documentIdentifier();
    // The new identifier is set before writing so that it lands in the new file.
    if (isCopy)
        m_metadata.setValue(QUuid::createUuid().toString(QUuid::WithoutBraces),
                            DocumentMetadata::IdentifierKey);
    if (!writeToPath(absolute, true, error)) {
        // The open document still belongs to its old file after a failure, so it takes its old
        // identifier back and keeps matching its own backups and cached runs.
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
    // A first save is the earliest moment a backup by frequency is possible, as that check skips
    // documents without a path. Its result is ignored: the save succeeded even if the backup did
    // not.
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
    // The outcome travels through the captured variable because performReporting returns true
    // whenever nothing was thrown, even if saveDocument returned false. An exception leaves saved
    // at false.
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
    // An untitled document named "Home" is proposed as "Home.cvl3"; one with a file proposes its
    // present path.
    const QString proposed = m_filePath.isEmpty() ? m_untitledName + u'.' + FileExtension : m_filePath;
    QString path =
        savePathQuestion()
            ? savePathQuestion()(m_window.get(), proposed)
            : QFileDialog::getSaveFileName(m_window.get(), QStringLiteral("Save As"), proposed,
                                           QStringLiteral("Corvalen documents (*.%1)").arg(FileExtension));
    if (path.isEmpty())
        return false;
    // "Home" becomes "Home.cvl3", while "Home.bak" is kept because it already has a suffix.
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

// True says only that the action ran without throwing, not that it achieved anything. The
// document's own Exception is caught first so that its reason is the text shown.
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
    // Without a view master or a selected pane there is nothing to print, and the call quietly
    // does nothing, as it does when the pane cannot print.
    Pane *pane = m_viewMaster ? m_viewMaster->selectedViewController() : nullptr;
    if (pane && pane->canPrint())
        performReporting(QStringLiteral("Printing failed"), [pane] { pane->print(); });
}

void CorvalenDocument::exportDocument()
{
    // Unlike printing and changing the file type, export asks the pane no question first; having a
    // selected pane is enough.
    if (Pane *pane = m_viewMaster ? m_viewMaster->selectedViewController() : nullptr)
        performReporting(QStringLiteral("Export failed"), [pane] { pane->exportItems(); });
}

void CorvalenDocument::changeFileType()
{
    Pane *pane = m_viewMaster ? m_viewMaster->selectedViewController() : nullptr;
    if (pane && pane->canChangeFileType())
        performReporting(QStringLiteral("Export failed"), [pane] { pane->changeFileType(); });
}

// ---- workers and closing ----

CorvalenDocument::WorkerToken CorvalenDocument::beginWorker(std::function<void()> cancel)
{
    std::lock_guard lock(m_workerMutex);
    // Tokens count up from 1 under the lock, so workers starting on different threads get
    // different ones. A worker may pass an empty cancel function; it is still counted as running
    // but close cannot stop it.
    const WorkerToken token = m_nextWorker++;
    m_workers[token] = std::move(cancel);
    return token;
}

void CorvalenDocument::endWorker(WorkerToken token)
{
    std::lock_guard lock(m_workerMutex);
    // Erasing a token that is not in the map does nothing, so ending a worker twice is harmless.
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
        // The cancel functions are copied under the lock and called after it is released. A cancel
        // that leads straight to endWorker would otherwise wait on the same non-recursive mutex.
        // The entries stay in the map until each worker ends itself.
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
        // The callback is cleared before hiding, so the window cannot call back into a document
        // that is already closing.
        m_window->onClose = nullptr;
        m_window->hide();
    }
    emit closed();
}

// ---- backups ----

bool CorvalenDocument::backupAccordingToFrequency()
{
    // True covers both "backed up" and "nothing to do", here for a document without a file and
    // below when no backup is due.
    if (m_filePath.isEmpty())
        return true;
    const QString identifier = m_metadata.documentIdentifier();
    // The newest backup is looked up by identifier rather than path, so a renamed file keeps its
    // backup history.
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
    // The file on disk is what gets copied, so changes not yet saved are not in the backup.
    return DocumentBackups::backupFromPath(m_filePath, m_metadata.documentIdentifier(), error);
}

QStringList CorvalenDocument::backUps()
{
    // A document without a file has had nothing to back up, so the list is empty without a lookup.
    if (m_filePath.isEmpty())
        return {};
    return DocumentBackups::backUps(m_metadata.documentIdentifier());
}
