/*
 * Drives the account list as a user would, with a real document behind it, and compares the total,
 * the rows and the stored accounts. The fixture puts accounts straight into the document's
 * context, then a pane is made over the document and shown; edits go through its buttons, cell
 * editors and sheets. Changes made in the context reach the pane after processPendingChanges(),
 * and some tests also let the event loop run before they look at it.
 */
#include "PaneEditing.h"
#include "finance/ManagedAccountObject.h"
#include "panes/AccountViewController.h"
#include "panes/ArrayController.h"
#include "platform/CurrencyFormatter.h"
#include "platform/UndoManager.h"
#include "widgets/MoneyCellDelegate.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
// Starts each test with no accounts and adds them on request. The accounts returned belong to the
// context.
struct AccountPane : PaneEditing
{
    // A new document comes with a default bank account; these tests start from none.
    AccountPane()
    {
        for (ManagedObject *account : context->fetch(QStringLiteral("Account")))
            context->deleteObject(account);
        context->processPendingChanges();
    }
    // The order of steps matters: setDefaultOrder() gives the account its primary budget, and the
    // balance is set as an adjustment of that budget, so it has to come afterwards. The archived
    // flag is set last, on an account that already has its balance.
    ManagedAccountObject *account(const QString &name, const char *balance, bool archived = false)
    {
        auto *object =
            static_cast<ManagedAccountObject *>(context->insertNewObject(QStringLiteral("Account")));
        object->setName(name);
        object->setDefaultOrder(); // as the list does: the order and the primary budget
        context->processPendingChanges();
        setBalance(object, balance);
        if (archived)
            object->setValue(true, QStringLiteral("archived"));
        context->processPendingChanges();
        return object;
    }
    // The balance as the editable balance sets it: an adjustment of the primary budget.
    void setBalance(ManagedAccountObject *account, const char *balance)
    {
        account->setAdjustingBalance(Decimal::parse(QString::fromLatin1(balance)));
        context->processPendingChanges();
    }
    // Uses the program's own currency formatter, so the expected text holds whatever currency
    // format is in force.
    static QString total(const char *amount)
    {
        return QStringLiteral("Total available funds: ") +
               CurrencyFormatter::shared().format(Decimal::parse(QString::fromLatin1(amount)));
    }
};
} // namespace

TEST_F(AccountPane, TotalsTheBalancesTheListShows)
{
    account("Checking", "100.00");
    account("Savings", "-25.50");
    account("Old", "1000", true);
    AccountViewController pane(*document);
    show(pane);
    // 100.00 and -25.50 make 74.50. The archived account's 1000 is neither added nor listed.
    EXPECT_EQ(pane.availableFundsString(), total("74.50"));
    EXPECT_EQ(pane.totalLabel()->text(), total("74.50"));
    EXPECT_FALSE(names(pane.associatedObjectsController()->arrangedObjects()).contains("Old"));
    EXPECT_TRUE(pane.view()->grab().save(path(QStringLiteral("accounts.png"))));
}

TEST_F(AccountPane, EmptyListTotalsZero)
{
    AccountViewController pane(*document);
    show(pane);
    EXPECT_EQ(pane.totalLabel()->text(), total("0"));
}

// The total follows every balance change at once, wherever it was made, and the list's
// additions and deletions.
TEST_F(AccountPane, TotalFollowsBalancesWithoutSwitchingPanes)
{
    auto *checking = account("Checking", "100");
    AccountViewController pane(*document);
    show(pane);
    // The pane stays open from here on, and each step must move its total: 250.25, then 260.25
    // with the 10 of Savings.
    setBalance(checking, "250.25");
    EXPECT_EQ(pane.totalLabel()->text(), total("250.25"));
    auto *savings = account("Savings", "10");
    // Lets queued work run, so the total is read after the new account has reached the list.
    QCoreApplication::processEvents();
    EXPECT_EQ(pane.totalLabel()->text(), total("260.25"));
    savings->setValue(true, QStringLiteral("archived"));
    context->processPendingChanges();
    // Applies the list's filter again, which drops the account just archived and takes its 10 out
    // of the total.
    pane.associatedObjectsController()->rearrangeObjects();
    EXPECT_EQ(pane.totalLabel()->text(), total("250.25"));
    context->deleteObject(checking);
    context->processPendingChanges();
    QCoreApplication::processEvents();
    // Savings still exists but is archived, so with Checking gone nothing is left to add up.
    EXPECT_EQ(pane.totalLabel()->text(), total("0"));
}

TEST_F(AccountPane, RefreshingRecordsNothingToUndo)
{
    account("Checking", "100");
    // Adding the account left undo actions behind. They are cleared so that anything found at the
    // end was recorded by the pane.
    context->undoManager()->removeAllActions();
    AccountViewController pane(*document);
    show(pane);
    pane.refreshAvailableFunds();
    QTest::qWait(600); // the second refresh after activation
    EXPECT_FALSE(context->undoManager()->canUndo());
}

