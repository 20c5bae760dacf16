/*
 * Turns one-off ledger transactions into recurring items and checks the item, its link to the
 * transaction and its undo. A deposit gives an income, a withdrawal an expense, and a transfer
 * between two accounts' primary envelopes a transfer. The new item becomes the transaction's
 * creator, and a transaction that has one is refused from then on. The transaction counts as the
 * first occurrence, so the item's next date lies a month later.
 */
#include "panes/ledger/RecurringEventFromTransaction.h"
#include "LedgerExportFixture.h"
#include "document/opening/DueItemsAdvance.h"
#include "finance/ManagedExpenseObject.h"
#include "finance/ManagedIncomeObject.h"
#include "finance/ManagedTransferObject.h"
#include "foundation/AdvancingProxyDictionary.h"
#include "platform/UndoManager.h"

#include <QMenu>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct RecurringEvents : LedgerBook
{
    // The caller owns the menu. A null result means that none is offered for this transaction.
    std::unique_ptr<QMenu> menuFor(T *transaction)
    {
        return std::unique_ptr<QMenu>(RecurringEventFromTransaction::contextMenu({transaction}, nullptr));
    }
    QList<ManagedObject *> dueItems()
    {
        // Gathers the items behind the rows that are due, so a test can ask whether a new item
        // would be offered.
        QList<ManagedObject *> items;
        for (const auto &row : DueItemsAdvance::collectRows(*document, *context, false, {}))
            items.append(row->owner());
        return items;
    }
};

} // namespace

TEST_F(RecurringEvents, ADepositBecomesAnIncomeThatStartsAfterIt)
{
    T *bonus = record("Consulting", checking->primaryBudget(), Type::Deposit, "640.25", QDate(2026, 3, 2));
    const std::unique_ptr<QMenu> menu = menuFor(bonus);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), QStringLiteral("Contextual Menu"));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Create recurring event"));
    menu->actions().first()->trigger();

    // The cast gives null for a missing creator as well as for one of another kind, so the
    // assertion covers both.
    auto *income = dynamic_cast<ManagedIncomeObject *>(bonus->creator());
    ASSERT_NE(income, nullptr);
    EXPECT_EQ(income->name(), QStringLiteral("Consulting"));
    EXPECT_EQ(income->amount(), d("640.25"));
    EXPECT_EQ(income->account(), checking);
    // A month after the deposit: 2 March gives 2 April.
    EXPECT_EQ(income->nextDate(), QDate(2026, 4, 2)) << "the deposit was this occurrence";
    EXPECT_EQ(bonus->amount(), d("640.25"));
    EXPECT_FALSE(bonus->future());
    EXPECT_FALSE(menuFor(bonus)) << "a transaction with a creator offers no menu";
    // The next opening does not offer the deposit's day again.
    EXPECT_FALSE(dueItems().contains(income));
}

TEST_F(RecurringEvents, AWithdrawalBecomesAnExpenseAndATransferBetweenAccountsATransfer)
{
    T *gym = record("Gym", groceries, Type::Withdrawal, "35", QDate(2026, 2, 20));
    auto *expense = dynamic_cast<ManagedExpenseObject *>(RecurringEventFromTransaction::create(gym));
    ASSERT_NE(expense, nullptr);
    // The withdrawal was recorded on the groceries envelope, but the expense is paid from an
    // account, checking.
    EXPECT_EQ(expense->paymentSource(), checking);
    EXPECT_EQ(expense->amount(), Decimal(35));
    EXPECT_EQ(expense->nextDate(), QDate(2026, 3, 20));
    EXPECT_EQ(gym->creator(), expense);

    T *saving = record("Put aside", checking->primaryBudget(), Type::Transfer, "100", QDate(2026, 3, 9),
                       savings->primaryBudget());
    auto *transfer = dynamic_cast<ManagedTransferObject *>(RecurringEventFromTransaction::create(saving));
    ASSERT_NE(transfer, nullptr);
    EXPECT_EQ(transfer->fromAccount(), checking);
    EXPECT_EQ(transfer->toAccount(), savings);
    EXPECT_EQ(transfer->amount(), Decimal(100));
    EXPECT_EQ(transfer->nextDate(), QDate(2026, 4, 9));
    EXPECT_EQ(saving->creator(), transfer);
    // Creating the item leaves the transaction's own destination as it was.
    EXPECT_EQ(saving->destinationEnvelope(), savings->primaryBudget());
    const QList<ManagedObject *> due = dueItems();
    EXPECT_FALSE(due.contains(expense));
    EXPECT_FALSE(due.contains(transfer));
}

TEST_F(RecurringEvents, OnlyOneOffDepositsWithdrawalsAndTransfersBetweenPrimaryEnvelopesOfferIt)
{
    T *made = record("Made", checking->primaryBudget(), Type::Deposit, "5", QDate(2026, 3, 1));
    // Gives this deposit a creator, which is the reason it is refused below. It also makes the one
    // income counted at the end.
    RecurringEventFromTransaction::create(made);
    const struct
    {
        const char *name;
        T *transaction;
    } refused[] = {
        {"between two budgets", record("Budgets", groceries, Type::Transfer, "5", QDate(2026, 3, 1), fun)},
        {"primary to a budget",
         record("Within", checking->primaryBudget(), Type::Transfer, "5", QDate(2026, 3, 1), groceries)},
        {"a charge", record("Charge", cardBalance, Type::Charge, "5", QDate(2026, 3, 1))},
        {"made by an item", made},
    };
    // The check, the menu and the creation must agree, so that create() refuses on its own even
    // when nobody asked canCreate() first.
    for (const auto &c : refused) {
        EXPECT_FALSE(RecurringEventFromTransaction::canCreate(c.transaction)) << c.name;
        EXPECT_FALSE(menuFor(c.transaction)) << c.name;
        EXPECT_EQ(RecurringEventFromTransaction::create(c.transaction), nullptr) << c.name;
    }
    // The single income belongs to the deposit prepared above; the refused transactions have added
    // nothing, not even a transfer.
    EXPECT_EQ(context->fetch(DataModel::Income).size(), 1);
    EXPECT_TRUE(context->fetch(DataModel::Transfer).isEmpty());
}

TEST_F(RecurringEvents, OneUndoTakesTheNewItemAway)
{
    T *bonus = record("Bonus", checking->primaryBudget(), Type::Deposit, "100", QDate(2026, 3, 2));
    // Drops the undo steps left by recording the deposit, so the single undo below can reach the
    // creation alone.
    context->undoManager()->removeAllActions();
    ASSERT_NE(RecurringEventFromTransaction::create(bonus), nullptr);
    EXPECT_EQ(context->undoManager()->undoActionName(), QStringLiteral("Create recurring event"));
    context->undoManager()->undo();
    context->processPendingChanges();
    EXPECT_EQ(bonus->creator(), nullptr);
    EXPECT_TRUE(context->fetch(DataModel::Income).isEmpty());
    // The transaction survives the undo with its amount; just the item and the link to it are
    // gone.
    EXPECT_EQ(bonus->amount(), Decimal(100));
}
