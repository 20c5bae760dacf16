/*
 * Checks the date filter buttons by comparing whole menus and the status label with the filter
 * dictionary stored in a DocumentMetadata. The fixture pins today's date and turns off pop-up
 * animation; each test then makes a button bound to one metadata key, stores a dictionary under
 * that key, and reads back menus, label, callback count or dictionary. A menu is either built with
 * dateFilterMenu() and owned by the test, or dropped by a click and reached through shownMenu().
 * The dictionary is changed behind the button's back, so a menu has to be built anew to show the
 * change.
 */
#include "document/DocumentMetadata.h"
#include "platform/Clock.h"
#include "platform/ShortDateFormatter.h"
#include "widgets/editors/DateRangeEditor.h"
#include "widgets/editors/EditorWindow.h"
#include "widgets/filters/ChartFilterButton.h"
#include "widgets/filters/HistoricalReportFilterButton.h"
#include "widgets/filters/TransactionFilterButton.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {
// A menu as the user sees it: each item's text, whether it is checked, and its tag.
struct MenuLine
{
    QString text;
    bool checked;
    // Invalid for an item without a tag, as the range and clear items are; it then prints as
    // nothing after the "#".
    QVariant tag;
    // Compares all three members, so one EXPECT_EQ on two lists covers wording, check mark, tag
    // and order together.
    friend bool operator==(const MenuLine &, const MenuLine &) = default;
    // Lets a failed comparison print readable lines, such as "[x] Include all cleared transactions
    // #0".
    friend std::ostream &operator<<(std::ostream &out, const MenuLine &line)
    {
        return out << (line.checked ? "[x] " : "[ ] ") << line.text.toStdString() << " #"
                   << line.tag.toString().toStdString();
    }
};

// Separators are left out, so an index into the result counts real items only and does not move
// when a separator is added.
QList<MenuLine> linesOf(const QMenu &menu)
{
    QList<MenuLine> lines;
    for (QAction *action : menu.actions()) {
        if (!action->isSeparator())
            lines.append({action->text(), action->isChecked(), action->data()});
    }
    return lines;
}

// The title must match exactly, and the first match wins. The result is null when there is none,
// and callers use it at once, so they ask only for titles the menu must hold.
QAction *itemTitled(const QMenu &menu, const QString &title)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

// Expected texts, and texts typed into the editor's fields, go through the formatter instead of
// literals, so the tests do not depend on one date format.
QString shortDate(const QDate &date)
{
    return ShortDateFormatter::shared().format(date);
}

const QString Range = DateFilterButton::RangeItemTitle;
const QString Clear = DateFilterButton::ClearItemTitle;
} // namespace

struct DateFilterButtonTest : ::testing::Test
{
    DateFilterButtonTest()
    {
        // Clock and animation settings are global, so they are set before any button exists and
        // put back in the destructor.
        Clock::setToday(QDate(2026, 3, 10));
        // Without animation a test can check poppedUp() directly after the click or key that opens
        // or closes an editor.
        PopUpEditor::setAnimationDuration(0);
        window.resize(700, 500);
        status = new QLabel(&window);
        status->setGeometry(200, 10, 400, 20);
        window.show();
    }
    ~DateFilterButtonTest() override
    {
        // The duration goes back to a fixed 150, not to a value remembered from before the test.
        PopUpEditor::setAnimationDuration(150);
        Clock::resetToday();
    }

    // Makes a visible button fully wired to the fixture: metadata, status label, key and counting
    // callback. The window owns it as its parent, so tests neither delete it nor need to keep the
    // pointer.
    template <class Button> Button *button(const QString &key)
    {
        auto *made = new Button(&window);
        made->setText(QStringLiteral("Filter"));
        made->setGeometry(20, 10, 80, 24);
        made->show();
        made->setMetadata(&metadata);
        made->setStatusViewer(status);
        made->setDateFilterKey(key);
        made->setCallback([this](DateFilterButton &) { ++callbacks; });
        return made;
    }

