#include "document/ViewMaster.h"

#include "document/Pane.h"
#include "document/Resources.h"
#include "document/ViewMasterOwner.h"
#include "platform/Error.h"
#include "platform/PropertyListReader.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QIcon>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QSizePolicy>
#include <QToolBar>
#include <QWidget>
#include <algorithm>

std::unique_ptr<ViewMaster> ViewMaster::viewMasterWithToolbarFile(const QString &toolbarFile,
                                                                  ViewMasterOwner *owner)
{
    return std::make_unique<ViewMaster>(toolbarFile, owner);
}

ViewMaster::ViewMaster(const QString &toolbarFile, ViewMasterOwner *owner)
    : m_toolbarFile(toolbarFile), m_owner(owner), m_blankView(std::make_unique<QWidget>())
{
    setupToolbarAndDisplay(true);
}

ViewMaster::~ViewMaster()
{
    // The window owns the pane views only while they are shown; hand the shown one back so the
    // pane that owns it can delete it.
    if (m_owner && m_owner->window())
        takeContentView(m_owner->window());
    delete m_toolbar;
}

const QVariantMap &ViewMaster::toolbarFileDictionary()
{
    if (!m_fileRead) {
        m_fileRead = true;
        const QString path = Resources::path(m_toolbarFile, QStringLiteral("xml"));
        qInfo("TFD %s %s", qPrintable(m_toolbarFile), qPrintable(path));
        Error error;
        const QVariant contents = path.isEmpty() ? QVariant() : PropertyListReader::readFile(path, &error);
        m_toolbarFileDictionary = contents.toMap();
        if (!error.isNull())
            qWarning("%s", qPrintable(error.localizedDescription()));
    }
    return m_toolbarFileDictionary;
}

QVariantList ViewMaster::itemList()
{
    return toolbarFileDictionary().value(QStringLiteral("toolbarItems")).toList();
}

QStringList ViewMaster::toolbarItemsOfType(const QString &key)
{
    // Our toolbar understands the standard names as they stand, so nothing needs replacing.
    return toolbarFileDictionary().value(key).toStringList();
}

void ViewMaster::setupToolbarAndDisplay(bool display)
{
    m_toolbarItems.clear();
    delete m_toolbar;
    m_toolbar = new QToolBar;
    m_toolbar->setObjectName(toolbarFileDictionary().value(QStringLiteral("toolbarIdentifier")).toString());
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setIconSize(QSize(32, 32));
    m_toolbar->toggleViewAction()->setEnabled(false);
    m_group = new QActionGroup(m_toolbar);
    m_group->setExclusive(true);

    const QStringList selectable = toolbarItemsOfType(QStringLiteral("selectableItemIdentifiers"));
    for (const QVariant &entry : itemList()) {
        const QVariantMap item = entry.toMap();
        const QString identifier = item.value(QStringLiteral("identifier")).toString();
        if (identifier.isEmpty())
            continue;
        auto *action = new QAction(item.value(QStringLiteral("label")).toString(), m_toolbar);
        action->setObjectName(identifier);
        action->setData(identifier);
        if (const QString image = imagePath(item.value(QStringLiteral("image")).toString()); !image.isEmpty())
            action->setIcon(QIcon(image));
        if (selectable.contains(identifier)) {
            action->setCheckable(true);
            m_group->addAction(action);
        }
        connect(action, &QAction::triggered, this, [this, identifier] {
            if (m_owner)
                m_owner->chooseView(identifier);
        });
        m_toolbarItems.insert(identifier, action);
        m_viewsDictionary.insert(identifier, item);
    }
    for (const QString &identifier : toolbarItemsOfType(QStringLiteral("defaultItemIdentifiers")))
        addToolbarEntry(identifier);

    if (display && m_owner && m_owner->window()) {
        m_owner->window()->addToolBar(Qt::TopToolBarArea, m_toolbar);
        // Otherwise it shows only at the next turn of the event loop, after the first pane has
        // been fitted to a window without it.
        m_toolbar->show();
    }
}

QString ViewMaster::imagePath(const QString &imageName)
{
    // Our toolbar icons are drawn in SVG, so they stay sharp at any size.
    return Resources::path(imageName, QStringLiteral("svg"));
}

void ViewMaster::addToolbarEntry(const QString &identifier)
{
    if (identifier == SeparatorItem) {
        m_toolbar->addSeparator();
    } else if (identifier == SpaceItem || identifier == FlexibleSpaceItem) {
        auto *space = new QWidget;
        space->setObjectName(identifier);
        if (identifier == FlexibleSpaceItem)
            space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        else
            space->setFixedWidth(16);
        m_toolbar->addWidget(space);
    } else if (QAction *action = m_toolbarItems.value(identifier)) {
        m_toolbar->addAction(action);
    }
    // The customize item has nothing to do: our toolbars are not customizable.
}

void ViewMaster::selectToolbarItem(const QString &identifier)
{
    if (QAction *action = m_toolbarItems.value(identifier); action && action->isCheckable())
        action->setChecked(true);
    else if (QAction *checked = m_group->checkedAction())
        checked->setChecked(false);
}

void ViewMaster::chooseDefaultView()
{
    const QString identifier = toolbarFileDictionary().value(QStringLiteral("defaultView")).toString();
    selectToolbarItem(identifier);
    if (m_owner)
        m_owner->chooseView(identifier);
}

