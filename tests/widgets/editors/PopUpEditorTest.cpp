/*
 * Checks what pop-up editors have in common, with the calendar and date-range editors as samples:
 * placement, one instance per window, the size lock, callbacks, focus and closing. A test gets its
 * editor from PopUpEditor::editor(), opens it with popUpEditorFor() and can end the showing with
 * acceptValue(), cancelValue(), a key or a click. With the fixture's duration of 0 the result can
 * be checked at once; tests that set a longer duration have to wait for the roll to end.
 */
#include "EditorFixture.h"

#include "widgets/editors/CalendarDateEditor.h"
#include "widgets/editors/DateRangeEditor.h"
#include "widgets/editors/WindowSizeLock.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QMainWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>

using PopUpEditorTest = EditorFixture;

// Needs no window, as PopUpEditor::panelFrame() works from rectangles alone; the fixture's
// function of the same name reads where a shown panel really is. The panel starts at the anchor's
// top-left corner and is pushed back inside the bounds: at x 600 it would end at 800, so it moves
// to 640 - 200 = 440. With offset bounds the bottom edge is 40 + 300 = 340, which gives y 340 -
// 150 = 190.
TEST(PopUpEditorPlacement, StaysInsideTheWindowsRealEdges)
{
    const QSize panel(200, 150);
    struct Case
    {
        const char *what;
        QRect anchor;
        QRect bounds;
        QPoint expected;
    };
    const Case cases[] = {
        {"room everywhere", {40, 30, 90, 24}, {0, 0, 640, 480}, {40, 30}},
        {"near the right edge", {600, 30, 30, 24}, {0, 0, 640, 480}, {440, 30}},
        {"near the bottom edge", {40, 420, 90, 24}, {0, 0, 640, 480}, {40, 330}},
        {"in the bottom-right corner", {620, 470, 10, 10}, {0, 0, 640, 480}, {440, 330}},
        // Bounds that do not start at the origin (a window partly off screen): the panel keeps
        // to them, not to (0, 0).
        {"bounds away from the origin", {10, 10, 20, 20}, {50, 40, 400, 300}, {50, 40}},
        {"bottom of offset bounds", {60, 320, 20, 20}, {50, 40, 400, 300}, {60, 190}},
        {"panel larger than the window", {10, 10, 20, 20}, {0, 0, 150, 100}, {0, 0}},
    };
    // Comparing whole rectangles also proves that the size is kept. The panel larger than its
    // bounds is not shrunk, and its top-left corner wins over the right and bottom edges.
    for (const Case &c : cases)
        EXPECT_EQ(PopUpEditor::panelFrame(c.anchor, panel, c.bounds), QRect(c.expected, panel)) << c.what;
}

TEST_F(PopUpEditorTest, OpensAtItsControlAndKeepsInsideTheWindowNearEachEdge)
{
    CalendarDateEditor *calendar = PopUpEditor::editor<CalendarDateEditor>(window);
    const QSize size = calendar->window()->contentSize();
    // The content size has to be known before the first showing, since the loop below decides with
    // it where the panel fits.
    ASSERT_TRUE(size.isValid());
    struct Case
    {
        const char *what;
        QPoint buttonAt;
    };
    const Case cases[] = {{"top-left", {0, 0}},
                          {"top-right", {640 - 90, 0}},
                          {"bottom-left", {0, 480 - 24}},
                          {"bottom-right", {640 - 90, 480 - 24}},
                          {"middle", {200, 120}}};
    for (const Case &c : cases) {
        button->move(c.buttonAt);
        calendar->popUpEditorFor(button);
        const QRect frame = panelFrame(*calendar);
        EXPECT_TRUE(window->rect().contains(frame)) << c.what;
        EXPECT_EQ(frame.size(), size) << c.what;
        // Where it fits, its top-left corner is the control's.
        const QPoint wanted = c.buttonAt;
        // Each axis is checked by itself: a button at the bottom left can still fix the panel's x
        // while its y has to give way.
        if (wanted.x() + size.width() <= 640)
            EXPECT_EQ(frame.x(), wanted.x()) << c.what;
        if (wanted.y() + size.height() <= 480)
            EXPECT_EQ(frame.y(), wanted.y()) << c.what;
        // Each round must close the panel, because a showing while it is still up is ignored and
        // the next position would go untested.
        calendar->cancelValue();
        EXPECT_FALSE(calendar->window()->isVisible()) << c.what;
    }
}

