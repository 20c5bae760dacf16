/*
 * Exercises the tab views and the titled gray box as real widgets, without comparing whole
 * pictures. Tab rectangles exist only once the view has been painted, so the tests that need them
 * draw first and then aim points and clicks at the result. Corner flags are the same numbers the
 * rounded path tests use. Positions that depend on the font are read back from the widget or only
 * bounded, not written down.
 */
#include "SearchReceiver.h"
#include "widgets/GrayBox.h"
#include "widgets/GrayTabView.h"
#include "widgets/GrayTabViewSquare.h"
#include "widgets/GrayTabViewSquareSearch.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The image is thrown away; what counts is that painting runs and leaves the tab rectangles
// behind. This works on a widget that has not been shown.
void draw(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    widget.render(&image);
}

} // namespace

TEST(GrayTabView, TabsStartWhereThePreviousEndsInWholePoints)
{
    // Each step is the width plus 12, kept to whole points: 9 + 40.4 + 12 = 61.4 gives 61, and 61
    // + 50 + 12 gives 123. The last width moves nothing.
    EXPECT_EQ(GrayTabView::tabOrigins({40.4, 50, 30}), QList<qreal>({9, 61, 123}));
    EXPECT_EQ(GrayTabView::tabOrigins({}), QList<qreal>());
}

TEST(GrayTabView, VariantsAndTabPositionsChooseTheirCorners)
{
    GrayTabView plain;
    GrayTabViewSquare square;
    GrayTabViewSquareSearch search;
    // 68 = 64 + 4 rounds both bottom corners of the box, 0 none, and 64 only the bottom-right one.
    // The wave start 97 = 64 + 32 + 1 has a round top-left corner, which 96 lacks.
    EXPECT_EQ(plain.boxConstant(), 68);
    EXPECT_EQ(plain.waveStartConstant(), 97);
    EXPECT_EQ(square.boxConstant(), 0);
    EXPECT_EQ(square.waveStartConstant(), 96);
    EXPECT_EQ(search.boxConstant(), 64);
    EXPECT_EQ(search.waveStartConstant(), 96);

    plain.addTab(new QLabel("one"), "Accounts");
    EXPECT_EQ(plain.tabFlags(0), 97u); // a single tab is a first tab, never a last one
    plain.addTab(new QLabel("two"), "Debts");
    plain.addTab(new QLabel("three"), "Budgets");
    EXPECT_EQ(plain.tabFlags(0), 97u);
    // A middle tab adds the bottom-left flare, 97 + 8 = 105, and the last tab drops the top-right
    // flare, 105 - 32 = 73. The flags follow the current tab count, so a fourth tab takes over the
    // 73.
    EXPECT_EQ(plain.tabFlags(1), 105u);
    EXPECT_EQ(plain.tabFlags(2), 73u);
    plain.addTab(new QLabel("four"), "Plan");
    EXPECT_EQ(plain.tabFlags(1), 105u);
    EXPECT_EQ(plain.tabFlags(3), 73u);
}

TEST(GrayTabView, ClicksSelectTheTabDrawnUnderThem)
{
    GrayTabView tabs;
    tabs.resize(400, 200);
    tabs.addTab(new QLabel("one"), "Accounts");
    tabs.addTab(new QLabel("two"), "Debts");
    EXPECT_TRUE(tabs.tabRects().isEmpty()); // nothing drawn yet
    EXPECT_EQ(tabs.tabAt(QPointF(20, 12)), -1);
    draw(tabs);
    ASSERT_EQ(tabs.tabRects().size(), 2);
    EXPECT_DOUBLE_EQ(tabs.tabRects()[0].x(), 9);
    EXPECT_DOUBLE_EQ(tabs.tabRects()[0].y(), 4);
    // Five points inside the left edge, so cutting the position to a whole number for the click
    // still hits this tab.
    const qreal second = tabs.tabRects()[1].x() + 5;
    EXPECT_EQ(tabs.tabAt(QPointF(second, 5)), -1); // above the drawn tabs
    EXPECT_EQ(tabs.tabAt(QPointF(second, 9)), 1);

    // A child of a hidden window reports itself as not visible, so the page checks need the window
    // shown.
    tabs.show();
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(int(second), 12));
    EXPECT_EQ(tabs.selectedIndex(), 1);
    EXPECT_TRUE(tabs.page(1)->isVisible());
    EXPECT_FALSE(tabs.page(0)->isVisible());
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(int(second), 100)); // below the strip
    EXPECT_EQ(tabs.selectedIndex(), 1);
}