bool ViewMaster::chooseViewWithIdentifier(const QString &identifier)
{
    if (!m_owner || !m_viewsDictionary.contains(identifier))
        return false;
    QVariantMap &entry = m_viewsDictionary[identifier];
    const QString key = entry.value(QStringLiteral("controller")).toString();
    Pane *pane = m_owner->paneForKey(key);

    if (Pane *shown = m_selectedViewController) {
        if (!shown->deactivateView()) {
            selectToolbarItem(m_selectedItemIdentifier);
            return false;
        }
        if (pane && shown->view() == pane->view())
            return false;
    }
    if (!entry.value(QStringLiteral("loaded")).toBool()) {
        m_owner->loadPane(entry.value(QStringLiteral("nib")).toString(), key);
        entry.insert(QStringLiteral("loaded"), true);
        pane = m_owner->paneForKey(key);
        if (pane)
            pane->setViewMaster(this);
    }
    if (!pane)
        return false;

    m_selectedViewController = pane;
    m_selectedItemIdentifier = identifier;
    selectToolbarItem(identifier);
    emit selectionChanged();

    pane->initializeView();
    pane->loadSavedViewSize();
    installView(pane);
    pane->activateView();
    // After activation: a pane may lay itself out there (the debt pane widens its list).
    widenWindowForView();
    m_owner->setAutosizing(false);
    return true;
}

void ViewMaster::fitWindowToView()
{
    if (!m_owner)
        return;
    m_owner->setAutosizing(true);
    widenWindowForView();
    m_owner->setAutosizing(false);
}

void ViewMaster::widenWindowForView()
{
    QMainWindow *window = m_owner ? m_owner->window() : nullptr;
    Pane *pane = m_selectedViewController;
    if (!window || !pane || !window->isVisible() || window->centralWidget() != pane->view())
        return;
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // Splitters and nested layouts share out what the window gains, so a few passes may be
    // needed before a list gets all it lacks.
    for (int pass = 0; pass < 4; ++pass) {
        // Nested layouts settle through posted requests: measure what the window shows now.
        layOut(window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const int missing = pane->missingContentWidth();
        const int room = available.right() - window->frameGeometry().right();
        const int grow = std::min(missing, room);
        if (grow <= 0)
            break;
        window->resize(window->width() + grow, window->height());
    }
}

void ViewMaster::installView(Pane *pane)
{
    QMainWindow *window = m_owner->window();
    QWidget *view = pane->view();
    if (!window || !view)
        return;
    const QSize paneSize = view->size();
    const QPoint topLeft = window->geometry().topLeft();

    putContentView(m_blankView.get());
    m_owner->setAutosizing(true);
    QSize chrome = chromeSize(window);
    window->setGeometry(QRect(topLeft, paneSize + chrome));
    // The menu bar can wrap at another width: measure again at the new one.
    if (const QSize again = chromeSize(window); again != chrome)
        window->setGeometry(QRect(topLeft, paneSize + again));
    putContentView(view);
    layOut(window);
}

QSize ViewMaster::chromeSize(QMainWindow *window)
{
    // What the window adds around its content (menu bar, toolbar), measured on the blank view
    // once the layout has placed it; a window never shown has not laid itself out yet.
    layOut(window);
    return window->size() - m_blankView->size();
}

void ViewMaster::layOut(QMainWindow *window)
{
    if (QLayout *layout = window->layout()) {
        layout->invalidate();
        layout->activate();
    }
}

void ViewMaster::putContentView(QWidget *view)
{
    QMainWindow *window = m_owner->window();
    // The window deletes a replaced central widget; take it back first, its pane still owns it.
    if (QWidget *old = window->centralWidget(); old && old != view)
        takeContentView(window);
    if (window->centralWidget() != view)
        window->setCentralWidget(view);
    view->show();
}

void ViewMaster::takeContentView(QMainWindow *window)
{
    QWidget *taken = window->takeCentralWidget();
    if (!taken)
        return;
    // Losing its parent does not hide a widget the window never put on screen, and a shown
    // widget without a parent is a window of its own.
    taken->hide();
    taken->setParent(nullptr);
}

QString ViewMaster::neighbourIdentifier(int step)
{
    const QVariantList items = itemList();
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].toMap().value(QStringLiteral("identifier")).toString() != m_selectedItemIdentifier)
            continue;
        const int j = i + step;
        if (j < 0 || j >= items.size())
            return {};
        return items[j].toMap().value(QStringLiteral("identifier")).toString();
    }
    return {};
}

void ViewMaster::chooseNextView()
{
    if (const QString next = neighbourIdentifier(1); !next.isEmpty())
        chooseViewWithIdentifier(next);
}

void ViewMaster::choosePreviousView()
{
    if (const QString previous = neighbourIdentifier(-1); !previous.isEmpty())
        chooseViewWithIdentifier(previous);
}

bool ViewMaster::canChooseNextView()
{
    return !m_selectedItemIdentifier.isEmpty() && !neighbourIdentifier(1).isEmpty();
}

bool ViewMaster::canChoosePreviousView()
{
    return !m_selectedItemIdentifier.isEmpty() && !neighbourIdentifier(-1).isEmpty();
}

void ViewMaster::windowDidResize()
{
    if (m_selectedViewController)
        m_selectedViewController->viewDidResize();
}
