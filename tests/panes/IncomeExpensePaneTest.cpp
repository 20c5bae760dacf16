/*
 * Puts items straight into the context, builds the income or expense pane over the document, and
 * checks what the pane answers and what its labels, chart and sheets show. The helpers fill in
 * names, amounts, past transactions and upcoming amounts, so each expected figure can be worked
 * out from the lines above it. The snapshot totals follow the upcoming amounts, while the chart
 * and the maximum, minimum and average actions follow the transactions an item has created. Those
 * actions work on the selection of the pane's array controller, so a test selects an item before
 * it calls them.
 */
#include "PaneEditing.h"
#include "finance/ManagedAccountObject.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedExpenseObject.h"
#include "finance/ManagedIncomeObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/TransactionTypes.h"
#include "foundation/DataModel.h"
#include "panes/ArrayController.h"
#include "panes/ExpenseViewController.h"
#include "panes/IncomeViewController.h"
#include "platform/CurrencyFormatter.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "widgets/charts/GraphView.h"
#include "widgets/charts/LineGraph.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
struct IncomeExpensePanes : PaneEditing
{
    // The cast is unchecked, so T has to be the class that the entity name creates. Pending
    // changes are processed before the item is returned, so a caller need not do it.
    template <class T> T *monthly(const QString &entity, const QString &name, const char *amount)
    {
        auto *item = static_cast<T *>(context->insertNewObject(entity));
        item->setName(name);
        item->setAmount(Decimal::parse(QString::fromLatin1(amount)));
        context->processPendingChanges();
        return item;
    }
    // Days are counted back from a fixed date, so a larger number is older: 30 gives 8 February
    // 2026. Unlike monthly, this leaves pending changes unprocessed, and a test processes them
    // once after its last transaction.
    ManagedTransactionObject *transaction(ActionObject *creator, const char *amount, int daysAgo,
                                          TransactionType type = TransactionType::Deposit,
                                          bool future = false)
    {
        auto *t = static_cast<ManagedTransactionObject *>(context->insertNewObject(DataModel::Transaction));
        t->setType(type);
        t->setAmount(Decimal::parse(QString::fromLatin1(amount)));
        t->setDate(QDate(2026, 3, 10).addDays(-daysAgo));
        t->setFuture(future);
        t->setCreator(creator);
        return t;
    }
    // What falls due over the coming days, as the items' own refresh would set it.
    static void upcoming(ManagedObject *item, int amount)
    {
        // Set by key, so one helper serves incomes, expenses and debts alike.
        item->setValue(QVariant::fromValue(Decimal(amount)), QStringLiteral("amountToEndOfMonth"));
    }
    static QString money(const char *amount)
    {
        // Expected texts go through the shared formatter too, so no test spells out a currency
        // symbol or separator.
        return CurrencyFormatter::shared().format(Decimal::parse(QString::fromLatin1(amount)));
    }
};
} // namespace

// One day has a wording of its own, "today", and other lengths are written out as a number of
// days.
TEST_F(IncomeExpensePanes, SnapshotTitlesFollowTheDuration)
{
    // Both panes are built once, before the setting changes, so the titles must be worked out anew
    // at each call and not kept from construction.
    IncomeViewController incomes(*document);
    ExpenseViewController expenses(*document);
    const struct
    {
        int days;
        const char *income, *freeCash, *expense;
    } cases[] = {
        {1, "Income for today:", "Free cash for today:", "Expenses for today:"},
        {30, "Income for next 30 days:", "Free cash for next 30 days:", "Expenses for next 30 days:"},
        {7, "Income for next 7 days:", "Free cash for next 7 days:", "Expenses for next 7 days:"}};
    for (const auto &c : cases) {
        UserDefaults::standard().setValue(c.days, QStringLiteral("snapshotDuration"));
        EXPECT_EQ(incomes.incomeSnapshotString(), QString::fromLatin1(c.income));
        EXPECT_EQ(incomes.freeCashSnapshotString(), QString::fromLatin1(c.freeCash));
        EXPECT_EQ(expenses.expensesSnapshotString(), QString::fromLatin1(c.expense));
        // The household has no expenses, so the combined string ends in a formatted zero, not in
        // an empty amount.
        EXPECT_EQ(expenses.combinedExpensesSnapshotString(),
                  QString::fromLatin1(c.expense) + u' ' + money("0"));
    }
}

