/*
 * Checks the preferences window: how it builds itself, how it behaves when closed and reopened,
 * and how the File menu reaches it. Constructing the controller loads the default pane and toolbar
 * without showing anything. Closing only hides the window, so later openings must bring back the
 * same controller and pane. The menu tests go through the application delegate, which holds that
 * one controller, once from a document window and once from the start window.
 */
#include "DocumentFixture.h"

#include "document/Pane.h"
#include "document/ViewMaster.h"
#include "document/preferences/PreferencesController.h"
#include "document/start/SplashController.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

using PreferencesWindow = DocumentFixture;

namespace {
// The File menu's "Preferences..." entry in a window's menu bar, or null.
QAction *preferencesItem(const QMenuBar *menus)
{
    // Titles are compared with their ampersands removed, since these only mark the keyboard
    // mnemonic. text() returns a copy, so the menu itself isn't altered.
    for (QAction *menu : menus->actions())
        if (menu->text().remove(u'&') == u"File")
            for (QAction *entry : menu->menu()->actions())
                if (entry->text().remove(u'&') == u"Preferences...")
                    return entry;
    return nullptr;
}
} // namespace

TEST_F(PreferencesWindow, OpensOnTheToolbarFilesDefaultPaneBeforeItIsFirstShown)
{
    // Construction alone has to load the pane; showWindow() is not called in this test, and the
    // window must still be hidden at the end.
    PreferencesController preferences;
    EXPECT_TRUE(preferences.awoken());
    ViewMaster *master = preferences.viewMaster();
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->toolbarFile(), PreferencesController::ToolbarFile);
    // Taken from the toolbar file, so the test follows that file if its default view changes.
    const QString defaultView =
        master->toolbarFileDictionary().value(QStringLiteral("defaultView")).toString();
    EXPECT_EQ(master->selectedItemIdentifier(), defaultView);
    ASSERT_NE(preferences.advanceViewController(), nullptr);
    EXPECT_EQ(master->selectedViewController(), preferences.advanceViewController());
    EXPECT_EQ(preferences.window()->centralWidget(), preferences.advanceViewController()->view());
    EXPECT_FALSE(preferences.window()->isVisible());
    ASSERT_NE(master->toolbarItem(defaultView), nullptr);
    EXPECT_TRUE(master->toolbarItem(defaultView)->isChecked());
}

TEST_F(PreferencesWindow, LaterAwakeningsMakeNoSecondSwitcherOrToolbar)
{
    PreferencesController preferences;
    ViewMaster *master = preferences.viewMaster();
    Pane *pane = preferences.advanceViewController();
    // Each loaded pane awakens its owner again.
    preferences.awakeFromNib();
    // Loading the same view under the same key again must keep the pane already in place, as the
    // pointer comparison below shows.
    preferences.loadPane(QStringLiteral("AdvancedView"), PreferencesController::AdvanceViewControllerKey);
    preferences.chooseDefaultView();
    EXPECT_EQ(preferences.viewMaster(), master);
    EXPECT_EQ(preferences.advanceViewController(), pane);
    // A second awakening that built its own toolbar would show up here as a count of two.
    EXPECT_EQ(preferences.window()->findChildren<QToolBar *>().size(), 1);
}

TEST_F(PreferencesWindow, KeepsItsPaneWhenClosedAndShownAgain)
{
    PreferencesController preferences;
    preferences.showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preferences.window()));
    Pane *pane = preferences.advanceViewController();
    // Closing must hide the window without destroying it or its pane, because the pane pointer
    // taken above is used again after reopening.
    preferences.window()->close();
    EXPECT_FALSE(preferences.window()->isVisible());
    preferences.showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preferences.window()));
    EXPECT_EQ(preferences.advanceViewController(), pane);
    EXPECT_EQ(preferences.window()->centralWidget(), pane->view());
    EXPECT_TRUE(pane->view()->isVisible());
}

TEST_F(PreferencesWindow, TheFileMenuOpensTheOneWindowWithItsStandardShortcut)
{
    auto document = savedDocument(QStringLiteral("Home.cvl3"));
    document->initializeDocument();
    QAction *item = preferencesItem(document->window()->menuBar());
    ASSERT_NE(item, nullptr);
    // The role lets Qt move the entry to the application menu on macOS.
    EXPECT_EQ(item->menuRole(), QAction::PreferencesRole);
    // Not every platform defines a standard key for preferences. Where the list is empty, Ctrl+,
    // is expected instead.
    const QList<QKeySequence> standard = QKeySequence::keyBindings(QKeySequence::Preferences);
    EXPECT_EQ(item->shortcut(),
              standard.isEmpty() ? QKeySequence(QStringLiteral("Ctrl+,")) : standard.first());

    // The controller is made on first use, so there is none until the menu entry is triggered.
    EXPECT_EQ(delegate.preferences(), nullptr);
    item->trigger();
    PreferencesController *preferences = delegate.preferences();
    ASSERT_NE(preferences, nullptr);
    EXPECT_TRUE(preferences->window()->isVisible());
    preferences->window()->close();
    // Triggering after a close must show the existing window again, and the delegate must still
    // hold the same controller.
    item->trigger();
    EXPECT_EQ(delegate.preferences(), preferences);
    EXPECT_TRUE(preferences->window()->isVisible());
    document->close();
}

TEST_F(PreferencesWindow, TheStartWindowsFileMenuOpensThemWithNoDocumentOpen)
{
    // With no document open the start window is the only window; its menu must reach them.
    delegate.showSplashScreen();
    // The delegate owns the start window, so the test reaches it there and closes it through the
    // delegate at the end.
    SplashController *start = delegate.splash();
    ASSERT_NE(start, nullptr);
    QMenuBar *menus = start->findChild<QMenuBar *>();
    ASSERT_NE(menus, nullptr);
    QAction *item = preferencesItem(menus);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->menuRole(), QAction::PreferencesRole);
    // Only the presence of a shortcut is checked here; its exact value is compared in the document
    // window's test.
    EXPECT_FALSE(item->shortcut().isEmpty());

    item->trigger();
    ASSERT_NE(delegate.preferences(), nullptr);
    EXPECT_TRUE(delegate.preferences()->window()->isVisible());
    delegate.preferences()->window()->close();
    delegate.closeSplashScreen();
}