    // Builds a new menu on each call, so the lines reflect the dictionary at that moment. The
    // lines are copied out before the menu is deleted on return.
    QList<MenuLine> menuOf(DateFilterButton &button)
    {
        std::unique_ptr<QMenu> menu(button.dateFilterMenu());
        EXPECT_EQ(menu->title(), QStringLiteral("Contextual Menu"));
        return linesOf(*menu);
    }

    // Writes to the metadata without calling the button; a test that wants the label to follow
    // calls updateStatusViewer() itself. Note the order: value first, then key.
    void setFilter(const QString &key, const QVariantMap &filter)
    {
        metadata.setDateFilterDictionary(filter, key);
    }

    QWidget window;
    // A child of the window, which deletes it.
    QLabel *status;
    DocumentMetadata metadata;
    int callbacks = 0;
};

TEST_F(DateFilterButtonTest, EachKindOffersItsPeriodsWithTheStoredOneChecked)
{
    const QDate end(2026, 2, 28);
    struct Case
    {
        const char *what;
        QVariantMap filter;
        QList<MenuLine> expected;
        QString status;
    };
    // With nothing stored, the item tagged 0 is checked. A stored period checks the item with the
    // same tag, here 30. A stored end date takes precedence: the range item is checked, the clear
    // item appears, and no period is checked although rangeFilter is still 30.
    const Case cases[] = {
        {"a new document",
         {},
         {{"Include no cleared transactions", false, -1},
          {"Include all cleared transactions less than 7 days old", false, 7},
          {"Include all cleared transactions less than 30 days old", false, 30},
          {"Include all cleared transactions less than 60 days old", false, 60},
          {"Include all cleared transactions less than 90 days old", false, 90},
          {"Include all cleared transactions", true, 0},
          {Range, false, {}}},
         QString()},
        {"a period",
         {{"rangeFilter", 30}},
         {{"Include no cleared transactions", false, -1},
          {"Include all cleared transactions less than 7 days old", false, 7},
          {"Include all cleared transactions less than 30 days old", true, 30},
          {"Include all cleared transactions less than 60 days old", false, 60},
          {"Include all cleared transactions less than 90 days old", false, 90},
          {"Include all cleared transactions", false, 0},
          {Range, false, {}}},
         QString()},
        {"a range ending on a day, over a period",
         {{"rangeFilter", 30}, {"endDate", end}},
         {{"Include no cleared transactions", false, -1},
          {"Include all cleared transactions less than 7 days old", false, 7},
          {"Include all cleared transactions less than 30 days old", false, 30},
          {"Include all cleared transactions less than 60 days old", false, 60},
          {"Include all cleared transactions less than 90 days old", false, 90},
          {"Include all cleared transactions", false, 0},
          {Range, true, {}},
          {Clear, false, {}}},
         QStringLiteral(" Displaying Beginning of time through %1").arg(shortDate(end))},
    };
    // One button serves all the cases, so each pass also shows that nothing is carried over from
    // the dictionary before.
    auto *transactions = button<TransactionFilterButton>(QStringLiteral("transactionFilter"));
    for (const Case &c : cases) {
        setFilter(QStringLiteral("transactionFilter"), c.filter);
        EXPECT_EQ(menuOf(*transactions), c.expected) << c.what;
        transactions->updateStatusViewer();
        EXPECT_EQ(status->text(), c.status) << c.what;
    }

    auto *historical = button<HistoricalReportFilterButton>(QStringLiteral("historicalReportsFilter"));
    // The historical button has its own wording and no item tagged -1; 7 is its first period.
    setFilter(QStringLiteral("historicalReportsFilter"), {{"rangeFilter", 7}});
    EXPECT_EQ(menuOf(*historical), (QList<MenuLine>{{"Spending totals for last week", true, 7},
                                                    {"Spending totals for last 30 days", false, 30},
                                                    {"Spending totals for last 60 days", false, 60},
                                                    {"Spending totals for last 90 days", false, 90},
                                                    {"Spending totals for all time", false, 0},
                                                    {Range, false, {}}}));

    // The base class brings no periods of its own, which leaves the range item alone, unchecked
    // while no date is stored.
    auto *plain = button<DateFilterButton>(QStringLiteral("plainFilter"));
    EXPECT_EQ(menuOf(*plain), (QList<MenuLine>{{Range, false, {}}}));
}

