/*
 * Checks how column widths are shared out, first as plain arithmetic on lists of numbers, then in
 * a real table filled from a small model. The table tests show the widget and let the event loop
 * run, because widths are judged after the table has settled. They also fix the order of
 * precedence: a width the user set or one saved under an autosave name beats the fitted width.
 */
#include "widgets/ColumnFitting.h"
#include "platform/UserDefaults.h"
#include "widgets/ColoredTableView.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

TEST(ColumnFitting, NarrowColumnsStayWholeAndTheWidestGiveWayFirst)
{
    struct Case
    {
        const char *what;
        QList<int> needed;
        QList<int> least;
        int available;
        QList<int> expected;
    };
    // The widest columns are cut to a common width. With 300 available, 80 and 90 leave 130 for
    // the wide one; with 400, a column of 80 leaves 320, or 160 for each of two. The least widths
    // beat the available room: the fifth case adds up to 440 in 400, the last to 260 in 100.
    const Case cases[] = {
        {"everything fits", {120, 80, 90}, {60, 60, 60}, 400, {120, 80, 90}},
        {"exactly fits", {120, 80, 100}, {60, 60, 60}, 300, {120, 80, 100}},
        {"the one wide name is cut", {300, 80, 90}, {60, 60, 60}, 300, {130, 80, 90}},
        {"two wide columns share the cut", {300, 250, 80}, {60, 60, 60}, 400, {160, 160, 80}},
        {"a title keeps its room", {300, 250, 80}, {60, 200, 60}, 400, {160, 200, 80}},
        {"nothing fits: the least widths, then scrolling",
         {300, 250, 80},
         {100, 100, 60},
         100,
         {100, 100, 60}},
    };
    for (const Case &test : cases)
        EXPECT_EQ(ColumnFitting::widths(test.needed, test.least, test.available), test.expected) << test.what;
}

namespace {

// The model belongs to the fixture and so outlives the tables made in the tests. It takes
// ownership of the items; the first name is long enough to compete with the figures for room.
struct Lists : ::testing::Test
{
    QStandardItemModel model{0, 3};
    Lists()
    {
        model.setHorizontalHeaderLabels({"Name", "Balance", "Liquid"});
        for (const char *name : {"Everyday Checking at the Credit Union", "Rainy Day Savings"})
            model.appendRow(
                {new QStandardItem(name), new QStandardItem("12,345,678.00"), new QStandardItem("Yes")});
    }
};

} // namespace

TEST_F(Lists, OpenWithTheirColumnsFittedToTheRows)
{
    ColoredTableView table;
    table.setModel(&model);
    table.horizontalHeader()->setStretchLastSection(true);
    table.resize(700, 200);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    const QHeaderView *header = table.horizontalHeader();
    // The whole name and the whole figure show.
    const int nameText = table.fontMetrics().horizontalAdvance("Everyday Checking at the Credit Union");
    // Polls for up to two seconds, so the fitting may happen in a later turn of the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return header->sectionSize(0) >= nameText; }, 2000))
        << header->sectionSize(0);
    EXPECT_GE(header->sectionSize(1), table.fontMetrics().horizontalAdvance("12,345,678.00"));

    // A user's later width is theirs: new rows do not refit the columns.
    table.horizontalHeader()->resizeSection(0, 90);
    model.appendRow({new QStandardItem("Holiday fund"), new QStandardItem("1.00"), new QStandardItem("No")});
    // Gives a queued refit time to run; without the wait the check could pass too early.
    QTest::qWait(20);
    EXPECT_EQ(header->sectionSize(0), 90);
}

TEST_F(Lists, ANarrowListCutsTheNamesButShowsTheFiguresWhole)
{
    ColoredTableView table;
    table.setModel(&model);
    table.horizontalHeader()->setStretchLastSection(true);
    table.resize(260, 200);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    const QHeaderView *header = table.horizontalHeader();
    const int figure = table.fontMetrics().horizontalAdvance("12,345,678.00");
    EXPECT_TRUE(QTest::qWaitFor([&] { return header->sectionSize(1) >= figure; }, 2000))
        << header->sectionSize(1);
    // The name column alone pays for the lack of room, and both columns still fit the viewport
    // without scrolling.
    EXPECT_LT(header->sectionSize(0),
              table.fontMetrics().horizontalAdvance("Everyday Checking at the Credit Union"));
    EXPECT_LE(header->sectionSize(0) + header->sectionSize(1), table.viewport()->width());
}

TEST_F(Lists, SavedWidthsWinOverFitting)
{
    const QString name = QStringLiteral("ColumnFittingTest saved");
    {
        // The inner scope destroys the first table, so the second can learn the width only from
        // the settings.
        ColoredTableView first;
        first.setModel(&model);
        first.setAutosaveName(name);
        first.horizontalHeader()->resizeSection(0, 77); // the user's drag, kept in the settings
    }
    ColoredTableView table;
    table.setModel(&model);
    table.setAutosaveName(name);
    table.resize(700, 200);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    QTest::qWait(20);
    EXPECT_EQ(table.horizontalHeader()->sectionSize(0), 77);
    // Removes the saved widths, so that they do not carry over to later tests or runs.
    UserDefaults::standard().removeValue(ColoredTableView::autosaveKey(name));
}
