/*
 * Checks how TreeController and BudgetTreeController turn the objects of a context into a tree of
 * rows, keep it in step with later changes, and sort, add and delete. The plain tree uses the
 * managed objects as nodes, while the budget tree uses their money proxies, so its tests translate
 * between the two. Deleting is split in two: removeSelectedNodes opens a sheet, and the objects go
 * only once the test answers it. Additions and deletions are also undone to show that one step
 * brings everything back.
 */
#include "panes/TreeController.h"
#include "ListFixture.h"
#include "finance/EnvelopeProxy.h"
#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedPaymentSourceObject.h"
#include "finance/MoneyProxy.h"
#include "finance/PaymentSourceProxy.h"
#include "panes/BudgetTreeController.h"
#include "platform/UndoManager.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <ranges>

namespace {

struct TreeControllers : ListFixture
{
    TreeControllers()
    {
        // Savings is created first but has the higher order, so a list in order of creation would
        // be noticed. Together with the document's default account there are three roots.
        savings = item("Account", "Savings", 2);
        checking = item("Account", "Checking", 1);
        context->processPendingChanges();
    }
    // Reads the display text of column 0, so the tree needs its columns set before this is called.
    QStringList rootNames(TreeController &tree) const
    {
        QStringList result;
        for (int row = 0; row < tree.rowCount(); ++row)
            result << tree.index(row, 0).data().toString();
        return result;
    }
    ManagedCorvalenObject *savings, *checking;
};

} // namespace

TEST_F(TreeControllers, ShowRootsInOrderAndFollowTheirChildrenRowByRow)
{
    TreeController tree(context, document.get());
    // In fatal mode the tester aborts as soon as the model breaks a rule of Qt's item models, for
    // instance when rows change without being announced.
    QAbstractItemModelTester tester(&tree, QAbstractItemModelTester::FailureReportingMode::Fatal);
    tree.setColumns({ListColumn("name", "Name", {}, true)});
    tree.setContent("Account", "envelopes");
    EXPECT_EQ(rootNames(tree), QStringList({"Default Bank Account", "Checking", "Savings"}));

    // A reset would cost an attached view its selection and its expanded rows, so changes have to
    // arrive as single inserts and moves.
    QSignalSpy resets(&tree, &QAbstractItemModel::modelReset);
    const QModelIndex checkingRow = tree.indexOfNode(checking);
    // The account may have children already, so the check counts from here and not from zero.
    const int before = tree.rowCount(checkingRow);
    ManagedCorvalenObject *budget = item("Budget", "Groceries", 5);
    checking->addObjectToMany(budget, "envelopes");
    EXPECT_EQ(tree.rowCount(checkingRow), before + 1);
    EXPECT_TRUE(tree.indexOfNode(budget).isValid());
    // Order 9 moves Checking behind Savings, which has 2. The index taken above is not used again,
    // because a plain QModelIndex does not follow a move.
    checking->setOrder(9);
    EXPECT_EQ(rootNames(tree), QStringList({"Default Bank Account", "Savings", "Checking"}));
    EXPECT_EQ(resets.count(), 0);
}

// Rows that were there before the columns (or the sort) were chosen follow the keys those show,
// as rows that come later do.
TEST_F(TreeControllers, RowsFromBeforeTheColumnsWereChosenFollowThem)
{
    TreeController tree(context, document.get());
    // Content comes before columns here, the reverse of the other tests, so the rows exist before
    // their keys are known.
    tree.setContent("Account", "envelopes");
    tree.setColumns({ListColumn("name", "Name", {}, true), ListColumn("liquid", "Liquid")});
    const QModelIndex row = tree.indexOfNode(checking);
    ASSERT_TRUE(row.isValid());
    QSignalSpy changed(&tree, &QAbstractItemModel::dataChanged);
    struct Case
    {
        const char *key;
        QVariant value;
    } cases[] = {{"name", QStringLiteral("Joint Checking")}, {"liquid", false}};
    for (const Case &c : cases) {
        // Emptied for each key, so that the first signal recorded belongs to the change just made.
        changed.clear();
        checking->setValue(c.value, QString::fromLatin1(c.key));
        ASSERT_FALSE(changed.isEmpty()) << c.key;
        EXPECT_EQ(changed.first().at(0).toModelIndex().row(), row.row()) << c.key;
    }
}

TEST_F(TreeControllers, HeaderClicksCycleAndAnEmptySortIsTheDefault)
{
    TreeController tree(context, document.get());
    tree.setColumns({ListColumn("name", "Name")});
    tree.setContent("Account", "");
    // Three clicks on the same header go from ascending to descending and back to the default.
    // While name is sorted, order stays behind it to settle equal names.
    for (const char *expected : {"name+ order+", "name- order+", "order+"}) {
        tree.setSortDescriptors(
            RowObjectController::proposedSortForHeaderClick(tree.sortDescriptors(), "name"));
        EXPECT_EQ(sortKeys(tree.sortDescriptors()), expected);
    }
    // By name alone, Checking moves ahead of the default account, which order had placed first.
    tree.setSortDescriptors({SortDescriptor("name")});
    EXPECT_EQ(rootNames(tree), QStringList({"Checking", "Default Bank Account", "Savings"}));
    tree.setSortDescriptors({});
    EXPECT_EQ(sortKeys(tree.sortDescriptors()), "order+");
}

