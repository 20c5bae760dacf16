/*
 * Drives drag and drop between an outline of money nodes and a transaction table, both showing the
 * books of a real document. A test gets drag data from the controller, drops it at the point of a
 * node's row, then checks donor, recipient, balances or envelopes. A budget drop works in two
 * stages: it opens a transfer sheet and moves nothing until the sheet is confirmed, whereas a
 * transaction drop changes the envelopes at once. Refusals come back as null or false, and they
 * depend on both the data and the view named as its source. Money must be recorded before a budget
 * is dragged, because the balance decides what it can give.
 */
#include "panes/ledger/LedgerDropController.h"
#include "LedgerExportFixture.h"
#include "finance/EnvelopeProxy.h"
#include "finance/PaymentSourceProxy.h"
#include "panes/ArrayController.h"
#include "panes/BudgetTreeController.h"
#include "panes/ledger/TransferFundsSheet.h"
#include "platform/UndoManager.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The outline and the current table of one ledger, with the controller between them.
struct LedgerViews
{
    LedgerViews(CorvalenDocument &document)
        : tree(document.managedObjectContext(), &document),
          transactions(document.managedObjectContext(), &document)
    {
        tree.setColumns({ListColumn(QStringLiteral("name"), QStringLiteral("Name"))});
        transactions.setEntityName(DataModel::Transaction);
        transactions.setColumns({ListColumn(QStringLiteral("name"), QStringLiteral("Name"))});
        auto *layout = new QVBoxLayout(&host);
        outline = new QTreeView(&host);
        outline->setModel(&tree);
        // setModel() gives the view a selection model of its own, so the shared one has to be set
        // afterwards. From then on a selection made through the tree controller and one made in
        // the view are the same state.
        outline->setSelectionModel(tree.arrangedSelectionModel());
        table = new QTableView(&host);
        table->setModel(transactions.arrangedModel());
        table->setSelectionModel(transactions.arrangedSelectionModel());
        layout->addWidget(outline);
        layout->addWidget(table);
        // The height matters: a test presses near the bottom of the table and expects empty space
        // there, below a handful of rows.
        host.resize(400, 700);
        host.show();
        outline->expandAll();
        // Comes last because the controller takes both views by reference, and they must already
        // have their models.
        controller = std::make_unique<LedgerDropController>(document, tree, *outline, transactions, *table);
    }
    // Returns the centre of the node's row in viewport coordinates. It expands the outline again
    // because rows may have been added since construction, and a row inside a collapsed parent has
    // no visible rectangle. A node without a row fails the expectation, but a point is still
    // returned and the test goes on.
    QPoint pointOf(MoneyProxy *node)
    {
        outline->expandAll();
        const QModelIndex index = tree.indexOfNode(node);
        EXPECT_TRUE(index.isValid());
        return outline->visualRect(index).center();
    }

    // Members are destroyed in reverse order, so the controller goes first, while the models and
    // views it was given still exist. The host goes last and deletes the views, which are its
    // children.
    QWidget host;
    BudgetTreeController tree;
    ArrayController transactions;
    QTreeView *outline = nullptr;
    QTableView *table = nullptr;
    std::unique_ptr<LedgerDropController> controller;
};

// The base class is built first, so the views open on books that are already filled, and they are
// gone again before the document is torn down.
struct LedgerDrops : LedgerBook
{
    LedgerDrops() : views(*document) {}

    // Takes ownership of the data the controller returns. The result is null when the controller
    // will not let the node be dragged, and tests use it as a yes or no.
    std::unique_ptr<QMimeData> budgetDrag(MoneyProxy *node)
    {
        return std::unique_ptr<QMimeData>(views.controller->budgetDragData({node}));
    }
    // Drops on the node of the outline as a drag from the outline.
    bool dropOn(QMimeData *data, MoneyProxy *node, const QObject *source = nullptr)
    {
        // A null source is replaced by the outline, so a drop without any source cannot be made
        // through this helper; a test of that calls dropAt() directly.
        return views.controller->dropAt(data, source ? source : views.outline, views.pointOf(node));
    }
    // Null when no sheet is open, and also when the current sheet is of another kind.
    TransferFundsSheet *sheet() const
    {
        return qobject_cast<TransferFundsSheet *>(SheetQueue::forWindow(document->window())->currentSheet());
    }
    // Fills the sheet in and confirms it.
    void confirm(int way, const QString &amount = {})
    {
        // A failed assertion leaves this helper only; the calling test carries on with its next
        // statement.
        ASSERT_NE(sheet(), nullptr);
        sheet()->setWay(way);
        // The default argument is a null string, which leaves the proposed amount in the field. An
        // empty but non-null string would be typed in.
        if (!amount.isNull())
            sheet()->amountField()->setText(amount);
        sheet()->confirmButton()->click();
        // Lets events queued by the click run before the caller looks at the sheet or the
        // balances.
        QCoreApplication::processEvents();
    }
    // Searches the whole context, since a transaction made by the controller is one the test holds
    // no pointer to.
    QList<T *> transactionsNamed(const QString &name)
    {
        QList<T *> found;
        for (ManagedObject *object : context->fetch(DataModel::Transaction))
            if (object->value(QStringLiteral("name")).toString() == name)
                found.append(static_cast<T *>(object));
        return found;
    }