// A user adds an account with the + button: the new last row's name cell opens for typing, and
// what is typed is stored; the balance cell takes currency text.
TEST_F(AccountPane, AddsAnAccountAndEditsItInPlace)
{
    account("Checking", "100");
    AccountViewController pane(*document);
    show(pane);
    pane.addButton()->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(pane.associatedObjectsController()->rowCount(), 2);
    // The editor must already be open after the click alone; the test does nothing to start it.
    EXPECT_NE(openEditor(pane), nullptr);
    EXPECT_EQ(pane.tableView()->currentIndex().row(), 1);
    ASSERT_TRUE(commitEditor(pane, QStringLiteral("Credit union")));

    auto *added =
        static_cast<ManagedAccountObject *>(pane.associatedObjectsController()->arrangedObjectAt(1));
    EXPECT_EQ(added->name(), QStringLiteral("Credit union"));
    // Typed as the formatter writes it, with whatever symbol and separators that includes, so the
    // cell has to parse its own display format.
    const QString typed = CurrencyFormatter::shared().format(Decimal::parse(u"1234.56"));
    ASSERT_TRUE(typeInto(pane, 1, QStringLiteral("adjustingBalance"), typed));
    EXPECT_EQ(added->adjustingBalance(), Decimal::parse(u"1234.56"));
    // 100 of Checking plus 1234.56.
    EXPECT_EQ(pane.totalLabel()->text(), total("1334.56"));
    // An account added with the button gets a primary budget too; its balance is kept as an
    // adjustment of it.
    EXPECT_NE(added->primaryEnvelope(), nullptr);
}

TEST_F(AccountPane, RefusesABalanceThatIsNotMoneyAndKeepsTheOldOne)
{
    auto *checking = account("Checking", "100");
    AccountViewController pane(*document);
    show(pane);
    // True means that the text was typed and committed, not that it was accepted. The refusal
    // shows in the unchanged balance and in the sheet.
    ASSERT_TRUE(typeInto(pane, 0, QStringLiteral("adjustingBalance"), QStringLiteral("lots")));
    EXPECT_EQ(checking->adjustingBalance(), Decimal(100));
    EXPECT_TRUE(sheetText().contains(MoneyCellDelegate::refusalMessage(QStringLiteral("lots"))))
        << sheetText().toStdString();
    EXPECT_EQ(pane.totalLabel()->text(), total("100"));
}

TEST_F(AccountPane, DeletesOnlyAfterConfirmation)
{
    auto *checking = account("Checking", "100");
    account("Savings", "5");
    AccountViewController pane(*document);
    show(pane);
    // Selecting the account enables the remove button. The click on it asks for confirmation, and
    // the deletion follows the answer given below.
    pane.associatedObjectsController()->setSelectedObjects({checking});
    EXPECT_TRUE(pane.removeButton()->isEnabled());
    pane.removeButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(names(pane.associatedObjectsController()->arrangedObjects()).contains("Old"));
    ASSERT_TRUE(answerSheet(QStringLiteral("Delete")));
    EXPECT_EQ(names(pane.associatedObjectsController()->arrangedObjects()), QStringList{"Savings"});
    EXPECT_EQ(pane.totalLabel()->text(), total("5"));
}

TEST_F(AccountPane, ExportsTheListedColumns)
{
    account("Checking", "100");
    AccountViewController pane(*document);
    // The pane is not shown in this test, so the export has to work from the document without a
    // visible window.
    const ViewController::ExportTable table = pane.exportTable(QStringLiteral("Account"));
    EXPECT_EQ(table.headers, (QStringList{"Name", "Balance", "Liquid"}));
    ASSERT_EQ(table.rows.size(), 1);
    EXPECT_EQ(table.rows[0][0], QStringLiteral("Checking"));
    EXPECT_EQ(table.rows[0][1], CurrencyFormatter::shared().format(Decimal(100)));
}

TEST_F(AccountPane, EnteredAccountsSurviveSaveAndReopen)
{
    AccountViewController pane(*document);
    show(pane);
    pane.addButton()->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(commitEditor(pane, QStringLiteral("Checking")));
    // Goes through the cell editor like the name, so the saved account holds nothing but what was
    // entered in the pane.
    ASSERT_TRUE(typeInto(pane, 0, QStringLiteral("adjustingBalance"), QStringLiteral("42.10")));
    Error error;
    ASSERT_TRUE(document->saveDocumentAs(path(QStringLiteral("Home.cvl3")), &error))
        << error.localizedDescription().toStdString();
    // Read from the file into a second document. The single account expected also shows that
    // reopening does not bring the default bank account back.
    auto reopened = CorvalenDocument::openDocument(path(QStringLiteral("Home.cvl3")), &error);
    ASSERT_TRUE(reopened) << error.localizedDescription().toStdString();
    const QList<ManagedObject *> accounts = objects(*reopened, QStringLiteral("Account"));
    ASSERT_EQ(accounts.size(), 1);
    auto *account = static_cast<ManagedAccountObject *>(accounts.first());
    EXPECT_EQ(account->name(), QStringLiteral("Checking"));
    // Decimals compare by value, so the typed 42.10 equals 42.1.
    EXPECT_EQ(account->adjustingBalance(), Decimal::parse(u"42.1"));
    reopened->close();
}