TEST_F(TreeControllers, DeletingAsksAndKeepsTheChosenObjects)
{
    TreeController tree(context, document.get());
    tree.setColumns({ListColumn("name", "Name")});
    tree.setContent("Account", "");
    tree.selectNodes({savings});
    tree.removeSelectedNodes();
    ASSERT_TRUE(answerSheet("Cancel"));
    EXPECT_EQ(tree.rowCount(), 3);
    tree.removeSelectedNodes();
    // Sorting by name downwards moves Savings from row 2 to row 0 while the question is open. A
    // deletion that remembered the row would take Checking, which now sits in row 2.
    tree.setSortDescriptors({SortDescriptor("name", false)}); // the rows move while the sheet is open
    ASSERT_TRUE(answerSheet("Delete"));
    EXPECT_EQ(rootNames(tree), QStringList({"Default Bank Account", "Checking"}));
    context->undoManager()->undo();
    context->processPendingChanges();
    EXPECT_EQ(tree.rowCount(), 3);
}

TEST_F(TreeControllers, TheBudgetTreePutsAccountsBeforeDebts)
{
    // With order -5 the debt would come first if order alone decided; classRank is compared before
    // it and keeps it behind the accounts.
    item("Debt", "Card", -5);
    context->processPendingChanges();
    BudgetTreeController tree(context, document.get());
    QAbstractItemModelTester tester(&tree, QAbstractItemModelTester::FailureReportingMode::Fatal);
    tree.setColumns({ListColumn("name", "Name")});
    EXPECT_EQ(sortKeys(tree.sortDescriptors()), "classRank+ order+");
    EXPECT_EQ(rootNames(tree), QStringList({"Default Bank Account", "Checking", "Savings", "Card"}));
}

TEST_F(TreeControllers, AddingABudgetPutsItUnderTheAccountInOneUndoStep)
{
    BudgetTreeController tree(context, document.get());
    tree.setColumns({ListColumn("name", "Name", {}, true)});
    auto *account = static_cast<ManagedPaymentSourceObject *>(checking);
    tree.selectNodes({account->moneyProxy()});
    EXPECT_TRUE(tree.singlePaymentSourceSelected());
    EXPECT_TRUE(tree.primaryEnvelopeSelected()); // one node, whatever it is

    ManagedObject *budget = tree.addChild();
    ASSERT_NE(budget, nullptr);
    // addChild also selects what it created, and the selected node is a proxy that leads back to
    // the new budget.
    EXPECT_EQ(BudgetTreeController::proxyOf(tree.selectedNodes().value(0))->proxiedObject(), budget);
    const QModelIndex row = tree.indexOfNode(static_cast<ManagedEnvelopeObject *>(budget)->moneyProxy());
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(tree.nodeAt(row.parent()), account->moneyProxy());

    // A single undo has to take back both the new budget and its place under the account.
    context->undoManager()->undo();
    context->processPendingChanges();
    EXPECT_FALSE(tree.indexOfNode(static_cast<ManagedEnvelopeObject *>(budget)->moneyProxy()).isValid());
}

TEST_F(TreeControllers, PrimaryEnvelopesAreNeverDeleted)
{
    BudgetTreeController tree(context, document.get());
    tree.setColumns({ListColumn("name", "Name")});
    auto *account = static_cast<ManagedPaymentSourceObject *>(checking);
    account->setDefaultOrder(); // gives the account its primary envelope
    context->processPendingChanges();
    tree.selectNodes({account->moneyProxy()});
    ManagedObject *first = tree.addChild();
    // The account is selected again because the first addChild moved the selection to its new
    // budget, and the second budget is meant for the same parent.
    tree.selectNodes({account->moneyProxy()});
    ManagedObject *second = tree.addChild();
    QList<TreeController::Node> nodes;
    for (TreeController::Node node : tree.arrangedChildren(account->moneyProxy()))
        nodes << node;
    ASSERT_GE(nodes.size(), 3); // the primary envelope and the two budgets
    // The selection mixes the primary envelope with two budgets. The deletion still asks and goes
    // ahead, but it must pass over the primary one.
    tree.selectNodes(nodes);
    EXPECT_TRUE(tree.primaryEnvelopeSelected());
    tree.removeSelectedNodes();
    ASSERT_TRUE(answerSheet("Delete"));
    EXPECT_TRUE(first->isDeleted());
    EXPECT_TRUE(second->isDeleted());
    bool primaryKept = false;
    // The envelopes are read from the account itself and not from the tree, so a primary envelope
    // that had only stayed on show would not count. One that is not deleted is enough.
    for (ManagedObject *envelope :
         account->value("envelopes").toList() |
             std::views::transform([](const QVariant &v) { return v.value<ManagedObject *>(); }))
        primaryKept |= static_cast<ManagedEnvelopeObject *>(envelope)->isPrimary() && !envelope->isDeleted();
    EXPECT_TRUE(primaryKept);
    // Both budgets went in one deletion, so one undo must restore both.
    context->undoManager()->undo();
    EXPECT_FALSE(first->isDeleted());
    EXPECT_FALSE(second->isDeleted());
}
