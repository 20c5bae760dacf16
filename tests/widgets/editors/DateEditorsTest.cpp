/*
 * Drives the calendar and date range editors through their buttons and fields, as a user would,
 * and checks which dates they store, refuse or hand to the callbacks. An editor is fetched for its
 * window, given its dates and then popped up at a button; accepting runs the checks first, and a
 * refusal leaves the panel open with a reason. The range editor opens the window's calendar for
 * its start or end and puts the same order rule on it: the start may not lie after the end, equal
 * days are fine, and a null date is an open end.
 */
#include "EditorFixture.h"

#include "platform/ShortDateFormatter.h"
#include "widgets/editors/CalendarDateEditor.h"
#include "widgets/editors/DateRangeEditor.h"
#include "widgets/editors/EditorWindow.h"
#include "widgets/editors/WindowSizeLock.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {
// Gives null if the panel has no button box or the box lacks that button.
QPushButton *buttonOf(const PopUpEditor &editor, QDialogButtonBox::StandardButton which)
{
    auto *buttons = editor.window()->findChild<QDialogButtonBox *>();
    return buttons ? buttons->button(which) : nullptr;
}

QString shortDate(const QDate &date)
{
    return ShortDateFormatter::shared().format(date);
}
} // namespace

using CalendarDateEditorTest = EditorFixture;
using DateRangeEditorTest = EditorFixture;

