/*
 * Tests the pop-up editors that a pane opens over its window: the calendar for the next date and
 * the end date, and the editor for custom repeat rules. A small pane with a table of two incomes
 * sits in a real window behind a fake host, so an editor's place can be compared with the cell or
 * button it was opened from. The pane's firstSelectedObject decides which income is edited, so a
 * row has to be selected before an editor can open. Leaving the pane must close its editors and
 * let the window be resized again.
 */
#include "document/FakePaneHost.h"

#include "finance/FinanceModel.h"
#include "finance/ManagedIncomeObject.h"
#include "foundation/DataModel.h"
#include "foundation/repeat/RepeatRule.h"
#include "panes/ViewController.h"
#include "platform/Clock.h"
#include "platform/store/ObjectContext.h"
#include "widgets/editors/CalendarDateEditor.h"
#include "widgets/editors/EditorWindow.h"
#include "widgets/editors/RepeatDateEditor.h"
#include "widgets/editors/RepeatRuleView.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMainWindow>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The order must match the items that IncomePane appends for each row.
enum Column { NameColumn, NextDateColumn, RepeatRuleColumn };

// An income pane as far as its editors go: a list of incomes whose selected row the editors edit.
class IncomePane : public ViewController
{
public:
    IncomePane(PaneHost &host, const QList<ManagedIncomeObject *> &incomes)
        : ViewController(host, QStringLiteral("IncomeViewController")), incomes(incomes)
    {
        model.setColumnCount(3);
        // The texts are written once and do not follow later changes, so the tests read the
        // incomes and not the table.
        for (ManagedIncomeObject *income : incomes)
            model.appendRow({new QStandardItem(income->name()),
                             new QStandardItem(income->nextDate().toString()),
                             new QStandardItem(QString::number(income->repeatRule()))});
        auto view = std::make_unique<QWidget>();
        table = new QTableView(view.get());
        table->setModel(&model);
        // Needed by firstSelectedObject: selectedRows reports only rows that are selected in full.
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        // There is no layout, so the table gets a fixed place. It ends at y 300, and the tests put
        // their buttons and the combo box below it.
        table->setGeometry(0, 0, 600, 300);
        setView(std::move(view));
    }

    // The row number is also the position in incomes, which holds because the rows were appended
    // in that order and the table is not sorted. Without a selection the result is null, and no
    // editor opens.
    ManagedObject *firstSelectedObject() const override
    {
        const QModelIndexList rows = table->selectionModel()->selectedRows();
        return rows.isEmpty() ? nullptr : incomes.value(rows.first().row());
    }

    QModelIndex cell(int row, int column) const { return model.index(row, column); }
    void select(int row) { table->selectRow(row); }

    QList<ManagedIncomeObject *> incomes;
    QStandardItemModel model;
    QTableView *table;
};

struct PaneEditorsTest : ::testing::Test
{
    static inline const QDate Today{2026, 3, 10};

