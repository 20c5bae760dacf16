/*
 * Tests the double click on a cell of the income list, from the mouse event to the value stored in
 * the income. The fixture makes one income, Salary, paid into Checking, with a second open account
 * and an archived one beside it. Each test creates its own pane, installs it in the document's
 * window and double clicks a cell of Salary's row. It then finds the pop-up editor through that
 * window, or the menu through the pane, and picks an entry or closes the editor.
 */
#include "PaneEditing.h"
#include "finance/ManagedAccountObject.h"
#include "finance/ManagedIncomeObject.h"
#include "foundation/DataModel.h"
#include "foundation/repeat/RepeatRule.h"
#include "foundation/repeat/RepeatTitles.h"
#include "panes/IncomeViewController.h"
#include "widgets/editors/CalendarDateEditor.h"
#include "widgets/editors/RepeatDateEditor.h"

#include <QMenu>
#include <gtest/gtest.h>

namespace {
// A double click on a list cell runs the cell's action: dates open the calendar, repeat rules
// and accounts offer their choices.
struct PaneCellActions : PaneEditing
{
    PaneCellActions()
    {
        checking = account("Checking");
        savings = account("Savings");
        // Gives the account menu something to leave out.
        account("Closed")->setValue(true, QStringLiteral("archived"));
        salary = static_cast<ManagedIncomeObject *>(context->insertNewObject(DataModel::Income));
        salary->setName(QStringLiteral("Salary"));
        salary->setNextDate(QDate(2026, 3, 20));
        salary->moveToAccount(checking);
        context->processPendingChanges();
    }
    ~PaneCellActions() override
    {
        // The pane owns its view; the window must not delete it.
        if (document->window())
            document->window()->takeCentralWidget();
    }
    // In its document window, where the editors open.
    void install(IncomeViewController &pane)
    {
        document->window()->setCentralWidget(pane.view());
        document->window()->resize(820, 480);
        document->window()->show();
        pane.activateView();
        // Lets the window lay out the table, because doubleClick takes the cell's position from
        // it.
        QCoreApplication::processEvents();
    }
    ManagedAccountObject *account(const char *name)
    {
        auto *account = static_cast<ManagedAccountObject *>(context->insertNewObject(DataModel::Account));
        account->setName(QString::fromLatin1(name));
        // All accounts are liquid, so apart from its name only the archived flag sets Closed apart
        // from the others.
        account->setLiquid(true);
        return account;
    }
    // Finds the row through the income and the column through its key path, so the tests do not
    // depend on the order of either. Salary must be in the list, since without a row there is no
    // cell to click. The position is relative to the viewport, which is why the events go there
    // and not to the table.
    void doubleClick(IncomeViewController &pane, const QString &keyPath)
    {
        ArrayController *controller = pane.associatedObjectsController();
        const QModelIndex cell = controller->arrangedModel()->index(
            controller->arrangedObjects().indexOf(salary), controller->columnForKeyPath(keyPath));
        // A double click comes after the click that selected the cell.
        const QPoint at = pane.tableView()->visualRect(cell).center();
        QTest::mouseClick(pane.tableView()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(pane.tableView()->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
    // Takes in every action, so comparing the result with a full list also shows that the menu
    // holds nothing more.
    static QStringList titles(QMenu *menu)
    {
        QStringList list;
        for (QAction *action : menu->actions())
            list << action->text();
        return list;
    }
    // Matches the whole text and gives null when no action has it. The tests use the result at
    // once, so the title has to be one that the menu offers.
    static QAction *titled(QMenu *menu, const QString &title)
    {
        for (QAction *action : menu->actions())
            if (action->text() == title)
                return action;
        return nullptr;
    }

    ManagedAccountObject *checking = nullptr;
    ManagedAccountObject *savings = nullptr;
    ManagedIncomeObject *salary = nullptr;
};
} // namespace

TEST_F(PaneCellActions, DoubleClickOnTheNextDateOpensTheCalendarOnIt)
{
    IncomeViewController pane(*document);
    install(pane);
    doubleClick(pane, QStringLiteral("nextDate"));
    auto *calendar = PopUpEditor::existingEditor<CalendarDateEditor>(document->window());
    ASSERT_TRUE(calendar && calendar->poppedUp());
    EXPECT_EQ(calendar->date(), QDate(2026, 3, 20));
    // The editor works on the selected income, and the first click has selected its row.
    EXPECT_EQ(pane.firstSelectedObject(), salary);
    // Ends the edit without a new value while the pane still exists.
    calendar->cancelValue();
}

TEST_F(PaneCellActions, DoubleClickOnTheRepeatRuleOffersTheRulesAndTheCustomOneOpensItsEditor)
{
    IncomeViewController pane(*document);
    install(pane);
    doubleClick(pane, QStringLiteral("repeatRule"));
    ASSERT_NE(pane.choiceMenu(), nullptr);
    const QStringList rules = RepeatTitles::repeatRules(salary->repeatRuleFields());
    EXPECT_EQ(titles(pane.choiceMenu()), rules);
    // The fixture sets no rule, so the checked entry is the one a new income starts with. The rule
    // numbers serve as positions in the list of titles, so the two must keep the same order.
    EXPECT_TRUE(titled(pane.choiceMenu(), rules.at(RepeatRule::EveryMonth))->isChecked());

    titled(pane.choiceMenu(), rules.at(RepeatRule::EveryWeek))->trigger();
    EXPECT_EQ(salary->repeatRule(), int(RepeatRule::EveryWeek));
    // A standard rule is stored at once and needs no editor. There may be none yet, or one that is
    // closed; both are fine.
    auto *editor = PopUpEditor::existingEditor<RepeatDateEditor>(document->window());
    EXPECT_FALSE(editor && editor->poppedUp());

    doubleClick(pane, QStringLiteral("repeatRule"));
    // The menu is asked for again, as the second double click has offered the choices anew.
    titled(pane.choiceMenu(), rules.at(RepeatRule::Custom))->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(salary->repeatRule(), int(RepeatRule::Custom));
    editor = PopUpEditor::existingEditor<RepeatDateEditor>(document->window());
    ASSERT_TRUE(editor && editor->poppedUp());
    EXPECT_EQ(editor->repeatDateObject(), salary);
    editor->closeForDeactivation();
}

TEST_F(PaneCellActions, DoubleClickOnTheIncomesAccountOffersTheOpenAccounts)
{
    IncomeViewController pane(*document);
    install(pane);
    doubleClick(pane, QStringLiteral("account.name"));
    ASSERT_NE(pane.choiceMenu(), nullptr);
    const QStringList offered = titles(pane.choiceMenu());
    EXPECT_TRUE(offered.contains(QStringLiteral("Checking")));
    EXPECT_TRUE(offered.contains(QStringLiteral("Savings")));
    EXPECT_FALSE(offered.contains(QStringLiteral("Closed")));
    // Salary starts in Checking, so finding it in Savings shows that the entry itself moved it.
    titled(pane.choiceMenu(), QStringLiteral("Savings"))->trigger();
    EXPECT_EQ(salary->account(), savings);
}
