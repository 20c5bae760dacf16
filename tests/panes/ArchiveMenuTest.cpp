/*
 * Checks the context menu a table of archivable items offers, by building it, comparing it as text
 * and triggering its actions. The fixture puts one unarchived and one archived expense behind a
 * controller that follows the document's filter, so a test starts with Food alone in the list.
 * Menus come either from the table at a given row or straight from a controller's selected rows.
 * The effects are then read back from the objects, the document's metadata and the controllers'
 * arranged lists.
 */
#include "widgets/ArchiveMenu.h"
#include "ListFixture.h"
#include "panes/ArrayController.h"
#include "platform/UndoManager.h"
#include "widgets/ColoredTableView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The menu's items as text: titles, "-" for separators, [x] checked, (off) disabled, #tag.
QStringList itemsOf(const QMenu *menu)
{
    QStringList items;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator()) {
            items << "-";
            continue;
        }
        QString item = action->text();
        if (action->isCheckable())
            item += action->isChecked() ? " [x]" : " [ ]";
        if (!action->isEnabled())
            item += " (off)";
        // An item without a represented object is told apart by its tag. For the filter item that
        // is the value its choice stores in the document: "#0" goes with hiding archived items
        // again, "#1" with showing both kinds.
        if (!ArchiveMenu::representedObject(action))
            item += QStringLiteral(" #%1").arg(ArchiveMenu::tag(action));
        items << item;
    }
    return items;
}

// The title must match exactly, and the first match wins. With no match the result is null, which
// the tests dereference unchecked, so pass only titles the menu is known to hold.
QAction *itemTitled(const QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

struct ArchiveMenus : ListFixture
{
    ArchiveMenus()
    {
        food = expense("Food", 0);
        car = expense("Car", 1, true);
        // Gives the menu on Car a ticked item, while Food keeps the unticked one.
        car->setAutoArchive(true);
        context->processPendingChanges();
        controller.setColumns({ListColumn("name", "Name")});
        controller.setEntityName("Expense");
        controller.setArchivedItems(ArrayController::ArchivedItems::FollowDocument);
        table.setAssociatedArrayController(&controller);
        table.resize(300, 200);
        table.show();
    }
    // The caller owns the menu, which is null when the table offers none. A negative row means the
    // empty area under the rows: the cell is then ignored and a fixed point near the bottom of the
    // 200-pixel-high table is used.
    std::unique_ptr<QMenu> menuAtRow(int row)
    {
        const QRect cell = table.visualRect(controller.arrangedModel()->index(row, 0));
        return std::unique_ptr<QMenu>(table.menuForEvent(row < 0 ? QPoint(5, 190) : cell.center()));
    }

    ManagedCorvalenObject *food, *car;
    // Declared before the table, so the table is destroyed first and does not outlive the
    // controller it is associated with.
    ArrayController controller{context, document.get()};
    ColoredTableView table;
};

const QString autoItem = ArchiveMenu::AutoArchiveTitle;

} // namespace

TEST_F(ArchiveMenus, ListTheArchiveItemsOfTheRowUnderThePointer)
{
    controller.setSelectedObjects({food});
    const auto menu = menuAtRow(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "Contextual Menu");
    EXPECT_EQ(itemsOf(menu.get()), QStringList({"Archive Food", "-", autoItem + " [ ]", "-",
                                                "Show archived and unarchived items #1"}));
}

TEST_F(ArchiveMenus, ArchivedItemsOfferUnarchiveAndTheFilterHidesThemAgain)
{
    document->setMetadataValue(1, ArchiveMenu::ArchivedItemsFilterKey);
    // The filter was written straight into the metadata, so the list is rearranged by hand here.
    // After the menu item is triggered below, the test makes no such call and still expects the
    // shorter list.
    controller.rearrangeObjects();
    ASSERT_EQ(names(controller.arrangedObjects()), QStringList({"Food", "Car"}));
    const auto menu = menuAtRow(1);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(controller.selectedObjects(), QList<ManagedObject *>({car})); // the clicked row alone
    EXPECT_EQ(itemsOf(menu.get()),
              QStringList({"Unarchive Car", "-", autoItem + " [x]", "-", "Show only unarchived items #0"}));

    itemTitled(menu.get(), ArchiveMenu::ShowOnlyUnarchivedTitle)->trigger();
    EXPECT_EQ(document->metadataValueForKey(ArchiveMenu::ArchivedItemsFilterKey).toInt(), 0);
    EXPECT_EQ(names(controller.arrangedObjects()), QStringList({"Food"}));
}

TEST_F(ArchiveMenus, BelowTheLastRowOnlyTheFilterItemShows)
{
    const auto menu = menuAtRow(-1);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(itemsOf(menu.get()), QStringList({"Show archived and unarchived items #1"}));
}

TEST_F(ArchiveMenus, ArchivingFromTheMenuRearrangesEveryListAndUndoes)
{
    // A second list, not tied to the table the menu comes from, shows that archiving reaches
    // beyond the controller that was clicked.
    ArrayController other(context, document.get());
    other.setEntityName("Expense");
    other.setArchivedItems(ArrayController::ArchivedItems::FollowDocument);
    ASSERT_EQ(names(other.arrangedObjects()), QStringList({"Food"}));

    const auto menu = menuAtRow(0);
    itemTitled(menu.get(), "Archive Food")->trigger();
    EXPECT_TRUE(food->isArchivedObject());
    EXPECT_TRUE(controller.arrangedObjects().isEmpty());
    EXPECT_TRUE(other.arrangedObjects().isEmpty());

    context->undoManager()->undo();
    // Posted by hand after the undo, so the last check covers the undo together with the
    // notification, not the undo alone.
    NotificationCenter::defaultCenter().post(ArchiveMenu::ArchivedObjectsNotification);
    EXPECT_EQ(names(other.arrangedObjects()), QStringList({"Food"}));
}