// Free cash is every income due in the period less every expense and debt payment due then.
TEST_F(IncomeExpensePanes, FreeCashIsIncomeLessExpensesAndDebts)
{
    auto *salary = monthly<ManagedIncomeObject>(DataModel::Income, "Salary", "1000");
    auto *side = monthly<ManagedIncomeObject>(DataModel::Income, "Side", "500");
    auto *rent = monthly<ManagedExpenseObject>(DataModel::Expense, "Rent", "300");
    auto *card = static_cast<ManagedDebtObject *>(context->insertNewObject(DataModel::Debt));
    context->processPendingChanges();
    // The card is never given a monthly amount, only an upcoming one, so the result can't come
    // from the monthly amounts: 1000 + 500 - 300 - 200 = 1000.
    upcoming(salary, 1000);
    upcoming(side, 500);
    upcoming(rent, 300);
    upcoming(card, 200);
    IncomeViewController pane(*document);
    show(pane);
    EXPECT_EQ(pane.freeCashValue(), Decimal(1000));
    EXPECT_EQ(pane.combinedFreeCashSnapshotString(), pane.freeCashSnapshotString() + u' ' + money("1000"));
    // The income label leaves expenses and debts out: 1000 + 500 = 1500.
    EXPECT_EQ(pane.view()->findChild<QLabel *>("incomeSnapshot")->text(),
              pane.incomeSnapshotString() + u' ' + money("1500"));
    // A change of an upcoming amount shows at once.
    upcoming(side, 250);
    // Now 1000 + 250 - 300 - 200 = 750. No events are processed after the change, so the label has
    // to be updated within the call that sets the value.
    EXPECT_EQ(pane.view()->findChild<QLabel *>("freeCashSnapshot")->text(),
              pane.freeCashSnapshotString() + u' ' + money("750"));
    // Checks only that the pane can be drawn and the picture written, not what the picture shows.
    EXPECT_TRUE(pane.view()->grab().save(path(QStringLiteral("incomes.png"))));
}

// With an expense of 300 due and no income, the value is zero and not -300.
TEST_F(IncomeExpensePanes, NoIncomeListedMeansNoFreeCash)
{
    upcoming(monthly<ManagedExpenseObject>(DataModel::Expense, "Rent", "300"), 300);
    IncomeViewController pane(*document);
    show(pane);
    EXPECT_EQ(pane.freeCashValue(), Decimal());
}

// The counted history is 50, 75 and 60. The item's own amount starts at 10, outside that range, so
// every expected value must have been written by an action.
TEST_F(IncomeExpensePanes, AmountFromHistoryCountsOnlyPastDeposits)
{
    auto *salary = monthly<ManagedIncomeObject>(DataModel::Income, "Salary", "10");
    transaction(salary, "50.00", 30);
    transaction(salary, "75.00", 20);
    transaction(salary, "60.00", 10);
    // Counting this one would make the maximum 900.
    transaction(salary, "900", 5, TransactionType::Deposit, true); // planned
    // Counting this one would make the minimum 1.
    transaction(salary, "1", 3, TransactionType::Withdrawal);
    context->processPendingChanges();
    IncomeViewController pane(*document);
    show(pane);
    // The actions change the item's amount and not its transactions, so each of the three starts
    // from the same history.
    pane.associatedObjectsController()->setSelectedObjects({salary});
    pane.setSelectedValueToMax();
    EXPECT_EQ(salary->amount(), Decimal(75));
    pane.setSelectedValueToMin();
    EXPECT_EQ(salary->amount(), Decimal(50));
    // The average goes through the button, found by its object name, so the connection to the
    // action is tested too: (50 + 75 + 60) / 3 = 61.666...
    pane.view()->findChild<QPushButton *>("Settoaverage")->click();
    EXPECT_EQ(salary->amount(), Decimal::parse(u"61.67")); // 61.666... kept to the cent
}

// Both averages fall exactly between two cents and go to the even one. Rounding half up would turn
// the second into 0.03, and cutting off would turn the first into 0.01.
TEST_F(IncomeExpensePanes, AverageRoundsHalfEvenToCents)
{
    using S = MonthlyItemViewController::Statistic;
    EXPECT_EQ(MonthlyItemViewController::statisticOf({Decimal::parse(u"0.01"), Decimal::parse(u"0.02")},
                                                     S::Average),
              Decimal::parse(u"0.02")); // 0.015 -> 0.02
    EXPECT_EQ(
        MonthlyItemViewController::statisticOf({Decimal::parse(u"0.05"), Decimal::parse(u"0")}, S::Average),
        Decimal::parse(u"0.02")); // 0.025 -> 0.02
    // No amounts give no value at all, which lets a caller tell an empty history from a result of
    // zero.
    EXPECT_FALSE(MonthlyItemViewController::statisticOf({}, S::Max).has_value());
}