    LedgerViews views;
};

} // namespace

TEST_F(LedgerDrops, ABudgetDroppedOnABudgetMovesTheProposedBalanceWithATransferDatedToday)
{
    record("Groceries money", groceries, Type::Deposit, "80", QDate(2026, 3, 1));
    const auto data = budgetDrag(groceries->moneyProxy());
    ASSERT_TRUE(data);
    ASSERT_TRUE(dropOn(data.get(), fun->moneyProxy()));
    ASSERT_NE(sheet(), nullptr);
    // The only deposit is 80, so the whole balance is proposed. The text has this form because the
    // fixture sets the en_US locale.
    EXPECT_EQ(sheet()->amountField()->text(), QStringLiteral("$80.00"));
    EXPECT_EQ(views.controller->donor(), groceries);
    EXPECT_EQ(views.controller->recipient(), fun);
    confirm(TransferFundsSheet::MoveAmount);

    EXPECT_EQ(groceries->balance(), Decimal(0));
    EXPECT_EQ(fun->balance(), Decimal(80));
    const QList<T *> made = transactionsNamed(QStringLiteral("Transfer to Fun"));
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made.first()->type(), Type::Transfer);
    // The transfer carries the fixture's today, not the date of the deposit it draws on.
    EXPECT_EQ(made.first()->date(), QDate(2026, 3, 10));
    EXPECT_EQ(made.first()->envelope(), groceries);
    EXPECT_EQ(made.first()->destinationEnvelope(), fun);
    EXPECT_EQ(views.controller->donor(), nullptr);
    EXPECT_EQ(sheet(), nullptr);
}