TEST_F(ArchiveMenus, AutomaticArchivingToggles)
{
    const auto menu = menuAtRow(0);
    itemTitled(menu.get(), autoItem)->trigger();
    EXPECT_TRUE(food->autoArchive());
    // Built anew, so the second click starts from the state the first one left.
    const auto again = menuAtRow(0);
    itemTitled(again.get(), autoItem)->trigger();
    EXPECT_FALSE(food->autoArchive());
}

TEST_F(ArchiveMenus, ARefusalShowsItsReasonDisabled)
{
    auto *account = item("Account", "Checking", 1);
    // One associated expense is enough for archiving to be refused; the reason then takes the
    // place of the archive item's title, while the automatic item stays usable.
    account->addObjectToMany(food, "expenses");
    ArrayController accounts(context, document.get());
    accounts.setColumns({ListColumn("name", "Name")});
    accounts.setEntityName("Account");
    accounts.setSelectedObjects({account});
    std::unique_ptr<QMenu> menu(ArchiveMenu::menuForObjects(accounts.selectedRowObjects(), document.get()));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(itemsOf(menu.get()).first(),
              "Cannot archive Checking: Please clear associated expenses first (off)");
    EXPECT_TRUE(itemTitled(menu.get(), autoItem)->isEnabled());
}

TEST_F(ArchiveMenus, ListsOfItemsThatCannotBeArchivedHaveNoMenu)
{
    ManagedObject *transaction = context->insertNewObject("Transaction");
    ArrayController ledger(context, document.get());
    ledger.setColumns({ListColumn("name", "Name")});
    ledger.setContent({transaction});
    ColoredTableView transactions;
    transactions.setAssociatedArrayController(&ledger);
    transactions.resize(300, 200);
    transactions.show();
    const QPoint row = transactions.visualRect(ledger.arrangedModel()->index(0, 0)).center();
    EXPECT_EQ(transactions.menuForEvent(row), nullptr);

    // A mixed selection has no menu either, even though its first object could be archived.
    ledger.setContent({food, transaction});
    ledger.setSelectedObjects({food, transaction});
    EXPECT_EQ(ArchiveMenu::menuForObjects(ledger.selectedRowObjects(), document.get()), nullptr);
}

TEST_F(ArchiveMenus, APaneMayReplaceTheMenu)
{
    int asked = 0;
    // Row 0 would otherwise have a menu, so a null result shows that the provider's answer is
    // final and the standard menu is not used as a fallback.
    table.setMenuProvider([&asked](const QPoint &, ColoredTableView *) {
        ++asked;
        return static_cast<QMenu *>(nullptr);
    });
    EXPECT_EQ(menuAtRow(0), nullptr);
    EXPECT_EQ(asked, 1);
}

// A right click is delivered where the pointer is, on the rows; the menu key to the list itself.
// Either way the row under the pointer becomes the selection, and its menu shows there and goes
// once closed.
TEST_F(ArchiveMenus, AContextClickSelectsTheRowUnderThePointerAndItsMenuGoesWhenClosed)
{
    ManagedCorvalenObject *rent = expense("Rent", 2);
    ManagedCorvalenObject *phone = expense("Phone", 3);
    context->processPendingChanges();
    const QList<ManagedObject *> shown = controller.arrangedObjects();
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "the menu key" : "a right click");
        controller.setSelectedObjects({});
        for (ManagedCorvalenObject *target : {food, rent, phone}) {
            SCOPED_TRACE(target->name().toStdString());
            // Looked up rather than assumed, because the archived Car takes no row: four expenses
            // exist, but only three are listed.
            const qsizetype row = shown.indexOf(target);
            ASSERT_GE(row, 0);
            const QRect cell = table.visualRect(controller.arrangedModel()->index(int(row), 0));
            // Near the row's top edge, where a point taken in the wrong widget's frame reads
            // the row above.
            const QPoint onRows(cell.center().x(), cell.top() + 2);
            // The cell is in viewport coordinates, so the point goes through global ones before
            // being mapped to the receiver. For the mouse that gives the same point back; for the
            // key, a viewport starting 24 pixels below the table's top would add 24 to y.
            const QPoint global = table.viewport()->mapToGlobal(onRows);
            QWidget *receiver = byKey ? static_cast<QWidget *>(&table) : table.viewport();
            QContextMenuEvent click(byKey ? QContextMenuEvent::Keyboard : QContextMenuEvent::Mouse,
                                    receiver->mapFromGlobal(global), global);
            QCoreApplication::sendEvent(receiver, &click);
            EXPECT_EQ(controller.selectedObjects(), QList<ManagedObject *>{target});
            // The event is sent synchronously, so the menu already exists here. It is found as a
            // child of the table, which is why each menu must be gone before the next click.
            QPointer<QMenu> menu = table.findChild<QMenu *>();
            ASSERT_FALSE(menu.isNull());
            EXPECT_TRUE(menu->isVisible());
            menu->close();
            // Deferred deletions normally wait for the event loop; delivering them now lets the
            // guarded pointer turn null before it is checked.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(menu.isNull()) << "the menu deletes itself once closed";
        }
    }
}