TEST_F(DateFilterButtonTest, TheChartPeriodsFollowTheChartChosen)
{
    auto *selector = new QComboBox(&window);
    selector->addItems({QStringLiteral("Spending"), QStringLiteral("Balances")});
    auto *chart = button<ChartFilterButton>(QStringLiteral("chartFilter"));
    chart->setChartSelectorButton(selector);
    // Filling an empty combo box makes its first entry current, so the titles start with
    // "Spending" without an explicit choice.
    EXPECT_EQ(menuOf(*chart).first(), (MenuLine{"Spending for last week", false, 7}));
    selector->setCurrentIndex(1);
    // The selector's text is read when the menu is built; a menu made before the change would
    // still say "Spending".
    const QList<MenuLine> lines = menuOf(*chart);
    EXPECT_EQ(lines.first(), (MenuLine{"Balances for last week", false, 7}));
    EXPECT_EQ(lines[4], (MenuLine{"Balances for all time", true, 0}));
}

TEST_F(DateFilterButtonTest, TheStatusShowsTheStoredRangeOnceThePaneIsSetUp)
{
    const QDate start(2026, 1, 1);
    // Stored before the button is made, so the label can only get its text from the button's own
    // set-up.
    setFilter(QStringLiteral("transactionFilter"), {{"startDate", start}});
    button<TransactionFilterButton>(QStringLiteral("transactionFilter"));
    // Still empty right after set-up: the update waits for the event loop, which QTRY_COMPARE
    // keeps running until the text matches or time runs out.
    EXPECT_TRUE(status->text().isEmpty());
    QTRY_COMPARE(status->text(), QStringLiteral(" Displaying %1 through end of time").arg(shortDate(start)));
}

TEST_F(DateFilterButtonTest, APeriodReplacesTheRangeAndAClearedRangeBringsThePeriodBack)
{
    auto *transactions = button<TransactionFilterButton>(QStringLiteral("transactionFilter"));
    setFilter(QStringLiteral("transactionFilter"),
              {{"rangeFilter", 60}, {"startDate", QDate(2026, 1, 1)}, {"endDate", QDate(2026, 2, 1)}});

    std::unique_ptr<QMenu> menu(transactions->dateFilterMenu());
    // Clearing removes both dates but leaves rangeFilter at 60, so that period applies again.
    itemTitled(*menu, Clear)->trigger();
    EXPECT_EQ(callbacks, 1);
    QVariantMap filter = metadata.dateFilterDictionaryForKey(QStringLiteral("transactionFilter"));
    EXPECT_FALSE(filter.contains("startDate") || filter.contains("endDate"));
    EXPECT_EQ(filter.value("rangeFilter"), 60);
    // The periods come in the order -1, 7, 30, 60, which puts the 60-day item at index 3.
    EXPECT_TRUE(menuOf(*transactions)[3].checked) << "the 60-day period is back";
    EXPECT_TRUE(status->text().isEmpty());

    setFilter(QStringLiteral("transactionFilter"), {{"rangeFilter", 60}, {"endDate", QDate(2026, 2, 1)}});
    menu.reset(transactions->dateFilterMenu());
    // Choosing a period does the opposite of clearing: it stores its tag and drops the dates, so
    // {60, endDate} becomes just {-1}.
    itemTitled(*menu, QStringLiteral("Include no cleared transactions"))->trigger();
    filter = metadata.dateFilterDictionaryForKey(QStringLiteral("transactionFilter"));
    EXPECT_EQ(filter, (QVariantMap{{"rangeFilter", -1}}));
    EXPECT_TRUE(status->text().isEmpty());
    // One call for each choice made from a menu; the setFilter() calls add none.
    EXPECT_EQ(callbacks, 2);
}

