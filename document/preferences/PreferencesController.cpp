/*
 * Keeps a window whose panes are created on demand and stored by key, while a ViewMaster switches
 * between them. Construction awakens the controller, which builds the switcher and asks it for the
 * default view; the switcher calls back to load and find panes. An event filter on the window
 * passes resizes to the switcher and saves the shown pane's size.
 */
#include "document/preferences/PreferencesController.h"

#include "document/Pane.h"
#include "document/PaneRegistry.h"
#include "document/ViewMaster.h"

#include <QEvent>
#include <QMainWindow>

PreferencesController::PreferencesController() : m_window(std::make_unique<QMainWindow>())
{
    m_window->setObjectName(QStringLiteral("PreferencesWindow"));
    m_window->setWindowTitle(QStringLiteral("Preferences"));
    m_window->installEventFilter(this);
    awakeFromNib();
}

PreferencesController::~PreferencesController()
{
    // The filter goes first, so that events during the teardown no longer reach this object.
    m_window->removeEventFilter(this);
    // The switcher hands the shown view back to its pane before the panes go.
    m_viewMaster.reset();
    m_panes.clear();
}

void PreferencesController::awakeFromNib()
{
    if (m_awoken)
        return;
    // Set before the switcher is built, because choosing the default view can load a pane, and
    // loadPane calls this method again.
    m_awoken = true;
    m_viewMaster = ViewMaster::viewMasterWithToolbarFile(ToolbarFile, this);
    chooseDefaultView();
}

void PreferencesController::chooseDefaultView()
{
    if (m_viewMaster)
        m_viewMaster->chooseDefaultView();
}

void PreferencesController::showWindow()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void PreferencesController::chooseView(const QString &identifier)
{
    if (m_viewMaster)
        m_viewMaster->chooseViewWithIdentifier(identifier);
}

// A lookup does not create a pane; an unknown key gives null.
Pane *PreferencesController::paneForKey(const QString &controllerKey) const
{
    auto it = m_panes.find(controllerKey);
    return it == m_panes.end() ? nullptr : it->second.get();
}

void PreferencesController::loadPane(const QString &paneFile, const QString &controllerKey)
{
    // A key that is already present keeps its pane and the state in it.
    if (!m_panes.count(controllerKey))
        m_panes[controllerKey] = PaneRegistry::create(paneFile, *this);
    // A loaded pane awakens its owner as well, which must not build a second switcher.
    awakeFromNib();
}

// Storing an invalid value removes the key, so a later read gives an invalid value too.
void PreferencesController::setMetadataValue(const QVariant &value, const QString &key)
{
    if (value.isValid())
        m_values.insert(key, value);
    else
        m_values.remove(key);
}

bool PreferencesController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window.get() && event->type() == QEvent::Resize && m_viewMaster) {
        m_viewMaster->windowDidResize();
        // Only sizes the user makes are kept, not the switcher's own fitting.
        if (Pane *pane = m_viewMaster->selectedViewController();
            pane && !m_autosizing && m_window->isVisible())
            pane->saveViewSize();
    }
    return QObject::eventFilter(watched, event);
}
