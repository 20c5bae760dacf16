/*
 * Checks the editor for custom repeat rules against stored income items. choose() plays the pane's
 * pop-up and opens or closes the editor, pickCustomRule() switches the view inside it, and clicks
 * on a view's grids change the entry. An entry stays in the view until a commit, which a switch of
 * rule or the Done button attempts; an entry that does not fit the item's next date is refused and
 * the item keeps its old values. The tests therefore compare three things: the view, the item and
 * the editor's refusal text.
 */
#include "EditorFixture.h"

#include "platform/UndoManager.h"
#include "widgets/editors/EditorWindow.h"
#include "widgets/editors/MaskToggleGrid.h"
#include "widgets/editors/RepeatDateEditor.h"
#include "widgets/editors/RepeatRuleView.h"
#include "widgets/editors/WindowSizeLock.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSpinBox>

namespace {
// Masks count from bit 0: weekdays from Sunday, days of the month as day - 1 and months as month -
// 1. The 10th is thus bit(9) and March is bit(2).
constexpr quint32 bit(int n)
{
    return 1u << n;
}
// Has the numbering that customRule() gets from dayOfWeek() % 7, so the names can be used both as
// bits and as button numbers of the weekday grid.
enum Weekday { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };
} // namespace

struct RepeatDateEditorTest : EditorFixture
{
    RepeatDateEditorTest()
    {
        popUp = new QComboBox(window);
        // The order matters: choose() uses the number of a repeat rule as the index of its entry.
        popUp->addItems({QStringLiteral("Every day"), QStringLiteral("Every week"),
                         QStringLiteral("Every month"), QStringLiteral("Every year"), QStringLiteral("Never"),
                         QStringLiteral("Custom...")});
        popUp->setGeometry(60, 40, 180, 24);
        popUp->show();
        editor = PopUpEditor::editor<RepeatDateEditor>(window);
        editor->setParentWindow(window);
    }

    // What a pane does when the user picks an entry of the item's repeat-rule pop-up.
    void choose(ManagedIncomeObject *item, int rule)
    {
        // The item already carries the chosen rule when the editor is told of the choice. Choosing
        // Custom while the editor is open closes it, so a test that needs it open must not choose
        // twice.
        popUp->setCurrentIndex(rule);
        item->setRepeatRule(rule);
        editor->setRepeatDateObject(item);
        editor->selectRepeatRule(popUp);
    }

    // Picks a custom rule in the editor's own pop-up, as a user does.
    void pickCustomRule(int rule)
    {
        QComboBox *rules = editor->customFrequencyButton();
        rules->setCurrentIndex(rule);
        // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(), so
        // it is sent by hand.
        emit rules->activated(rule);
    }

