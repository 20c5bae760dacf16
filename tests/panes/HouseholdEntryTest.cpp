/*
 * Enters a whole household through the panes' own widgets and checks that it survives saving and
 * reopening. Accounts come first, because the income, expense and transfer panes then pick them by
 * name from their menus; a debt with a second line item and two rate periods follows. Each pane
 * lives in its own scope and works on the same document, so what one pane enters is there for the
 * next. The helpers turn clicks and keys into pane actions and process events after them, so that
 * editors, menus and sheets have opened or closed before the next step.
 */
#include "PaneEditing.h"
#include "finance/ManagedAccountObject.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedExpenseObject.h"
#include "finance/ManagedIncomeObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/ManagedRateObject.h"
#include "finance/ManagedTransferObject.h"
#include "foundation/DataModel.h"
#include "foundation/repeat/RepeatRule.h"
#include "panes/AccountViewController.h"
#include "panes/DebtViewController.h"
#include "panes/ExpenseViewController.h"
#include "panes/IncomeViewController.h"
#include "panes/TransferViewController.h"
#include "platform/CurrencyFormatter.h"
#include "widgets/editors/CalendarDateEditor.h"
#include "widgets/editors/EditorWindow.h"
#include "widgets/filters/DebtGearButton.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
// Amounts are parsed from text, so 21.99 is exact and does not pass through a binary
// floating-point value.
Decimal dec(const char *text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

// Expected labels go through the same shared formatter as the application's amounts, so the test
// does not fix a currency symbol or separator.
QString money(const char *amount)
{
    return CurrencyFormatter::shared().format(dec(amount));
}

// A new user at work: every value goes in through the panes' own widgets.
struct HouseholdEntry : PaneEditing
{
    // Finds the column by key path, so the tests do not depend on the order of columns.
    static QModelIndex cell(ArrayController *controller, int row, const QString &keyPath)
    {
        return controller->arrangedModel()->index(row, controller->columnForKeyPath(keyPath));
    }
    static void doubleClick(QAbstractItemView *table, const QModelIndex &index)
    {
        // Scrolling comes first: visualRect() is in viewport coordinates, and a click on a cell
        // outside the visible part would miss it.
        table->scrollTo(index);
        // A double click comes after the click that selected the cell.
        const QPoint at = table->visualRect(index).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
    // Double-clicks the cell and picks the menu entry with that title.
    static bool choose(ListPaneController &pane, int row, const QString &keyPath, const QString &title)
    {
        doubleClick(pane.tableView(), cell(pane.associatedObjectsController(), row, keyPath));
        // The menu is there only if the double click opened one. False means either no menu or no
        // entry with that title.
        if (!pane.choiceMenu())
            return false;
        for (QAction *action : pane.choiceMenu()->actions())
            if (action->text() == title) {
                action->trigger();
                QCoreApplication::processEvents();
                // Returns straight after triggering, since the choice has been made and the menu
                // need not be looked at again.
                return true;
            }
        return false;
    }
    static bool addRow(ListPaneController &pane, const QString &name)
    {
        pane.addButton()->click();
        // The new row's name editor has to be open before commitEditor() can fill it in.
        QCoreApplication::processEvents();
        return commitEditor(pane, name);
    }
    void dismissSheet()
    {
        // Does nothing when no sheet is open.
        if (QMessageBox *box = sheet()) {
            box->accept();
            QCoreApplication::processEvents();
        }
    }
    // Gives null when the object in that row is not a T, which the callers check before using it.
    template <class T> static T *rowObject(ListPaneController &pane, int row)
    {
        return dynamic_cast<T *>(pane.associatedObjectsController()->arrangedObjectAt(row));
    }
    // Reads the name by key, so it works for each entity the test looks up. It returns the first
    // match, or null if there is none.
    ManagedObject *named(ObjectContext &objects, const QString &entity, const QString &name) const
    {
        for (ManagedObject *object : objects.fetch(entity))
            if (object->value(QStringLiteral("name")).toString() == name)
                return object;
        return nullptr;
    }
};
} // namespace

TEST_F(HouseholdEntry, ANewUserEntersAWholeHouseholdThroughThePanes)
{
    // The document may hold accounts from the start, so later counts are made relative to this
    // one.
    const qsizetype accountsBefore = context->fetch(DataModel::Account).size();
    // Declared outside the pane's scope because the later panes compare their choices with these
    // same objects, which outlive the pane that made them.
    ManagedAccountObject *checking = nullptr;
    ManagedAccountObject *savings = nullptr;
    {
        AccountViewController pane(*document);
        show(pane);
        // New rows are expected after those already present, so the two accounts land at first and
        // first + 1.
        const int first = pane.associatedObjectsController()->rowCount();
        ASSERT_TRUE(addRow(pane, QStringLiteral("Checking")));
        ASSERT_TRUE(typeInto(pane, first, QStringLiteral("adjustingBalance"), QStringLiteral("2,500.00")));
        ASSERT_TRUE(addRow(pane, QStringLiteral("Savings")));
        ASSERT_TRUE(typeInto(pane, first + 1, QStringLiteral("adjustingBalance"), QStringLiteral("400")));
        checking = rowObject<ManagedAccountObject>(pane, first);
        savings = rowObject<ManagedAccountObject>(pane, first + 1);
        ASSERT_TRUE(checking && savings);
        EXPECT_EQ(context->fetch(DataModel::Account).size(), accountsBefore + 2);
        EXPECT_EQ(checking->name(), QStringLiteral("Checking"));
        EXPECT_EQ(checking->adjustingBalance(), dec("2500"));
        EXPECT_EQ(savings->adjustingBalance(), dec("400"));
        Decimal funds;
        for (ManagedObject *account : pane.associatedObjectsController()->arrangedObjects())
            funds += static_cast<ManagedAccountObject *>(account)->adjustingBalance();
        // The sum covers each arranged account, so any that were there before must hold nothing:
        // 2500 + 400 = 2900.
        EXPECT_EQ(funds, dec("2900"));
        EXPECT_EQ(pane.totalLabel()->text(),
                  QStringLiteral("Total available funds: ") + CurrencyFormatter::shared().format(funds));

        // Not money: refused with the reason shown, the balance kept.
        ASSERT_TRUE(typeInto(pane, first, QStringLiteral("adjustingBalance"), QStringLiteral("lots")));
        EXPECT_EQ(checking->adjustingBalance(), dec("2500"));
        EXPECT_TRUE(sheetText().contains(QStringLiteral("lots"))) << sheetText().toStdString();
        // Closed here so that the sheet is not left over for the panes that follow.
        dismissSheet();
    }

    ManagedIncomeObject *salary = nullptr;
    {
        IncomeViewController pane(*document);
        show(pane);
        ASSERT_TRUE(addRow(pane, QStringLiteral("Salary")));
        salary = rowObject<ManagedIncomeObject>(pane, 0);
        ASSERT_NE(salary, nullptr);
        ASSERT_TRUE(typeInto(pane, 0, QStringLiteral("amount"), QStringLiteral("1,000.00")));
        ASSERT_TRUE(choose(pane, 0, QStringLiteral("account.name"), QStringLiteral("Checking")));
        // The menu title is taken from the object's own list of rules, so the test does not repeat
        // its wording. RepeatRule::EveryWeek serves both as index into that list and as the stored
        // value.
        const QString weekly = salary->repeatRules().at(RepeatRule::EveryWeek);
        ASSERT_TRUE(choose(pane, 0, QStringLiteral("repeatRule"), weekly));
        EXPECT_EQ(salary->amount(), dec("1000"));
        EXPECT_EQ(salary->account(), checking);
        EXPECT_EQ(salary->repeatRule(), int(RepeatRule::EveryWeek));
        // Four or five paydays fall in the next 30 days, and the snapshot says so.
        const Decimal upcoming = salary->amountToEndOfMonth();
        EXPECT_TRUE(upcoming == dec("4000") || upcoming == dec("5000")) << upcoming.toString().toStdString();
        EXPECT_EQ(pane.view()->findChild<QLabel *>(QStringLiteral("incomeSnapshot"))->text(),
                  QStringLiteral("Income for next 30 days: ") + CurrencyFormatter::shared().format(upcoming));
    }

    ManagedExpenseObject *rent = nullptr;
    {
        ExpenseViewController pane(*document);
        show(pane);
        ASSERT_TRUE(addRow(pane, QStringLiteral("Rent")));
        rent = rowObject<ManagedExpenseObject>(pane, 0);
        ASSERT_NE(rent, nullptr);
        ASSERT_TRUE(typeInto(pane, 0, QStringLiteral("amount"), QStringLiteral("1200")));
        // Choosing an account by its name must set the relation to the account itself, which the
        // pointer comparison below confirms.
        ASSERT_TRUE(choose(pane, 0, QStringLiteral("paymentSource.name"), QStringLiteral("Checking")));
        EXPECT_EQ(rent->amount(), dec("1200"));
        EXPECT_EQ(rent->paymentSource(), checking);
    }

    ManagedTransferObject *rainyDay = nullptr;
    {
        TransferViewController pane(*document);
        show(pane);
        ASSERT_TRUE(addRow(pane, QStringLiteral("Rainy day")));
        rainyDay = rowObject<ManagedTransferObject>(pane, 0);
        ASSERT_NE(rainyDay, nullptr);
        ASSERT_TRUE(typeInto(pane, 0, QStringLiteral("amount"), QStringLiteral("100")));
        // The two accounts are chosen in separate columns, and both are checked afterwards so that
        // a swap of source and target would show.
        ASSERT_TRUE(choose(pane, 0, QStringLiteral("fromAccount.name"), QStringLiteral("Checking")));
        ASSERT_TRUE(choose(pane, 0, QStringLiteral("toAccount.name"), QStringLiteral("Savings")));
        EXPECT_EQ(rainyDay->amount(), dec("100"));
        EXPECT_EQ(rainyDay->fromAccount(), checking);
        EXPECT_EQ(rainyDay->toAccount(), savings);
    }

    {
        DebtViewController pane(*document);
        show(pane);
        pane.addButton()->click();
        QCoreApplication::processEvents();
        // Adding a debt also selects it, and the simple fields below then edit that selected debt.
        ManagedDebtObject *visa = pane.selectedDebt();
        ASSERT_NE(visa, nullptr);
        type(pane.simpleNameField(), QStringLiteral("Visa"));
        type(pane.simpleBalanceField(), QStringLiteral("1,500.00"));
        type(pane.simpleAprField(), QStringLiteral("19.99"));
        type(pane.simpleMinimumPercentField(), QStringLiteral("2"));
        type(pane.simpleMinimumFeeField(), QStringLiteral("25"));
        EXPECT_EQ(visa->name(), QStringLiteral("Visa"));
        EXPECT_EQ(visa->balance(), dec("1500"));
        EXPECT_EQ(pane.totalLabel()->text(), QStringLiteral("Total debts: ") + money("1500"));

        // A balance transfer at 0 % for six months, then at 21.99 %.
        std::unique_ptr<QMenu> gear(pane.gearButton()->contextMenu());
        for (QAction *action : gear->actions())
            if (action->text() == DebtGearButton::SwitchToComplexTitle)
                action->trigger();
        ASSERT_TRUE(pane.displayingComplexView());
        pane.view()->findChild<QPushButton *>(QStringLiteral("Line items add"))->click();
        QCoreApplication::processEvents();
        // What was typed in the simple view is already one line item, at row 0, so the added one
        // is row 1.
        ASSERT_EQ(pane.lineItemsController()->rowCount(), 2);
        // An open cell editor is a child of the table's viewport, which is where it is looked for.
        auto *editor = pane.lineItemsTable()->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("Balance transfer"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_TRUE(typeInto(pane.lineItemsTable(),
                             cell(pane.lineItemsController(), 1, QStringLiteral("adjustingBalance")),
                             QStringLiteral("800")));
        auto *transfer = dynamic_cast<ManagedLineItem *>(pane.lineItemsController()->arrangedObjectAt(1));
        ASSERT_NE(transfer, nullptr);
        EXPECT_EQ(transfer->name(), QStringLiteral("Balance transfer"));
        EXPECT_EQ(transfer->adjustingBalance(), dec("800"));
        // The total takes in both line items: 1500 + 800 = 2300.
        EXPECT_EQ(pane.totalLabel()->text(), QStringLiteral("Total debts: ") + money("2300"));

        // The rate table follows the selected line item, so the transfer has to be selected before
        // periods are added to it.
        pane.lineItemsController()->setSelectedObjects({transfer});
        QCoreApplication::processEvents();
        auto *rates = pane.view()->findChild<QAbstractItemView *>(QStringLiteral("Rate periods"));
        ASSERT_NE(rates, nullptr);
        // Adds one period and types its rate. It fails unless the click made exactly one more rate
        // on this line item and opened an editor, so a period added elsewhere is noticed.
        const auto addRate = [&](const QString &apr) {
            const qsizetype before = transfer->rates().size();
            pane.view()->findChild<QPushButton *>(QStringLiteral("Rate periods add"))->click();
            QCoreApplication::processEvents();
            auto *aprEditor = rates->viewport()->findChild<QLineEdit *>();
            if (!aprEditor || transfer->rates().size() != before + 1)
                return false;
            aprEditor->setText(apr);
            QTest::keyClick(aprEditor, Qt::Key_Return);
            QCoreApplication::processEvents();
            return true;
        };
        // A new line item starts with a rate period at 0 % from today: the promotion.
        ASSERT_EQ(transfer->rates().size(), 1);
        EXPECT_EQ(transfer->rates().first()->apr(), Decimal());
        ASSERT_TRUE(addRate(QStringLiteral("21.99")));
        // The period just added is taken from the last row, where its rate is checked before its
        // date is changed.
        const int last = pane.ratesController()->rowCount() - 1;
        auto *later = dynamic_cast<ManagedRateObject *>(pane.ratesController()->arrangedObjectAt(last));
        ASSERT_NE(later, nullptr);
        EXPECT_EQ(later->apr(), dec("21.99"));
        // Its start date through the calendar at the cell.
        doubleClick(rates, cell(pane.ratesController(), last, QStringLiteral("startDate")));
        auto *calendar = PopUpEditor::existingEditor<CalendarDateEditor>(rates->window());
        ASSERT_TRUE(calendar && calendar->poppedUp());
        // The calendar opens with an animation, which is brought to its end before keys are sent.
        calendar->finishAnimation();
        // The keys go to the day grid inside the calendar widget, where Page Down moves one month
        // ahead. Six of them lead from 11 March to 11 September 2026, and the 11th exists in each
        // month between, so the day is not moved.
        QWidget *days = calendar->calendar()->findChild<QAbstractItemView *>();
        for (int month = 0; month < 6; ++month)
            QTest::keyClick(days, Qt::Key_PageDown);
        QPushButton *ok = calendar->window()->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        // The day is taken once the calendar has rolled up.
        calendar->finishAnimation();
        QCoreApplication::processEvents();
        EXPECT_EQ(later->startDate(), QDate(2026, 9, 11));
        QList<Decimal> aprs;
        for (ManagedRateObject *rate : transfer->unarchivedSortedRates())
            aprs << rate->apr();
        // The promotional 0 % comes first and 21.99 % second, in the order of their start dates.
        EXPECT_EQ(aprs, (QList<Decimal>{Decimal(), dec("21.99")}));
        EXPECT_TRUE(visa->isComplex());
    }

    Error error;
    // Both steps are asserted, since the checks after them need a file that was written and a
    // document that opened.
    ASSERT_TRUE(document->saveDocumentAs(path(QStringLiteral("Household.cvl3")), &error))
        << error.localizedDescription().toStdString();
    auto reopened = CorvalenDocument::openDocument(path(QStringLiteral("Household.cvl3")), &error);
    ASSERT_TRUE(reopened) << error.localizedDescription().toStdString();
    // The reopened document has a context of its own, with new objects, so checking and savings
    // from above cannot be compared with what is in it. Everything is looked up again by name.
    ObjectContext &saved = *reopened->managedObjectContext();
    EXPECT_EQ(saved.fetch(DataModel::Account).size(), accountsBefore + 2);
    auto *savedChecking = dynamic_cast<ManagedAccountObject *>(named(saved, DataModel::Account, "Checking"));
    ASSERT_NE(savedChecking, nullptr);
    EXPECT_EQ(savedChecking->adjustingBalance(), dec("2500"));
    auto *savedSalary = dynamic_cast<ManagedIncomeObject *>(named(saved, DataModel::Income, "Salary"));
    ASSERT_NE(savedSalary, nullptr);
    EXPECT_EQ(savedSalary->amount(), dec("1000"));
    EXPECT_EQ(savedSalary->repeatRule(), int(RepeatRule::EveryWeek));
    // Comparing with savedChecking shows that the relation leads to the one account object in the
    // new context and not to a copy of it.
    EXPECT_EQ(savedSalary->account(), savedChecking);
    auto *savedRent = dynamic_cast<ManagedExpenseObject *>(named(saved, DataModel::Expense, "Rent"));
    ASSERT_NE(savedRent, nullptr);
    EXPECT_EQ(savedRent->paymentSource(), savedChecking);
    auto *savedTransfer =
        dynamic_cast<ManagedTransferObject *>(named(saved, DataModel::Transfer, "Rainy day"));
    ASSERT_NE(savedTransfer, nullptr);
    EXPECT_EQ(savedTransfer->fromAccount(), savedChecking);
    EXPECT_EQ(savedTransfer->toAccount()->name(), QStringLiteral("Savings"));
    auto *savedVisa = dynamic_cast<ManagedDebtObject *>(named(saved, DataModel::Debt, "Visa"));
    ASSERT_NE(savedVisa, nullptr);
    // The debt's balance is again the sum of its items, 1500 + 800, so the second line item was
    // saved with its amount.
    EXPECT_EQ(savedVisa->balance(), dec("2300"));
    ASSERT_EQ(savedVisa->sortedEnvelopes().size(), 2);
    ManagedLineItem *savedTransferItem = savedVisa->envelopeWithName(QStringLiteral("Balance transfer"));
    ASSERT_NE(savedTransferItem, nullptr);
    // The two periods must come back in date order with the date chosen in the calendar. The size
    // is asserted first because both elements are then read by index.
    const QList<ManagedRateObject *> savedRates = savedTransferItem->unarchivedSortedRates();
    ASSERT_EQ(savedRates.size(), 2);
    EXPECT_EQ(savedRates[0]->apr(), Decimal());
    EXPECT_EQ(savedRates[1]->apr(), dec("21.99"));
    EXPECT_EQ(savedRates[1]->startDate(), QDate(2026, 9, 11));
    reopened->close();
}