TEST(GrayTabView, PagesSitInsideTheBoxBelowTheStrip)
{
    GrayTabView tabs;
    tabs.resize(400, 200);
    auto *page = new QLabel("page");
    tabs.addTab(page, "Accounts");
    tabs.show();
    // Maps the page's corner into the tab view's coordinates, which holds even if the page is
    // nested in other widgets.
    const QRect inBox(page->mapTo(&tabs, QPoint()), page->size());
    EXPECT_TRUE(tabs.boxRect().contains(QRectF(inBox)));
    EXPECT_GE(inBox.top(), 8 + QFontMetricsF(GrayTabView::labelFont()).height() + 6);
}

TEST(GrayTabViewSquareSearch, ShowsItsFieldOnTheFirstTabOnly)
{
    GrayTabViewSquareSearch tabs;
    tabs.resize(500, 200);
    tabs.addTab(new QLabel("current"), "Current");
    tabs.addTab(new QLabel("planned"), "Planned");
    tabs.show();
    draw(tabs);
    EXPECT_FALSE(tabs.showsSearchField()); // no delegate yet

    SearchReceiver receiver;
    tabs.setSearchDelegate(&receiver);
    draw(tabs);
    ASSERT_TRUE(tabs.showsSearchField());
    EXPECT_EQ(tabs.searchField()->parentWidget(), &tabs);
    // The field is 150 wide and ends 9 points before the right edge, so it starts at x = 341.
    EXPECT_EQ(tabs.searchField()->geometry(), QRect(500 - 150 - 9, 8, 150, 22));
    QTest::keyClicks(tabs.searchField(), "ren");
    // Keys arrive one at a time, so only the latest search is compared, not how many there were.
    EXPECT_EQ(receiver.searches.last(), "ren");

    tabs.selectTabViewItemAtIndex(1);
    draw(tabs);
    EXPECT_FALSE(tabs.showsSearchField());
    tabs.selectTabViewItemAtIndex(0);
    draw(tabs);
    EXPECT_TRUE(tabs.showsSearchField());
}

TEST(GrayBox, PutsItsTitleInAPillAtTheTopLeft)
{
    GrayBox box;
    box.resize(200, 100);
    EXPECT_DOUBLE_EQ(box.titlePillRect().width(), 12); // an empty title still has its pill
    EXPECT_EQ(box.titlePillRect().topLeft(), QPointF(4, 4));
    box.setTitle("Totals");
    EXPECT_GT(box.titlePillRect().width(), 12);
    EXPECT_GE(box.contentsRect().top(), box.titlePillRect().bottom());

    QImage image(box.size(), QImage::Format_ARGB32);
    // A new QImage has undefined pixels; clearing it gives the corner check below a known start.
    image.fill(Qt::transparent);
    // Leaves out the window background, which would otherwise fill the corners outside the rounded
    // box.
    box.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The two accepted ranges, about 221 to 237 here and 203 to 219 below, do not overlap, so
    // passing both proves that the box darkens downwards.
    EXPECT_NEAR(qGray(image.pixel(100, 30)), 0.92 * 255 - 6, 8); // near the top: light
    EXPECT_NEAR(qGray(image.pixel(100, 90)), 0.82 * 255 + 2, 8); // near the bottom: darker
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);                     // outside the rounded box
}
