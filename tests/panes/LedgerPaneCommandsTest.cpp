/*
 * Drives the commands around the ledger pane as a user would: attaching receipts, making a
 * recurring income from a deposit, moving money by drag, exporting and deleting. The tests share
 * one path: show the pane, select the account in the outline so that its transactions are listed,
 * select rows there, and then trigger the command. Commands that need an answer put a sheet in the
 * queue of the document's window, and the test takes the sheet from there, fills it in or
 * dismisses it, and checks the household afterwards.
 */
#include "panes/ledger/LedgerPaneCommands.h"
#include "LedgerFixture.h"
#include "finance/EnvelopeProxy.h"
#include "finance/ManagedIncomeObject.h"
#include "finance/PaymentSourceProxy.h"
#include "foundation/DataModel.h"
#include "panes/DeletionConfirmation.h"
#include "panes/ledger/LedgerDropController.h"
#include "panes/ledger/LedgerExport.h"
#include "panes/ledger/LedgerExportPanel.h"
#include "panes/ledger/TransferFundsSheet.h"
#include "widgets/ColoredOutlineView.h"
#include "widgets/ColoredTableView.h"
#include "widgets/FutureTransactionsTableView.h"
#include "widgets/ReceiptWell.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <memory>

namespace {
struct LedgerPaneCommandsTest : LedgerFixture
{
    LedgerPaneCommandsTest()
    {
        openDemo();
        checking = static_cast<ManagedAccountObject *>(
            named(DataModel::Account, QStringLiteral("Everyday Checking")));
        groceries = static_cast<ManagedBudgetObject *>(named(DataModel::Budget, QStringLiteral("Groceries")));
        repairs = static_cast<ManagedBudgetObject *>(named(DataModel::Budget, QStringLiteral("Car Repairs")));
    }
    // Adds a past deposit of 250 to the checking account's primary budget. Pending changes are
    // processed at the end, so the transaction is complete before a pane lists it.
    ManagedTransactionObject *deposit(const QString &name)
    {
        auto *t = static_cast<ManagedTransactionObject *>(context->insertNewObject(DataModel::Transaction));
        t->setName(name);
        t->setEnvelope(checking->primaryBudget());
        t->setType(TransactionType::Deposit);
        t->setAmount(Decimal(250));
        t->setDate(Clock::today().addDays(-3));
        context->processPendingChanges();
        return t;
    }
    // The commands object is found as a child of the pane and belongs to it, so the pointer must
    // not be used after the pane is gone.
    static LedgerPaneCommands *commandsOf(LedgerViewController &pane)
    {
        return pane.findChild<LedgerPaneCommands *>();
    }
    void selectAccount(LedgerViewController &pane)
    {
        // Nodes of the outline are money proxies, not accounts, so the account is selected through
        // its proxy. The event pass then lets the transaction list follow.
        pane.budgetTreeController()->selectNodes({checking->moneyProxy()});
        QCoreApplication::processEvents();
    }

    // These three belong to the household's context; the fixture only borrows them.
    ManagedAccountObject *checking = nullptr;
    ManagedBudgetObject *groceries = nullptr, *repairs = nullptr;
};
} // namespace

TEST_F(LedgerPaneCommandsTest, TheReceiptWellSitsBesideTheTransactionsAndFollowsTheSelection)
{
    ManagedTransactionObject *bonus = deposit(QStringLiteral("Bonus"));
    LedgerViewController pane(*document);
    show(pane);
    LedgerPaneCommands *commands = commandsOf(pane);
    ASSERT_NE(commands, nullptr);
    ASSERT_NE(commands->receiptWell(), nullptr);
    EXPECT_EQ(commands->receiptWell()->parentWidget(), pane.receiptWellSlot());
    EXPECT_TRUE(commands->receiptWell()->isVisible());

    selectAccount(pane);
    TransactionArrayController *current = pane.transactionsArrayController();
    // The row number is negative for a transaction that is not listed, so this makes sure the
    // deposit can be selected at all.
    ASSERT_GE(current->arrangedRowOf(bonus), 0);
    current->setSelectedObjects({bonus});
    QCoreApplication::processEvents();
    EXPECT_EQ(commands->receiptWell()->transaction(), bonus);
    // Any two rows will do here, because only the number selected matters; the bonus need not be
    // one of them.
    QList<ManagedObject *> two = current->arrangedObjects().mid(0, 2);
    current->setSelectedObjects(two);
    QCoreApplication::processEvents();
    EXPECT_EQ(commands->receiptWell()->transaction(), nullptr) << "several selected: nothing to attach to";
    // Back to a single selection, so the picture shows the well with a transaction.
    current->setSelectedObjects({bonus});
    EXPECT_TRUE(pane.view()->grab().save(path(QStringLiteral("ledger-pane-commands.png"))));
}

TEST_F(LedgerPaneCommandsTest, TheCurrentTablesMenuMakesARecurringIncomeFromADeposit)
{
    ManagedTransactionObject *bonus = deposit(QStringLiteral("Side job"));
    LedgerViewController pane(*document);
    show(pane);
    selectAccount(pane);
    pane.transactionsArrayController()->setSelectedObjects({bonus});
    QCoreApplication::processEvents();

    QAction *action = pane.createRecurringEventAction();
    EXPECT_TRUE(action->isEnabled());
    // The caller owns the menu it is given, hence the unique_ptr. The action belongs elsewhere and
    // is shared, which is why the menus can be searched for the same pointer.
    const std::unique_ptr<QMenu> menu(pane.transactionMenu(pane.transactionsTableView()));
    EXPECT_TRUE(menu->actions().contains(action));
    const std::unique_ptr<QMenu> plannedMenu(pane.transactionMenu(pane.futureTransactionsTableView()));
    EXPECT_FALSE(plannedMenu->actions().contains(action)) << "planned transactions come from the plan";

    action->trigger();
    auto *income = dynamic_cast<ManagedIncomeObject *>(bonus->creator());
    ASSERT_NE(income, nullptr);
    EXPECT_EQ(income->name(), QStringLiteral("Side job"));
    // The next date is one month after the deposit, not after today. With today at 15 May the
    // deposit is dated 12 May and the income is next due on 12 June. Days are subtracted before
    // the month is added, since the other order can give another date near a month's end.
    EXPECT_EQ(income->nextDate(), Clock::today().addDays(-3).addMonths(1));
    EXPECT_FALSE(action->isEnabled()) << "the deposit has its creator now";
}