TEST_F(LedgerDrops, TheWaysOfTheSheetSayHowMuchMoves)
{
    record("In", groceries, Type::Deposit, "80", QDate(2026, 3, 1));
    record("In", fun, Type::Deposit, "30", QDate(2026, 3, 1));
    record("Spent", cardBalance, Type::Charge, "1200", QDate(2026, 3, 1));
    record("Borrowed", savings->primaryBudget(), Type::Deposit, "10", QDate(2026, 3, 1));
    using W = TransferFundsSheet;
    // Checks the arithmetic alone, without opening a sheet. Groceries holds 80 and Fun 30, so
    // leaving 20 moves 60 and bringing Fun to 100 moves 70. For a debt the figures are what is
    // owed: going from 1200 down to 500 takes a payment of 700, while drawing on the line item
    // until it owes 1500 moves 300. The card's limit of 1000 plays no part in this calculation.
    const struct
    {
        const char *name;
        int way;
        const char *entered;
        ManagedEnvelopeObject *donor;
        ManagedCorvalenObject *recipient;
        const char *moved;
    } cases[] = {
        {"move 50", W::MoveAmount, "50", groceries, fun, "50"},
        {"leave the donor at 20", W::LeaveDonorAt, "20", groceries, fun, "60"},
        {"bring the recipient to 100", W::BringRecipientTo, "100", groceries, fun, "70"},
        {"bring a debt owing 1200 to 500", W::BringRecipientTo, "500", groceries, card, "700"},
        {"leave a line item owing 1200 at 1500", W::LeaveDonorAt, "1500", cardBalance, fun, "300"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LedgerDropController::amountToMove(c.way, d(c.entered), c.donor, c.recipient), d(c.moved))
            << c.name;
}

TEST_F(LedgerDrops, ABudgetDroppedOnADebtsLineItemPaysTheDebt)
{
    record("In", groceries, Type::Deposit, "900", QDate(2026, 3, 1));
    record("Spent", cardBalance, Type::Charge, "1200", QDate(2026, 3, 1));
    // A second line item, so that the card's line items have rows of their own.
    auto *cash = static_cast<ManagedLineItem *>(context->insertNewObject(DataModel::LineItem));
    cash->setName(QStringLiteral("Card cash"));
    card->addEnvelopesObject(cash);
    context->processPendingChanges();
    // The tree must be arranged again after the second line item is added, or pointOf() could find
    // no row for the one dropped on.
    views.tree.rearrangeObjects();
    const auto data = budgetDrag(groceries->moneyProxy());
    // validateDrop() returns the node that will receive the drop, which may differ from the one
    // under the pointer; null means refused.
    EXPECT_EQ(views.controller->validateDrop(data.get(), views.outline, cardBalance->moneyProxy()),
              card->moneyProxy())
        << "a drop on a line item goes to its debt";
    ASSERT_TRUE(dropOn(data.get(), cardBalance->moneyProxy()));
    EXPECT_EQ(views.controller->recipient(), card);
    confirm(TransferFundsSheet::BringRecipientTo, QStringLiteral("500"));
    // The card owed 1200 and is brought to 500, so 700 is paid and Groceries falls from 900 to
    // 200.
    EXPECT_EQ(card->balance(), Decimal(500));
    EXPECT_EQ(groceries->balance(), Decimal(200));
    // The recipient is a debt, so the transaction is named as a payment rather than a transfer.
    ASSERT_EQ(transactionsNamed(QStringLiteral("Payment to Card")).size(), 1);
}

TEST_F(LedgerDrops, ARevolvingLineItemDrawsOnTheCreditLeft)
{
    record("Spent", cardBalance, Type::Charge, "300", QDate(2026, 3, 1));
    // What a revolving line item can give is the limit less what is owed: 1000 - 300 = 700. After
    // all of it is drawn, the card owes exactly 1000.
    EXPECT_EQ(LedgerDropController::proposedAmount(cardBalance), Decimal(700));
    const auto data = budgetDrag(cardBalance->moneyProxy());
    ASSERT_TRUE(data);
    ASSERT_TRUE(dropOn(data.get(), groceries->moneyProxy()));
    EXPECT_EQ(sheet()->amountField()->text(), QStringLiteral("$700.00"));
    confirm(TransferFundsSheet::MoveAmount);
    EXPECT_EQ(groceries->balance(), Decimal(700));
    EXPECT_EQ(card->balance(), Decimal(1000));

    // Now at its limit and beyond: nothing left to draw.
    record("More", cardBalance, Type::Charge, "1", QDate(2026, 3, 2));
    // Owing 1001 against a limit of 1000 leaves no credit, and the refusal comes when the drag is
    // made, before any target is considered.
    EXPECT_FALSE(budgetDrag(cardBalance->moneyProxy()));
}

TEST_F(LedgerDrops, DropsThatWouldMoveNothingSensibleAreRefused)
{
    record("In", groceries, Type::Deposit, "50", QDate(2026, 3, 1));
    auto *oldAccount = account(QStringLiteral("Old"), 3);
    ManagedBudgetObject *oldBudget = budget(oldAccount, QStringLiteral("Old budget"), 1);
    auto *archivedBudget = budget(account(QStringLiteral("Spare"), 4), QStringLiteral("Closed"), 5);
    archivedBudget->setArchived(true);
    context->processPendingChanges();
    // Only the account is archived here; the flag of its budget is not set directly. The last case
    // below therefore depends on the owner being taken into account.
    oldAccount->setArchived(true);
    context->processPendingChanges();

    EXPECT_FALSE(budgetDrag(checking->moneyProxy())) << "an account with budgets is dragged by one of them";
    // Groceries holds money and can be dragged alone, but a drag of two budgets yields no data: a
    // transfer has a single donor.
    EXPECT_FALSE(views.controller->budgetDragData({groceries->moneyProxy(), fun->moneyProxy()}));
    const auto fromGroceries = budgetDrag(groceries->moneyProxy());
    const struct
    {
        const char *name;
        MoneyProxy *target;
    } refused[] = {
        {"a debt that owes nothing", card->moneyProxy()},
        {"an account with several budgets", checking->moneyProxy()},
        {"the budget itself", groceries->moneyProxy()},
        {"an archived budget", archivedBudget->moneyProxy()},
        {"a budget of an archived account", oldBudget->moneyProxy()},
    };
    // The card has no charge at this point, which is what the first case relies on. Its charge is
    // recorded after the loop and must stay there.
    for (const auto &c : refused)
        EXPECT_EQ(views.controller->validateDrop(fromGroceries.get(), views.outline, c.target), nullptr)
            << c.name;

    // A debt's own line item cannot pay the debt it belongs to.
    const auto fromCard = budgetDrag(cardBalance->moneyProxy());
    // With 10 owed the card could take a payment, and the line item still has 990 to give, so the
    // refusal cannot come from an empty balance on either side.
    record("Spent", cardBalance, Type::Charge, "10", QDate(2026, 3, 1));
    EXPECT_EQ(views.controller->validateDrop(fromCard.get(), views.outline, card->moneyProxy()), nullptr);

    // An account without budgets is dragged whole and gives its primary envelope.
    record("Saved", savings->primaryBudget(), Type::Deposit, "40", QDate(2026, 3, 1));
    const auto fromSavings = budgetDrag(savings->moneyProxy());
    ASSERT_TRUE(fromSavings);
    ASSERT_TRUE(dropOn(fromSavings.get(), fun->moneyProxy()));
    // Savings has no budgets of its own, so the account node stands for its primary envelope and
    // that becomes the donor.
    EXPECT_EQ(views.controller->donor(), savings->primaryBudget());
    sheet()->cancelButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(views.controller->donor(), nullptr) << "cancelling forgets the donor";
    EXPECT_EQ(fun->balance(), Decimal(0));
    EXPECT_TRUE(transactionsNamed(QStringLiteral("Transfer to Fun")).isEmpty());
}

TEST_F(LedgerDrops, AnAmountThatDoesNotReadKeepsTheSheetOpen)
{
    record("In", groceries, Type::Deposit, "80", QDate(2026, 3, 1));
    const auto data = budgetDrag(groceries->moneyProxy());
    ASSERT_TRUE(dropOn(data.get(), fun->moneyProxy()));
    confirm(TransferFundsSheet::MoveAmount, QStringLiteral("eighty"));
    ASSERT_NE(sheet(), nullptr);
    // The rejected text stays in the field for correction, and the same sheet then accepts 12.5
    // without a new drop.
    EXPECT_EQ(sheet()->amountField()->text(), QStringLiteral("eighty"));
    confirm(TransferFundsSheet::MoveAmount, QStringLiteral("12.5"));
    EXPECT_EQ(fun->balance(), d("12.5"));
}

TEST_F(LedgerDrops, UnclearedTransactionsMoveIntoTheEnvelopeTheyAreDroppedOn)
{
    T *coffee = record("Coffee", checking->primaryBudget(), Type::Withdrawal, "4", QDate(2026, 3, 3));
    T *lunch = record("Lunch", checking->primaryBudget(), Type::Withdrawal, "11", QDate(2026, 3, 4));
    T *cleared = record("Rent", checking->primaryBudget(), Type::Withdrawal, "900", QDate(2026, 3, 1));
    cleared->setCleared(ClearedState::Cleared);
    context->processPendingChanges();
    EXPECT_FALSE(views.controller->transactionDragData({coffee, cleared})) << "a cleared one stops the drag";

    const std::unique_ptr<QMimeData> data(views.controller->transactionDragData({coffee, lunch}));
    ASSERT_TRUE(data);
    EXPECT_EQ(views.controller->validateDrop(data.get(), views.table, cardBalance->moneyProxy()), nullptr)
        << "not between a bank account and a debt";
    // Checking has budgets, so dropping on it would not say which envelope is meant. Savings has
    // none and is accepted below, with its primary envelope as the target.
    EXPECT_EQ(views.controller->validateDrop(data.get(), views.table, checking->moneyProxy()), nullptr)
        << "an account with budgets is not an envelope";
    EXPECT_EQ(views.controller->validateDrop(data.get(), views.outline, groceries->moneyProxy()), nullptr)
        << "transactions come from the table";
    // Empties the undo stack so that the single undo() below has nothing but the drop to take
    // back. Both transactions must return together.
    context->undoManager()->removeAllActions();
    ASSERT_TRUE(dropOn(data.get(), savings->moneyProxy(), views.table));
    EXPECT_EQ(coffee->envelope(), savings->primaryBudget());
    EXPECT_EQ(lunch->envelope(), savings->primaryBudget());
    // Savings started at zero and receives withdrawals of 4 and 11.
    EXPECT_EQ(savings->primaryBudget()->balance(), Decimal(-15));

    context->undoManager()->undo();
    context->processPendingChanges();
    EXPECT_EQ(coffee->envelope(), checking->primaryBudget()) << "one drag, one undo";
    EXPECT_EQ(lunch->envelope(), checking->primaryBudget());
}

TEST_F(LedgerDrops, ADropFromAnotherWindowIsRefused)
{
    record("In", groceries, Type::Deposit, "80", QDate(2026, 3, 1));
    Error error;
    auto other = CorvalenDocument::newDocument(&error);
    other->makeWindow();
    LedgerViews otherViews(*other);
    // Relies on a new document coming with at least one account. LedgerBook deletes those from its
    // own document, but this one is left as created.
    auto *otherAccount =
        static_cast<ManagedAccountObject *>(other->managedObjectContext()->fetch(DataModel::Account).first());
    const std::unique_ptr<QMimeData> foreign(
        otherViews.controller->budgetDragData({otherAccount->moneyProxy()}));
    ASSERT_TRUE(foreign);

    // The other window's drag, from its own outline, and the same data claiming our outline.
    EXPECT_FALSE(dropOn(foreign.get(), fun->moneyProxy(), otherViews.outline));
    // Naming our outline as the source is not enough: the data must also come from this window's
    // controller.
    EXPECT_FALSE(dropOn(foreign.get(), fun->moneyProxy(), views.outline));
    // Our own drag data, but the drop reports another view (or none: another program) as its source.
    const auto ours = budgetDrag(groceries->moneyProxy());
    EXPECT_FALSE(dropOn(ours.get(), fun->moneyProxy(), otherViews.outline));
    // Calls dropAt() directly because dropOn() would turn the null source into our outline.
    EXPECT_FALSE(views.controller->dropAt(ours.get(), nullptr, views.pointOf(fun->moneyProxy())));
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(fun->balance(), Decimal(0));
    EXPECT_EQ(groceries->balance(), Decimal(80));

    // Through the outline's events: a drag the program did not start has no source and is ignored.
    QDragEnterEvent enter(views.pointOf(fun->moneyProxy()), Qt::MoveAction, ours.get(), Qt::LeftButton,
                          Qt::NoModifier);
    // Item views receive drag and drop events on their viewport, and pointOf() gives its
    // coordinates. An event built by hand has no running drag behind it, hence no source.
    QCoreApplication::sendEvent(views.outline->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(views.pointOf(fun->moneyProxy())), Qt::MoveAction, ours.get(), Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(views.outline->viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(sheet(), nullptr);
}

TEST_F(LedgerDrops, ADragStartsFromTheRowUnderThePressAndCarriesTheSelectionHoldingIt)
{
    T *coffee = record("Coffee", checking->primaryBudget(), Type::Withdrawal, "4", QDate(2026, 3, 3));
    T *lunch = record("Lunch", checking->primaryBudget(), Type::Withdrawal, "11", QDate(2026, 3, 4));
    T *tea = record("Tea", checking->primaryBudget(), Type::Withdrawal, "2", QDate(2026, 3, 5));
    // Looks the row up on each call, so the point still fits after a drop has changed the table.
    const auto rowPoint = [this](T *t) {
        return views.table
            ->visualRect(views.transactions.arrangedModel()->index(views.transactions.arrangedRowOf(t), 0))
            .center();
    };
    views.transactions.setSelectedObjects({coffee, lunch});
    // The press is on Lunch alone, but Lunch belongs to the selection, so Coffee travels with it.
    // Tea is not selected and stays behind.
    std::unique_ptr<QMimeData> data(views.controller->dragDataAt(views.table, rowPoint(lunch)));
    ASSERT_TRUE(data);
    ASSERT_TRUE(dropOn(data.get(), savings->moneyProxy(), views.table));
    EXPECT_EQ(coffee->envelope(), savings->primaryBudget());
    EXPECT_EQ(lunch->envelope(), savings->primaryBudget());
    EXPECT_EQ(tea->envelope(), checking->primaryBudget());

    // A press outside the selection drags that row alone; a press on no row drags nothing.
    data.reset(views.controller->dragDataAt(views.table, rowPoint(tea)));
    ASSERT_TRUE(dropOn(data.get(), savings->moneyProxy(), views.table));
    EXPECT_EQ(tea->envelope(), savings->primaryBudget());
    // Three pixels above the lower edge of the viewport is past the last row.
    EXPECT_EQ(views.controller->dragDataAt(views.table, QPoint(5, views.table->viewport()->height() - 3)),
              nullptr);

    // In the outline, the pressed budget.
    record("In", groceries, Type::Deposit, "30", QDate(2026, 3, 1));
    data.reset(views.controller->dragDataAt(views.outline, views.pointOf(groceries->moneyProxy())));
    ASSERT_TRUE(data);
    ASSERT_TRUE(dropOn(data.get(), fun->moneyProxy()));
    EXPECT_EQ(views.controller->donor(), groceries);
}