// The window's left edge is 300 pixels short of the screen's last column and the button is at x
// 250, so 51 columns of screen remain from the button's left edge. A wider panel has to move left
// although the window itself has room for it.
TEST_F(PopUpEditorTest, AWindowPartlyOffTheScreenKeepsThePanelOnTheScreen)
{
    const QRect screen = window->screen()->availableGeometry();
    window->move(screen.right() - 300, screen.top() + 20);
    // The window system may apply a move later, so the position is waited for before the panel is
    // placed by it.
    QTRY_COMPARE(window->pos(), QPoint(screen.right() - 300, screen.top() + 20));
    button->move(250, 30);
    CalendarDateEditor *calendar = PopUpEditor::editor<CalendarDateEditor>(window);
    calendar->popUpEditorFor(button);
    // The panel's geometry is relative to its parent, so it is mapped to global coordinates before
    // it is compared with the screen.
    const QRect onScreen(calendar->window()->mapToGlobal(QPoint(0, 0)), calendar->window()->size());
    EXPECT_TRUE(screen.contains(onScreen)) << onScreen.x() << "," << onScreen.y();
    EXPECT_TRUE(window->rect().contains(panelFrame(*calendar)));
}

// existingEditor() only looks an editor up, while editor() creates it when there is none. Both
// accept any widget in the window, which is why the button and the window lead to the same
// calendar.
TEST_F(PopUpEditorTest, OneEditorOfEachKindPerWindow)
{
    EXPECT_EQ(PopUpEditor::existingEditor<CalendarDateEditor>(window), nullptr);
    CalendarDateEditor *calendar = PopUpEditor::editor<CalendarDateEditor>(button);
    EXPECT_EQ(PopUpEditor::editor<CalendarDateEditor>(window), calendar);
    EXPECT_EQ(PopUpEditor::existingEditor<CalendarDateEditor>(button), calendar);
    EXPECT_NE(static_cast<PopUpEditor *>(PopUpEditor::editor<DateRangeEditor>(window)),
              static_cast<PopUpEditor *>(calendar));

    QWidget other;
    EXPECT_NE(PopUpEditor::editor<CalendarDateEditor>(&other), calendar);
    // Without a widget there is no window to attach an editor to, and the answer is null.
    EXPECT_EQ(PopUpEditor::editor<CalendarDateEditor>(nullptr), nullptr);
}

// The lock works by setting both the minimum and the maximum to the current size. The window's 640
// by 480 lies between the limits chosen here, so setting them does not resize it first.
TEST_F(PopUpEditorTest, LocksTheWindowSizeWhileShownAndRestoresItsOwnLimits)
{
    window->setMinimumSize(300, 200);
    window->setMaximumSize(1000, 900);
    CalendarDateEditor *calendar = PopUpEditor::editor<CalendarDateEditor>(window);
    calendar->popUpEditorFor(button);
    EXPECT_TRUE(WindowSizeLock::isLocked(window));
    EXPECT_EQ(window->minimumSize(), window->size());
    EXPECT_EQ(window->maximumSize(), window->size());

    calendar->cancelValue();
    EXPECT_FALSE(WindowSizeLock::isLocked(window));
    EXPECT_EQ(window->minimumSize(), QSize(300, 200));
    EXPECT_EQ(window->maximumSize(), QSize(1000, 900));
}

