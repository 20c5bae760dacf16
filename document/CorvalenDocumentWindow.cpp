// The document's window: building it with its menus and panes, the opening steps, the pane
// switcher, where the window stands, and the sheets it shows.
#include "document/CorvalenDocument.h"

#include "document/CompoundError.h"
#include "document/CorvalenDelegate.h"
#include "document/DocumentWindow.h"
#include "document/EditMenu.h"
#include "document/Pane.h"
#include "document/PaneRegistry.h"
#include "document/SheetQueue.h"
#include "document/ViewMaster.h"
#include "document/opening/OpenTimePasses.h"
#include "platform/MainThread.h"
#include "platform/UserDefaults.h"
#include "platform/store/ObjectContext.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

namespace {
// chooseView stores the shown pane's identifier under this key, and chooseDefaultView reads it
// back at opening.
const QString LastTabKey = QStringLiteral("lastTab");
const QString UpperLeftPointKey = QStringLiteral("upperLeftPoint");

// Written for pointFromText to read back, so the two must change together: the point (120, 80)
// becomes "{120, 80}".
QString pointText(QPoint point)
{
    return QStringLiteral("{%1, %2}").arg(point.x()).arg(point.y());
}

// Gives nullopt for anything but two numbers in braces, including the empty text of a document
// that has no saved corner; showWindows then leaves the window where it is. Fractions are accepted
// and cut off, so "{120.5, 80}" gives (120, 80), while "{1, 2, 3}" is refused for having three
// parts.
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

} // namespace

// Null until makeWindow has run. The document keeps ownership, so callers must not delete it.
QMainWindow *CorvalenDocument::window() const
{
    return m_window.get();
}

// Both initializeDocument and showWindows call this, so a second call must leave the existing
// window alone.
void CorvalenDocument::makeWindow()
{
    if (m_window)
        return;
    m_window = std::make_unique<DocumentWindow>();
    m_window->resize(900, 600);
    m_window->onMove = [this] { windowDidMove(); };
    m_window->onResize = [this] { windowDidResize(); };
    // The result says whether the window may close: false after Cancel, or after a save that did
    // not go through.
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
                // saveAction reports nothing here, so the edited state is the test. If the
                // document still counts as edited, closing now would lose the changes.
                if (isDocumentEdited())
                    return false;
            }
        }
        // The document closes on a later turn of the event loop, once the window's own close
        // handling has returned. With the document as context, the timer is dropped if the
        // document is destroyed first.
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
    // Qt shows its modified mark in place of "[*]" and hides the placeholder while the window is
    // unmodified.
    m_window->setWindowTitle(name + QStringLiteral("[*]"));
    m_window->setWindowFilePath(m_filePath);
    updateEditedMark();
}

// Needs m_window. Without a shared delegate, the items that depend on it (New, Open, Open Recent
// and Preferences) are left out and the rest of the menus still work.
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
        // The list is refilled at each opening of the submenu, so it follows files opened since
        // the window was built.
        connect(recent, &QMenu::aboutToShow, recent,
                [recent, delegate] { delegate->fillRecentMenu(recent); });
    }
    file->addSeparator();
    file->addAction(QStringLiteral("&Save"), QKeySequence::Save, this, [this] { saveAction(); });
    file->addAction(QStringLiteral("Save &As..."), QKeySequence::SaveAs, this, [this] { saveAsAction(); });
    // Goes through the window rather than calling the document's close(), so the question about
    // unsaved changes is asked here too.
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
        // On macOS this role moves the item into the application menu.
        preferences->setMenuRole(QAction::PreferencesRole);
    }

    QMenu *edit = m_window->menuBar()->addMenu(QStringLiteral("&Edit"));
    // Pending changes are processed before the mark is refreshed, so the mark takes them into
    // account.
    new EditMenu(edit, m_context->undoManager(), [this] {
        m_context->processPendingChanges();
        updateEditedMark();
    });
    updateEditedMark();
}