    static void click(QAbstractButton *button)
    {
        // A failed ASSERT leaves only this function; the calling test goes on with the failure
        // recorded.
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QComboBox *popUp;
    RepeatDateEditor *editor;
};

TEST_F(RepeatDateEditorTest, TheCustomEntryOpensOnTheItemsStoredRuleAndClosesOnTheSecondChoice)
{
    // The 1st and the 10th, the latter being the next date. Two days are stored so that a view
    // showing just the day of the next date would fail the mask check.
    auto *item = income(customRule(RepeatRule::MonthlyOnDays, Today, 0, bit(0) | bit(9)));
    choose(item, RepeatRule::Custom);
    ASSERT_TRUE(editor->poppedUp());
    EXPECT_EQ(editor->currentView(), editor->viewFor(RepeatRule::MonthlyOnDays));
    EXPECT_EQ(editor->customFrequencyButton()->currentIndex(), int(RepeatRule::MonthlyOnDays));
    EXPECT_EQ(editor->currentView()->days()->mask(), bit(0) | bit(9));
    EXPECT_EQ(panelFrame(*editor).topLeft(), popUp->geometry().topLeft());

    choose(item, RepeatRule::Custom);
    EXPECT_FALSE(editor->poppedUp());
}

// Covers the placement on the first opening, which involves no switch from another view.
TEST_F(RepeatDateEditorTest, TheFirstViewSitsAtItsPlaceInTheBox)
{
    auto *item = income(customRule(RepeatRule::Daily, Today));
    choose(item, RepeatRule::Custom);
    EXPECT_EQ(editor->currentView()->pos(), QPoint(RepeatDateEditor::ViewX, RepeatDateEditor::ViewY));
    EXPECT_EQ(editor->currentView()->parentWidget(), editor->editorBoxView());
}

TEST_F(RepeatDateEditorTest, AStandardRuleClosesTheEditorAndIsRemembered)
{
    auto *item = income(customRule(RepeatRule::Daily, Today));
    choose(item, RepeatRule::Custom);
    ASSERT_TRUE(editor->poppedUp());
    choose(item, RepeatRule::EveryYear);
    EXPECT_FALSE(editor->poppedUp());
    EXPECT_EQ(editor->lastSelection(), int(RepeatRule::EveryYear));
    // A second standard rule is chosen while the editor is already closed; it must be remembered
    // too, without opening anything.
    choose(item, RepeatRule::EveryWeek);
    EXPECT_EQ(editor->lastSelection(), int(RepeatRule::EveryWeek));
    EXPECT_FALSE(editor->poppedUp());
}

// Only the view changes height, so the panel must grow by exactly the difference between the two
// views while its top stays put.
TEST_F(RepeatDateEditorTest, SwitchingViewsResizesThePanelKeepingItsTopEdge)
{
    auto *item = income(customRule(RepeatRule::Daily, Today));
    choose(item, RepeatRule::Custom);
    const QRect daily = panelFrame(*editor);
    const int dailyHeight = editor->viewFor(RepeatRule::Daily)->height();
    const int monthlyHeight = editor->viewFor(RepeatRule::MonthlyOnDays)->height();
    ASSERT_GT(monthlyHeight, dailyHeight);

    pickCustomRule(RepeatRule::MonthlyOnDays);
    const QRect monthly = panelFrame(*editor);
    EXPECT_EQ(monthly.top(), daily.top());
    EXPECT_EQ(monthly.height() - daily.height(), monthlyHeight - dailyHeight);
    EXPECT_EQ(editor->currentView(), editor->viewFor(RepeatRule::MonthlyOnDays));
    EXPECT_EQ(editor->currentView()->pos(), QPoint(RepeatDateEditor::ViewX, RepeatDateEditor::ViewY));
    // A switch that succeeds is also a commit: the item has the new custom rule before Done is
    // clicked.
    EXPECT_EQ(item->customRepeatRule(), int(RepeatRule::MonthlyOnDays));
    EXPECT_EQ(editor->lastCustomRule(), int(RepeatRule::MonthlyOnDays));
    EXPECT_FALSE(editor->viewFor(RepeatRule::Daily)->isVisible());
}

// While the panel rolls to its new height a blank takes the view's place, so the current view is
// the new one only after the roll. The opening roll is waited for first, to keep the two apart.
TEST_F(RepeatDateEditorTest, SwitchingViewsWithAnimationShowsTheNewViewWhenTheRollEnds)
{
    PopUpEditor::setAnimationDuration(40);
    auto *item = income(customRule(RepeatRule::Daily, Today));
    choose(item, RepeatRule::Custom);
    QTRY_VERIFY(!editor->popping());
    pickCustomRule(RepeatRule::YearlyOnDays);
    EXPECT_NE(editor->currentView(), editor->viewFor(RepeatRule::YearlyOnDays)) << "the blank stands in";
    QTRY_COMPARE(editor->currentView(), editor->viewFor(RepeatRule::YearlyOnDays));
    EXPECT_TRUE(editor->currentView()->isVisible());
    EXPECT_EQ(panelFrame(*editor).height(), editor->window()->contentSize().height());
}

TEST_F(RepeatDateEditorTest, ARefusedEntryKeepsTheViewAndTheRuleItWasMadeUnder)
{
    // Weekly on Tuesday, the weekday of its next date.
    auto *item = income(customRule(RepeatRule::WeeklyOnDays, Today, bit(Tuesday)));
    choose(item, RepeatRule::Custom);
    RepeatRuleView *weekly = editor->currentView();
    ASSERT_EQ(weekly, editor->viewFor(RepeatRule::WeeklyOnDays));

    // Monday instead of Tuesday no longer fits the next date.
    click(weekly->weekdays()->button(Tuesday));
    click(weekly->weekdays()->button(Monday));
    EXPECT_EQ(item->daysOfWeek(), int(bit(Tuesday))) << "nothing is stored before a commit";

    // The switch has to commit the weekly entry first. As that is refused, the view, the pop-up
    // and the remembered rule all have to stay at weekly, or the editor would show one rule and
    // hold the entry of another.
    pickCustomRule(RepeatRule::MonthlyOnDays);
    EXPECT_EQ(editor->currentView(), weekly);
    EXPECT_EQ(editor->customFrequencyButton()->currentIndex(), int(RepeatRule::WeeklyOnDays));
    EXPECT_EQ(editor->lastCustomRule(), int(RepeatRule::WeeklyOnDays));
    EXPECT_EQ(item->customRepeatRule(), int(RepeatRule::WeeklyOnDays));
    EXPECT_EQ(item->daysOfWeek(), int(bit(Tuesday)));
    EXPECT_TRUE(editor->refusal().contains(QStringLiteral("(weekly)"))) << editor->refusal().toStdString();
    EXPECT_EQ(weekly->weekdays()->mask(), bit(Monday)) << "the entry stays to be corrected";

    // Closing is refused the same way, and nobody is told it was accepted.
    int accepted = 0;
    editor->setAcceptCallback([&](PopUpEditor &) { ++accepted; });
    click(editor->doneButton());
    EXPECT_TRUE(editor->poppedUp());
    EXPECT_EQ(accepted, 0);

    // Monday stays on and Tuesday comes back, so the mask is 2 + 4 = 6. It covers the next date
    // again and the same Done button now succeeds.
    click(weekly->weekdays()->button(Tuesday));
    click(editor->doneButton());
    EXPECT_FALSE(editor->poppedUp());
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(item->daysOfWeek(), int(bit(Monday) | bit(Tuesday)));
}

// The day rules and the weekday rules share the daysOfMonth field but read its bits differently,
// so a switch carried out halfway would give the stored mask another meaning. Turning off the 10th
// leaves only the 1st, which does not fit the next date, and both the rule and the mask must stay
// as they were.
TEST_F(RepeatDateEditorTest, ARefusedSwitchLeavesTheItemsOtherChoicesAlone)
{
    // Monthly on the 1st and the 10th; the 10th is the next date.
    auto *item = income(customRule(RepeatRule::MonthlyOnDays, Today, 0, bit(0) | bit(9)));
    choose(item, RepeatRule::Custom);
    click(editor->currentView()->days()->button(10));
    pickCustomRule(RepeatRule::MonthlyOnWeekdays);
    EXPECT_TRUE(editor->refusal().contains(QStringLiteral("(monthly)")));
    EXPECT_EQ(item->customRepeatRule(), int(RepeatRule::MonthlyOnDays));
    EXPECT_EQ(item->daysOfMonth(), int(bit(0) | bit(9)));
}

// Runs one edit per custom rule through the whole path from view to item. Day buttons count from
// 1, so button 25 sets bit 24, and a weekday code n is on button n + 1. Weekday and month buttons
// carry the bit number itself: month button 11 sets bit 11, which is December.
TEST_F(RepeatDateEditorTest, EachViewEditsWhatItsRuleUses)
{
    struct Case
    {
        int rule;
        std::function<void(RepeatRuleView &)> edit;
        std::function<void(const ManagedIncomeObject &)> check;
    };
    // 10 March 2026 is the second Tuesday (code 9) and the fourth Tuesday from the end (code 2).
    const Case cases[] = {
        {RepeatRule::Daily, [](RepeatRuleView &v) { v.multiplierField()->setValue(3); },
         [](const ManagedIncomeObject &i) { EXPECT_EQ(i.repeatMultiplier(), 3); }},
        {RepeatRule::WeeklyOnDays, [](RepeatRuleView &v) { click(v.weekdays()->button(Friday)); },
         [](const ManagedIncomeObject &i) { EXPECT_EQ(i.daysOfWeek(), int(bit(Tuesday) | bit(Friday))); }},
        {RepeatRule::MonthlyOnDays,
         [](RepeatRuleView &v) {
             click(v.days()->button(25));
             // The index of the entry is what closestWeekday() stores, with no conversion.
             v.weekendChoice()->setCurrentIndex(3);
         },
         [](const ManagedIncomeObject &i) {
             EXPECT_EQ(i.daysOfMonth(), int(bit(9) | bit(24)));
             EXPECT_EQ(i.closestWeekday(), 3);
         }},
        {RepeatRule::YearlyOnDays, [](RepeatRuleView &v) { click(v.months()->button(11)); },
         [](const ManagedIncomeObject &i) { EXPECT_EQ(i.monthsOfYear(), int(bit(2) | bit(11))); }},
        {RepeatRule::MonthlyOnWeekdays, [](RepeatRuleView &v) { click(v.days()->button(1 + 5)); },
         [](const ManagedIncomeObject &i) { EXPECT_EQ(i.daysOfMonth(), int(bit(9) | bit(5))); }},
        {RepeatRule::MonthlyOnLastWeekdays, [](RepeatRuleView &v) { click(v.days()->button(1 + 26)); },
         [](const ManagedIncomeObject &i) { EXPECT_EQ(i.daysOfMonth(), int(bit(2) | bit(26))); }},
    };
    for (const Case &c : cases) {
        RepeatRule rule = customRule(c.rule, Today);
        // customRule() fills in the day of the month, bit 9 for the 10th, but these two rules read
        // the bits as weekday codes. The seed must cover the next date or Done would be refused.
        // For MonthlyOnWeekdays the code is also 9, by coincidence; for MonthlyOnLastWeekdays it
        // is 2.
        if (c.rule == RepeatRule::MonthlyOnWeekdays)
            rule.daysOfMonth = bit(9);
        if (c.rule == RepeatRule::MonthlyOnLastWeekdays)
            rule.daysOfMonth = bit(2);
        auto *item = income(rule);
        choose(item, RepeatRule::Custom);
        ASSERT_EQ(editor->currentView()->customRule(), c.rule);
        c.edit(*editor->currentView());
        // Done must close the editor in each round, because choosing Custom with the editor still
        // open would close it instead of showing the next item.
        click(editor->doneButton());
        EXPECT_FALSE(editor->poppedUp()) << c.rule << " " << editor->refusal().toStdString();
        c.check(*item);
    }
}

TEST_F(RepeatDateEditorTest, OneCommitIsOneUndoStep)
{
    auto *item = income(customRule(RepeatRule::WeeklyOnDays, Today, bit(Tuesday)));
    // Creating the item is flushed and then cleared from the undo stack, so that the undo below
    // can only meet what the editor did.
    context->processPendingChanges();
    UndoManager *undo = context->undoManager();
    ASSERT_NE(undo, nullptr);
    undo->removeAllActions();
    choose(item, RepeatRule::Custom);
    click(editor->currentView()->weekdays()->button(Saturday));
    editor->currentView()->multiplierField()->setValue(2);
    click(editor->doneButton());
    ASSERT_EQ(item->daysOfWeek(), int(bit(Tuesday) | bit(Saturday)));
    ASSERT_TRUE(undo->canUndo());
    // Both the weekday and the multiplier were edited, and a single undo has to take back the two
    // together.
    undo->undo();
    EXPECT_EQ(item->daysOfWeek(), int(bit(Tuesday)));
    EXPECT_EQ(item->repeatMultiplier(), 1);
}

// Done would refuse this entry and stay open, but a pane that is going away cannot wait for a
// correction. closeForDeactivation() closes regardless, leaves the item's Tuesday alone and clears
// the editor's pointer to the item.
TEST_F(RepeatDateEditorTest, LeavingThePaneDropsARefusedEntryAndLetsGoOfTheItem)
{
    auto *item = income(customRule(RepeatRule::WeeklyOnDays, Today, bit(Tuesday)));
    choose(item, RepeatRule::Custom);
    click(editor->currentView()->weekdays()->button(Tuesday));
    click(editor->currentView()->weekdays()->button(Monday));
    editor->closeForDeactivation();
    EXPECT_FALSE(editor->poppedUp());
    EXPECT_EQ(editor->repeatDateObject(), nullptr);
    EXPECT_EQ(item->daysOfWeek(), int(bit(Tuesday)));
}

// Tries both ways to a lower number, a value set in code and the Down key, since the field has to
// hold its minimum of 1 in each.
TEST_F(RepeatDateEditorTest, TheMultiplierCannotGoBelowOne)
{
    auto *item = income(customRule(RepeatRule::Daily, Today));
    choose(item, RepeatRule::Custom);
    QSpinBox *every = editor->currentView()->multiplierField();
    every->setValue(0);
    EXPECT_EQ(every->value(), 1);
    every->setFocus();
    QTest::keyClick(every, Qt::Key_Down);
    EXPECT_EQ(every->value(), 1);
    click(editor->doneButton());
    EXPECT_EQ(item->repeatMultiplier(), 1);
}

// The editor may go while the user is typing in one of its views: nothing typed reaches the item,
// and the panel with its views goes with the editor.
TEST_F(RepeatDateEditorTest, GoingWhileAViewHoldsTheFocusCommitsNothing)
{
    auto *item = income(customRule(RepeatRule::Daily, Today));
    context->processPendingChanges();
    choose(item, RepeatRule::Custom);
    ASSERT_TRUE(editor->poppedUp());
    QSpinBox *every = editor->currentView()->multiplierField();
    // Without tracking, the spin box reports typed text only on Return or on losing the focus. The
    // typed 4 is therefore still pending when the editor is deleted, and the loss of focus during
    // destruction is the moment at which it could slip through to the item.
    every->setKeyboardTracking(false);
    every->setFocus();
    ASSERT_TRUE(every->hasFocus());
    // Selected first, so that the 4 replaces the 1 instead of joining it as a second digit.
    every->selectAll();
    QTest::keyClicks(every, QStringLiteral("4"));
    // A QPointer turns null when its object is destroyed, so the panel can be asked about after
    // the editor has gone.
    const QPointer<EditorWindow> panel = editor->window();

    delete editor;
    editor = nullptr;
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel.isNull()) << "the panel goes with its editor";
    // The lock must be released by the destruction too, or the window would keep its fixed size
    // with no editor left to free it.
    EXPECT_FALSE(WindowSizeLock::isLocked(window));
    EXPECT_EQ(item->repeatMultiplier(), 1);
    EXPECT_EQ(item->repeatRule(), RepeatRule::Custom);
}