TEST_F(CalendarDateEditorTest, AcceptingWithoutTouchingTheCalendarGivesToday)
{
    CalendarDateEditor *calendar = PopUpEditor::editor<CalendarDateEditor>(window);
    QList<QDate> accepted;
    calendar->setAcceptCallback([&](const QDate &date) { accepted << date; });
    // A null date leaves the calendar nothing to select, so it falls back to today, which is then
    // what OK gives.
    calendar->setDate(QDate()); // an item without a date
    calendar->popUpEditorFor(button);
    EXPECT_EQ(calendar->calendar()->selectedDate(), Today);
    QTest::mouseClick(buttonOf(*calendar, QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(accepted, QList<QDate>{Today});
}

TEST_F(CalendarDateEditorTest, GivesTheDayChosenWithTheKeyboard)
{
    CalendarDateEditor *calendar = PopUpEditor::editor<CalendarDateEditor>(window);
    QList<QDate> accepted;
    calendar->setAcceptCallback([&](const QDate &date) { accepted << date; });
    calendar->setDate(QDate(2026, 5, 20));
    calendar->popUpEditorFor(button);
    QWidget *days = calendar->calendar()->findChild<QAbstractItemView *>();
    ASSERT_NE(days, nullptr);
    // Right moves one day to the 21st, Down a week to the 28th. The keys go to the calendar's
    // inner view, since that is what handles them.
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Down);
    EXPECT_EQ(calendar->date(), QDate(2026, 5, 28));
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_EQ(accepted, QList<QDate>{QDate(2026, 5, 28)});
    EXPECT_FALSE(calendar->poppedUp());
}

TEST_F(CalendarDateEditorTest, ARefusedDayKeepsTheCalendarOpenWithTheReason)
{
    CalendarDateEditor *calendar = PopUpEditor::editor<CalendarDateEditor>(window);
    int accepted = 0;
    calendar->setAcceptCallback([&](const QDate &) { ++accepted; });
    // The check answers with the reason for refusing a day; an empty answer lets it pass.
    calendar->setAcceptCheck([](const QDate &date) {
        return date.year() < 2010 ? QStringLiteral("Too far in the past") : QString();
    });
    calendar->setDate(QDate(2009, 6, 1));
    calendar->popUpEditorFor(button);
    QTest::mouseClick(buttonOf(*calendar, QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(accepted, 0);
    EXPECT_TRUE(calendar->poppedUp());
    EXPECT_EQ(calendar->refusal(), QStringLiteral("Too far in the past"));
    EXPECT_TRUE(window->rect().contains(panelFrame(*calendar))) << "the panel grew to show the reason";

    // The panel is still open, so another day can be tried without popping it up again. Accepting
    // it also clears the old reason.
    calendar->setDate(QDate(2026, 6, 1));
    QTest::mouseClick(buttonOf(*calendar, QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(accepted, 1);
    EXPECT_TRUE(calendar->refusal().isEmpty());
}

TEST_F(DateRangeEditorTest, TypedDatesMustKeepTheirOrder)
{
    struct Case
    {
        const char *what;
        QDate start, end;  // stored before typing
        const char *field; // "start" or "end"
        QString typed;
        QString refusal; // empty: accepted
        QDate startAfter, endAfter;
    };
    const QDate march1(2026, 3, 1), march20(2026, 3, 20);
    const QString order = DateRangeEditor::OrderMessage;
    // A refused entry leaves the stored dates as they were: with the start at 20 March, typing 1
    // March as the end is refused and the end stays open. The order is checked only when both
    // dates are set, so any end will do without a start. An emptied field is no error but stores a
    // null date, and a word is read relative to today.
    const Case cases[] = {
        {"end before start", march20, {}, "end", shortDate(march1), order, march20, {}},
        {"start after end", {}, march1, "start", shortDate(march20), order, {}, march1},
        {"the same day", march20, {}, "end", shortDate(march20), {}, march20, march20},
        {"no start, any end", {}, {}, "end", shortDate(QDate(2001, 1, 1)), {}, {}, QDate(2001, 1, 1)},
        {"clearing leaves the end open", march1, march20, "end", QString(), {}, march1, {}},
        {"a spoken date", {}, {}, "start", QStringLiteral("tomorrow"), {}, Today.addDays(1), {}},
        {"not a date",
         march1,
         {},
         "start",
         QStringLiteral("soon"),
         QStringLiteral("\"soon\" is not a date."),
         march1,
         {}},
    };
    DateRangeEditor *range = PopUpEditor::editor<DateRangeEditor>(window);
    for (const Case &c : cases) {
        // One editor serves all the cases, so both dates are set anew each time, before the panel
        // opens and shows them. Cancelling at the end closes it for the next case.
        range->setStartDate(c.start);
        range->setEndDate(c.end);
        range->popUpEditorFor(button);
        QLineEdit *field = QString::fromLatin1(c.field) == u"start" ? range->startField() : range->endField();
        field->setFocus();
        field->selectAll();
        // Backspace removes the selected text, which matters where nothing is typed afterwards.
        // Tab then leaves the field, and that is when the text is read and checked; without it the
        // editor would still hold the old date.
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, c.typed);
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_EQ(range->refusal(), c.refusal) << c.what;
        EXPECT_EQ(range->startDate(), c.startAfter) << c.what;
        EXPECT_EQ(range->endDate(), c.endAfter) << c.what;
        range->cancelValue();
    }
}

TEST_F(DateRangeEditorTest, AcceptRefusesARangeStillTypedOutOfOrder)
{
    DateRangeEditor *range = PopUpEditor::editor<DateRangeEditor>(window);
    int accepted = 0;
    range->setAcceptCallback([&](PopUpEditor &) { ++accepted; });
    range->setStartDate(QDate(2026, 3, 20));
    range->setEndDate(QDate());
    range->popUpEditorFor(button);
    // Setting the text from code does not count as finished editing, so accepting has to read and
    // check the fields itself.
    range->endField()->setText(shortDate(QDate(2026, 3, 2))); // no editing finished yet
    QTest::mouseClick(buttonOf(*range, QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(accepted, 0);
    EXPECT_TRUE(range->poppedUp());
    EXPECT_EQ(range->refusal(), DateRangeEditor::OrderMessage);
}

TEST_F(DateRangeEditorTest, TheCalendarsKeepTheOrderToo)
{
    DateRangeEditor *range = PopUpEditor::editor<DateRangeEditor>(window);
    range->setStartDate(QDate());
    range->setEndDate(QDate(2026, 3, 15));
    range->popUpEditorFor(button);
    QTest::mouseClick(range->startCalendarButton(), Qt::LeftButton);
    // This only looks up the calendar that the click has brought up; it would give null if there
    // were none.
    CalendarDateEditor *calendar = PopUpEditor::existingEditor<CalendarDateEditor>(window);
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(calendar->poppedUp());
    EXPECT_EQ(calendar->date(), Today) << "an open start shows today";
    EXPECT_GT(calendar->window()->y(), -1);

    // One day past the stored end. The refusal appears in the calendar, where the user is, and the
    // range keeps its open start until the 15th, the same day as the end, is accepted.
    calendar->setDate(QDate(2026, 3, 16));
    QTest::mouseClick(buttonOf(*calendar, QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(calendar->poppedUp());
    EXPECT_EQ(calendar->refusal(), DateRangeEditor::OrderMessage);
    EXPECT_EQ(range->startDate(), QDate());

    calendar->setDate(QDate(2026, 3, 15));
    QTest::mouseClick(buttonOf(*calendar, QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_FALSE(calendar->poppedUp());
    EXPECT_EQ(range->startDate(), QDate(2026, 3, 15));
    EXPECT_EQ(range->startField()->text(), shortDate(QDate(2026, 3, 15)));
    EXPECT_TRUE(range->poppedUp());
}

TEST_F(DateRangeEditorTest, TheEndCalendarOpensOnTheEndAndAboveTheRange)
{
    DateRangeEditor *range = PopUpEditor::editor<DateRangeEditor>(window);
    range->setStartDate(QDate(2026, 1, 1));
    range->setEndDate(QDate(2026, 2, 14));
    range->popUpEditorFor(button);
    QTest::mouseClick(range->endCalendarButton(), Qt::LeftButton);
    CalendarDateEditor *calendar = PopUpEditor::existingEditor<CalendarDateEditor>(window);
    ASSERT_TRUE(calendar && calendar->poppedUp());
    EXPECT_EQ(calendar->date(), QDate(2026, 2, 14));
    // Stacked over the range: the calendar is the later sibling.
    const QObjectList siblings = window->children();
    // Among siblings a later child is painted over an earlier one, so a higher index means on top.
    EXPECT_GT(siblings.indexOf(calendar->window()), siblings.indexOf(range->window()));
}

TEST_F(DateRangeEditorTest, ClosingTheRangeClosesItsCalendar)
{
    DateRangeEditor *range = PopUpEditor::editor<DateRangeEditor>(window);
    range->popUpEditorFor(button);
    range->popUpEndCalendarEditor(range->endCalendarButton());
    CalendarDateEditor *calendar = PopUpEditor::existingEditor<CalendarDateEditor>(window);
    ASSERT_TRUE(calendar && calendar->poppedUp());
    // Cancelling the range must also close the calendar, which would otherwise stay open with no
    // range to give its day to.
    QTest::mouseClick(buttonOf(*range, QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_FALSE(calendar->poppedUp());
    EXPECT_FALSE(range->poppedUp());
}

TEST(DateRangeValidation, EqualDaysAndOpenEndsAreValid)
{
    QWidget host;
    // Declared after its parent, so it is destroyed first and removes itself from the parent; the
    // other way round the parent would delete an object on the stack.
    DateRangeEditor range(&host);
    const QDate a(2026, 1, 5), b(2026, 1, 6);
    struct Case
    {
        QDate start, end, proposedStart, proposedEnd;
        bool startValid, endValid;
    };
    // Each proposed date is checked against the stored date at the other end, not against the
    // other proposal. In the third case the start may not pass b nor the end come before a, so
    // both fail. In the fourth, a start of b passes because no end is stored, and an end of a
    // passes because it equals the start. Null proposals pass in the last.
    const Case cases[] = {
        {{}, {}, a, b, true, true},
        {a, b, b, b, true, true},
        {a, b, b.addDays(1), a.addDays(-1), false, false},
        {a, {}, b, a, true, true},
        {{}, b, {}, {}, true, true},
    };
    for (const Case &c : cases) {
        range.setStartDate(c.start);
        range.setEndDate(c.end);
        Error error;
        EXPECT_EQ(range.validateStartDate(c.proposedStart, &error), c.startValid);
        EXPECT_EQ(range.validateEndDate(c.proposedEnd, &error), c.endValid);
        if (!c.startValid || !c.endValid) {
            EXPECT_EQ(error.localizedDescription(), DateRangeEditor::OrderMessage);
            EXPECT_EQ(error.code(), Error::ValidationCode);
        }
    }
}

// The editor may go while the user is typing in one of its fields: the field that loses the
// focus as it goes reads nothing into the editor, nothing is committed, and the panel and the
// window's size lock go with the editor.
TEST_F(DateRangeEditorTest, GoingWhileAFieldHoldsTheFocusReadsNothing)
{
    DateRangeEditor *range = PopUpEditor::editor<DateRangeEditor>(window);
    int answered = 0;
    range->setAcceptCallback([&](PopUpEditor &) { ++answered; });
    range->setCancelCallback([&](PopUpEditor &) { ++answered; });
    range->setStartDate(QDate(2026, 3, 20));
    range->popUpEditorFor(button);
    QLineEdit *field = range->endField();
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    // This end lies before the stored start, so reading it would bring a refusal, and the text is
    // still unfinished when the editor goes.
    QTest::keyClicks(field, shortDate(QDate(2026, 3, 1)));
    // This pointer turns null when the panel is deleted, so it can be checked after the editor has
    // gone.
    const QPointer<EditorWindow> panel = range->window();
    ASSERT_TRUE(WindowSizeLock::isLocked(window));

    delete range;
    // Handles what the deletion may have queued, so that a late callback would be counted too.
    // Neither accepting nor cancelling may be reported.
    QCoreApplication::processEvents();
    EXPECT_EQ(answered, 0);
    EXPECT_TRUE(panel.isNull()) << "the panel goes with its editor";
    EXPECT_FALSE(WindowSizeLock::isLocked(window));
    EXPECT_EQ(PopUpEditor::existingEditor<DateRangeEditor>(window), nullptr);
}