// The order matters. The window comes first because later steps show things in it, the view master
// must exist before chooseDefaultView uses it unchecked, and the sheets about read errors and
// repairs come last, when there is a window with a pane to show them over.
void CorvalenDocument::initializeDocument()
{
    makeWindow();
    if (CorvalenDelegate *delegate = CorvalenDelegate::shared())
        delegate->closeSplashScreen();
    backupAccordingToFrequency();
    // Searches typed in the last session would hide items without saying so.
    m_metadata.removeDateFilterValue(QStringLiteral("transactionFilter"), QStringLiteral("searchFilter"));
    // An invalid QVariant removes the key instead of storing an empty value.
    m_metadata.setValue({}, QStringLiteral("paymentPlanSearchFilter"));
    checkApplicationVersion();
    m_viewMaster = ViewMaster::viewMasterWithToolbarFile(QStringLiteral("docBar"), this);
    chooseDefaultView();
    // The passes start from the event loop after 200 ms, so the remaining steps here run before
    // them.
    QTimer::singleShot(200, this, [this] { runOpenTimePasses(); });
    // The ledger's filters and the archived-items mode are rebuilt here from the metadata once
    // the ledger predicates exist.
    m_metadata.setValue({}, QStringLiteral("searchTransactionFilter"));
    // Starts from an empty predicate, then applies the saved mode. A document without that setting
    // yields 0.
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

// Drops cached reports when the application version differs from the one last recorded, and also
// on the first run, when none is recorded.
void CorvalenDocument::checkApplicationVersion()
{
    const QString build = QCoreApplication::applicationVersion();
    UserDefaults &defaults = UserDefaults::standard();
    // The second test tells a missing setting from a stored empty one. Both read as an empty
    // string, so with an empty application version the comparison alone would take a first run for
    // an unchanged build.
    if (defaults.value(QStringLiteral("appVersion")).toString() == build &&
        defaults.value("appVersion").isValid())
        return;
    defaults.setValue(build, QStringLiteral("appVersion"));
    // Results cached by another build may have been computed differently.
    deleteCachedReports(true);
}

void CorvalenDocument::runOpenTimePasses()
{
    // The document may have begun closing during the delay before this call.
    if (m_isClosing)
        return;
    m_openTimePasses = std::make_unique<OpenTimePasses>(*this);
    // Connected before start(), so the signal is not missed even if the passes finish at once.
    connect(m_openTimePasses.get(), &OpenTimePasses::finished, this,
            &CorvalenDocument::openTimePassesFinished);
    m_openTimePasses->start();
}

// Empty until runOpenTimePasses has created the passes.
QList<std::shared_ptr<AdvancingProxyDictionary>> CorvalenDocument::advancingItems() const
{
    return m_openTimePasses ? m_openTimePasses->advancingItems() : AdvancingRows();
}

// The depth changes only while the mutex is held, here and in unlockMetadata. Each call needs a
// matching unlock.
void CorvalenDocument::lockMetadata()
{
    m_metadataUseMutex.lock();
    ++m_metadataLockDepth;
}

void CorvalenDocument::unlockMetadata()
{
    // Lowered before the mutex is released, so another thread cannot change the count at the same
    // time.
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
    // The first pane went in before the window was laid out on screen: only now can its lists
    // say what they lack.
    if (m_viewMaster)
        m_viewMaster->fitWindowToView();
    m_window->raise();
    m_window->activateWindow();
}

// Needs m_viewMaster. Falls back to the view master's own default when no tab was saved or the
// saved identifier is not among its items.
void CorvalenDocument::chooseDefaultView()
{
    const QString last = m_metadata.value(LastTabKey).toString();
    if (last.isEmpty() || !m_viewMaster->hasItem(last)) {
        m_viewMaster->chooseDefaultView();
        return;
    }
    // The toolbar selection and the pane are set separately, so both calls are needed to keep them
    // in step.
    m_viewMaster->selectToolbarItem(last);
    chooseView(last);
}

// Saves the identifier the view master reports after the switch, not the one asked for.
void CorvalenDocument::chooseView(const QString &identifier)
{
    if (!m_viewMaster)
        return;
    m_viewMaster->chooseViewWithIdentifier(identifier);
    // A refused switch leaves the shown pane as the one to come back to.
    if (!m_viewMaster->selectedItemIdentifier().isEmpty())
        setMetadataValue(m_viewMaster->selectedItemIdentifier(), LastTabKey);
}

// Null when no pane was loaded under that key. The document keeps ownership of what it returns.
Pane *CorvalenDocument::paneForKey(const QString &controllerKey) const
{
    auto it = m_panes.find(controllerKey);
    return it == m_panes.end() ? nullptr : it->second.get();
}

// Each key gets one pane, which is kept and reused. For a key already loaded, paneFile is ignored.
void CorvalenDocument::loadPane(const QString &paneFile, const QString &controllerKey)
{
    if (!m_panes.count(controllerKey))
        m_panes[controllerKey] = PaneRegistry::create(paneFile, *this);
}

// Records the corner only for a visible window the user moved: fitting by the program, placement
// by showWindows and moves while the metadata is locked are passed over.
void CorvalenDocument::windowDidMove()
{
    if (m_autosizing || m_placingWindow || lockedMetadata() || !m_window || !m_window->isVisible())
        return;
    setMetadataValue(pointText(m_window->pos()), UpperLeftPointKey);
}

// The pane is told of every resize, including the program's own; only saving the size is
// restricted. Before the view master or a selected pane exists there is nothing to tell.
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

// May be called from any thread; off the main thread it queues itself there and returns.
void CorvalenDocument::displaySheetWith(const QString &title, const QString &message)
{
    if (!MainThread::isMainThread()) {
        // A weak pointer, so a queued message does not keep the document alive; if the document is
        // gone by then, the message is dropped.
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

// A null error still shows the sheet, with the title and no message.
void CorvalenDocument::displayError(const Error &error, const QString &title)
{
    const QString message =
        error.isNull() ? QString() : CompoundError::compoundMsgForError(error).localizedDescription();
    displaySheetWith(title, message);
}