// The limits to put back are those from before the first lock. When the calendar opens over the
// range, the window's minimum is already its full 640 by 480, so taking that as the original would
// lose the 250 by 150.
TEST_F(PopUpEditorTest, NestedEditorsRestoreTheLimitsOnlyWhenTheLastCloses)
{
    window->setMinimumSize(250, 150);
    DateRangeEditor *range = PopUpEditor::editor<DateRangeEditor>(window);
    range->popUpEditorFor(button);
    range->popUpStartCalendarEditor(range->startCalendarButton());
    CalendarDateEditor *calendar = PopUpEditor::existingEditor<CalendarDateEditor>(window);
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(calendar->poppedUp());

    calendar->cancelValue();
    EXPECT_EQ(window->minimumSize(), window->size()) << "the range is still shown";
    range->cancelValue();
    EXPECT_EQ(window->minimumSize(), QSize(250, 150));
    // The test never set a maximum, so Qt's default has to come back.
    EXPECT_EQ(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

// The accept callback is held back until the panel is hidden, so a caller may open something else
// from it. With a duration above 0, acceptValue() therefore returns before the callback has run.
TEST_F(PopUpEditorTest, AcceptingTellsTheCallerOnceAfterThePanelRolledUp)
{
    PopUpEditor::setAnimationDuration(40);
    CalendarDateEditor *calendar = PopUpEditor::editor<CalendarDateEditor>(window);
    int accepted = 0;
    bool hiddenWhenTold = false;
    calendar->setAcceptCallback([&](PopUpEditor &editor) {
        ++accepted;
        hiddenWhenTold = !editor.poppedUp() && !editor.window()->isVisible();
    });
    calendar->popUpEditorFor(button);
    EXPECT_TRUE(calendar->popping());
    QTRY_VERIFY(!calendar->popping());
    EXPECT_EQ(panelFrame(*calendar).height(), calendar->window()->contentSize().height());

    calendar->acceptValue();
    EXPECT_EQ(accepted, 0) << "still rolling up";
    QTRY_COMPARE(accepted, 1);
    EXPECT_TRUE(hiddenWhenTold);
    // Longer than the 40 ms roll, so that a second call of the callback would have time to show
    // up.
    QTest::qWait(60);
    EXPECT_EQ(accepted, 1);
}

// Cancelling leaves a roll of 200 ms under way. Showing the editor again must complete that roll
// at once, including its callback and the release of the lock, and then open and lock afresh;
// otherwise the late end of the first roll would close the new showing.
TEST_F(PopUpEditorTest, ReopeningWhileRollingUpFinishesTheRollFirst)
{
    PopUpEditor::setAnimationDuration(200);
    CalendarDateEditor *calendar = PopUpEditor::editor<CalendarDateEditor>(window);
    int cancelled = 0;
    calendar->setCancelCallback([&](PopUpEditor &) { ++cancelled; });
    calendar->popUpEditorFor(button);
    calendar->cancelValue();
    calendar->popUpEditorFor(button);
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(calendar->poppedUp());
    EXPECT_TRUE(WindowSizeLock::isLocked(window));
    PopUpEditor::setAnimationDuration(0);
    calendar->cancelValue();
    // This showing began under the 200 ms duration, so its end is waited for rather than expected
    // at once.
    QTRY_VERIFY(!calendar->poppedUp());
    EXPECT_FALSE(WindowSizeLock::isLocked(window));
}

TEST_F(PopUpEditorTest, CancellingWithoutACallbackOnlyCloses)
{
    CalendarDateEditor *calendar = PopUpEditor::editor<CalendarDateEditor>(window);
    calendar->popUpEditorFor(button);
    auto *buttons = calendar->window()->findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    // Goes through the real button, which also covers its connection to the cancel path.
    QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_FALSE(calendar->poppedUp());
    EXPECT_FALSE(calendar->window()->isVisible());
}

TEST_F(PopUpEditorTest, ASecondShowingWhileShownIsIgnored)
{
    CalendarDateEditor *calendar = PopUpEditor::editor<CalendarDateEditor>(window);
    calendar->popUpEditorFor(button);
    const QRect first = panelFrame(*calendar);
    auto *elsewhere = new QPushButton(QStringLiteral("Other"), window);
    elsewhere->setGeometry(300, 200, 80, 24);
    elsewhere->show();
    calendar->popUpEditorFor(elsewhere);
    // The panel stays at the first button instead of moving to the one at (300, 200).
    EXPECT_EQ(panelFrame(*calendar), first);
}

TEST_F(PopUpEditorTest, TakesTheFocusAndAnswersTheKeyboard)
{
    CalendarDateEditor *calendar = PopUpEditor::editor<CalendarDateEditor>(window);
    int accepted = 0, cancelled = 0;
    // The calendar also takes callbacks that receive the date instead of the editor.
    calendar->setAcceptCallback([&](const QDate &) { ++accepted; });
    calendar->setCancelCallback([&](const QDate &) { ++cancelled; });

    // Gives the focus a known place to return to after the panel closes.
    button->setFocus();
    calendar->popUpEditorFor(button);
    // The focus may land on a child inside the first responder, so either place counts.
    EXPECT_TRUE(calendar->firstResponder()->hasFocus() ||
                calendar->firstResponder()->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(calendar->window(), Qt::Key_Escape);
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(calendar->poppedUp());
    EXPECT_TRUE(button->hasFocus()) << "the focus goes back where it was";

    calendar->popUpEditorFor(button);
    QTest::keyClick(calendar->window(), Qt::Key_Return);
    EXPECT_EQ(accepted, 1);
}

TEST_F(PopUpEditorTest, CancelAllEditorsClosesEveryShownEditorAsCancelled)
{
    QWidget second;
    second.resize(400, 300);
    second.show();
    auto *secondButton = new QPushButton(&second);
    secondButton->show();
    CalendarDateEditor *here = PopUpEditor::editor<CalendarDateEditor>(window);
    DateRangeEditor *there = PopUpEditor::editor<DateRangeEditor>(&second);
    QStringList cancelled;
    here->setCancelCallback([&](PopUpEditor &) { cancelled << QStringLiteral("calendar"); });
    there->setCancelCallback([&](PopUpEditor &) { cancelled << QStringLiteral("range"); });
    // Adds a word of its own, so that closing by acceptance instead of cancelling would spoil the
    // list compared below.
    there->setAcceptCallback([&](PopUpEditor &) { cancelled << QStringLiteral("accepted"); });
    here->popUpEditorFor(button);
    there->popUpEditorFor(secondButton);

    PopUpEditor::cancelAllEditors();
    EXPECT_FALSE(here->poppedUp());
    EXPECT_FALSE(there->poppedUp());
    // Sorted because the order in which the editors close is not part of what is checked.
    cancelled.sort();
    EXPECT_EQ(cancelled, QStringList({QStringLiteral("calendar"), QStringLiteral("range")}));
}