TEST_F(LedgerPaneCommandsTest, DraggingABudgetOntoAnotherInTheOutlineMovesTheMoney)
{
    LedgerViewController pane(*document);
    show(pane);
    LedgerDropController *drops = commandsOf(pane)->dropController();
    ASSERT_NE(drops, nullptr);
    // A row under a collapsed parent has no visible rectangle, and the drop below aims at the
    // centre of one.
    pane.budgetsOutlineView()->expandAll();
    // Taken before the drop, to show that a transfer changes neither the total nor anything beyond
    // the two shares.
    const Decimal before = groceries->balance() + repairs->balance();
    const std::unique_ptr<QMimeData> data(drops->budgetDragData({groceries->moneyProxy()}));
    ASSERT_TRUE(data);
    const QModelIndex target = pane.budgetTreeController()->indexOfNode(repairs->moneyProxy());
    ASSERT_TRUE(target.isValid());
    ASSERT_TRUE(drops->dropAt(data.get(), pane.budgetsOutlineView(),
                              pane.budgetsOutlineView()->visualRect(target).center()));
    // The drop only opens a sheet; the money moves once it is confirmed. The queue is read
    // directly because sheet() returns message boxes only.
    auto *sheet =
        qobject_cast<TransferFundsSheet *>(SheetQueue::forWindow(document->window())->currentSheet());
    ASSERT_NE(sheet, nullptr);
    sheet->amountField()->setText(QStringLiteral("40"));
    sheet->confirmButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(repairs->balance() + groceries->balance(), before);
    // The 40 takes Groceries from 180 to 140 and Car Repairs from 300 to 340, with 480 in all
    // before and after.
    EXPECT_EQ(groceries->balance(), *Decimal::fromString(u"140"));
    EXPECT_EQ(repairs->balance(), *Decimal::fromString(u"340"));
}

TEST_F(LedgerPaneCommandsTest, ExportingOpensTheLedgersSheetWithQifWhenAskedFor)
{
    LedgerViewController pane(*document);
    show(pane);
    selectAccount(pane);
    pane.exportItems();
    auto *panel =
        qobject_cast<LedgerExportPanel *>(SheetQueue::forWindow(document->window())->currentSheet());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->encoding(), int(LedgerExport::AsciiText));
    // The first panel has to close before the next one can become the current sheet.
    panel->reject();
    QCoreApplication::processEvents();

    ASSERT_TRUE(pane.qifExportAction()->isEnabled());
    // The same class of panel opens again, now with QIF already chosen as its encoding.
    pane.qifExportAction()->trigger();
    panel = qobject_cast<LedgerExportPanel *>(SheetQueue::forWindow(document->window())->currentSheet());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->encoding(), int(LedgerExport::Qif));
    const QString file = path(QStringLiteral("checking.qif"));
    // Emitting the signal stands in for picking a file. The export is written during the emit, as
    // the file is read on the very next line.
    emit panel->fileSelected(file);
    // In QIF the account comes first, with its type on the T line and its name on the N line.
    EXPECT_TRUE(QString::fromLatin1(bytesOf(file))
                    .startsWith(QStringLiteral("!Account\nTBank\nNEveryday Checking\n")));
    panel->reject();
}

TEST_F(LedgerPaneCommandsTest, DeletingTransactionsAsksFirstAndOnlyDeleteRemovesThem)
{
    // Cancel runs first and leaves its two deposits in the household, so the second round adds two
    // more with the same names. The checks go by pointer and are not confused by them.
    const struct
    {
        QString answer;
        bool removed;
    } cases[] = {{QStringLiteral("Cancel"), false}, {QStringLiteral("Delete"), true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        ManagedTransactionObject *first = deposit(QStringLiteral("First"));
        ManagedTransactionObject *second = deposit(QStringLiteral("Second"));
        LedgerViewController pane(*document);
        show(pane);
        selectAccount(pane);
        TransactionArrayController *current = pane.transactionsArrayController();
        current->setSelectedObjects({first, second});
        // This only asks; the transactions go when the sheet is answered.
        current->removeSelectedTransactions();
        QMessageBox *box = sheet();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), DeletionConfirmation::Title);
        EXPECT_EQ(box->informativeText(), DeletionConfirmation::Message);
        EXPECT_EQ(first->isDeleted(), false) << "nothing goes before the answer";
        ASSERT_TRUE(answer(c.answer));
        // The objects can still be asked after their deletion, so the pointers stay good for these
        // checks.
        EXPECT_EQ(first->isDeleted(), c.removed);
        EXPECT_EQ(second->isDeleted(), c.removed);
        EXPECT_EQ(current->arrangedRowOf(first) >= 0, !c.removed);
        // One answer settles both transactions: no second sheet follows for the other one.
        EXPECT_EQ(sheet(), nullptr);
    }
}
