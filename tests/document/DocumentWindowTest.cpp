/*
 * Opens a document window and checks what a user would see: the titles and state of Undo and Redo,
 * the size of the first pane and which windows are on screen. The fixture saves a document,
 * initializes it and shows its windows before the test body starts. renameAccount then makes one
 * undo step through the model, and the tests read the menu actions from the window's own menu bar.
 * EditMenuTitles checks the title functions alone, without a window.
 */
#include "DocumentFixture.h"

#include "document/EditMenu.h"
#include "document/Pane.h"
#include "document/ViewMaster.h"
#include "platform/UndoManager.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {
// The window of a saved document, opened and shown as the program does it.
struct DocumentWindowFixture : DocumentFixture
{
    DocumentWindowFixture()
    {
        // The base fixture is already built at this point, so the document uses the test's own
        // settings and folders.
        document = savedDocument(QStringLiteral("Home.cvl3"));
        document->initializeDocument();
        document->showWindows();
        settle();
    }
    // Runs before the base destructor, so the document closes while those settings and folders are
    // still in place.
    ~DocumentWindowFixture() override { document->close(); }

    static void settle()
    {
        // Tests run no event loop, so pending layout requests are delivered first and then the
        // remaining events; before that, sizes and visibility may be out of date.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }

    // The ampersand marks the shortcut letter, so it is removed before comparing, and only from a
    // copy of the text. An index past the end of the menu gives null, as does a window without an
    // Edit menu.
    QAction *editItem(int index) const
    {
        for (QAction *menu : document->window()->menuBar()->actions())
            if (menu->text().remove(u'&') == u"Edit")
                return menu->menu()->actions().value(index);
        return nullptr;
    }

    // One step of the user's, named as the model names its steps.
    void renameAccount(const QString &name, const QString &actionName)
    {
        UndoManager *undo = document->managedObjectContext()->undoManager();
        // The change and its name are made inside one group, so they form a single step and the
        // name belongs to that step.
        undo->beginUndoGrouping();
        objects(*document, QStringLiteral("Account")).first()->setValue(name, QStringLiteral("name"));
        undo->setActionName(actionName);
        undo->endUndoGrouping();
        document->managedObjectContext()->processPendingChanges();
    }

    std::shared_ptr<CorvalenDocument> document;
};
} // namespace

TEST_F(DocumentWindowFixture, UndoAndRedoAreTitledWithTheStepTheyTake)
{
    // The two actions are fetched once and kept, so the titles have to change on the same actions.
    QAction *undo = editItem(0);
    QAction *redo = editItem(1);
    ASSERT_TRUE(undo && redo);
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo"));
    EXPECT_FALSE(undo->isEnabled());

    renameAccount(QStringLiteral("Checking"), QStringLiteral("Payment"));
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Payment"));
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(redo->text(), QStringLiteral("&Redo"));
    EXPECT_FALSE(redo->isEnabled());

    // The step moves from one item to the other, so Payment leaves the Undo title and appears in
    // the Redo title.
    undo->trigger();
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo"));
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(redo->text(), QStringLiteral("&Redo Payment"));
    EXPECT_TRUE(redo->isEnabled());

    redo->trigger();
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Payment"));
    EXPECT_EQ(objects(*document, QStringLiteral("Account")).first()->value(QStringLiteral("name")),
              QStringLiteral("Checking"));
}

TEST_F(DocumentWindowFixture, AStepWithoutANameReadsUndoAlone)
{
    renameAccount(QStringLiteral("Checking"), QString());
    EXPECT_EQ(editItem(0)->text(), QStringLiteral("&Undo"));
    // Only the title lacks a name; the step exists, so the item has to be enabled.
    EXPECT_TRUE(editItem(0)->isEnabled());
    renameAccount(QStringLiteral("Savings"), QStringLiteral("Fees & Interest"));
    // Doubled, so the menu shows the ampersand rather than underlining the next letter.
    EXPECT_EQ(editItem(0)->text(), QStringLiteral("&Undo Fees && Interest"));
}

TEST(EditMenuTitles, FollowTheActionName)
{
    // In the last case the ampersand of the name is doubled, while the one before Undo or Redo
    // stays single because it marks the shortcut letter.
    const struct
    {
        const char *name;
        const char *undo;
        const char *redo;
    } cases[] = {{"", "&Undo", "&Redo"},
                 {"Payment", "&Undo Payment", "&Redo Payment"},
                 {"Typing", "&Undo Typing", "&Redo Typing"},
                 {"A & B", "&Undo A && B", "&Redo A && B"}};
    for (const auto &c : cases) {
        EXPECT_EQ(EditMenu::undoTitle(QString::fromUtf8(c.name)), QString::fromUtf8(c.undo)) << c.name;
        EXPECT_EQ(EditMenu::redoTitle(QString::fromUtf8(c.name)), QString::fromUtf8(c.redo)) << c.name;
    }
}

TEST_F(DocumentWindowFixture, TheFirstPaneGetsItsWholeSize)
{
    // The first pane is put in before the window is on screen, under a menu bar and a toolbar.
    QWidget *view = document->viewMaster()->selectedViewController()->view();
    // Makes sure that the view measured next is the one the window really shows.
    ASSERT_EQ(document->window()->centralWidget(), view);
    EXPECT_EQ(view->size(), QSize(720, 480)); // the size of the panes of this test suite
}

TEST_F(DocumentWindowFixture, OnlyTheDocumentWindowIsOnScreenAfterSwitching)
{
    for (const char *pane : {"Ledger", "Debts", "Accounts"}) {
        document->chooseView(QString::fromLatin1(pane));
        settle();
        // A pane taken out of the window without a new parent would be a top-level widget itself.
        // Comparing the whole list finds one that is still visible.
        QList<QWidget *> shown;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                shown.append(widget);
        EXPECT_EQ(shown, QList<QWidget *>{document->window()}) << pane;
    }
}
