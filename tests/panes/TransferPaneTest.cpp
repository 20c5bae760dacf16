/*
 * Drives a TransferViewController the way a user does, by adding a row, typing into cells and
 * choosing accounts from a cell's menu, and compares the list, the stored transfer and the export.
 * The fixture clears the document's accounts, so each test decides which ones exist and which are
 * archived. Changes made directly in the context need processPendingChanges, and often a turn of
 * the event loop, before the pane is checked.
 */
#include "PaneEditing.h"
#include "finance/ManagedAccountObject.h"
#include "finance/ManagedTransferObject.h"
#include "foundation/repeat/RepeatRule.h"
#include "panes/ArrayController.h"
#include "foundation/DataModel.h"
#include "panes/TransferViewController.h"
#include "platform/CurrencyFormatter.h"

#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
struct TransferPane : PaneEditing
{
    // A new document comes with a default bank account; these tests start from none.
    TransferPane()
    {
        for (ManagedObject *account : context->fetch(DataModel::Account))
            context->deleteObject(account);
        context->processPendingChanges();
    }
    // Inserts an account and processes the change at once, so that a pane already on show can
    // react to it.
    ManagedAccountObject *account(const QString &name, bool archived = false)
    {
        auto *object = static_cast<ManagedAccountObject *>(context->insertNewObject(DataModel::Account));
        object->setName(name);
        if (archived)
            object->setValue(true, QStringLiteral("archived"));
        context->processPendingChanges();
        return object;
    }
    // Opens the menu of one cell and triggers the first entry whose text matches exactly. False
    // means no menu or no such entry, and the menu can still be examined afterwards.
    static bool choose(TransferViewController &pane, int row, const QString &keyPath, const QString &name)
    {
        // Looking the column up by key path keeps the tests independent of the column order.
        const int column = pane.associatedObjectsController()->columnForKeyPath(keyPath);
        pane.runCellAction(pane.associatedObjectsController()->arrangedModel()->index(row, column));
        if (!pane.choiceMenu())
            return false;
        for (QAction *action : pane.choiceMenu()->actions())
            if (action->text() == name) {
                action->trigger();
                return true;
            }
        return false;
    }
};
} // namespace

TEST_F(TransferPane, AddingNeedsTwoUnarchivedAccounts)
{
    account("Checking");
    // The archived account does not count, so the pane sees one account and Add stays off.
    account("Old savings", true);
    TransferViewController pane(*document);
    show(pane);
    EXPECT_FALSE(pane.addButton()->isEnabled());
    EXPECT_EQ(pane.addButton()->toolTip(),
              QStringLiteral("At least two bank accounts required to create a transfer"));

    auto *savings = account("Savings");
    // The pane catches up in the event loop, so the button is checked only after pending events
    // have run.
    QCoreApplication::processEvents();
    EXPECT_TRUE(pane.addButton()->isEnabled());
    EXPECT_TRUE(pane.addButtonToolTip().isNull());
    EXPECT_TRUE(pane.addButton()->toolTip().isEmpty());

    // Archived elsewhere: the pane follows at the latest shortly after it is shown again.
    savings->setValue(true, QStringLiteral("archived"));
    context->processPendingChanges();
    pane.activateView();
    // The update may come a little after activateView returns, hence a wait and not a single round
    // of events.
    QTest::qWait(250);
    EXPECT_FALSE(pane.addButton()->isEnabled());
}

TEST_F(TransferPane, EntersATransferBetweenTwoAccounts)
{
    auto *checking = account("Checking");
    auto *savings = account("Savings");
    TransferViewController pane(*document);
    show(pane);
    pane.addButton()->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(pane.associatedObjectsController()->rowCount(), 1);
    // Adding leaves an editor open in the new row, so the name is typed without picking a cell
    // first.
    ASSERT_TRUE(commitEditor(pane, QStringLiteral("Rainy day")));
    // Formatting the amount with the shared formatter gives the text in the form the application
    // itself shows. 125.50 and 125.5 are the same Decimal, so the check below may use either.
    ASSERT_TRUE(typeInto(pane, 0, QStringLiteral("amount"),
                         CurrencyFormatter::shared().format(Decimal::parse(u"125.50"))));
    ASSERT_TRUE(choose(pane, 0, QStringLiteral("fromAccount.name"), QStringLiteral("Checking")));
    ASSERT_TRUE(choose(pane, 0, QStringLiteral("toAccount.name"), QStringLiteral("Savings")));
    auto *transfer =
        static_cast<ManagedTransferObject *>(pane.associatedObjectsController()->arrangedObjectAt(0));
    EXPECT_EQ(transfer->name(), QStringLiteral("Rainy day"));
    EXPECT_EQ(transfer->amount(), Decimal::parse(u"125.5"));
    EXPECT_EQ(transfer->fromAccount(), checking);
    EXPECT_EQ(transfer->toAccount(), savings);
    const ViewController::ExportTable table = pane.exportTable(QStringLiteral("Transfer"));
    ASSERT_EQ(table.rows.size(), 1);
    EXPECT_EQ(table.rows[0].last(), QStringLiteral("Savings"));
    // The rule shows as the item's own title, with its day, in the list and in the export.
    transfer->setNextDate(QDate(2027, 1, 2));
    transfer->setRepeatRule(RepeatRule::EveryMonth);
    ArrayController *list = pane.associatedObjectsController();
    const int repeats = list->columnForKeyPath(QStringLiteral("repeatRule"));
    // Stops the test if the column is missing, before its number is used as an index into the
    // exported row.
    ASSERT_GE(repeats, 0);
    EXPECT_EQ(list->data(list->index(0, repeats), Qt::DisplayRole).toString(),
              QStringLiteral("Every month on the 2nd"));
    // The edit role carries the rule's number while the display role carries its title, so editing
    // does not depend on the wording.
    EXPECT_EQ(list->data(list->index(0, repeats), Qt::EditRole).toInt(), int(RepeatRule::EveryMonth));
    EXPECT_EQ(pane.exportTable(QStringLiteral("Transfer")).rows[0].at(repeats),
              QStringLiteral("Every month on the 2nd"));
    // Checks only that the pane can be drawn and written as an image; the picture is compared with
    // nothing.
    EXPECT_TRUE(pane.view()->grab().save(path(QStringLiteral("transfers.png"))));
}

TEST_F(TransferPane, OffersOnlyUnarchivedAccounts)
{
    account("Checking");
    account("Savings");
    account("Closed", true);
    auto *transfer = static_cast<ManagedTransferObject *>(context->insertNewObject(DataModel::Transfer));
    transfer->setName("Move");
    context->processPendingChanges();
    TransferViewController pane(*document);
    show(pane);
    EXPECT_FALSE(choose(pane, 0, QStringLiteral("toAccount.name"), QStringLiteral("Closed")));
    // Two entries prove that the menu did open and that just the archived account was left out.
    EXPECT_EQ(pane.choiceMenu()->actions().size(), 2);
}