TEST_F(DateFilterButtonTest, ThePressedButtonDropsItsMenuAndTheRangeItemOpensTheRangeEditorThere)
{
    auto *transactions = button<TransactionFilterButton>(QStringLiteral("transactionFilter"));
    setFilter(QStringLiteral("transactionFilter"), {{"rangeFilter", 7}});
    // The click returns with the menu still open, so the test can go on to use it.
    QTest::mouseClick(transactions, Qt::LeftButton);
    QMenu *menu = transactions->shownMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(itemTitled(*menu, QStringLiteral("Include all cleared transactions less than 7 days old"))
                    ->isChecked());
    // Triggering an action from code does not close its menu, hence the explicit close() that
    // follows.
    itemTitled(*menu, Range)->trigger();
    menu->close();

    DateRangeEditor *range = PopUpEditor::existingEditor<DateRangeEditor>(&window);
    ASSERT_NE(range, nullptr);
    ASSERT_TRUE(range->poppedUp());
    // The button sits at (20, 10) in the window, and the editor has to open with its corner on
    // that point.
    EXPECT_EQ(range->window()->geometry().topLeft(), transactions->geometry().topLeft());
    // Only a period is stored, so both dates start out invalid, meaning open ends.
    EXPECT_EQ(range->startDate(), QDate());
    EXPECT_EQ(range->endDate(), QDate());

    range->endField()->setText(shortDate(QDate(2026, 3, 1)));
    QTest::mouseClick(range->window()->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
    EXPECT_FALSE(range->poppedUp());
    EXPECT_EQ(callbacks, 1);
    const QVariantMap filter = metadata.dateFilterDictionaryForKey(QStringLiteral("transactionFilter"));
    // The end date is merged into the stored dictionary beside the period, and the start field
    // left empty adds no startDate key.
    EXPECT_EQ(filter, (QVariantMap{{"rangeFilter", 7}, {"endDate", QDate(2026, 3, 1)}}))
        << "the period stays for when the range is cleared";
    EXPECT_EQ(status->text(),
              QStringLiteral(" Displaying Beginning of time through %1").arg(shortDate(QDate(2026, 3, 1))));
    const QList<MenuLine> lines = menuOf(*transactions);
    EXPECT_FALSE(lines[1].checked);
    // The six periods take indexes 0 to 5, so the range item is at 6 and the clear item at 7.
    EXPECT_EQ(lines[6], (MenuLine{Range, true, {}}));
    EXPECT_EQ(lines[7], (MenuLine{Clear, false, {}}));
}

TEST_F(DateFilterButtonTest, CancellingTheRangeEditorChangesNothing)
{
    auto *transactions = button<TransactionFilterButton>(QStringLiteral("transactionFilter"));
    setFilter(QStringLiteral("transactionFilter"), {{"startDate", QDate(2026, 1, 1)}});
    // Opens the editor directly, without going through the menu.
    transactions->changeDateRange();
    DateRangeEditor *range = PopUpEditor::existingEditor<DateRangeEditor>(&window);
    ASSERT_TRUE(range && range->poppedUp());
    EXPECT_EQ(range->startDate(), QDate(2026, 1, 1));
    // An edit is made first so that cancelling has something to discard; without it, an editor
    // that stored on Escape would go unnoticed.
    range->startField()->setText(shortDate(QDate(2026, 2, 2)));
    QTest::keyClick(range->window(), Qt::Key_Escape);
    EXPECT_FALSE(range->poppedUp());
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(metadata.dateFilterDictionaryForKey(QStringLiteral("transactionFilter")),
              (QVariantMap{{"startDate", QDate(2026, 1, 1)}}));
}