// Covers both ways of having nothing to work from: no item selected, and a selected item without
// transactions. Neither may overwrite the 300 with zero.
TEST_F(IncomeExpensePanes, AmountActionsWithoutHistoryChangeNothing)
{
    auto *rent = monthly<ManagedExpenseObject>(DataModel::Expense, "Rent", "300");
    ExpenseViewController pane(*document);
    show(pane);
    pane.setSelectedValueToMax(); // no selection
    pane.associatedObjectsController()->setSelectedObjects({rent});
    pane.setSelectedValueToAverage();
    EXPECT_EQ(rent->amount(), Decimal(300));
}

TEST_F(IncomeExpensePanes, ChartShowsTheSelectedItemsPastAmountsOldestFirst)
{
    auto *rent = monthly<ManagedExpenseObject>(DataModel::Expense, "Rent", "300");
    auto *gym = monthly<ManagedExpenseObject>(DataModel::Expense, "Gym", "30");
    // The newer transaction is inserted first, so the order of the line must come from the dates
    // and not from insertion. An expense's history is made of withdrawals, where an income's is
    // made of deposits.
    transaction(rent, "310", 5, TransactionType::Withdrawal);
    transaction(rent, "300", 35, TransactionType::Withdrawal);
    context->processPendingChanges();
    ExpenseViewController pane(*document);
    show(pane);
    pane.associatedObjectsController()->setSelectedObjects({rent});
    ASSERT_NE(pane.graphObject(), nullptr);
    ASSERT_EQ(pane.graphObject()->lines().size(), 1);
    const GraphLine &line = pane.graphObject()->lines().first();
    ASSERT_EQ(line.size(), 2);
    EXPECT_EQ(line[0].value, Decimal(300));
    EXPECT_EQ(line[1].value, Decimal(310));
    EXPECT_EQ(pane.chartView()->delegate(), pane.graphObject());
    EXPECT_TRUE(pane.view()->grab().save(path(QStringLiteral("expenses.png"))));
    // Gym has no transactions, so there is no graph. The chart view's delegate must be cleared
    // with it, or the view would go on pointing at Rent's graph.
    pane.associatedObjectsController()->setSelectedObjects({gym});
    EXPECT_EQ(pane.graphObject(), nullptr);
    EXPECT_EQ(pane.chartView()->delegate(), nullptr);
}

// A user enters an expense: adds it, names it, types its amount and picks the account it is
// paid from; the upcoming total and the stored object follow.
TEST_F(IncomeExpensePanes, EntersAnExpenseThroughThePane)
{
    auto *checking = static_cast<ManagedAccountObject *>(context->insertNewObject(DataModel::Account));
    checking->setName("Checking");
    checking->setLiquid(true);
    context->processPendingChanges();
    ExpenseViewController pane(*document);
    show(pane);
    pane.addButton()->click();
    // Lets whatever the click queued run before the name is typed.
    QCoreApplication::processEvents();
    ASSERT_TRUE(commitEditor(pane, QStringLiteral("Phone")));
    ASSERT_TRUE(typeInto(pane, 0, QStringLiteral("amount"), QStringLiteral("45.99")));
    auto *phone =
        static_cast<ManagedExpenseObject *>(pane.associatedObjectsController()->arrangedObjectAt(0));
    EXPECT_EQ(phone->name(), QStringLiteral("Phone"));
    EXPECT_EQ(phone->amount(), Decimal::parse(u"45.99"));

    // The column is looked up by key path, so the test doesn't depend on the order of the columns.
    const int column = pane.associatedObjectsController()->columnForKeyPath("paymentSource.name");
    pane.runCellAction(pane.associatedObjectsController()->arrangedModel()->index(0, column));
    ASSERT_NE(pane.choiceMenu(), nullptr);
    QAction *choice = nullptr;
    for (QAction *action : pane.choiceMenu()->actions())
        if (action->text() == u"Checking")
            choice = action;
    ASSERT_NE(choice, nullptr);
    choice->trigger();
    EXPECT_EQ(phone->paymentSource(), checking);

    // Text that is no number leaves the earlier 45.99 in place and puts up a sheet.
    ASSERT_TRUE(typeInto(pane, 0, QStringLiteral("amount"), QStringLiteral("much")));
    EXPECT_EQ(phone->amount(), Decimal::parse(u"45.99"));
    EXPECT_FALSE(sheetText().isEmpty());
}

TEST_F(IncomeExpensePanes, RefreshingRecordsNothingToUndo)
{
    monthly<ManagedIncomeObject>(DataModel::Income, "Salary", "10");
    // Adding the income may itself be undoable, so the stack is emptied first. Whatever can be
    // undone at the end was recorded by building, showing or refreshing the pane.
    context->undoManager()->removeAllActions();
    IncomeViewController pane(*document);
    show(pane);
    pane.refreshFreeCashValue();
    pane.refreshChart();
    EXPECT_FALSE(context->undoManager()->canUndo());
}