    PaneEditorsTest() : context(std::make_unique<ObjectContext>(FinanceModel::model()))
    {
        // The day is fixed before any income is made, so that whatever depends on today, such as
        // the day an empty end date opens on, is the same in every run.
        Clock::setToday(Today);
        // Without animation an editor is in its final place or closed as soon as the call returns,
        // so the tests can check it at once.
        PopUpEditor::setAnimationDuration(0);
        // Salary uses its custom rule from the start. Bonus has one too, but it stays in the
        // background until a test sets the rule to Custom.
        salary = income(QStringLiteral("Salary"), RepeatRule::Custom, RepeatRule::MonthlyOnDays);
        bonus = income(QStringLiteral("Bonus"), RepeatRule::EveryYear, RepeatRule::YearlyOnDays);
        host.m_window = &window;
        pane = std::make_unique<IncomePane>(host, QList<ManagedIncomeObject *>{salary, bonus});
        window.setCentralWidget(pane->view());
        window.resize(700, 450);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    ~PaneEditorsTest() override
    {
        // The pane owns the view that the window holds as its central widget. Taking it out keeps
        // the window from deleting it as well.
        window.takeCentralWidget();
        // The duration and the clock are static and outlive the fixture, so later tests would run
        // with the values set here.
        PopUpEditor::setAnimationDuration(150);
        Clock::resetToday();
    }

    ManagedIncomeObject *income(const QString &name, int standard, int custom)
    {
        auto *item = dynamic_cast<ManagedIncomeObject *>(context->insertNewObject(DataModel::Income));
        item->setName(name);
        RepeatRule rule;
        rule.nextDate = QDate(2026, 3, 20);
        rule.setRepeatRule(standard, true);
        // Set after setRepeatRule, so the custom rule is the given one whatever that call leaves
        // in the field.
        rule.customRepeatRule = custom;
        item->setRepeatRuleFields(rule);
        return item;
    }

    // The cell's rectangle is relative to the viewport, without the headers. Mapping it to the
    // window gives the coordinates that the editors' geometry is compared in.
    QPoint cellTopLeft(int row, int column) const
    {
        const QRect rect = pane->table->visualRect(pane->cell(row, column));
        return pane->table->viewport()->mapTo(&window, rect.topLeft());
    }

    static void clickOk(PopUpEditor &editor)
    {
        QTest::mouseClick(editor.window()->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    }

    std::unique_ptr<ObjectContext> context;
    ManagedIncomeObject *salary;
    ManagedIncomeObject *bonus;
    QMainWindow window;
    FakePaneHost host;
    // Declared last and so destroyed first, while the host, the window and the incomes it refers
    // to still exist.
    std::unique_ptr<IncomePane> pane;
};
} // namespace

TEST_F(PaneEditorsTest, WithoutASelectionTheCalendarDoesNotOpen)
{
    pane->popUpCalendarEditor(pane->table, pane->cell(0, NextDateColumn), QStringLiteral("nextDate"));
    CalendarDateEditor *calendar = PopUpEditor::existingEditor<CalendarDateEditor>(&window);
    // Either no calendar was made or it stayed closed; both count as not opened.
    EXPECT_TRUE(!calendar || !calendar->poppedUp());
}

TEST_F(PaneEditorsTest, TheCalendarOpensAtTheDateCellAndStoresTheNextDate)
{
    pane->select(1);
    pane->popUpCalendarEditor(pane->table, pane->cell(1, NextDateColumn), QStringLiteral("nextDate"));
    CalendarDateEditor *calendar = PopUpEditor::existingEditor<CalendarDateEditor>(&window);
    ASSERT_TRUE(calendar && calendar->poppedUp());
    EXPECT_EQ(calendar->window()->geometry().topLeft(), cellTopLeft(1, NextDateColumn));
    EXPECT_EQ(calendar->date(), QDate(2026, 3, 20));

    // The calendar widget takes its keys in an inner view. One press of Right moves from the 20th
    // to the 21st, and OK then stores that day.
    QWidget *days = calendar->calendar()->findChild<QAbstractItemView *>();
    QTest::keyClick(days, Qt::Key_Right);
    clickOk(*calendar);
    EXPECT_FALSE(calendar->poppedUp());
    EXPECT_EQ(bonus->nextDate(), QDate(2026, 3, 21));
    // The other income had the same date, so this shows that only the selected one was changed.
    EXPECT_EQ(salary->nextDate(), QDate(2026, 3, 20));
}

TEST_F(PaneEditorsTest, ANextDateTheItemRefusesKeepsTheCalendarOpen)
{
    pane->select(0);
    auto *opener = new QPushButton(QStringLiteral("Next date"), pane->view());
    // The button is so low, at y 320 in a window 450 high, that the calendar has to move up to
    // fit.
    opener->setGeometry(10, 320, 100, 24);
    opener->show();
    pane->popUpNextCalendarEditor(opener);
    CalendarDateEditor *calendar = PopUpEditor::existingEditor<CalendarDateEditor>(&window);
    ASSERT_TRUE(calendar && calendar->poppedUp());
    EXPECT_TRUE(window.rect().contains(calendar->window()->geometry())) << "moved up from the bottom edge";
    // This lies 17 years before the fixed today. The item refuses it, so OK must leave the
    // calendar open with the reason and the stored date as it was.
    calendar->setDate(QDate(2009, 3, 20));
    clickOk(*calendar);
    EXPECT_TRUE(calendar->poppedUp());
    EXPECT_TRUE(calendar->refusal().contains(QStringLiteral("too far in the past")))
        << calendar->refusal().toStdString();
    EXPECT_EQ(salary->nextDate(), QDate(2026, 3, 20));
}

TEST_F(PaneEditorsTest, TheEndDateCalendarStoresTheEndDate)
{
    pane->select(0);
    auto *opener = new QPushButton(QStringLiteral("Ends"), pane->view());
    opener->setGeometry(10, 310, 100, 24);
    opener->show();
    pane->popUpEndCalendarEditor(opener);
    CalendarDateEditor *calendar = PopUpEditor::existingEditor<CalendarDateEditor>(&window);
    ASSERT_TRUE(calendar && calendar->poppedUp());
    EXPECT_EQ(calendar->date(), Today) << "an item without an end opens on today";
    calendar->setDate(QDate(2027, 1, 31));
    clickOk(*calendar);
    EXPECT_EQ(salary->endDate(), QDate(2027, 1, 31));
}

TEST_F(PaneEditorsTest, TheCustomRuleOpensTheRepeatRuleEditorAtItsCell)
{
    pane->select(0);
    pane->selectRepeatRule(pane->table, pane->cell(0, RepeatRuleColumn));
    RepeatDateEditor *editor = PopUpEditor::existingEditor<RepeatDateEditor>(&window);
    ASSERT_TRUE(editor && editor->poppedUp());
    EXPECT_EQ(editor->repeatDateObject(), salary);
    EXPECT_EQ(editor->currentView(), editor->viewFor(RepeatRule::MonthlyOnDays));
    const QPoint wanted = cellTopLeft(0, RepeatRuleColumn);
    const QRect frame = editor->window()->geometry();
    EXPECT_TRUE(window.rect().contains(frame));
    EXPECT_EQ(frame.y(), wanted.y());
    // The editor starts at the cell's left edge unless it would then stick out on the right. In
    // the window of 700, a frame 520 wide can start at 180 at most, so a cell at 215 would give
    // 180.
    EXPECT_EQ(frame.x(), std::min(wanted.x(), window.width() - frame.width()));

    // Choosing the custom entry again closes it.
    pane->selectRepeatRule(pane->table, pane->cell(0, RepeatRuleColumn));
    EXPECT_FALSE(editor->poppedUp());

    // A standard rule does not open it.
    pane->select(1);
    pane->selectRepeatRule(pane->table, pane->cell(1, RepeatRuleColumn));
    EXPECT_FALSE(editor->poppedUp());
    // The editor remembers the standard rule even though it stays closed.
    EXPECT_EQ(editor->lastSelection(), int(RepeatRule::EveryYear));
}

TEST_F(PaneEditorsTest, TheRepeatRulePopUpOfTheSelectedItemOpensTheEditorOverIt)
{
    auto *repeatRule = new QComboBox(pane->view());
    // The entries follow the order of the rule numbers, because the Custom rule is used below as
    // an index into them.
    repeatRule->addItems({QStringLiteral("Every day"), QStringLiteral("Every week"),
                          QStringLiteral("Every month"), QStringLiteral("Every year"),
                          QStringLiteral("Never"), QStringLiteral("Custom...")});
    repeatRule->setGeometry(20, 330, 160, 24);
    repeatRule->show();
    pane->selectRepeatRule(repeatRule);
    EXPECT_EQ(PopUpEditor::existingEditor<RepeatDateEditor>(&window), nullptr) << "nothing is selected";

    pane->select(1);
    repeatRule->setCurrentIndex(RepeatRule::Custom);
    // The combo box and the income are both set to Custom, as they would be after a user's choice.
    // The editor then shows the yearly rule that Bonus was given in the fixture.
    bonus->setRepeatRule(RepeatRule::Custom);
    pane->selectRepeatRule(repeatRule);
    RepeatDateEditor *editor = PopUpEditor::existingEditor<RepeatDateEditor>(&window);
    ASSERT_TRUE(editor && editor->poppedUp());
    EXPECT_EQ(editor->repeatDateObject(), bonus);
    EXPECT_EQ(editor->currentView(), editor->viewFor(RepeatRule::YearlyOnDays));
    // The combo box's position is relative to the pane's view, which starts at the window's left
    // edge, so the two x values can be compared directly.
    EXPECT_EQ(editor->window()->geometry().left(), repeatRule->geometry().left());
    EXPECT_TRUE(window.rect().contains(editor->window()->geometry()));
}

TEST_F(PaneEditorsTest, LeavingThePaneClosesItsEditors)
{
    pane->select(0);
    pane->selectRepeatRule(pane->table, pane->cell(0, RepeatRuleColumn));
    RepeatDateEditor *repeat = PopUpEditor::existingEditor<RepeatDateEditor>(&window);
    ASSERT_TRUE(repeat && repeat->poppedUp());
    EXPECT_TRUE(pane->deactivateView());
    EXPECT_FALSE(repeat->poppedUp());
    // A closed editor must also let go of the income it was editing.
    EXPECT_EQ(repeat->repeatDateObject(), nullptr);

    int cancelled = 0;
    // The row is still selected after the pane was left, so the calendar can open without another
    // select.
    pane->popUpCalendarEditor(pane->table, pane->cell(0, NextDateColumn), QStringLiteral("nextDate"));
    CalendarDateEditor *calendar = PopUpEditor::existingEditor<CalendarDateEditor>(&window);
    ASSERT_TRUE(calendar && calendar->poppedUp());
    calendar->setCancelCallback([&](const QDate &) { ++cancelled; });
    EXPECT_TRUE(pane->deactivateView());
    EXPECT_FALSE(calendar->poppedUp());
    // Leaving counts as a cancel, reported exactly once.
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(window.minimumSize(), QSize(0, 0)) << "the window may be resized again";
}

TEST_F(PaneEditorsTest, LeavingThePaneFreesTheWindowAtOnceEvenWhileTheEditorRolls)
{
    // Replaces the fixture's 0, so that closing would take half a second if the pane waited for
    // the animation.
    PopUpEditor::setAnimationDuration(500);
    pane->select(0);
    pane->selectRepeatRule(pane->table, pane->cell(0, RepeatRuleColumn));
    RepeatDateEditor *repeat = PopUpEditor::existingEditor<RepeatDateEditor>(&window);
    ASSERT_TRUE(repeat && repeat->poppedUp());
    // An open editor holds the window at its current size.
    ASSERT_EQ(window.maximumSize(), window.size());
    EXPECT_TRUE(pane->deactivateView());
    EXPECT_FALSE(repeat->poppedUp());
    EXPECT_FALSE(repeat->window()->isVisible());
    // This is smaller than the 700 by 450 the window had, so a minimum size left behind by the
    // editor would keep it from shrinking.
    window.resize(520, 400); // what the pane switch does next
    EXPECT_EQ(window.size(), QSize(520, 400));
}
